// Greying the window out around a dialog and bringing it back exactly as it was.
#include "LiveHeap.h"
#include "ProgramFixture.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"
#include "look/colors.h"
#include "look/widgets.h"
#include "panel/scales.h"

#include <QGroupBox>
#include <QtTest>

namespace {
// Every element the saved appearance covers, as "name value" lines, so that a difference
// names the element.
QStringList appearance()
{
    // The probe is taken by value for reading. The scale brushes below are read through
    // mainWindow() calls of their own.
    const WindowProbe m = mainWindow();
    QStringList out;
    // QColor::name() gives #rrggbb, so alpha differences do not show up in the snapshot.
    auto colour = [&](const char* name, const QColor& c) { out << QString("%1 %2").arg(name, c.name()); };
    auto flag = [&](const char* name, bool b) { out << QString("%1 %2").arg(name).arg(b); };
    colour("font gbNastr", textColor(m.gbNastr()));
    colour("font gbPar", textColor(m.gbPar()));
    for (auto [name, w] : {std::pair{"paRab", (QWidget*)m.paRab()}, {"paUst", m.paUst()}, {"paKnReg", m.paKnReg()},
                           {"paMessage", m.paMessage()}, {"paSost", m.paSost()}, {"paKn", m.paKn()},
                           {"paRele", m.paRele()}, {"paPit", m.paPit()}, {"paKr", m.paKr()}})
        colour(name, background(w));
    for (auto [name, w] : {std::pair{"font paMessage", (QWidget*)m.paMessage()}, {"font paSost", m.paSost()},
                           {"font paRele", m.paRele()}, {"font paPit", m.paPit()}, {"font paKr", m.paKr()},
                           {"font stPered", m.stPered()}})
        colour(name, textColor(w));
    // The brush colours of the scales are part of what the greying must restore.
    colour("PM marker", mainWindow().PM()->brColorMarker);
    colour("PH all", mainWindow().PH()->brColorAllHyst);
    colour("PH pole", mainWindow().PH()->brColorPoleHyst);
    colour("UH verh", mainWindow().UH()->brColorUstHystVerh);
    colour("UH middle", mainWindow().UH()->brColorUstHystMiddle);
    colour("UH niz", mainWindow().UH()->brColorUstHystNiz);
    colour("UM marker", mainWindow().UM()->brColorUstMarker);
    // Seven entries per group. Each index repeats the same names, so a difference is located by
    // its position in the list.
    for (int i = 0; i < 7; ++i) {
        colour("shPole", m.shPole()[i]->penColor());
        colour("shUst", m.shUst()[i]->penColor());
        flag("laPole", m.laPole()[i]->isEnabled());
        flag("laUst", m.laUst()[i]->isEnabled());
    }
    for (auto [name, w] : {std::pair{"bbPlus", (QWidget*)m.bbPlus()}, {"bbMinus", m.bbMinus()},
                           {"sbRabota", m.sbRabota()}, {"sbUst", m.sbUst()}, {"bbLiter", m.bbLiter()},
                           {"bbSkor", m.bbSkor()}, {"bbAddr", m.bbAddr()}, {"bbAbout", m.bbAbout()},
                           {"bbClose", m.bbClose()}, {"laRele", m.laRele()}, {"laPit", m.laPit()},
                           {"laKr", m.laKr()}, {"sbZvonok", m.sbZvonok()}, {"sbAim", m.sbAim()},
                           {"stPorogMarker", m.stPorogMarker()},
                           {"stPoleHyst", m.stPoleHyst()}, {"stUstHyst", m.stUstHyst()}, {"stLiter", m.stLiter()},
                           {"stSkor", m.stSkor()}, {"stAddr", m.stAddr()}, {"stPort", m.stPort()},
                           {"stIzv", m.stIzv()}, {"stVersPr", m.stVersPr()}, {"stBaud", m.stBaud()},
                           {"stPered", m.stPered()}, {"stPorogMarkerNadp", m.stPorogMarkerNadp()},
                           {"stPoleHystTitle", m.stPoleHystTitle()}, {"stUstHystTitle", m.stUstHystTitle()},
                           {"sbHelpDej", m.sbHelpDej()}, {"sbHelpUst", m.sbHelpUst()}})
        flag(name, w->isEnabled());
    // The mode buttons' permission and their down states are compared too, because greying changes
    // both.
    flag("allowAllUp", m.modePair()->AllowAllUp());
    flag("down sbRabota", m.sbRabota()->Down());
    flag("down sbUst", m.sbUst()->Down());
    return out;
}

// Sets up the state of roundTrip's first row: ident 22, a reply received, the receiver's controls
// and duty mode.
void showReceiverInDuty(const WindowProbe& m)
{
    m.connection()->SetIdent(22);
    m.connection()->SetFlagReply(true);
    m.EnablePriemInterf();
    m.connection()->SetRejim(dej);
}

QImage grabArea(QWidget* panel, QWidget* area)
{
    // The area's geometry is in the panel's coordinates, so area must be a direct child of panel
    // for this to grab the pixels under it.
    return panel->grab(area->geometry()).toImage();
}

// Compares each channel within the tolerance and ignores alpha. An empty image counts as uniform.
bool uniform(const QImage& img, const QColor& c, int tolerance = 0)
{
    const auto near = [tolerance](int a, int b) { return qAbs(a - b) <= tolerance; };
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (!near(p.red(), c.red()) || !near(p.green(), c.green()) || !near(p.blue(), c.blue()))
                return false;
        }
    return true;
}
}  // namespace

