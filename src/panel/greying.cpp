#include "panel/main.h"

#include "look/colors.h"
#include "look/widgets.h"
#include "panel/scales.h"

#include <QGroupBox>
#include <utility>
#include <vector>

// What a dialog greys out, in the order it is greyed: the inks and backgrounds, the scales'
// brushes and ticks, then the controls, which are switched off.
struct TfmMain::GreyedParts {
    std::vector<std::pair<QWidget*, QColor>> font;  // with the ink it takes meanwhile
    std::vector<QWidget*> back;
    std::vector<QColor*> brush;
    std::vector<TickShape*> pen;
    std::vector<QWidget*> disabled;
};

TfmMain::GreyedParts TfmMain::greyedParts()
{
    const QColor scroll = clScrollBar();
    GreyedParts g;
    g.font = {{gbNastr, scroll}, {gbPar, scroll}, {paMessage, scroll}, {paSost, scroll},
              {paRele, scroll}, {paPit, scroll}, {paKr, scroll},
              // The transmitter's red note vanishes into the button face.
              {stPered, clBtnFace()}};
    g.back = {paRab, paUst, paKnReg, paMessage, paSost, paKn, paRele, paPit, paKr};
    g.brush = {&PM->brColorMarker, &PH->brColorAllHyst, &PH->brColorPoleHyst, &UH->brColorUstHystVerh,
               &UH->brColorUstHystMiddle, &UH->brColorUstHystNiz, &UM->brColorUstMarker};
    // The scales' ticks and figures bottom to top.
    for (const auto& ticks : {shPole(), shUst()})
        g.pen.insert(g.pen.end(), ticks.rbegin(), ticks.rend());
    // Switched off in this order: a control that has the focus hands it on to the next one.
    g.disabled = {bbPlus, bbMinus, sbRabota, sbUst, bbLiter, bbSkor, bbAddr, bbAbout,
                  bbTrend, bbClose, laRele, laPit, laKr, sbZvonok, sbAim,
                  stPorogMarker, stPoleHyst, stUstHyst, stLiter, stSkor, stAddr, stPort,
                  stIzv, stVersPr, stBaud, stPered, stPorogMarkerNadp, stPoleHystTitle,
                  stUstHystTitle, sbHelpDej, sbHelpUst};
    for (const auto& figures : {laPole(), laUst()})
        g.disabled.insert(g.disabled.end(), figures.rbegin(), figures.rend());
    return g;
}

void TfmMain::DisableMainWindow()
{
    SetFlagDisableMainWindow(true);

    // Each part is saved, then greyed.
    TColorBufMainWin& b = CBMW;
    const GreyedParts parts = greyedParts();
    const QColor light = cl3DLight();
    for (const auto& [w, ink] : parts.font) {
        b.font[w] = textColor(w);
        setTextColor(w, ink);
    }
    for (QWidget* w : parts.back) {
        b.back[w] = background(w);
        setBackground(w, light);
    }
    for (QColor* colour : parts.brush) {
        b.brush[colour] = *colour;
        *colour = light;
    }
    for (TickShape* t : parts.pen) {
        b.pen[t] = t->penColor();
        t->setPenColor(light);
    }
    for (QWidget* w : parts.disabled) {
        b.enabled[w] = w->isEnabled();
        w->setEnabled(false);
    }
    // The pair's one permission must be on before the pressed button can go up.
    b.AllowAllUp = modePair->AllowAllUp();
    modePair->SetAllowAllUp(true);
    b.down_sbRabota = sbRabota->Down();
    modePair->SetDown(sbRabota, false);
    b.down_sbUst = sbUst->Down();
    modePair->SetDown(sbUst, false);

    pbPorogMarker->repaintNow();
    pbPoleHyst->repaintNow();
    pbUstHyst->repaintNow();
    pbUstHystMarker->repaintNow();
    updateAimingTone();
}

void TfmMain::RestoreMainWindow()
{
    SetFlagDisableMainWindow(false);

    const TColorBufMainWin& b = CBMW;
    const GreyedParts parts = greyedParts();
    for (const auto& [w, ink] : parts.font)
        setTextColor(w, b.font.value(w));
    for (QWidget* w : parts.back)
        setBackground(w, b.back.value(w));
    for (QColor* colour : parts.brush)
        *colour = b.brush.value(colour);
    for (TickShape* t : parts.pen)
        t->setPenColor(b.pen.value(t));
    for (QWidget* w : parts.disabled)
        w->setEnabled(b.enabled.value(w));
    // The permission goes back before the down states, which it governs.
    modePair->SetAllowAllUp(b.AllowAllUp);
    modePair->SetDown(sbRabota, b.down_sbRabota);
    modePair->SetDown(sbUst, b.down_sbUst);

    // The bar too: in the transmitter view nothing else would draw it again.
    pbPorogMarker->repaintNow();
    pbPoleHyst->repaintNow();
    pbUstHyst->repaintNow();
    pbUstHystMarker->repaintNow();

    showMode(Detector.FRejim);
    ValPoleUpdate();
}
