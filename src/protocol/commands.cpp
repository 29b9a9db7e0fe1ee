/*
 * Linear search of ALL_COMMANDS by code; command is left unchanged when none matches.
 */
#include "protocol/commands.h"

bool findCommand(std::uint8_t code, RSerialStruct& command)
{
    for (const RSerialStruct& c : ALL_COMMANDS) {
        if (c.CodCom == code) {
            command = c;
            return true;
        }
    }
    return false;
}