// init and cleanup run around every test function, so each one starts with a freshly started
// program.
class tst_Greying : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { delete program; }
    void roundTrip_data();
    void roundTrip();
    void modeChangeWhileGreyed();
    void unknownModeKeepsThePermission();
    void manyDialogsKeepMemoryBounded();

private:
    // Created in init and deleted in cleanup.
    ProgramFixture* program = nullptr;
};

void tst_Greying::init()
{
    program = new ProgramFixture;
    program->start();
    QVERIFY(QTest::qWaitForWindowExposed(fmMain));
}

void tst_Greying::roundTrip_data()
{
    QTest::addColumn<int>("ident");
    QTest::addColumn<int>("mode");
    QTest::newRow("receiver in duty mode") << 22 << int(dej);
    QTest::newRow("receiver in alignment") << 22 << int(ust);
    // The transmitter branch never reads the mode column.
    QTest::newRow("transmitter") << 32 << int(vklpit);
}

void tst_Greying::roundTrip()
{
    QFETCH(int, ident);
    QFETCH(int, mode);
    const WindowProbe m = mainWindow();
    m.connection()->SetIdent(TIdent(ident));
    m.connection()->SetFlagReply(true);
    if (ident == 32) {
        m.EnablePeredInterf();
    } else {
        m.EnablePriemInterf();
        m.connection()->SetRejim(TRejim(mode));
    }
    m.connection()->SetReqState(0x13);
    // A text snapshot plus pixel grabs of the two mode panels. Both must match again after the
    // restore.
    const QStringList before = appearance();
    const QImage rabBefore = m.paRab()->grab().toImage(), ustBefore = m.paUst()->grab().toImage();

    m.DisableMainWindow();
    QVERIFY(m.FlagDisableMainWindow());
    // Both mode buttons are up while greyed, which needs the pair's permission on.
    QVERIFY(!m.sbRabota()->Down() && !m.sbUst()->Down());
    QVERIFY(m.modePair()->AllowAllUp());
    QVERIFY(!m.bbAbout()->isEnabled() && !m.sbZvonok()->isEnabled() && !m.sbAim()->isEnabled()
            && !m.laUst()[6]->isEnabled());
    // The note's text is painted in the button-face colour, which is the checked greyed colour.
    QCOMPARE(textColor(m.stPered()), clBtnFace());
    if (ident == 32)  // the red note is gone, not grey (blending leaves a rounding step)
        QVERIFY(uniform(m.stPered()->grab().toImage(), clBtnFace(), 2));
    QCOMPARE(background(m.paKnReg()), cl3DLight());
    // The scales are blank: only the greyed panel shows where they lie.
    for (PaintArea* a : {m.pbPoleHyst(), m.pbPorogMarker()})
        QVERIFY2(uniform(grabArea(m.paRab(), a), cl3DLight()), a->metaObject()->className());
    for (PaintArea* a : {m.pbUstHyst(), m.pbUstHystMarker()})
        QVERIFY(uniform(grabArea(m.paUst(), a), cl3DLight()));

    m.RestoreMainWindow();
    QVERIFY(!m.FlagDisableMainWindow());
    // Every name/value line must match the earlier snapshot, so the restore brings back exactly
    // what was saved.
    QCOMPARE(appearance(), before);
    QCOMPARE(m.paRab()->grab().toImage(), rabBefore);
    QCOMPARE(m.paUst()->grab().toImage(), ustBefore);
}

