// The two looks of the panel once a unit answers, the work-mode buttons and the help buttons.
#include "panel/main.h"

#include "connection/DetectorConnection.h"
#include "dialogs/help.h"
#include "look/colors.h"
#include "look/state_texts.h"
#include "look/widgets.h"
#include "panel/AlarmSound.h"
#include "panel/scales.h"
#include "panel/texts.h"
#include "protocol/obmen.h"

#include <QGroupBox>
#include <QTimer>

namespace {
// Sets each listed widget's enabled state to the same value, so a whole group can be switched in
// one call.
void enableAll(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* w : widgets)
        w->setEnabled(on);
}

// Gives each listed widget the same background and text colour; the greyed panels take cl3DLight
// with clScrollBar text through here.
void setLook(std::initializer_list<QWidget*> widgets, const QColor& back, const QColor& text)
{
    for (QWidget* w : widgets) {
        setBackground(w, back);
        setTextColor(w, text);
    }
}
}  // namespace

// Switches the panel to the transmitter look. Alarm, alignment and trend controls are hidden, and
// every threshold, field and signal read-out is disabled and greyed. Only the unit's identity
// fields and the letter button stay live, and the note line shows PERED_NOTE in red. It is reached
// through TransmitterFound when a unit answers as a transmitter.
void TfmMain::EnablePeredInterf()
{
    // Both notes are cleared so a pair or speed note from the last unit cannot linger;
    // showPairNote then sees no change until a new mismatch appears.
    FPairNote.clear();
    FSpeedNote.clear();
    // A new unit starts without an alarm; one still sounding from the last unit ends here.
    BufFlagTr = false;
    alarmSound->stop();

    sbZvonok->hide();
    sbAim->hide();
    // A transmitter reports neither field nor signal: there is no trend to open.
    bbTrend->hide();
    // Only the letter can be set on a transmitter, so the speed and address buttons are turned
    // off.
    bbLiter->setEnabled(true);
    bbSkor->setEnabled(false);
    bbAddr->setEnabled(false);
    setTextColor(gbNastr, clScrollBar());
    // These three panels get only the grey background; their text colour is left as it was.
    for (QWidget* w : {paRab, paUst, paKnReg})
        setBackground(w, cl3DLight());
    setLook({paMessage, paSost, paRele, paPit, paKr}, cl3DLight(), clScrollBar());
    // The tick marks of both scales are drawn in the same grey as the bars, so the scales fade
    // out.
    for (TickShape* sh : shPole())
        sh->setPenColor(cl3DLight());
    for (TickShape* sh : shUst())
        sh->setPenColor(cl3DLight());
    enableAll({bbPlus, bbMinus}, false);
    // After a receiver in duty or alignment mode the permission is still off, and the pressed
    // button would refuse to go up.
    modePair->SetAllowAllUp(true);
    modePair->SetDown(sbRabota, false);
    modePair->SetDown(sbUst, false);
    // Both buttons are released before they are disabled, so neither mode looks selected.
    enableAll({sbRabota, sbUst}, false);
    enableAll({stPorogMarker, stPoleHyst, stUstHyst, stPorogMarkerNadp, stPoleHystTitle, stUstHystTitle,
                stSkor, stAddr, laRele, laPit, laKr, laSkor, laAddr},
               false);
    enableAll({stLiter, stPort, stBaud, stIzv, stVersPr, laLiter, laPort, laBaud, laIzv, laVersPr}, true);
    enableAll({sbHelpDej, sbHelpUst}, false);
    // With the hold timer stopped, tiTrTimer cannot fire later and touch the new unit's panel.
    tiTr->stop();

    // The paint areas read these brushes when they draw, which is why all four are repainted at
    // the end.
    PM->brColorMarker = cl3DLight();
    PH->brColorAllHyst = cl3DLight();
    PH->brColorPoleHyst = cl3DLight();
    UH->brColorUstHystVerh = cl3DLight();
    UH->brColorUstHystMiddle = cl3DLight();
    UH->brColorUstHystNiz = cl3DLight();
    UM->brColorUstMarker = cl3DLight();

    stPered->setText(QString::fromUtf8(PERED_NOTE));
    // Goes through setNoteInk so that, while a dialog greys the window, the red is stored for the
    // restore rather than lost.
    setNoteInk(clRed);
    stPered->show();
    stPered->setEnabled(true);
    for (QLabel* la : laPole())
        la->setEnabled(false);
    for (QLabel* la : laUst())
        la->setEnabled(false);
    for (PaintArea* pb : {pbPoleHyst, pbPorogMarker, pbUstHyst, pbUstHystMarker})
        pb->repaintNow();
}

