// Commissioning a pair end to end: the transmitter's session, the cable carried to the receiver,
// its own session with a walk test whose crossings the test plays on the simulated unit, and the
// pair's record as the customer reads it.
#include "Installer.h"
#include "PdfText.h"
#include "ProgramFixture.h"
#include "ProgramWithUnit.h"
#include "SimulatedDetector.h"
#include "WhenModal.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"
#include "dialogs/liter.h"
#include "journal/SiteJournal.h"
#include "protocol/DetectorUnits.h"
#include "session/SessionBook.h"
#include "session/SessionCsv.h"
#include "session/SessionRecord.h"
#include "session/WalkTest.h"
#include "trend/CommissioningReport.h"
#include "trend/JournalKeeper.h"
#include "trend/PlacesDialog.h"
#include "trend/ReportDialog.h"
#include "trend/SiteReport.h"
#include "trend/TrendWindow.h"
#include "trend/WalkPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

namespace {
constexpr int PATIENCE_MS = 60000;
constexpr TPosPorog THRESHOLD = 5;  // 1.5 V: the field is over it from 78 on

QString cell(int row, int column)
{
    const QTableWidgetItem* item = mainWindow().fmTrend()->walkPanel->twCrossings->item(row, column);
    return item ? item->text() : QString();
}

// Waits until the unit holds value (as it reads its own state) and the record has polls more
// samples taken after that.
bool settled(const std::function<bool()>& unitHolds, int polls)
{
    if (!QTest::qWaitFor(unitHolds, PATIENCE_MS))
        return false;
    const std::size_t from = mainWindow().record()->size();
    return QTest::qWaitFor([&] { return mainWindow().record()->size() >= from + std::size_t(polls); }, PATIENCE_MS);
}

// The letter chosen in its dialog by its digit, as an installer does it.
bool chooseLetter(int letter)
{
    WhenModal dialog([letter](QWidget* dlg) {
        dlg->activateWindow();
        QTest::qWaitFor([dlg] { return QApplication::activeWindow() == dlg; }, 5000);
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : dlg;
        QTest::keyClick(to, Qt::Key(Qt::Key_0 + letter));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg, Qt::Key_Return);
    });
    mainWindow().bbLiter()->click();
    return dialog.came() && mainWindow().unit().FLit == letter;
}

// One unit of the pair on the letter given: the receiver a model 22 at address 7 with the
// test's threshold, the transmitter as it comes.
SimConfig pairUnit(SimConfig::Kind kind, int letter)
{
    SimConfig config;
    config.kind = kind;
    config.letterIndex = quint8(letter - 1);
    if (kind == SimConfig::Receiver) {
        config.threshold = THRESHOLD;
        config.model = 22;
        config.address = 7;
    }
    return config;
}

// What the journal the program keeps now holds of a session, as another reader finds it.
std::optional<JournalSession> journalled(const SessionRecord& record)
{
    SiteJournal journal;
    QString error;
    if (!journal.open(mainWindow().journal()->path(), &error))
        return std::nullopt;
    for (const JournalSession& s : journal.sessions())
        if (s.startedMs == record.startedAt().toMSecsSinceEpoch() && s.ident == record.unit().ident)
            return s;
    return std::nullopt;
}

// The message box up now answered with the button that reads answer; its text.
WhenModal answerBox(const QString& answer, QString* text)
{
    return WhenModal(
        [answer, text](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            *text = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == answer)
                    b->click();
        },
        nullptr, [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; });
}

// A receiver of the test's threshold on the installer's bench.
SimConfig receiverOnTheBench()
{
    SimConfig config;
    config.threshold = THRESHOLD;
    config.model = 22;
    return config;
}

// The unit polled with its settings open to the installer, the trend window up and the site's
// journal chosen in its file dialog.
bool polledWithTheJournal(ProgramWithUnit& rig, const QString& journal)
{
    if (!rig.startPolling(PATIENCE_MS)
        || !QTest::qWaitFor([] { return mainWindow().SettingDialogsAllowed(); }, PATIENCE_MS))
        return false;
    mainWindow().bbTrendClick();
    const WhenModal choose = fileDialogAnswer(journal);
    mainWindow().fmTrend()->bbSite->click();
    return choose.came();
}

QList<QByteArray> csvRows(const SessionRecord& record, const QString& path)
{
    QString error;
    if (!writeSessionCsv(record, path, &error))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast();
    return lines;
}
}  // namespace

class tst_Commission : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pairWithAWalkTest_data();
    void pairWithAWalkTest();
    void csvCarriesTheSettingsInForce();
    void recordOfAFailedWalkAfterTheThresholdChanged();
    void siteReportTellsTheSite();
    void clearAsksAndKeepsTheWalkAsCleared();
    void certificateTypedOnceWithTheLidSeen();
    void requiredPlacesAndTheBackground();

private:
    QTemporaryDir FSettings;
};

void tst_Commission::initTestCase() { qputenv("DORVIK_SETTINGS_DIR", FSettings.path().toLocal8Bit()); }

void tst_Commission::pairWithAWalkTest_data()
{
    QTest::addColumn<int>("receiverLetter");
    QTest::newRow("letters match") << 3;
    QTest::newRow("letters differ") << 5;
}