// The mode reported while greyed wins over the one saved before the dialog. After the restore,
// alignment is down, the permission is off, and the panels and help buttons follow alignment.
void tst_Greying::modeChangeWhileGreyed()
{
    const WindowProbe m = mainWindow();
    showReceiverInDuty(m);

    m.DisableMainWindow();
    m.connection()->SetRejim(ust);
    m.RestoreMainWindow();

    QVERIFY(m.sbUst()->Down());
    QVERIFY(!m.sbRabota()->Down());
    QVERIFY(!m.modePair()->AllowAllUp());
    QCOMPARE(background(m.paUst()), COL_PAN_REJIM_ACT);
    QCOMPARE(background(m.paRab()), COL_PAN_REJIM_INACT);
    QVERIFY(m.sbHelpUst()->isEnabled() && !m.sbHelpDej()->isEnabled() && !m.bbPlus()->isEnabled());
    QCOMPARE(mainWindow().UM()->brColorUstMarker, clRed);
}

// A mode the unit should not report sets nothing after the dialog: the mode buttons' permission
// must come back from the record itself, as it was (off, after duty mode).
void tst_Greying::unknownModeKeepsThePermission()
{
    const WindowProbe m = mainWindow();
    showReceiverInDuty(m);
    m.connection()->SetRejim(TRejim(7));
    const QStringList before = appearance();
    // Precondition: duty mode left the permission off with sbRabota down, and an unknown mode
    // changes neither.
    QVERIFY(!m.modePair()->AllowAllUp() && m.sbRabota()->Down());

    m.DisableMainWindow();
    m.RestoreMainWindow();
    QCOMPARE(appearance(), before);
}

// Each round gives dozens of widgets new palettes; the style's drawings of them must not pile up.
void tst_Greying::manyDialogsKeepMemoryBounded()
{
    const WindowProbe m = mainWindow();
    showReceiverInDuty(m);
    // The probe is captured by value, so the lambda keeps its own copy.
    auto rounds = [m](int n) {
        for (int i = 0; i < n; ++i) {
            m.DisableMainWindow();
            // repaint paints at once, so each greyed and restored look is actually drawn in every
            // round.
            fmMain->repaint();
            m.RestoreMainWindow();
            fmMain->repaint();
        }
    };
    // Twenty warm-up rounds come before the baseline, so one-time allocations are not counted as
    // growth.
    rounds(20);
    const long warm = liveHeapKb();
    rounds(300);
    // Over 300 further rounds, the live heap may grow by less than 256 kB.
    QVERIFY2(liveHeapKb() - warm < 256, qPrintable(QString("%1 kB").arg(liveHeapKb() - warm)));
}

QTEST_MAIN(tst_Greying)
#include "tst_greying.moc"
