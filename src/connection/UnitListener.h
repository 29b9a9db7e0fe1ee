#pragma once
// Listens on a port where a unit was lost, while the countdown to the next search runs: the
// installer has most likely carried the cable's far end to the next post and plugged it into
// a unit that answers at 4800 bit/s from power-up, or the same unit is back at the speed it
// had. A quiet identification request at each of the two speeds in turn, nothing logged and
// nothing decoded; the first byte that comes back says somebody is there.
#include "serial/SerialDrv.h"

#include <QList>
#include <QObject>
#include <QTimer>

class UnitListener : public QObject {
    Q_OBJECT
public:
    explicit UnitListener(QObject* parent = nullptr);
    // Asks on port at 4800 bit/s and at lostSpeed, each about twice a second, with address.
    void start(const QString& port, TComPortBaudRate lostSpeed, std::uint8_t address);
    // Lets go of the port: whoever searches next must be able to open it.
    void stop();
    bool listening() const { return FTick.isActive(); }
    QString port() const { return FPortName; }

signals:
    // Something came back on the port; the speed the line had when it came.
    void answered(TComPortBaudRate rate);

private:
    void ask();
    TSerialPortDriver FLine;
    QTimer FTick;
    QString FPortName;
    QList<TComPortBaudRate> FSpeeds;
    int FNext = 0;
    std::uint8_t FAddress = 0;
};
