#include "connection/UnitListener.h"

#include "protocol/codec.h"
#include "protocol/commands.h"

namespace {
// Each speed is asked about twice a second.
constexpr int ROUND_MS = 500;
}  // namespace

UnitListener::UnitListener(QObject* parent) : QObject(parent), FLine(this)
{
    FTick.setTimerType(Qt::PreciseTimer);
    connect(&FTick, &QTimer::timeout, this, &UnitListener::ask);
    FLine.OnReceiveData = [this](TSerialPortDriver*, const std::uint8_t*, int) {
        const TComPortBaudRate rate = FLine.ComPortSpeed();
        stop();
        emit answered(rate);
    };
}

void UnitListener::start(const QString& port, TComPortBaudRate lostSpeed, std::uint8_t address)
{
    stop();
    FPortName = port;
    FAddress = address;
    FSpeeds = {br4800};
    if (lostSpeed != br4800)
        FSpeeds << lostSpeed;
    FNext = 0;
    FTick.start(ROUND_MS / int(FSpeeds.size()));
}

void UnitListener::stop()
{
    FTick.stop();
    FLine.Disconnect();
}

void UnitListener::ask()
{
    const TComPortBaudRate rate = FSpeeds[FNext];
    FNext = (FNext + 1) % int(FSpeeds.size());
    if (!FLine.Connected()) {
        // Opened at the speed of this request; a port that will not open (gone a moment, taken
        // by another program) is tried again at the next tick.
        FLine.SetComPortName(FPortName);
        FLine.SetComPortBaudRate(rate);
        if (!FLine.Connect())
            return;
    } else {
        // The driver lets the last request leave before the line changes speed.
        FLine.SetComPortBaudRate(rate);
    }
    const std::vector<Byte> request = frame::encode(frame::kRequestStart, {FAddress, Byte(COM_CF_REQID.CodCom)});
    FLine.SendData(request.data(), std::uint32_t(request.size()));
}
