// The detector's state as the main window shows it: unit, firmware, mode, relay, power, lid,
// and the alarm with its hold timer and sound.
#include "panel/main.h"

#include "connection/DetectorConnection.h"
#include "dialogs/skor.h"
#include "look/colors.h"
#include "look/readouts.h"
#include "look/state_texts.h"
#include "look/widgets.h"
#include "panel/AlarmSound.h"
#include "protocol/DetectorUnits.h"

#include <QTimer>

namespace {
void showIndication(QLabel* panel, bool raised, const QColor& colRaised, const char* captRaised,
                    const QColor& colNorm, const char* captNorm)
{
    setTextColor(panel, clWindowText());
    setBackground(panel, raised ? colRaised : colNorm);
    panel->setText(QString::fromUtf8(raised ? captRaised : captNorm));
}

}  // namespace

void TfmMain::showUnit(std::uint16_t values)
{
    const TDetectorState& d = Detector;
    if (values & ValueState)
        showReqState(d.FReqState);
    if (values & ValueFirmware)
        stVersPr->setText(firmwareText(d.FVersPr));
    if (values & ValueIdent)
        stIzv->setText(QString::fromUtf8(unitName(d.FIdent)));
    if (values & ValueAddress)
        stAddr->setText(QString::number(d.FAddr));
    if (values & ValueLetter)
        stLiter->setText(QString::number(d.FLit));
    if (values & ValueRange)
        stSkor->setText(skorostText(d.FScor));
    if (values & ValueThreshold)
        showThreshold(d.FPosPorog);
    if (values & ValueSignal)
        showSignal();
    // The bar and the alarm are drawn again only when what they show has changed.
    if (((values & ValueField) && d.ValPole != BufValPole) || ((values & ValueAlarm) && d.FFlagTr != BufFlagTr))
        ValPoleUpdate();
    if (values & ValueMode)
        showMode(d.FRejim);
    showPairNote();
}

void TfmMain::showReqState(std::uint8_t rs)
{
    // While a dialog greys the window out the panels keep what they showed; the next poll
    // after it closes brings the byte again.
    if (FFlagDisableMainWindow)
        return;
    showIndication(paRele, rs & BIT_TR_MASKA, COL_PAN_RELE_TR, RELE_TR, COL_PAN_RELE_NORM, RELE_NORM);
    showIndication(paPit, rs & BIT_PIT_MASKA, COL_PAN_PIT_NIZK, PIT_NIZK, COL_PAN_PIT_NORM, PIT_NORM);
    showIndication(paKr, rs & BIT_KR_MASKA, COL_PAN_KR_TR, KR_TR, COL_PAN_KR_NORM, KR_NORM);
}

void TfmMain::showMode(TRejim Value)
{
    // A transmitter has no modes and no alarm to show.
    if (Detector.FIdent == IDENT_PERED)
        return;
    switch (Value) {
    case dej:
        if (!FFlagDisableMainWindow) {
            setBackground(paSost, COL_PAN_SOST_NORM);
            setTextColor(paSost, clWindowText());
            paSost->setText(QString::fromUtf8(SOST_NORM));
            modePair->SetAllowAllUp(false);
            modePair->SetDown(sbRabota, true);
            sbRabotaClick();
        } else {
            // The dialog's restore puts these back; the pair keeps one button down, so both
            // buttons' entries are written.
            CBMW.back[paSost] = COL_PAN_SOST_NORM;
            CBMW.font[paSost] = clWindowText();
            CBMW.AllowAllUp = false;
            CBMW.down_sbRabota = true;
            CBMW.down_sbUst = false;
            paSost->setText(QString::fromUtf8(SOST_NORM));
        }
        break;
    case ust:
        setBackground(paSost, cl3DLight());
        setTextColor(paSost, clScrollBar());
        paSost->setText(QString());
        modePair->SetAllowAllUp(false);
        modePair->SetDown(sbUst, true);
        sbUstClick();
        break;
    case vklpit:
        if (!FFlagDisableMainWindow) {
            setBackground(paSost, COL_PAN_SOST_TR);
            setTextColor(paSost, clWindowText());
            paSost->setText(QString::fromUtf8(SOST_TR));
            modePair->SetAllowAllUp(true);
            modePair->SetDown(sbRabota, false);
            sbRabotaClick();
            modePair->SetDown(sbUst, false);
            sbUstClick();
        } else {
            CBMW.back[paSost] = COL_PAN_SOST_TR;
            CBMW.font[paSost] = clWindowText();
            paSost->setText(QString::fromUtf8(SOST_TR));
            CBMW.AllowAllUp = true;
            CBMW.down_sbRabota = false;
            CBMW.down_sbUst = false;
        }
        break;
    default:
        // A mode the detector should not report: kept, shown as nothing.
        break;
    }
}

void TfmMain::showUnitFound(bool transmitter)
{
    if (transmitter)
        TransmitterFound();
    else
        ReceiverFound();
}

void TfmMain::ReceiverFound()
{
    EnablePriemInterf();
    showMode(Detector.FRejim);
}

void TfmMain::TransmitterFound() { EnablePeredInterf(); }

void TfmMain::tiTrTimer()
{
    // The alarm is held for as long as the detector still reports it.
    if (Detector.FFlagTr)
        return;
    tiTr->stop();
    if (!FFlagDisableMainWindow)
        ValPoleUpdate();
    if (!sbZvonok->Down())
        alarmSound->stop();
}

void TfmMain::sbZvonokClick()
{
    if (sbZvonok->Down())
        alarmSound->stop();
    else if (tiTr->isActive())
        alarmSound->start();
}
