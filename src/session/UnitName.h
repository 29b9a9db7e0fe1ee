#pragma once
// The unit's name by its identifier code, as the panel, the files' names and the reports give it.
#include "protocol/DetectorUnits.h"

// Unit names by identifier code.
inline constexpr char IZV_M50[] = "ДОРВИК-М50";
inline constexpr char IZV_M100[] = "ДОРВИК-М100";
inline constexpr char IZV_M200[] = "ДОРВИК-М200";
inline constexpr char IZV_M300[] = "ДОРВИК-М300";
inline constexpr char IZV_PERED[] = "ПЕРЕДАТЧИК";
inline constexpr char IZV_UNKNOWN[] = "неизвестный";

inline const char* unitName(TIdent code)
{
    switch (code) {
    case 21: return IZV_M50;
    case 22: return IZV_M100;
    case 23: return IZV_M200;
    case 31: return IZV_M300;
    case IDENT_PERED: return IZV_PERED;
    default: return IZV_UNKNOWN;
    }
}