void tst_Commission::pairWithAWalkTest()
{
    QFETCH(int, receiverLetter);
    SimulatedDetector transmitter(pairUnit(SimConfig::Transmitter, 3));
    SimulatedDetector receiver(pairUnit(SimConfig::Receiver, receiverLetter));
    QVERIFY(transmitter.open() && receiver.open());

    // One cable carried from unit to unit: the same port name, another device behind it.
    QTemporaryDir cable;
    const QString port = cable.filePath(QStringLiteral("usb-adapter"));
    QVERIFY(QFile::link(transmitter.slavePath(), port));
    ProgramFixture program({port});
    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().unit().FIdent == IDENT_PERED, PATIENCE_MS);
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().record()->size() >= 3, PATIENCE_MS);
    transmitter.vanish();
    QFile::remove(port);
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().connection()->waitingForPort(), PATIENCE_MS);
    QVERIFY(QFile::link(receiver.slavePath(), port));
    QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().unit().FIdent == 22 && mainWindow().SettingDialogsAllowed(),
                             PATIENCE_MS);

    // Two units, two sessions; the trend lists both and shows the receiver's.
    QCOMPARE(mainWindow().sessions()->size(), std::size_t(2));
    QVERIFY(mainWindow().sessions()->at(0)->unit().transmitter() && mainWindow().sessions()->at(0)->ended());
    QCOMPARE(mainWindow().sessions()->at(1).get(), mainWindow().record().get());
    mainWindow().bbTrendClick();
    TrendWindow* trend = mainWindow().fmTrend();
    QCOMPARE(trend->cbSession->count(), 2);
    QCOMPARE(trend->shown(), mainWindow().record().get());

    // The walk test: rest first, then three crossings — a clear one, one under the threshold,
    // and one over it in a dip that the unit misses.
    QVERIFY(hold(receiver, 20, false, 3));
    trend->sbWalk->click();
    QVERIFY(walk().running());
    QTRY_VERIFY_WITH_TIMEOUT(hold(receiver, 20, false, 1) && !walk().learning(), PATIENCE_MS);
    QVERIFY(cross(receiver, QStringLiteral("Середина участка, в рост"), 100, true));
    QVERIFY(cross(receiver, QStringLiteral("Середина участка, пригнувшись"), 60, false));
    QVERIFY(cross(receiver, QStringLiteral("Низина у столба 4"), 110, false));
    trend->sbWalk->click();
    trend->refresh();

    // The table beside the chart, row by row: place, peak, margin, the unit's alarm.
    QCOMPARE(trend->walkPanel->twCrossings->rowCount(), 3);
    const QStringList places{QStringLiteral("Середина участка, в рост"), QStringLiteral("Середина участка, пригнувшись"),
                             QStringLiteral("Низина у столба 4")};
    const QStringList peaks{QStringLiteral("1.95 B"), QStringLiteral("1.17 B"), QStringLiteral("2.14 B")};
    const QStringList margins{QStringLiteral("+0.45 B (30 %)"), QStringLiteral("-0.33 B (-22 %)"),
                              QStringLiteral("+0.64 B (43 %)")};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(cell(row, 2), places[row]);
        QCOMPARE(cell(row, 3), peaks[row]);
        QCOMPARE(cell(row, 4), margins[row]);
    }
    QVERIFY2(cell(0, 5).startsWith(QStringLiteral("да")), qPrintable(cell(0, 5)));
    QCOMPARE(cell(1, 5), QStringLiteral("НЕТ"));
    QCOMPARE(cell(2, 5), QStringLiteral("НЕТ"));
    QCOMPARE(trend->walkPanel->laVerdict->text(),
             QStringLiteral("Проверка не пройдена: обнаружено 1 из 3, из них с запасом не менее 10 % — 1. "
                            "Не проверено: У передатчика (15–20 м), в рост; У приёмника (15–20 м), в рост; "
                            "Низина, пригнувшись; У столба, в рост."));
    // The weakest crossing, 1.17 V, clears only the lowest threshold by 10 %; the dip the unit
    // missed 43 % over the threshold is not a threshold matter, and the advice says so.
    const QString advice = trend->walkPanel->laAdvice->text();
    QVERIFY2(advice.startsWith(QStringLiteral("Рекомендуемый порог: 1.00 B (подходят от 1.00 B до 1.00 B).")),
             qPrintable(advice));
    QVERIFY2(advice.contains(QStringLiteral("без тревоги выше порога (№ 3): порогом это не исправить")), qPrintable(advice));
    // On the chart: the detected crossing green, the two missed ones red.
    QCOMPARE(trend->walkDetected->count(), 1);
    QCOMPARE(trend->walkMissed->count(), 2);

    // Each session's file names its unit in every row; a cell holds a value only where measured.
    const QList<QByteArray> tx = csvRows(*mainWindow().sessions()->at(0), program.file(QStringLiteral("tx.csv")));
    const QList<QByteArray> rx = csvRows(*mainWindow().record(), program.file(QStringLiteral("rx.csv")));
    QVERIFY(tx.size() > 3 && rx.size() > 20);
    for (const QByteArray& row : tx.mid(1))
        QVERIFY2(row.split(',').mid(1, 1) == QList<QByteArray>{"transmitter"}, row.constData());
    int emptyFields = 0;
    for (const QByteArray& row : rx.mid(1)) {
        const QList<QByteArray> cells = row.split(',');
        QCOMPARE(cells.mid(1, 2), (QList<QByteArray>{"receiver", "22"}));
        QCOMPARE(cells[4], QByteArray("7"));
        emptyFields += cells[6].isEmpty();
    }
    QVERIFY(emptyFields > 0 && emptyFields < rx.size() - 1);

    // The pair's record, as pdftotext reads it.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps.sh installs it");
    ReportFacts asked;
    asked.site = QStringLiteral("Склад №3 ") + QString(200, QLatin1Char('x'));
    asked.section = QStringLiteral("Участок 2\tсевер\x01");
    asked.installer = QStringLiteral("Иванов И. И.");
    asked.conditions = QStringLiteral("Снег 10 см\nгрунт промёрз");
    const QString path = program.file(QStringLiteral("протокол.pdf"));
    QString error;
    QVERIFY2(mainWindow().writeReport(path, asked, &error), qPrintable(error));
    QProcess convert;
    convert.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(convert.waitForFinished(30000));
    QCOMPARE(convert.exitCode(), 0);
    const QString page = QString::fromUtf8(convert.readAllStandardOutput());
    const QString report = page.simplified();
    QStringList expected{
        QStringLiteral("Протокол настройки"),
        QStringLiteral("Участок 2 север"),
        QStringLiteral("Передатчик Приёмник"),
        QStringLiteral("Извещатель ПЕРЕДАТЧИК ДОРВИК-М100"),
        QStringLiteral("Адрес 0 7"),
        QStringLiteral("Литера 3 %1").arg(receiverLetter),
        QStringLiteral("Порог 1.5 В — при проверке зоны"),
        QStringLiteral("Середина участка, в рост 1.95 В 1.5 В +0.45 В (30 %) да"),
        QStringLiteral("1.17 В 1.5 В -0.33 В (-22 %) НЕТ ПРОПУСК"),
        QStringLiteral("Низина у столба 4 2.14 В 1.5 В +0.64 В (43 %) НЕТ ОТКАЗ"),
        QStringLiteral("Итог НЕ ПРОЙДЕНА: обнаружено 1 из 3"),
        QStringLiteral("Рекомендуемый порог 1.00 В"),
        QStringLiteral("График проверки зоны"),
        QStringLiteral("Снег 10 см"),
        QStringLiteral("Представитель заказчика"),
        QStringLiteral("бит/с, код модели 22"),
    };
    expected << (receiverLetter == 3 ? QStringLiteral("Литеры передатчика и приёмника совпадают.")
                                     : QStringLiteral("ВНИМАНИЕ: литеры не совпадают (передатчик 3, приёмник 5)"));
    for (const QString& line : expected)
        QVERIFY2(report.contains(line), qPrintable(line + QStringLiteral(" not in: ") + report));
    // The long site name wraps within the page instead of running off it: all of it is there,
    // between its label and the next row's.
    const qsizetype site = report.indexOf(QStringLiteral("Объект Склад №3"));
    QVERIFY(site >= 0);
    QCOMPARE(report.mid(site, report.indexOf(QStringLiteral("Участок"), site) - site).count(QLatin1Char('x')), 200);
    QVERIFY(!page.contains(QChar(1)));
}

