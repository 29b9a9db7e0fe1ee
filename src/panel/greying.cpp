#include "panel/main.h"

#include "look/colors.h"
#include "look/widgets.h"
#include "panel/scales.h"

#include <QGroupBox>
#include <utility>
#include <vector>

namespace {

// What a dialog greys out, in the order it is greyed: the inks and backgrounds, the scales'
// brushes and ticks, then the controls, which are switched off.
struct GreyedParts {
    std::vector<std::pair<QWidget*, QColor>> font;  // with the ink it takes meanwhile
    std::vector<QWidget*> back;
    std::vector<QColor*> brush;
    std::vector<TickShape*> pen;
    std::vector<QWidget*> disabled;
};

GreyedParts greyedParts(TfmMain& w)
{
    const QColor scroll = clScrollBar();
    GreyedParts g;
    g.font = {{w.gbNastr, scroll}, {w.gbPar, scroll}, {w.paMessage, scroll}, {w.paSost, scroll},
              {w.paRele, scroll}, {w.paPit, scroll}, {w.paKr, scroll},
              // The transmitter's red note vanishes into the button face.
              {w.stPered, clBtnFace()}};
    g.back = {w.paRab, w.paUst, w.paKnReg, w.paMessage, w.paSost, w.paKn, w.paRele, w.paPit, w.paKr};
    g.brush = {&w.PM->brColorMarker, &w.PH->brColorAllHyst, &w.PH->brColorPoleHyst, &w.UH->brColorUstHystVerh,
               &w.UH->brColorUstHystMiddle, &w.UH->brColorUstHystNiz, &w.UM->brColorUstMarker};
    // The scales' ticks and figures bottom to top.
    for (const auto& ticks : {w.shPole(), w.shUst()})
        g.pen.insert(g.pen.end(), ticks.rbegin(), ticks.rend());
    // Switched off in this order: a control that has the focus hands it on to the next one.
    g.disabled = {w.bbPlus, w.bbMinus, w.sbRabota, w.sbUst, w.bbLiter, w.bbSkor, w.bbAddr, w.bbAbout,
                  w.bbTrend, w.bbClose, w.laRele, w.laPit, w.laKr, w.sbZvonok, w.sbAim,
                  w.stPorogMarker, w.stPoleHyst, w.stUstHyst, w.stLiter, w.stSkor, w.stAddr, w.stPort,
                  w.stIzv, w.stVersPr, w.stBaud, w.stPered, w.stPorogMarkerNadp, w.stPoleHystTitle,
                  w.stUstHystTitle, w.sbHelpDej, w.sbHelpUst};
    for (const auto& figures : {w.laPole(), w.laUst()})
        g.disabled.insert(g.disabled.end(), figures.rbegin(), figures.rend());
    return g;
}

}  // namespace

void TfmMain::DisableMainWindow()
{
    SetFlagDisableMainWindow(true);

    // Each part is saved, then greyed.
    TColorBufMainWin& b = CBMW;
    const GreyedParts parts = greyedParts(*this);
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
    const GreyedParts parts = greyedParts(*this);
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
