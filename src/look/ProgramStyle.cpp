#include "look/ProgramStyle.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Moves each window's focus mark to the control that has the keyboard focus. The mark is a
// widget of its own over the window, so it is drawn whole whatever the control paints, and
// lies outside the control: nothing of the control's own look changes.
class FocusMarks : public QObject {
public:
    explicit FocusMarks(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &FocusMarks::follow);
    }

private:
    static QFocusFrame* markOf(QWidget* window, bool make)
    {
        auto* mark = window->findChild<QFocusFrame*>(QStringLiteral("focusMark"));
        if (!mark && make) {
            mark = new QFocusFrame(window);
            mark->setObjectName(QStringLiteral("focusMark"));
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        return mark;
    }

    void follow(QWidget* old, QWidget* now)
    {
        if (old && (!now || old->window() != now->window()))
            if (QFocusFrame* mark = markOf(old->window(), false))
                mark->setWidget(nullptr);
        // A list dropped down from a box is its own small window: it shows its choice.
        if (!now || now->isWindow() || now->window()->windowType() == Qt::Popup)
            return;
        markOf(now->window(), true)->setWidget(now);
    }
};

}  // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
        return FOCUS_MARK_WIDTH;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    // Over the window, not under the control's neighbours and not clipped by its panel.
    if (hint == SH_FocusFrame_AboveWidget)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ProgramStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                                bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    // Texts break lines with LF CR. The toolkit draws a lone CR as a blank, which would
    // indent every line after the first; the pair is one break.
    QString shown = text;
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, shown, textRole);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element == CE_FocusFrame) {
        // The mark's mask leaves only the frame around the control.
        painter->fillRect(option->rect, FOCUS_MARK_INK);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion leaves a push button's focus to a tinted outline; the frame goes inside it.
    if (element == CE_PushButton && (option->state & State_HasFocus)) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(*option);
        frame.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
        drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
    }
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion draws its focus frame only after a Tab and so faintly that it is lost on the
    // coloured panels; Space then presses a button nobody saw. A dotted frame in the text
    // colour shows on every background, from the first key on.
    painter->save();
    QPen pen(option->palette.color(QPalette::Active, QPalette::WindowText), 1, Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void useProgramStyle()
{
    if (!qobject_cast<ProgramStyle*>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
    static QPointer<QObject> marks;
    if (!marks)
        marks = new FocusMarks(qApp);
}