void tst_Commission::csvCarriesTheSettingsInForce()
{
    // The site: the threshold lowered three steps from 1.8 V, the letter changed three times;
    // the unit acknowledges each.
    SimConfig config;
    config.threshold = 8;
    ProgramWithUnit rig(config);
    QVERIFY(rig.startPolling(PATIENCE_MS));
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().SettingDialogsAllowed() && mainWindow().bbMinus()->isEnabled(), PATIENCE_MS);
    QVERIFY(settled([] { return true; }, 5));
    for (int threshold : {7, 6, 5}) {
        mainWindow().bbMinus()->click();
        QVERIFY(settled([&] { return rig.sim.state().threshold == threshold; }, 5));
    }
    for (int letter : {4, 6, 2}) {
        QVERIFY(chooseLetter(letter));
        QVERIFY(settled([&] { return rig.sim.state().letterIndex == letter - 1; }, 5));
    }

    // What the unit was told, as its own line saw it.
    QStringList thresholdsSet{QStringLiteral("1.80")}, lettersSet{QStringLiteral("1")};
    for (const SimRequest& r : rig.sim.requests()) {
        if (r.code == 112)
            thresholdsSet << QString::number(1.0 + 0.1 * r.param, 'f', 2);
        if (r.code == 114)
            lettersSet << QString::number(r.param + 1);
    }
    QCOMPARE(thresholdsSet, (QStringList{"1.80", "1.70", "1.60", "1.50"}));
    QCOMPARE(lettersSet, (QStringList{"1", "4", "6", "2"}));

    // Every row reads against the setting in force, which changes only in the row of the
    // unit's acknowledgement, and that row says so.
    const QList<QByteArray> rows = csvRows(*mainWindow().record(), rig.program.file(QStringLiteral("settings.csv")));
    QVERIFY(rows.size() > 30);
    QVERIFY(rows[0].endsWith(",threshold,signal,alarm,relay,supply,lid,letter,range,acknowledged"));
    QStringList thresholds, letters;
    QString threshold, letter;
    int thresholdAcks = 0, letterAcks = 0;
    for (const QByteArray& row : rows.mid(1)) {
        const QList<QByteArray> cells = row.split(',');
        QCOMPARE(cells.size(), 16);
        QVERIFY2(!cells[7].isEmpty() && !cells[13].isEmpty(), row.constData());
        const QList<QByteArray> acked = cells[15].split(' ');
        if (QString::fromLatin1(cells[7]) != threshold) {
            QVERIFY2(threshold.isEmpty() || acked.contains("threshold"), row.constData());
            threshold = QString::fromLatin1(cells[7]);
            thresholds << threshold;
        }
        if (QString::fromLatin1(cells[13]) != letter) {
            QVERIFY2(letter.isEmpty() || acked.contains("letter"), row.constData());
            letter = QString::fromLatin1(cells[13]);
            letters << letter;
        }
        thresholdAcks += acked.contains("threshold");
        letterAcks += acked.contains("letter");
    }
    QCOMPARE(thresholds, thresholdsSet);
    QCOMPARE(letters, lettersSet);
    QCOMPARE(thresholdAcks, 3);
    QCOMPARE(letterAcks, 3);
}

