#pragma once

#include <QProxyStyle>

namespace qimora {

// The program looks the same on every system: dates, numbers and Qt's own dialogs follow the
// Chinese locale whatever the system's, and the control that has the keyboard shows it.
namespace LookAndFeel {

// Sets the default locale to Chinese (China) and the application style to FocusFrameStyle.
// Needs the QApplication.
void apply();

}  // namespace LookAndFeel

// The application's style, with the focus frame of buttons, check boxes and radio buttons drawn
// whenever they have the keyboard. Styles show it only after a Tab; here Enter moves from control
// to control, and the operator would not see where it went.
class FocusFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

}  // namespace qimora