// Switches the panel to the receiver look in a neutral state: normal texts in the status panels,
// no mode button down, and the threshold and help buttons off. ReceiverFound calls showMode
// straight after, and that press enables whatever the reported mode needs.
void TfmMain::EnablePriemInterf()
{
    FPairNote.clear();
    FSpeedNote.clear();
    BufFlagTr = false;
    alarmSound->stop();

    sbZvonok->show();
    sbAim->show();
    bbTrend->show();
    bbLiter->setEnabled(true);
    // From here on the buttons carry the multi-line captions broken with "\n\r".
    bbLiter->setText(QString::fromUtf8(CAPT_BB_LITER));
    bbSkor->setEnabled(true);
    bbSkor->setText(QString::fromUtf8(CAPT_BB_SKOR));
    // An address fixed on the command line is not to be changed from here.
    if (connection->requestAddress() == 0)
        bbAddr->setEnabled(true);
    bbAddr->setText(QString::fromUtf8(CAPT_BB_ADDR));
    setTextColor(gbNastr, clWindowText());
    setTextColor(gbPar, clWindowText());
    for (QWidget* w : {paRab, paUst, paKnReg})
        setBackground(w, clBtnFace());
    setLook({paMessage}, clBtnFace(), clWindowText());
    paMessage->setText(QString::fromUtf8(CAPT_PAN_MES_NORM));
    setLook({paSost}, COL_PAN_SOST_NORM, clWindowText());
    paSost->setText(QString::fromUtf8(SOST_NORM));
    setLook({paRele}, COL_PAN_RELE_NORM, clWindowText());
    paRele->setText(QString::fromUtf8(RELE_NORM));
    setLook({paPit}, COL_PAN_PIT_NORM, clWindowText());
    paPit->setText(QString::fromUtf8(PIT_NORM));
    setLook({paKr}, COL_PAN_KR_NORM, clWindowText());
    paKr->setText(QString::fromUtf8(KR_NORM));
    for (TickShape* sh : shPole())
        sh->setPenColor(clBlack);
    for (TickShape* sh : shUst())
        sh->setPenColor(clBlack);
    // The plus and minus buttons stay off until sbRabotaClick enables them for duty mode.
    enableAll({bbPlus, bbMinus}, false);
    // The view starts neutral; the mode applied right after it presses the reported button.
    enableAll({sbRabota, sbUst}, true);
    modePair->SetAllowAllUp(true);
    modePair->SetDown(sbRabota, false);
    modePair->SetDown(sbUst, false);
    enableAll({stPorogMarker, stPoleHyst, stUstHyst, stPorogMarkerNadp, stPoleHystTitle, stUstHystTitle,
                stSkor, stAddr, laRele, laPit, laKr, laSkor, laAddr, stLiter, stPort, stBaud, stIzv,
                stVersPr, laLiter, laPort, laBaud, laIzv, laVersPr},
               true);
    enableAll({sbHelpDej, sbHelpUst}, false);
    tiTr->stop();

    PM->brColorMarker = cl3DLight();
    PH->brColorAllHyst = cl3DLight();
    // The field bar starts in its normal colour; ValPoleUpdate turns it to the alarm colour when
    // an alarm is reported.
    PH->brColorPoleHyst = COL_POLE_HYST_NORM;
    UH->brColorUstHystVerh = COL_UST_HYST_VERH_ACT;
    UH->brColorUstHystMiddle = COL_UST_HYST_MIDDLE_ACT;
    UH->brColorUstHystNiz = COL_UST_HYST_NIZ_ACT;
    UM->brColorUstMarker = clRed;

    // The note line is emptied and hidden here, because clearing FPairNote above stops
    // showPairNote from touching it until a note appears.
    stPered->setText(QString());
    stPered->hide();
    stPered->setEnabled(false);
    for (QLabel* la : laPole())
        la->setEnabled(true);
    for (QLabel* la : laUst())
        la->setEnabled(true);
    for (PaintArea* pb : {pbPoleHyst, pbPorogMarker, pbUstHyst, pbUstHystMarker})
        pb->repaintNow();
}

