// The site journal keeps what the program gave it while another program reads it and
// something in the program touches its file, through a kill: the whole program runs in a
// process of its own (site_run), as an installer drives it, and is killed once it has done.
#include "journal/SiteJournal.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

class tst_JournalKept : public QObject {
    Q_OBJECT
private slots:
    void keepsWhatItWasGivenThroughAnOutsideReaderAndAKill_data();
    void keepsWhatItWasGivenThroughAnOutsideReaderAndAKill();
};

void tst_JournalKept::keepsWhatItWasGivenThroughAnOutsideReaderAndAKill_data()
{
    QTest::addColumn<QString>("touch");
    QTest::addColumn<bool>("reopened");
    // The program's own dialogs read nothing they list: the outside reader finds the journal
    // in use and leaves its log alone.
    QTest::newRow("file dialog on the journal's folder") << QStringLiteral("dialog") << false;
    // Whatever else reads the file in the program's process takes SQLite's locks with it: the
    // reader removes the log, and the program must notice and write everything again.
    QTest::newRow("journal's head read in the program") << QStringLiteral("file") << true;
}

void tst_JournalKept::keepsWhatItWasGivenThroughAnOutsideReaderAndAKill()
{
    QFETCH(QString, touch);
    QFETCH(bool, reopened);
    QTemporaryDir site;
    const QString journalPath = QDir(site.path()).filePath(QStringLiteral("Склад.journal"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DORVIK_SETTINGS_DIR"), site.path());
    env.insert(QStringLiteral("HOME"), site.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SITE_RUN), {site.path(), touch});
    const auto end = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(30000);
    });
    QStringList said;
    // Reads what the program says until it says word; false when it stops or fails first.
    const auto until = [&](const QString& word) {
        for (;;) {
            while (program.canReadLine()) {
                const QString line = QString::fromUtf8(program.readLine()).trimmed();
                said << line;
                if (line == word)
                    return true;
                if (line.startsWith(QStringLiteral("failed")))
                    return false;
            }
            if (!program.waitForReadyRead(300000))
                return false;
        }
    };
    QVERIFY2(until(QStringLiteral("touched")), qPrintable(said.join(QLatin1Char('\n'))));

    // Another program reads the journal and closes it.
    QProcess reader;
    reader.start(QStringLiteral(JOURNAL_READER), {journalPath});
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray("1"));
    if (!reopened)
        QVERIFY2(QFile::exists(journalPath + QStringLiteral("-wal")), "the reader took the journal's log: its locks were lost");

    // More of the site: the transmitter's end, the receiver, its walk test.
    QFile go(QDir(site.path()).filePath(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    QVERIFY2(until(QStringLiteral("done")), qPrintable(said.join(QLatin1Char('\n'))));
    program.kill();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    // Everything the installer did is in the file.
    SiteJournal journal;
    QString error;
    QVERIFY2(journal.open(journalPath, &error), qPrintable(error));
    const QVector<JournalSession> all = journal.sessions(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(all.size(), 2);
    QVERIFY(all[0].transmitter);
    QVERIFY2(all[0].endedMs, "the transmitter's end, written after the reader, is gone");
    QCOMPARE(all[0].section, QStringLiteral("Участок 1"));
    QCOMPARE(all[1].ident, 22);
    QCOMPARE(all[1].section, QStringLiteral("Участок 1"));
    struct Crossing {
        QString place;
        int peak;
        bool detected;
    };
    const QVector<Crossing> walked{{QStringLiteral("У ворот"), 100, true},
                                   {QStringLiteral("Середина, пригнувшись"), 60, false},
                                   {QStringLiteral("Низина у столба 4"), 110, false}};
    QCOMPARE(all[1].walk.size(), walked.size());
    for (int i = 0; i < walked.size(); ++i) {
        QCOMPARE(all[1].walk[i].place, walked[i].place);
        QCOMPARE(all[1].walk[i].peak, walked[i].peak);
        QCOMPARE(all[1].walk[i].detected, walked[i].detected);
    }

    // And the installer was told when the journal had to be opened again.
    const QStringList told = said.filter(QStringLiteral("открыт заново"));
    QCOMPARE(told.size(), reopened ? 1 : 0);
    if (reopened)
        QVERIFY2(told[0].contains(QDir::toNativeSeparators(journalPath)), qPrintable(told[0]));
}

QTEST_GUILESS_MAIN(tst_JournalKept)
#include "tst_journalkept.moc"
