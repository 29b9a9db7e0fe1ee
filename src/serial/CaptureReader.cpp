/*
 * Reads a capture one item at a time. open checks the file and its first line; each next call then
 * reads lines until it reaches a record, gap, settings line, the end or an error. The last item
 * read stays in the reader's fields for its accessors. A failure closes the file and is kept, so
 * every later next returns Error with the same message. readThrough runs this loop for a callback.
 */
#include "serial/CaptureReader.h"

#include <QFileInfo>

namespace {
const QByteArray UTF8_BOM("\xEF\xBB\xBF");
}  // namespace

bool CaptureReader::open(const QString& path)
{
    // Everything is reset, so one reader can be reopened on another file.
    FPath = path;
    FLine = 0;
    FFailed = false;
    FError.clear();
    FStartedAt = QDateTime();
    FFile.close();
    const QFileInfo info(path);
    const auto refuse = [this](const QString& why) {
        fail(QStringLiteral("%1: %2").arg(FPath, why));
        return false;
    };
    // These checks run before the file is opened, so a directory or an oversized file is never
    // read.
    if (!info.exists())
        return refuse(QStringLiteral("no such file"));
    if (!info.isFile())
        return refuse(QStringLiteral("not a regular file"));
    if (info.size() > CAPTURE_MAX_BYTES)
        return refuse(QStringLiteral("larger than %1 bytes, not a capture").arg(CAPTURE_MAX_BYTES));
    FFile.setFileName(path);
    if (!FFile.open(QIODevice::ReadOnly))
        return refuse(FFile.errorString());
    // The first line is read with a bounded length, so a binary file's first line is not pulled in
    // whole. A leading UTF8_BOM is removed before the comparison.
    QByteArray first = FFile.readLine(256);
    if (first.startsWith(UTF8_BOM))
        first.remove(0, UTF8_BOM.size());
    if (first.trimmed() != CAPTURE_MAGIC)
        return refuse(QStringLiteral("not an exchange capture (its first line is not \"%1\")")
                          .arg(QLatin1String(CAPTURE_MAGIC)));
    // FLine counts the lines consumed so far, and error messages cite it as the line number.
    FLine = 1;
    // Left for next() to pass over as the comment it is.
    FStartedAt = parseCaptureStart(FFile.peek(256).split('\n').value(0));
    return true;
}

CaptureReader::Item CaptureReader::next()
{
    while (!FFailed) {
        if (!FFile.isOpen() || FFile.atEnd())
            return End;
        ++FLine;
        // readLine stores a terminating null, so one extra byte lets a full CAPTURE_LINE_MAX bytes
        // arrive.
        FBuffer.resize(CAPTURE_LINE_MAX + 1);
        const qint64 n = FFile.readLine(FBuffer.data(), FBuffer.size());
        if (n < 0)
            return fail(QStringLiteral("%1:%2: %3").arg(FPath).arg(FLine).arg(FFile.errorString()));
        FBuffer.truncate(n);
        const bool whole = FBuffer.endsWith('\n');
        // A line with no newline that fills the buffer is over the limit. A shorter one can only
        // be the file's last.
        if (!whole && n >= CAPTURE_LINE_MAX)
            return fail(QStringLiteral("%1:%2: longer than %3 bytes").arg(FPath).arg(FLine).arg(CAPTURE_LINE_MAX));
        // These must come before parseCaptureLine, which would skip both kinds of line as
        // comments.
        if (parseCaptureGap(FBuffer, &FGapFrom, &FGapTo))
            return Gap;
        if (parseCaptureSettings(FBuffer, &FSettingsAt, &FSettings))
            return Settings;
        QString why;
        switch (parseCaptureLine(FBuffer, &FRecord, &why)) {
        case CaptureLine::Record: return Record;
        // The while loop moves on to the next line.
        case CaptureLine::Skip: break;
        case CaptureLine::Bad:
            // The writer ends every line: a last one without its end that is no record was cut
            // short by a full disk or the program's end.
            if (!whole)
                return End;
            return fail(QStringLiteral("%1:%2: %3").arg(FPath).arg(FLine).arg(why));
        }
    }
    return Error;
}

CaptureReader::Item CaptureReader::fail(const QString& message)
{
    // Because FFailed is checked first, next returns Error from now on, even though the file is
    // closed.
    FFailed = true;
    FError = message;
    FFile.close();
    return Error;
}

bool CaptureReader::readThrough(const QString& path, QString* error,
                                const std::function<void(const CaptureRecord&)>& each)
{
    CaptureReader reader;
    if (!reader.open(path)) {
        *error = reader.errorString();
        return false;
    }
    for (;;) {
        switch (reader.next()) {
        case Error: *error = reader.errorString(); return false;
        case End: return true;
        case Record:
            // With an empty callback, the call only checks that the whole file reads.
            if (each)
                each(reader.record());
            break;
        case Gap:
        case Settings: break;
        }
    }
}
