// The whole program on a site, driven as an installer drives it, so that tst_sitejournal can
// read its journal from another process and kill it:
//   site_run FOLDER TOUCH
// The journal is FOLDER/Склад.journal, and FOLDER the home folder the file dialogs open on.
// A transmitter is named "Участок 1"; then something in the program touches the journal's file
// (TOUCH "dialog": the journal's export dialog is shown on the folder until it has listed the
// journal; "file": the journal's head is read, as a type detection would); then, once FOLDER/go
// is there, the receiver is found on the same cable, named, and walked three times. Says on
// stdout "written", "touched", "said: ..." for each message box, "done", or "failed: ..." and
// ends; after "done" it waits to be killed.
#include "Installer.h"
#include "MessageBoxCatcher.h"
#include "ProgramFixture.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"
#include "journal/JournalWriter.h"
#include "journal/SiteJournal.h"
#include "protocol/DetectorUnits.h"
#include "session/WalkTest.h"
#include "trend/JournalKeeper.h"
#include "trend/JournalWindow.h"
#include "trend/TrendWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {
const QString SECTION = QStringLiteral("Участок 1");

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int failed(const char* step)
{
    say(QStringLiteral("failed: ") + QLatin1String(step));
    return 1;
}

bool isFileDialog(QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }

// The journal as the program's own export gives it: what the program takes to be written.
// Each copy a new file: the dialog would ask before replacing one.
QVector<JournalSession> exported(const QDir& folder)
{
    static int copies = 0;
    const QString copy = folder.filePath(QStringLiteral("копия %1.journal").arg(++copies));
    QSignalSpy done(mainWindow().journal()->writer(), &JournalWriter::exported);
    {
        const WhenModal answer = fileDialogAnswer(copy);
        mainWindow().fmJournal()->bbExport->click();
        if (!answer.came() || !done.wait(INSTALLER_PATIENCE_MS) || !done[0][0].toBool())
            return {};
    }
    SiteJournal journal;
    QString error;
    return journal.open(copy, &error) ? journal.sessions() : QVector<JournalSession>();
}

bool walked(const QVector<JournalSession>& all)
{
    return all.size() == 2 && all[0].endedMs && all[0].section == SECTION && all[1].section == SECTION
        && all[1].walk.size() == 3;
}

// What a copy holds, for the line that says a step failed.
QString summary(const QVector<JournalSession>& all)
{
    QStringList sessions;
    for (const JournalSession& s : all)
        sessions << QStringLiteral("%1 '%2'%3 %4 rows").arg(s.ident).arg(s.section).arg(s.endedMs ? QStringLiteral(" ended") : QString()).arg(s.walk.size());
    return sessions.join(QStringLiteral("; "));
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QByteArray touch = argv[2];
    const QString journalPath = folder.filePath(QStringLiteral("Склад.journal"));
    MessageBoxCatcher boxes;

    SimConfig txConfig;
    txConfig.kind = SimConfig::Transmitter;
    txConfig.letterIndex = 2;
    SimulatedDetector transmitter(txConfig);
    SimConfig rxConfig;
    rxConfig.threshold = 5;  // 1.5 V
    rxConfig.model = 22;
    rxConfig.address = 7;
    rxConfig.letterIndex = 2;
    SimulatedDetector receiver(rxConfig);
    if (!transmitter.open() || !receiver.open())
        return failed("the units' lines");
    const QString port = folder.filePath(QStringLiteral("usb-adapter"));
    if (!QFile::link(transmitter.slavePath(), port))
        return failed("the cable");

    ProgramFixture program({port});
    program.start();
    if (!QTest::qWaitFor([] { return polling() && mainWindow().unit().FIdent == IDENT_PERED; }, INSTALLER_PATIENCE_MS))
        return failed("the transmitter found");
    mainWindow().bbTrendClick();
    {
        const WhenModal choose = fileDialogAnswer(journalPath);
        mainWindow().fmTrend()->bbSite->click();
        if (!choose.came())
            return failed("the journal chosen");
    }
    typeSection(SECTION);
    mainWindow().openJournal();
    if (!QTest::qWaitFor([&] { return exported(folder).size() == 1; }, INSTALLER_PATIENCE_MS))
        return failed("the transmitter's session written");
    say(QStringLiteral("written"));

    if (touch == "dialog") {
        // Shown on the folder until it has told the journal's type, then cancelled.
        bool listed = false;
        const WhenModal look(
            [&](QWidget* w) {
                const auto* model = w->findChild<QFileSystemModel*>();
                listed = model && QTest::qWaitFor([&] {
                    const QModelIndex row = model->index(journalPath);
                    return row.isValid() && !model->type(row).isEmpty();
                }, INSTALLER_PATIENCE_MS);
            },
            nullptr, isFileDialog);
        mainWindow().fmJournal()->bbExport->click();
        if (!look.came() || !listed)
            return failed("the journal listed in the dialog");
    } else {
        QFile head(journalPath);
        if (!head.open(QIODevice::ReadOnly) || head.read(100).size() != 100)
            return failed("the journal's head read");
        head.close();
    }
    say(QStringLiteral("touched"));
    if (!QTest::qWaitFor([&] { return folder.exists(QStringLiteral("go")); }, 5 * INSTALLER_PATIENCE_MS))
        return failed("go");

    // The cable carried to the receiver.
    transmitter.vanish();
    QFile::remove(port);
    if (!QTest::qWaitFor([] { return mainWindow().connection()->waitingForPort(); }, INSTALLER_PATIENCE_MS)
        || !QFile::link(receiver.slavePath(), port)
        || !QTest::qWaitFor(
            [] { return polling() && mainWindow().unit().FIdent == 22 && mainWindow().SettingDialogsAllowed(); },
            INSTALLER_PATIENCE_MS))
        return failed("the receiver found");
    typeSection(SECTION);
    TrendWindow* trend = mainWindow().fmTrend();
    if (!hold(receiver, 20, false, 3))
        return failed("rest");
    trend->sbWalk->click();
    if (!QTest::qWaitFor([&] { return hold(receiver, 20, false, 1) && !walk().learning(); }, INSTALLER_PATIENCE_MS)
        || !cross(receiver, QStringLiteral("У ворот"), 100, true)
        || !cross(receiver, QStringLiteral("Середина, пригнувшись"), 60, false)
        || !cross(receiver, QStringLiteral("Низина у столба 4"), 110, false))
        return failed("the walk test");
    trend->sbWalk->click();
    QVector<JournalSession> last;
    if (!QTest::qWaitFor([&] { return walked(last = exported(folder)); }, INSTALLER_PATIENCE_MS)) {
        say(QStringLiteral("failed: the receiver's session written; the copy holds ") + summary(last));
        return 1;
    }
    // Every box shown so far answered and told.
    const bool answered = QTest::qWaitFor([] {
        const QWidgetList all = QApplication::topLevelWidgets();
        return std::none_of(all.begin(), all.end(), [](QWidget* w) { return w->inherits("QMessageBox") && w->isVisible(); });
    }, INSTALLER_PATIENCE_MS);
    if (!answered)
        return failed("the message boxes answered");
    for (const MessageBoxCatcher::Box& box : boxes.boxes)
        say(QStringLiteral("said: ") + QString(box.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    say(QStringLiteral("done"));
    return app.exec();
}