void tst_Commission::recordOfAFailedWalkAfterTheThresholdChanged()
{
    // A walk at 1.7 V: one clear crossing, one under the threshold, one 60 % over it that the
    // unit does not alarm on. Then the threshold goes down to 1.4 V, and the record is printed.
    SimConfig config;
    config.threshold = 7;
    config.model = 22;
    ProgramWithUnit rig(config);
    QVERIFY(rig.startPolling(PATIENCE_MS));
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().SettingDialogsAllowed() && mainWindow().bbMinus()->isEnabled(), PATIENCE_MS);
    mainWindow().bbTrendClick();
    TrendWindow* trend = mainWindow().fmTrend();
    QVERIFY(hold(rig.sim, 20, false, 3));
    trend->sbWalk->click();
    QTRY_VERIFY_WITH_TIMEOUT(hold(rig.sim, 20, false, 1) && !walk().learning(), PATIENCE_MS);
    QVERIFY(cross(rig.sim, QStringLiteral("Середина"), 110, true));
    QVERIFY(cross(rig.sim, QStringLiteral("Низина"), 80, false));
    QVERIFY(cross(rig.sim, QStringLiteral("У столба"), 140, false));
    trend->sbWalk->click();
    for (int threshold : {6, 5, 4}) {
        mainWindow().bbMinus()->click();
        QVERIFY(settled([&] { return rig.sim.state().threshold == threshold; }, 3));
    }
    trend->refresh();
    // On screen too, the crossing with no alarm over the threshold is not a threshold matter.
    const QString advice = trend->walkPanel->laAdvice->text();
    QVERIFY2(advice.startsWith(QStringLiteral("Рекомендуемый порог: 1.40 B")), qPrintable(advice));
    QVERIFY2(advice.contains(QStringLiteral("без тревоги выше порога (№ 3): порогом это не исправить")), qPrintable(advice));

    ReportFacts asked;
    asked.site = QStringLiteral("Склад");
    const QString path = rig.program.file(QStringLiteral("протокол.pdf"));
    QString error;
    QVERIFY2(mainWindow().writeReport(path, asked, &error), qPrintable(error));
    const QString report = pdfText(path);
    if (report.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps.sh installs it");
    const QStringList expected{
        QStringLiteral("Порог 1.7 В — при проверке зоны; после проверки установлен 1.4 В"),
        QStringLiteral("Середина 2.14 В 1.7 В +0.44 В (26 %) да"),
        QStringLiteral("Низина 1.56 В 1.7 В -0.14 В (-8 %) НЕТ ПРОПУСК"),
        QStringLiteral("У столба 2.73 В 1.7 В +1.03 В (60 %) НЕТ ОТКАЗ"),
        QStringLiteral("Итог НЕ ПРОЙДЕНА: обнаружено 1 из 3"),
        QStringLiteral("Рекомендуемый порог 1.40 В (подходят от 1.00 В до 1.40 В) — для остальных пересечений"),
        QStringLiteral("Пересечения без тревоги выше порога (№ 3): порогом это не исправить"),
        QStringLiteral("«ПРОПУСК» — поле не превысило порог с запасом"),
    };
    for (const QString& line : expected)
        QVERIFY2(report.contains(line), qPrintable(line + QStringLiteral(" not in: ") + report));
}

