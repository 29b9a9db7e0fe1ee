#pragma once
// The look of every window of the program: the Fusion style, with the program's line
// breaks drawn as one break and a focus frame on whatever has the keyboard focus.
#include <QColor>
#include <QProxyStyle>

// The mark around whatever has the keyboard focus, seen from two metres in daylight: a frame
// this many pixels thick outside the control, in a navy that stands out on the window's grey,
// on the panel's zone colours and on white.
inline constexpr int FOCUS_MARK_WIDTH = 3;
inline const QColor FOCUS_MARK_INK{0x00, 0x00, 0x80};

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle();
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// Makes ProgramStyle the application's style, with the focus mark following the keyboard
// focus in every window; later calls do nothing.
void useProgramStyle();
