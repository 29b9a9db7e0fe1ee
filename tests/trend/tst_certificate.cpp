// The certificate as pages: whatever the walk test's length, every page says whose it is and
// which of how many it is, and the signatures stand with the verdict.
#include "protocol/DetectorUnits.h"
#include "session/SessionRecord.h"
#include "session/WalkTest.h"
#include "trend/CommissioningReport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr TPosPorog THRESHOLD = 5;

// A receiver's session with a walk test of n crossings, polled every 100 ms.
void walkOf(SessionRecord& record, int n)
{
    std::uint32_t ms = 0;
    const auto poll = [&](int field, bool alarm) {
        SessionSample s;
        s.ms = ms;
        s.field = TValPole(field);
        s.threshold = THRESHOLD;
        s.measured = ValueField | ValueAlarm;
        s.held = ValueThreshold;
        s.flags = SessionSample::FieldKnown | SessionSample::SignalKnown | (alarm ? SessionSample::Alarm : 0);
        record.add(s);
        ms += 100;
    };
    record.walk().start(0);
    for (int i = 0; i < 30; ++i)
        poll(20, false);
    for (int c = 0; c < n; ++c) {
        record.walk().setPlace(QStringLiteral("Место %1").arg(c + 1));
        for (int field : {40, 80, 110, 80, 40})
            poll(field, field > 78);
        for (int i = 0; i < 15; ++i)
            poll(20, false);
    }
    record.walk().stop(ms);
}

// The pages as pdftotext reads them, each on one line.
QStringList pagesOf(const QString& path)
{
    QProcess convert;
    convert.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(convert.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& p : pages)
        p = p.simplified();
    return pages;
}
}  // namespace

class tst_Certificate : public QObject {
    Q_OBJECT
private slots:
    void everyPageIsHeadedAndNumbered();
};

void tst_Certificate::everyPageIsHeadedAndNumbered()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps.sh installs it");
    QTemporaryDir dir;
    ReportFacts facts;
    facts.at = QDateTime::currentDateTime();
    facts.site = QStringLiteral("Склад №4");
    facts.section = QStringLiteral("Участок 5");
    facts.installer = QStringLiteral("Петров П. П.");
    facts.receiver.present = true;
    facts.receiver.name = QStringLiteral("ДОРВИК-М");
    facts.certificate.witness = QStringLiteral("Сидоров С. С.");
    facts.certificate.receiverSerial = QStringLiteral("R-0413");
    facts.certificate.lengthM = 150;
    // From a walk that fits on the first page to one that runs over several: the verdict and
    // the signatures fall at every place of a page on the way.
    int mostPages = 0;
    for (int n = 1; n <= 80; ++n) {
        SessionRecord record;
        walkOf(record, n);
        QCOMPARE(record.walk().crossings().size(), std::size_t(n));
        const QString path = dir.filePath(QStringLiteral("%1.pdf").arg(n));
        QString error;
        QVERIFY2(writeCommissioningReport(path, facts, &record, QImage(), &error), qPrintable(error));
        const QStringList pages = pagesOf(path);
        QVERIFY(!pages.isEmpty());
        mostPages = std::max(mostPages, int(pages.size()));
        int signedOn = -1;
        for (int i = 0; i < pages.size(); ++i) {
            const QString& page = pages[i];
            const QString where = QStringLiteral("%1 crossings, page %2: %3").arg(n).arg(i + 1).arg(page);
            QVERIFY2(page.startsWith(QStringLiteral("Протокол настройки · участок: Участок 5 · объект: Склад №4")),
                     qPrintable(where));
            QVERIFY2(page.endsWith(QStringLiteral("стр. %1 из %2").arg(i + 1).arg(pages.size())), qPrintable(where));
            if (page.contains(QStringLiteral("Представитель заказчика ________________________ / Сидоров С. С. /")))
                signedOn = i;
        }
        QVERIFY2(signedOn >= 0, qPrintable(pages.join(QLatin1Char('\n'))));
        // With the verdict and the checks it signs, never alone.
        const QString& signedPage = pages[signedOn];
        for (const QString& with : {QStringLiteral("Заключение Проверка зоны пройдена: обнаружено %1 из %1").arg(n),
                                    QStringLiteral("Тревога на ПЦН НЕ ПРОВЕРЕНО"), QStringLiteral("Подписи Монтажник")})
            QVERIFY2(signedPage.contains(with), qPrintable(with + QStringLiteral(" not in: ") + signedPage));
        QVERIFY(pages[0].contains(QStringLiteral("Заводской номер не указан R-0413")));
        QVERIFY(pages[0].contains(QStringLiteral("Длина участка 150 м")));
    }
    QVERIFY2(mostPages >= 3, "the walks never ran onto a third page: the sweep proves less than it says");
}

QTEST_MAIN(tst_Certificate)
#include "tst_certificate.moc"