void tst_Commission::siteReportTellsTheSite()
{
    // A transmitter set and named before any journal was chosen, the cable carried to its
    // receiver, the receiver walked and its record written; the journal chosen in between.
    SimulatedDetector transmitter(pairUnit(SimConfig::Transmitter, 3));
    SimulatedDetector receiver(pairUnit(SimConfig::Receiver, 3));
    QVERIFY(transmitter.open() && receiver.open());
    QTemporaryDir site;
    const QString port = site.filePath(QStringLiteral("usb-adapter"));
    const QString journalPath = site.filePath(QStringLiteral("Склад.journal"));
    const QString recordPath = site.filePath(QStringLiteral("протокол.pdf"));
    const QString section = QStringLiteral("Участок 3");
    QVERIFY(QFile::link(transmitter.slavePath(), port));
    QString crossingTime;
    {
        ProgramFixture program({port});
        program.start();
        QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().unit().FIdent == IDENT_PERED, PATIENCE_MS);
        mainWindow().bbTrendClick();
        typeSection(section);
        transmitter.vanish();
        QFile::remove(port);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().connection()->waitingForPort(), PATIENCE_MS);
        QVERIFY(QFile::link(receiver.slavePath(), port));
        QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().unit().FIdent == 22 && mainWindow().SettingDialogsAllowed(),
                                 PATIENCE_MS);
        // The transmitter's section is not shown as the receiver's, and the session list names
        // the transmitter by the letter its panel showed.
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow().fmTrend()->leSection->text(), QString(), PATIENCE_MS);
        const QString transmitterItem = mainWindow().fmTrend()->cbSession->itemText(0);
        QVERIFY2(transmitterItem.contains(QStringLiteral("литера 3")), qPrintable(transmitterItem));
        typeSection(section);
        {
            const WhenModal choose = fileDialogAnswer(journalPath);
            mainWindow().fmTrend()->bbSite->click();
            QVERIFY(choose.came());
        }

        TrendWindow* trend = mainWindow().fmTrend();
        QVERIFY(hold(receiver, 20, false, 3));
        trend->sbWalk->click();
        QTRY_VERIFY_WITH_TIMEOUT(hold(receiver, 20, false, 1) && !walk().learning(), PATIENCE_MS);
        QVERIFY(cross(receiver, QStringLiteral("У столба 4"), 100, true));
        trend->sbWalk->click();
        trend->refresh();
        crossingTime = cell(0, 1);

        const WhenModal asked([](QWidget* w) {
            auto* dialog = static_cast<ReportDialog*>(w);
            dialog->leSite->setText(QStringLiteral("Склад №3"));
            dialog->leInstaller->setText(QStringLiteral("Петров П. П."));
            dialog->meConditions->setPlainText(QStringLiteral("Дождь, грунт мокрый"));
            dialog->accept();
        }, nullptr, [](QWidget* w) { return qobject_cast<ReportDialog*>(w) != nullptr; });
        const WhenModal saved = fileDialogAnswer(recordPath);
        trend->bbReport->click();
        QVERIFY(asked.came() && saved.came());
        QVERIFY(QFile::exists(recordPath));
    }

    // The journal as another program reads it once this one has closed.
    SiteJournal journal;
    QString error;
    QVERIFY2(journal.open(journalPath, &error), qPrintable(error));
    const QVector<SectionRow> rows = journal.overview(&error);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].section, section);
    QVERIFY(rows[0].transmitter && rows[0].receiver);
    QCOMPARE(siteName(rows), QStringLiteral("Склад №3"));
    const QString sitePdf = site.filePath(QStringLiteral("объект.pdf"));
    QVERIFY2(writeSiteReport(sitePdf, rows, siteName(rows), journalPath, &error, sectionRecords(siteName(rows))),
             qPrintable(error));
    const QString report = pdfText(sitePdf);
    if (report.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps.sh installs it");
    const QStringList expected{
        QStringLiteral("Объект: Склад №3"),
        QStringLiteral("Объект Склад №3"),
        QStringLiteral("Участок Участок 3"),
        QStringLiteral("Монтажник Петров П. П."),
        QStringLiteral("Извещатель ПЕРЕДАТЧИК ДОРВИК-М100"),
        QStringLiteral("Литера 3 3"),
        QStringLiteral("Дождь, грунт мокрый"),
        // The crossing at the time the screen and the pair's own record give it.
        QStringLiteral("%1 У столба 4 1.95 В").arg(crossingTime),
    };
    for (const QString& line : expected)
        QVERIFY2(report.contains(line), qPrintable(line + QStringLiteral(" not in: ") + report));
    QVERIFY(!report.contains(QStringLiteral("не подключался")));
    const QString record = pdfText(recordPath);
    QVERIFY2(record.contains(QStringLiteral("%1 У столба 4 1.95 В").arg(crossingTime)), qPrintable(record));
}

