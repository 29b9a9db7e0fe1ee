// What this program adds to the windows, read as a person reads it: every text it adds
// against the background it is drawn on (the WCAG contrast ratio of the colours the widgets
// actually use, at least 4.5 : 1), the focus mark against every colour of the panel (at least
// 3 : 1, as for any mark that is not text), the walk test's table whole on a 1366 × 768
// laptop beside the main window, and its text as large as the panel's read-outs.
#include "ProgramWithUnit.h"
#include "WalkAcross.h"
#include "WhenModal.h"
#include "WindowProbe.h"
#include "look/ProgramStyle.h"
#include "look/colors.h"
#include "look/widgets.h"
#include "session/TrendPlacement.h"
#include "trend/JournalWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>
#include <cmath>

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the widget's text is drawn on: the nearest widget, itself or above, that fills its
// background, else its window's.
QColor groundOf(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(QPalette::Active, p->backgroundRole());
    return {};
}

QColor inkOf(const QWidget* w) { return w->palette().color(QPalette::Active, w->foregroundRole()); }

struct Measured {
    QString what;
    QColor ink, ground;
};

}  // namespace

class tst_Contrast : public QObject {
    Q_OBJECT
private slots:
    void addedTextsAndMarksStandOut();
};

void tst_Contrast::addedTextsAndMarksStandOut()
{
    ProgramWithUnit rig;  // a receiver on duty, threshold 15 (field 154 is its alarm)
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().SettingDialogsAllowed() && mainWindow().sbRabota()->Down(),
                             15000);

    // The trend beside the main window on a 1366 × 768 laptop, a walk test with one crossing
    // the unit saw and one it did not.
    mainWindow().bbTrendClick();
    TrendWindow* trend = mainWindow().fmTrend();
    const QSize frame = fmMain->frameGeometry().size() - fmMain->geometry().size();
    const QRect laptop(0, 0, 1366, 768);
    const QRect placed = placeTrend(QRect(QPoint(0, 0), fmMain->frameGeometry().size()), trend->size() + frame, laptop);
    QVERIFY2(placed.left() >= 794, "the trend stands beside the main window");
    trend->resize(placed.size() - frame);
    trend->sbWalk->click();
    QVERIFY(walkTestReady(trend));
    QVERIFY(walkAcross(rig.sim, trend, 150, true));
    QVERIFY(walkAcross(rig.sim, trend, 140, false));
    QTRY_VERIFY(trend->walkPanel->laVerdict->text().startsWith(QString::fromUtf8("Проверка не пройдена")));

    // Its columns whole, but for the place.
    QTableWidget* table = trend->walkPanel->twCrossings;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int col : {0, 1, 3, 4, 5}) {
            const QTableWidgetItem* item = table->item(row, col);
            const int needed = table->fontMetrics().horizontalAdvance(item->text());
            const int shown = table->horizontalHeader()->sectionSize(col);
            const int right = table->horizontalHeader()->sectionViewportPosition(col) + shown;
            QVERIFY2(shown > needed && right <= table->viewport()->width(),
                     qPrintable(QStringLiteral("row %1 column %2 \"%3\": %4 px for %5, ends at %6 of %7")
                                    .arg(row).arg(col).arg(item->text()).arg(shown).arg(needed).arg(right)
                                    .arg(table->viewport()->width())));
        }
    // As large as the panel's read-outs.
    const int readOut = mainWindow().stPorogMarker()->fontInfo().pixelSize();
    for (const QWidget* w : std::initializer_list<const QWidget*>{table, trend->walkPanel->laVerdict,
                                                                  trend->walkPanel->laAdvice, trend->laRest})
        QVERIFY2(w->fontInfo().pixelSize() >= readOut, qPrintable(w->objectName()));

    // The site journal, with the walk test the unit failed.
    mainWindow().openJournal();
    JournalWindow* journal = mainWindow().fmJournal();
    QTRY_VERIFY_WITH_TIMEOUT(journal->twSections->findItems(QString::fromUtf8("НЕ ПРОЙДЕНА"), Qt::MatchStartsWith).size()
                                 == 1,
                             15000);
    const QTableWidgetItem* failed =
        journal->twSections->findItems(QString::fromUtf8("НЕ ПРОЙДЕНА"), Qt::MatchStartsWith).first();

    // A note of our own in the panel's note line: the speed the unit refused.
    mainWindow().ShowSpeedRefused(115200);

    QList<Measured> texts{
        {"note line (letters, speed, end of recording)", inkOf(mainWindow().stPered()),
         groundOf(mainWindow().stPered())},
        {"ports refused on the start page", inkOf(mainWindow().stPortTrouble()),
         groundOf(mainWindow().stPortTrouble())},
        {"walk verdict, not passed", inkOf(trend->walkPanel->laVerdict), groundOf(trend->walkPanel->laVerdict)},
        {"walk advice", inkOf(trend->walkPanel->laAdvice), groundOf(trend->walkPanel->laAdvice)},
        {"trend figures", inkOf(trend->laRest), groundOf(trend->laRest)},
        {"section hint", trend->leSection->palette().color(QPalette::Active, QPalette::PlaceholderText),
         trend->leSection->palette().color(QPalette::Active, QPalette::Base)},
        {"journal, walk test not passed", failed->foreground().color(),
         journal->twSections->palette().color(QPalette::Active, QPalette::Base)},
        {"journal, walk test not passed (other rows)", failed->foreground().color(),
         journal->twSections->palette().color(QPalette::Active, QPalette::AlternateBase)},
    };
    for (int row = 0; row < table->rowCount(); ++row)
        texts << Measured{QStringLiteral("walk table row %1").arg(row + 1),
                          table->palette().color(QPalette::Active, QPalette::Text),
                          table->item(row, 0)->background().color()};
    // The verdict when passed: the same label in its other ink, after a walk afresh (the wipe
    // asked and confirmed) over a checklist of the one place crossed.
    trend->walkPanel->setChecklist({JournalPlace{QString::fromUtf8("Середина участка"), StyleUpright, true}});
    {
        const WhenModal wipe([](QWidget* box) {
            for (QAbstractButton* b : static_cast<QMessageBox*>(box)->buttons())
                if (b->text() == QString::fromUtf8("Очистить"))
                    b->click();
        });
        trend->walkPanel->bbClear->click();
        QVERIFY(wipe.came());
    }
    QVERIFY(walkTestReady(trend));
    QVERIFY(walkAcross(rig.sim, trend, 150, true));
    QTRY_VERIFY(trend->walkPanel->laVerdict->text().startsWith(QString::fromUtf8("Проверка пройдена")));
    texts << Measured{"walk verdict, passed", inkOf(trend->walkPanel->laVerdict), groundOf(trend->walkPanel->laVerdict)};

    for (const Measured& m : texts) {
        const double ratio = contrast(m.ink, m.ground);
        qInfo("%-45s %s on %s  %.1f : 1", qPrintable(m.what), qPrintable(m.ink.name()), qPrintable(m.ground.name()),
              ratio);
        QVERIFY2(ratio >= 4.5, qPrintable(m.what));
    }

    // The focus mark on every colour the panel and the windows show.
    const QList<std::pair<const char*, QColor>> grounds{
        {"button face", clBtnFace()},    {"window", trend->palette().color(QPalette::Window)},
        {"white", Qt::white},           {"active scale panel", COL_PAN_REJIM_ACT},
        {"alarm, fault", clRose},        {"normal", clMyGreen},
        {"warning", clOrange},          {"bottom bar", clSkyBlue},
        {"money green", clMoneyGreen},   {"settings group", clActiveCaption()},
        {"parameters group", clInactiveCaption()}, {"greyed", cl3DLight()}};
    for (const auto& [name, ground] : grounds) {
        const double ratio = contrast(FOCUS_MARK_INK, ground);
        qInfo("focus mark on %-25s %s  %.1f : 1", name, qPrintable(ground.name()), ratio);
        QVERIFY2(ratio >= 3.0, name);
    }
}

QTEST_MAIN(tst_Contrast)
#include "tst_contrast.moc"
