#include "session/SessionCsv.h"

#include "connection/SafeFile.h"
#include "protocol/DetectorUnits.h"
#include "session/SessionRecord.h"
#include "session/texts.h"


namespace {
// The unit's columns come first, so that the files of a day's units can be put together.
constexpr char HEADER[] = "time,unit,model,firmware,address,mode,field,threshold,signal,alarm,relay,supply,lid,letter,"
                          "range,acknowledged\n";

QByteArray volts(double v) { return QByteArray::number(v, 'f', 2); }
QByteArray bit(bool b) { return b ? "1" : "0"; }

// Each poll asks the unit for one or two of its values; a measured cell holds a value only in
// the row of the reply that carried it, so that nothing old reads as measured.
QByteArray cell(const SessionSample& s, DetectorValue v, const QByteArray& value)
{
    return s.carried(v) ? value : QByteArray();
}

// A setting stays as the unit took it until it takes another: it stands in every row from the
// moment the unit reported or acknowledged it, so that each row reads against the threshold in
// force, and a choice the unit has not yet taken never shows.
QByteArray setting(const SessionSample& s, DetectorValue v, const QByteArray& value)
{
    return s.holds(v) ? value : QByteArray();
}

QByteArray acknowledged(const SessionSample& s)
{
    static const std::pair<DetectorValue, const char*> names[] = {
        {ValueMode, "mode"}, {ValueThreshold, "threshold"}, {ValueLetter, "letter"},
        {ValueRange, "range"}, {ValueAddress, "address"}};
    QByteArray list;
    for (const auto& [v, name] : names)
        if (s.acknowledged & v)
            list += (list.isEmpty() ? "" : " ") + QByteArray(name);
    return list;
}

QByteArray unitColumns(const SessionUnit& u)
{
    if (!u.known)
        return ",,";
    return QByteArray(u.transmitter() ? "transmitter" : "receiver") + ',' + QByteArray::number(u.ident) + ',' +
           QByteArray::number(u.firmware[0]) + '.' + QByteArray::number(u.firmware[1]);
}

QByteArray row(const SessionRecord& record, const QByteArray& unit, const SessionSample& s)
{
    QByteArray line = record.startedAt().addMSecs(s.ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    line += ',' + unit + ',' + setting(s, ValueAddress, QByteArray::number(s.address)) + ',';
    // A transmitter has no mode, field, threshold, signal or alarm to report.
    if (s.transmitter())
        line += ",,,,,,,,";
    else
        line += setting(s, ValueMode, QByteArray::number(int(s.mode))) + ',' +
                cell(s, ValueField, volts(poleVolts(s.field))) + ',' +
                setting(s, ValueThreshold, volts(porogVolts(s.threshold))) + ',' +
                cell(s, ValueSignal, volts(ustVolts(s.signal))) + ',' + cell(s, ValueAlarm, bit(s.alarm())) + ',' +
                cell(s, ValueState, bit(s.state & BIT_TR_MASKA)) + ',' +
                cell(s, ValueState, bit(s.state & BIT_PIT_MASKA)) + ',' +
                cell(s, ValueState, bit(s.state & BIT_KR_MASKA)) + ',';
    line += setting(s, ValueLetter, QByteArray::number(s.letter)) + ',' +
            setting(s, ValueRange, QByteArray::number(s.range)) + ',' + acknowledged(s) + '\n';
    return line;
}
}  // namespace

bool writeSessionCsv(const SessionRecord& record, const QString& path, QString* error)
{
    WholeFile file(path);
    bool written = file.open() && file.write(HEADER);
    QByteArray chunk;
    const QByteArray unit = unitColumns(record.unit());
    for (std::size_t i = 0, n = record.size(); written && i < n; ++i) {
        chunk += row(record, unit, record.at(i));
        if (chunk.size() > 1 << 16) {
            written = file.write(chunk);
            chunk.clear();
        }
    }
    if (written && file.write(chunk) && file.commit())
        return true;
    *error = QString::fromUtf8(MSG_FILE_NOT_WRITTEN).arg(path, file.errorString());
    return false;
}