void tst_Commission::clearAsksAndKeepsTheWalkAsCleared()
{
    ProgramWithUnit rig(receiverOnTheBench());
    QVERIFY(polledWithTheJournal(rig, rig.program.file(QStringLiteral("site.journal"))));
    TrendWindow* trend = mainWindow().fmTrend();
    QVERIFY(hold(rig.sim, 20, false, 3));
    trend->sbWalk->click();
    QTRY_VERIFY_WITH_TIMEOUT(hold(rig.sim, 20, false, 1) && !walk().learning(), PATIENCE_MS);
    QVERIFY(cross(rig.sim, QStringLiteral("Середина"), 100, true));
    QVERIFY(cross(rig.sim, QStringLiteral("У столба"), 110, true));
    trend->refresh();
    QCOMPARE(trend->walkPanel->twCrossings->rowCount(), 2);

    // Asked first; thought better of, nothing goes.
    QString question;
    {
        const WhenModal no = answerBox(QStringLiteral("Отмена"), &question);
        trend->walkPanel->bbClear->click();
        QVERIFY(no.came());
    }
    QVERIFY2(question.contains(QStringLiteral("пересечений: 2")), qPrintable(question));
    QCOMPARE(walk().crossings().size(), std::size_t(2));
    QCOMPARE(trend->walkPanel->twCrossings->rowCount(), 2);
    {
        const WhenModal yes = answerBox(QStringLiteral("Очистить"), &question);
        trend->walkPanel->bbClear->click();
        QVERIFY(yes.came());
    }
    QCOMPARE(trend->walkPanel->twCrossings->rowCount(), 0);
    // The walk goes on afresh: the next crossing is the new walk test's first.
    QTRY_VERIFY_WITH_TIMEOUT(hold(rig.sim, 20, false, 1) && !walk().learning(), PATIENCE_MS);
    QVERIFY(cross(rig.sim, QStringLiteral("Низина"), 105, true));

    // The journal keeps the cleared walk as cleared, beside the one that stands.
    const SessionRecord& record = *mainWindow().record();
    QTRY_VERIFY_WITH_TIMEOUT(journalled(record) && journalled(record)->walk.size() == 1, PATIENCE_MS);
    const JournalSession kept = *journalled(record);
    QCOMPARE(kept.walk[0].place, QStringLiteral("Низина"));
    QCOMPARE(kept.cleared.size(), 2);
    QCOMPARE(kept.cleared[0].place, QStringLiteral("Середина"));
    QCOMPARE(kept.cleared[1].place, QStringLiteral("У столба"));
    for (const JournalWalkRow& r : kept.cleared)
        QVERIFY(r.clearedMs && *r.clearedMs > r.atMs && *r.clearedMs < kept.walk[0].atMs);
}

void tst_Commission::certificateTypedOnceWithTheLidSeen()
{
    ProgramWithUnit rig(receiverOnTheBench());
    QVERIFY(polledWithTheJournal(rig, rig.program.file(QStringLiteral("site.journal"))));
    TrendWindow* trend = mainWindow().fmTrend();
    typeSection(QStringLiteral("Участок 5"));

    // The installer opens the receiver's lid and closes it again; the panel shows both.
    rig.sim.state().stateByte = BIT_KR_MASKA;
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().paKr()->text(), QStringLiteral("открыта"), PATIENCE_MS);
    rig.sim.state().stateByte = 0;
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().paKr()->text(), QStringLiteral("закрыта"), PATIENCE_MS);

    QVERIFY(hold(rig.sim, 20, false, 3));
    trend->sbWalk->click();
    QTRY_VERIFY_WITH_TIMEOUT(hold(rig.sim, 20, false, 1) && !walk().learning(), PATIENCE_MS);
    QVERIFY(cross(rig.sim, QStringLiteral("Середина"), 100, true));
    trend->sbWalk->click();

    // The fields typed once; the lid ticked already, and not the installer's to untick.
    bool lidTicked = false, lidEditable = true;
    const QString recordPath = rig.program.file(QStringLiteral("протокол.pdf"));
    {
        const WhenModal asked([&](QWidget* w) {
            auto* d = static_cast<ReportDialog*>(w);
            lidTicked = d->cbLid->isChecked();
            lidEditable = d->cbLid->isEnabled();
            d->leSite->setText(QStringLiteral("Склад №4"));
            d->leInstaller->setText(QStringLiteral("Петров П. П."));
            d->leTransmitterSerial->setText(QStringLiteral("T-0412"));
            d->leReceiverSerial->setText(QStringLiteral("R-0413"));
            d->seLength->setValue(150);
            d->seTransmitterHeight->setValue(0.8);
            d->seReceiverHeight->setValue(0.85);
            d->leOverlap->setText(QStringLiteral("с участком 4: 5 м"));
            d->cbAlarmAtPanel->setChecked(true);
            d->leWitness->setText(QStringLiteral("Сидоров С. С."));
            d->accept();
        }, nullptr, [](QWidget* w) { return qobject_cast<ReportDialog*>(w) != nullptr; });
        const WhenModal saved = fileDialogAnswer(recordPath);
        trend->bbReport->click();
        QVERIFY(asked.came() && saved.came());
    }
    QVERIFY(lidTicked);
    QVERIFY(!lidEditable);

    const QString report = pdfText(recordPath);
    if (report.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps.sh installs it");
    const QStringList expected{
        QStringLiteral("Протокол настройки · участок: Участок 5 · объект: Склад №4"),
        QStringLiteral("Длина участка 150 м"),
        QStringLiteral("Перекрытие с соседними участками с участком 4: 5 м"),
        QStringLiteral("Заводской номер T-0412 R-0413"),
        QStringLiteral("Высота установки 0.8 м 0.85 м"),
        QStringLiteral("Тревога на ПЦН проверено"),
        QStringLiteral("Вскрытие (крышка) проверено: крышка открыта и закрыта (приёмник,"),
        QStringLiteral("Питание НЕ ПРОВЕРЕНО"),
        QStringLiteral("Представитель заказчика ________________________ / Сидоров С. С. /"),
        QStringLiteral("стр. 1 из 2"),
        QStringLiteral("стр. 2 из 2"),
    };
    for (const QString& line : expected)
        QVERIFY2(report.contains(line), qPrintable(line + QStringLiteral(" not in: ") + report));

    // The next record of the section offers what was typed for it.
    QString serial, witness;
    {
        const WhenModal again([&](QWidget* w) {
            auto* d = static_cast<ReportDialog*>(w);
            serial = d->leTransmitterSerial->text();
            witness = d->leWitness->text();
            d->reject();
        }, nullptr, [](QWidget* w) { return qobject_cast<ReportDialog*>(w) != nullptr; });
        trend->bbReport->click();
        QVERIFY(again.came());
    }
    QCOMPARE(serial, QStringLiteral("T-0412"));
    QCOMPARE(witness, QStringLiteral("Сидоров С. С."));
    // And the journal keeps them for the section, for another laptop and another day.
    const SessionRecord& record = *mainWindow().record();
    QTRY_VERIFY_WITH_TIMEOUT(journalled(record) && journalled(record)->certificate.witness == witness, PATIENCE_MS);
    const SectionCertificate kept = journalled(record)->certificate;
    QCOMPARE(kept.receiverSerial, QStringLiteral("R-0413"));
    QCOMPARE(kept.lengthM, 150.0);
    QVERIFY(kept.lidChecked && kept.alarmAtPanel && !kept.powerChecked);
}

