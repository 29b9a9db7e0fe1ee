/*
 * Writes and parses the lines of an exchange capture: the header, one record per request or
 * received piece, and '#'-prefixed gap and in-force lines. Each format function has a parser that
 * reads back the text it writes, and times pass through secondsText and parseTime as seconds with
 * three decimals. parseCaptureLine skips every '#' line, so a reader must try gap and settings
 * lines before it. readCapture keeps only the records.
 */
#include "serial/CaptureFormat.h"

#include "serial/CaptureReader.h"

namespace {
constexpr char GAP[] = "# gap ";
constexpr char STARTED[] = "# started ";
constexpr char IN_FORCE[] = "# in force ";

// Empty text passes, so callers check emptiness themselves.
bool isDigits(const QByteArray& text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Seconds with at most three decimals, as written: a number reader would also take a sign, an
// exponent, "nan" or "inf", none of which is a time.
bool parseTime(const QByteArray& text, qint64* ms)
{
    // For example, "12.5" gives whole "12" and fraction "5", padded to "500", so 12500 ms. "12"
    // gives 12000. "12." and "1.2345" are refused.
    const qsizetype dot = text.indexOf('.');
    const QByteArray whole = dot < 0 ? text : text.left(dot);
    const QByteArray fraction = dot < 0 ? QByteArray() : text.mid(dot + 1);
    // Nine digits keep seconds times 1000 well inside qint64.
    if (whole.isEmpty() || whole.size() > 9 || !isDigits(whole) || fraction.size() > 3 || !isDigits(fraction)
        || (dot >= 0 && fraction.isEmpty()))
        return false;
    *ms = whole.toLongLong() * 1000 + fraction.leftJustified(3, '0').toInt();
    return true;
}

QByteArray secondsText(qint64 ms)
{
    // For example, 1167 ms gives "1.167" and 5 ms gives "0.005".
    return QByteArray::number(ms / 1000) + '.' + QByteArray::number(ms % 1000).rightJustified(3, '0');
}

bool isHex(const QByteArray& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    // An odd count cannot be whole bytes. Empty text passes here, so parseCaptureLine tests for it
    // separately.
    return text.size() % 2 == 0;
}
}  // namespace

QByteArray captureHeader(const QDateTime& startedAt)
{
    // The second line records the wall-clock time of 0.000, so relative times can be turned into
    // dates.
    return QByteArray(CAPTURE_MAGIC) + '\n' + STARTED + startedAt.toString(Qt::ISODateWithMs).toLatin1() + '\n';
}

QDateTime parseCaptureStart(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    if (!text.startsWith(STARTED))
        return {};
    // sizeof counts the terminating null, hence the -1 to get the prefix length. If the date does
    // not parse, the result is an invalid QDateTime.
    return QDateTime::fromString(QString::fromLatin1(text.mid(sizeof STARTED - 1)), Qt::ISODateWithMs);
}

QByteArray formatCaptureRecord(const CaptureRecord& r)
{
    QByteArray line = QByteArray::number(r.ms / 1000) + '.' + QByteArray::number(r.ms % 1000).rightJustified(3, '0');
    // Single spaces and a trailing newline give exactly the four fields that parseCaptureLine
    // splits out again.
    line += ' ' + QByteArray::number(r.baud) + (r.request ? " > " : " < ") + r.bytes.toHex().toUpper() + '\n';
    return line;
}

CaptureLine parseCaptureLine(const QByteArray& line, CaptureRecord* out, QString* why)
{
    const QByteArray text = line.trimmed();
    // Gap and in-force lines also land here as Skip.
    if (text.isEmpty() || text.startsWith('#'))
        return CaptureLine::Skip;
    // simplified collapses runs of spaces and tabs, so loosely spaced lines still give four
    // fields.
    const QList<QByteArray> f = text.simplified().split(' ');
    if (f.size() != 4) {
        *why = QStringLiteral("expected time, speed, direction and bytes");
        return CaptureLine::Bad;
    }
    qint64 ms = 0;
    if (!parseTime(f[0], &ms)) {
        *why = QStringLiteral("bad time");
        return CaptureLine::Bad;
    }
    bool ok = false;
    const int baud = f[1].toInt(&ok);
    if (!ok || baud <= 0) {
        *why = QStringLiteral("bad speed");
        return CaptureLine::Bad;
    }
    if (f[2] != ">" && f[2] != "<") {
        *why = QStringLiteral("direction must be > or <");
        return CaptureLine::Bad;
    }
    if (f[3].isEmpty() || !isHex(f[3])) {
        *why = QStringLiteral("bytes must be pairs of hex digits");
        return CaptureLine::Bad;
    }
    // out is written only for a Record. A Bad line sets only why.
    out->ms = ms;
    out->baud = baud;
    out->request = f[2] == ">";
    out->bytes = QByteArray::fromHex(f[3]);
    return CaptureLine::Record;
}

QByteArray formatCaptureGap(qint64 fromMs, qint64 toMs)
{
    return GAP + secondsText(fromMs) + ' ' + secondsText(toMs) + '\n';
}

QByteArray formatCaptureSettings(qint64 atMs, const CaptureSettings& settings)
{
    // For example, 345766 ms with {threshold 6} gives "# in force 345.766 threshold 6".
    QByteArray line = IN_FORCE + secondsText(atMs);
    for (const auto& [name, value] : settings)
        line += ' ' + name + ' ' + QByteArray::number(value);
    return line + '\n';
}

bool parseCaptureSettings(const QByteArray& line, qint64* atMs, CaptureSettings* settings)
{
    const QByteArray text = line.trimmed();
    if (!text.startsWith(IN_FORCE))
        return false;
    const QList<QByteArray> f = text.mid(sizeof IN_FORCE - 1).simplified().split(' ');
    qint64 at = 0;
    // The time plus name/value pairs makes an odd field count. split always returns at least one
    // field, so f[0] exists.
    if (f.size() % 2 != 1 || !parseTime(f[0], &at))
        return false;
    CaptureSettings read;
    for (qsizetype i = 1; i + 1 < f.size(); i += 2) {
        // At most nine digits and no sign keep toInt from overflowing. Names are taken as they
        // stand.
        if (f[i + 1].size() > 9 || !isDigits(f[i + 1]))
            return false;
        read.append({f[i], f[i + 1].toInt()});
    }
    *atMs = at;
    *settings = read;
    return true;
}

bool parseCaptureGap(const QByteArray& line, qint64* fromMs, qint64* toMs)
{
    const QByteArray text = line.trimmed();
    if (!text.startsWith(GAP))
        return false;
    const QList<QByteArray> f = text.mid(sizeof GAP - 1).simplified().split(' ');
    qint64 from = 0, to = 0;
    // Equal times are accepted; a gap that ends before it starts is not.
    if (f.size() != 2 || !parseTime(f[0], &from) || !parseTime(f[1], &to) || to < from)
        return false;
    *fromMs = from;
    *toMs = to;
    return true;
}

bool readCapture(const QString& path, QList<CaptureRecord>* out, QString* error)
{
    // open enforces CAPTURE_MAX_BYTES, which bounds what ends up in memory.
    CaptureReader reader;
    if (!reader.open(path)) {
        *error = reader.errorString();
        return false;
    }
    // out is cleared only once the file opens. After a later error it still holds the records read
    // up to that point.
    out->clear();
    for (;;) {
        switch (reader.next()) {
        case CaptureReader::Record: out->append(reader.record()); break;
        case CaptureReader::Gap:
        // Gap and settings lines are dropped, so record times may jump between neighbours.
        case CaptureReader::Settings: break;
        case CaptureReader::End: return true;
        case CaptureReader::Error: *error = reader.errorString(); return false;
        }
    }
}
