/*
 * Sets the program-wide locale and style, and makes the focus frame show without a Tab. Both
 * drawing overrides hand the base style a copy of the option in which having focus also counts as
 * a keyboard focus change, so the caller's option stays untouched. Other elements go through
 * unchanged.
 */
#include "ui/LookAndFeel.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QStyleOption>

namespace qimora {

void LookAndFeel::apply() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // A repeated call finds the style in place and leaves it; otherwise QApplication takes
    // ownership of the new one.
    if (!dynamic_cast<FocusFrameStyle *>(QApplication::style()))
        QApplication::setStyle(new FocusFrameStyle);
}

namespace {
// The option as the style sees it after a Tab.
template <class Option>
Option withKeyboardFocus(const Option &option) {
    Option o(option);
    if (o.state & QStyle::State_HasFocus)
        o.state |= QStyle::State_KeyboardFocusChange;
    return o;
}
}  // namespace

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const {
    switch (element) {
        case CE_PushButton:
        case CE_PushButtonBevel:
        case CE_CheckBox:
        case CE_RadioButton:
            // The cast gives null for an option of another type, which then falls to the plain
            // drawing at the end.
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                const QStyleOptionButton o = withKeyboardFocus(*button);
                QProxyStyle::drawControl(element, &o, painter, widget);
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                    QPainter *painter, const QWidget *widget) const {
    if (element == PE_FrameFocusRect) {
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFocusRect *>(option)) {
            const QStyleOptionFocusRect o = withKeyboardFocus(*frame);
            QProxyStyle::drawPrimitive(element, &o, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace qimora