void tst_Commission::requiredPlacesAndTheBackground()
{
    ProgramWithUnit rig(receiverOnTheBench());
    const QString journalPath = rig.program.file(QStringLiteral("site.journal"));
    QVERIFY(polledWithTheJournal(rig, journalPath));
    TrendWindow* trend = mainWindow().fmTrend();
    WalkPanel* panel = trend->walkPanel;
    typeSection(QStringLiteral("Участок 6"));

    // Before the walk, the background, nobody in the zone: the field at rest (0.39 V), once a
    // gust to 1.17 V that the unit takes for an intruder. The watch is ended by hand once they
    // are seen.
    QVERIFY(hold(rig.sim, 20, false, 3));
    {
        const WhenModal ask([](QWidget* w) {
            auto* d = static_cast<QInputDialog*>(w);
            d->setIntValue(3600);
            d->accept();
        }, nullptr, [](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; });
        trend->sbNoise->click();
        QVERIFY(ask.came());
    }
    QVERIFY(walk().noise().running() && trend->sbNoise->isChecked());
    QVERIFY(!trend->sbWalk->isEnabled());
    QVERIFY(hold(rig.sim, 20, false, 5));
    QVERIFY(hold(rig.sim, 60, true, 2));
    QVERIFY(hold(rig.sim, 20, false, 5));
    trend->sbNoise->click();
    trend->refresh();
    QVERIFY(!walk().noise().running() && trend->sbWalk->isEnabled());
    const QString noise = panel->laNoise->text();
    QVERIFY2(noise.contains(QStringLiteral("покой 0.39 B (0.39 B–")) && noise.contains(QStringLiteral("наибольший пик 1.17 B"))
                 && noise.contains(QStringLiteral("ложных тревог: 1")),
             qPrintable(noise));

    // The site's checklist: field practice's, less the transmitter's end, the dip and the post,
    // with the crawl this site calls for.
    {
        const WhenModal edit([](QWidget* w) {
            auto* d = static_cast<PlacesDialog*>(w);
            d->bbDefault->click();
            for (int row : {5, 4, 2}) {
                d->twPlaces->setCurrentCell(row, PlacesDialog::ColName);
                d->bbRemove->click();
            }
            d->twPlaces->item(3, PlacesDialog::ColRequired)->setCheckState(Qt::Checked);
            d->accept();
        }, nullptr, [](QWidget* w) { return qobject_cast<PlacesDialog*>(w) != nullptr; });
        panel->bbPlaces->click();
        QVERIFY(edit.came());
    }
    QStringList offered;
    for (int i = 0; i < panel->cbPlace->count(); ++i)
        offered << panel->cbPlace->itemText(i);
    const QString middle = QStringLiteral("Середина участка, в рост"), bent = QStringLiteral("Середина участка, пригнувшись"),
                  receiverEnd = QStringLiteral("У приёмника (15–20 м), в рост"), crawl = QStringLiteral("Середина участка, ползком");
    QCOMPARE(offered, (QStringList{middle, bent, receiverEnd, crawl}));
    // Kept for the next walk test, on this laptop.
    QFile settings(mainWindow().SettingsFileName());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QString kept = QString::fromUtf8(settings.readAll());
    QVERIFY2(kept.contains(QStringLiteral("CHECKLIST=Середина участка;upright;1|Середина участка;bent;1|"
                                          "У приёмника (15–20 м);upright;1|Середина участка;crawl;1")),
             qPrintable(kept));
    panel->seWalkerKg->setValue(72);
    panel->seWalkerCm->setValue(95);

    // The walk: three of the four places, each crossing clear.
    trend->sbWalk->click();
    QTRY_VERIFY_WITH_TIMEOUT(hold(rig.sim, 20, false, 1) && !walk().learning(), PATIENCE_MS);
    for (const QString& at : {middle, bent, crawl})
        QVERIFY(cross(rig.sim, at, 100, true));
    trend->refresh();
    QCOMPARE(panel->laVerdict->text(),
             QStringLiteral("Проверка не пройдена: все пересечения (3) обнаружены с запасом не менее 10 %, но не все места. "
                            "Не проверено: У приёмника (15–20 м), в рост."));
    // 1.95 V clears 1.7 V by 10 %; the gust's 1.17 V needs 1.3 V over it, though the rest
    // level alone would allow 1.0 V.
    QVERIFY2(panel->laAdvice->text().startsWith(QStringLiteral("Рекомендуемый порог: 1.70 B (подходят от 1.30 B до 1.70 B).")),
             qPrintable(panel->laAdvice->text()));

    // The record as the customer reads it, and the journal's record of the section.
    const QString recordPath = rig.program.file(QStringLiteral("протокол.pdf"));
    {
        const WhenModal asked([](QWidget* w) {
            auto* d = static_cast<ReportDialog*>(w);
            d->leSite->setText(QStringLiteral("Склад №6"));
            d->accept();
        }, nullptr, [](QWidget* w) { return qobject_cast<ReportDialog*>(w) != nullptr; });
        const WhenModal saved = fileDialogAnswer(recordPath);
        trend->bbReport->click();
        QVERIFY(asked.came() && saved.came());
    }
    const SessionRecord& record = *mainWindow().record();
    QTRY_VERIFY_WITH_TIMEOUT(journalled(record) && journalled(record)->walk.size() == 3, PATIENCE_MS);
    const JournalSession inJournal = *journalled(record);
    QCOMPARE(inJournal.places.size(), 4);
    QCOMPARE(inJournal.walkerKg, 72);
    QVERIFY(inJournal.noise && inJournal.noise->falseAlarms == 1 && inJournal.noise->peak == 60
            && inJournal.noise->median == 20);
    QCOMPARE(inJournal.walkPassed, std::optional<bool>(false));

    SiteJournal journal;
    QString error;
    QVERIFY2(journal.open(journalPath, &error), qPrintable(error));
    const QVector<SectionRow> rows = journal.overview(&error);
    QCOMPARE(rows.size(), 1);
    const QString sitePdf = rig.program.file(QStringLiteral("объект.pdf"));
    QVERIFY2(writeSiteReport(sitePdf, rows, siteName(rows), journalPath, &error, sectionRecords(siteName(rows))),
             qPrintable(error));

    const QString certificate = pdfText(recordPath), site = pdfText(sitePdf);
    if (certificate.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps.sh installs it");
    const QStringList inRecord{
        QStringLiteral("Испытатель 72 кг, рост пригнувшись 95 см"),
        QStringLiteral("Фон перед проверкой за "),
        QStringLiteral(" с в зоне никого: покой 0.39 В"),
        // The gust's share of a short watch decides whether the spread reaches it: not asked.
        QStringLiteral("покой 0.39 В (разброс 0.39 В …"),
        QStringLiteral("наибольший пик 1.17 В, ложных тревог: 1"),
        QStringLiteral("Места проверки Место Обязательное Пересечений Оценка"),
        QStringLiteral("Середина участка, в рост да 1 пересечено"),
        QStringLiteral("У приёмника (15–20 м), в рост да 0 НЕ ПРОВЕРЕНО"),
        QStringLiteral("Середина участка, ползком да 1 пересечено"),
        QStringLiteral("НЕ ПРОЙДЕНА: обнаружено 3 из 3, с запасом не менее 10 % — 3; не проверено: У приёмника (15–20 м), в рост"),
        QStringLiteral("Рекомендуемый порог 1.70 В (подходят от 1.30 В до 1.70 В)"),
    };
    // The site report: the section's line names the places done and missing, and its own
    // pages carry the background and the walker as the journal kept them.
    const QStringList inSite{
        QStringLiteral("Пересечены: Середина участка, в рост;"),
        QStringLiteral("Не проверено: У приёмника"),
        QStringLiteral("Испытатель 72 кг, рост пригнувшись 95 см"),
        QStringLiteral("наибольший пик 1.17 В, ложных тревог: 1"),
        QStringLiteral("У приёмника (15–20 м), в рост да 0 НЕ ПРОВЕРЕНО"),
    };
    for (const QString& line : inRecord)
        QVERIFY2(certificate.contains(line), qPrintable(line + QStringLiteral(" not in: ") + certificate));
    for (const QString& line : inSite)
        QVERIFY2(site.contains(line), qPrintable(line + QStringLiteral(" not in: ") + site));

    // The place left, crossed: the walk test passes.
    QVERIFY(cross(rig.sim, receiverEnd, 100, true));
    trend->refresh();
    QCOMPARE(panel->laVerdict->text(),
             QStringLiteral("Проверка пройдена: все пересечения (4) обнаружены с запасом не менее 10 %."));
}

QTEST_MAIN(tst_Commission)
#include "tst_commission.moc"