// Applies the duty-mode look and tells the connection the mode. Both a user's press and showMode
// call it. A release greys the threshold side and returns without telling the connection anything.
void TfmMain::sbRabotaClick()
{
    if (!sbRabota->Down()) {
        setBackground(paRab, COL_PAN_REJIM_INACT);
        enableAll({sbHelpDej, bbPlus, bbMinus}, false);
        PM->brColorMarker = cl3DLight();
        PH->brColorAllHyst = cl3DLight();
        PH->brColorPoleHyst = cl3DLight();
        pbPorogMarker->repaintNow();
        pbPoleHyst->repaintNow();
        return;
    }
    // While a dialog greys the window, the enabled states go into CBMW for the restore instead of
    // onto the widgets.
    if (!FFlagDisableMainWindow) {
        setBackground(paRab, COL_PAN_REJIM_ACT);
        setBackground(paUst, COL_PAN_REJIM_INACT);
        sbHelpDej->setEnabled(true);
        sbHelpUst->setEnabled(false);
        enableAll({bbPlus, bbMinus}, true);
    } else {
        // The dialog's restore brings these states back.
        setBackground(paRab, cl3DLight());
        setBackground(paUst, cl3DLight());
        CBMW.enabled[sbHelpDej] = true;
        CBMW.enabled[sbHelpUst] = false;
        CBMW.enabled[bbPlus] = true;
        CBMW.enabled[bbMinus] = true;
    }
    PM->brColorMarker = clRed;
    PH->brColorAllHyst = clSilver;
    // In duty mode ValPoleUpdate picks the field bar's colour, normal or alarm, over the silver
    // background set just before.
    ValPoleUpdate();
    UH->brColorUstHystVerh = cl3DLight();
    UH->brColorUstHystMiddle = cl3DLight();
    UH->brColorUstHystNiz = cl3DLight();
    UM->brColorUstMarker = cl3DLight();
    for (PaintArea* pb : {pbPorogMarker, pbPoleHyst, pbUstHyst, pbUstHystMarker})
        pb->repaintNow();
    // The mode is sent on every press, including the one showMode makes for a mode the detector
    // already reports.
    connection->setMode(dej);
}

// Only a press has an effect here. On a release, the threshold side is greyed by sbRabotaClick
// with its button up.
void TfmMain::sbUstClick()
{
    if (!sbUst->Down())
        return;
    if (!FFlagDisableMainWindow) {
        setBackground(paUst, COL_PAN_REJIM_ACT);
        setBackground(paRab, COL_PAN_REJIM_INACT);
        setBackground(paMessage, clBtnFace());
    } else {
        // With a dialog open, the message panel takes the greyed look directly rather than through
        // CBMW.
        setBackground(paUst, cl3DLight());
        setBackground(paRab, cl3DLight());
        setLook({paMessage}, cl3DLight(), clScrollBar());
    }
    sbHelpUst->setEnabled(true);
    enableAll({sbHelpDej, bbPlus, bbMinus}, false);
    PM->brColorMarker = cl3DLight();
    PH->brColorAllHyst = cl3DLight();
    PH->brColorPoleHyst = cl3DLight();
    UH->brColorUstHystVerh = COL_UST_HYST_VERH_ACT;
    UH->brColorUstHystMiddle = COL_UST_HYST_MIDDLE_ACT;
    UH->brColorUstHystNiz = COL_UST_HYST_NIZ_ACT;
    UM->brColorUstMarker = clRed;
    for (PaintArea* pb : {pbPorogMarker, pbPoleHyst, pbUstHyst, pbUstHystMarker})
        pb->repaintNow();
    connection->setMode(ust);
}

void TfmMain::sbHelpDejClick()
{
    // Opens the help dialog with the threshold caption and text; sbHelpUstClick does the same for
    // alignment.
    VivHelp(QString::fromUtf8(HELP_WIN_CAPT_POR), QString::fromUtf8(HELP_TEXT_POR));
}

void TfmMain::sbHelpUstClick()
{
    VivHelp(QString::fromUtf8(HELP_WIN_CAPT_UST), QString::fromUtf8(HELP_TEXT_UST));
}

void TfmMain::ShowSpeedRefused(qint32 wantedBaud)
{
    // The note is always kept, even when it is not shown, so showPairNote can fall back to it once
    // a letter mismatch clears. For example, wantedBaud 19200 fills %1.
    FSpeedNote = QString::fromUtf8(SPEED_REFUSED_NOTE).arg(wantedBaud);
    // The letters come first: a pair that cannot work matters more than its line's speed.
    if (!FPairNote.isEmpty())
        return;
    // In the transmitter's note line, which a receiver leaves free, beside "График...".
    stPered->setText(FSpeedNote);
    setNoteInk(NOTE_INK);
    stPered->show();
    stPered->setEnabled(true);
}

// With a dialog open, the colour is stored in CBMW for the restore to apply; otherwise it is
// applied to the label at once.
void TfmMain::setNoteInk(const QColor& ink)
{
    if (FFlagDisableMainWindow)
        CBMW.font[stPered] = ink;
    else
        setTextColor(stPered, ink);
}

// Runs on every showUnit. The label is touched only when the pair note changes, so repeated polls
// cost nothing.
void TfmMain::showPairNote()
{
    // The pair's letter and then the unit's letter fill the text's placeholders in turn.
    const QString note = connection->letterMismatch()
                             ? QString::fromUtf8(PAIR_LETTER_NOTE).arg(*connection->pairLetter()).arg(Detector.FLit)
                             : QString();
    if (note == FPairNote)
        return;
    FPairNote = note;
    // A pair note takes priority over the speed note. When both are empty, the line is hidden and
    // disabled.
    const QString shown = note.isEmpty() ? FSpeedNote : note;
    stPered->setText(shown);
    setNoteInk(NOTE_INK);
    stPered->setVisible(!shown.isEmpty());
    stPered->setEnabled(!shown.isEmpty());
}
