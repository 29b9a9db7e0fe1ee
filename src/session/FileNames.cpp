/*
 * Builds the names of files and session entries from a unit's identity and a time. unitText picks
 * one of two text patterns and fills it. sessionUnitText and suggestedFileName feed unitText from
 * a session record or a detector state. suggestedFileName then passes its result through
 * safeFileName.
 */
#include "session/FileNames.h"

#include "session/SessionRecord.h"
#include "session/UnitName.h"
#include "session/texts.h"

#include <QDateTime>

QString unitText(TIdent ident, std::int32_t address, TLitera letter)
{
    const bool transmitter = ident == IDENT_PERED;
    // A transmitter is named by its letter and any other ident by its address; that number fills
    // the pattern's next placeholder after the unit name.
    return QString::fromUtf8(transmitter ? FILE_TRANSMITTER : FILE_RECEIVER)
        .arg(QString::fromUtf8(unitName(ident)))
        .arg(transmitter ? int(letter) : int(address));
}

QString sessionUnitText(const SessionRecord& record)
{
    const SessionUnit& u = record.unit();
    return unitText(u.ident, u.address, record.lastLetter());
}

QString suggestedFileName(const char* pattern, const TDetectorState& unit, const QDateTime& at)
{
    const QString who = unitText(unit.FIdent, unit.FAddr, unit.FLit);
    const QString when = at.toString(QStringLiteral("yyyy-MM-dd HH-mm"));
    return safeFileName(QString::fromUtf8(pattern).arg(who + QLatin1Char(' ') + when));
}

QString safeFileName(QString name)
{
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c))
            c = QLatin1Char('-');
    // Example: "a?b. " becomes "a-b". The '?' turns into '-', then the space and the dot are
    // chopped off the end one at a time.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}
