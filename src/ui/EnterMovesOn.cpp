/*
 * An event filter, owned by the control it watches, turns a plain Enter press into a step along
 * Qt's focus chain. It lets other events through, runs the caller's callback, then focuses the
 * next usable control inside the form. The Enter is consumed even when no such control is found.
 */
#include "ui/EnterMovesOn.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace qimora {

namespace {

class EnterFilter final : public QObject {
public:
    EnterFilter(QWidget *form, QWidget *control, std::function<void()> before)
        : QObject(control), m_form(form), m_before(std::move(before)) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
            return false;
        if (auto *combo = qobject_cast<QComboBox *>(watched);
            combo && combo->view() && combo->view()->isVisible())
            return false;
        auto *from = static_cast<QWidget *>(watched);
        const QPointer<QWidget> guard(from);
        if (m_before)
            m_before();
        // The callback may close the window and delete the control. This filter is its child and
        // dies with it, so guard must be tested before the member m_form is read.
        if (guard && m_form)
            moveOn(from);
        return true;
    }

private:
    void moveOn(QWidget *from) const {
        // The focus chain is a ring, so coming back to the start means nothing else can take the
        // focus.
        for (QWidget *next = from->nextInFocusChain(); next && next != from;
             next = next->nextInFocusChain()) {
            // The inner editor of a date or combo box belongs to the control it leaves.
            if (from->isAncestorOf(next))
                continue;
            if (m_form->isAncestorOf(next) && next->isVisibleTo(m_form) && next->isEnabled() &&
                (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }

    QPointer<QWidget> m_form;
    std::function<void()> m_before;
};

}  // namespace

void enterMovesOn(QWidget *form, QWidget *control, std::function<void()> before) {
    control->installEventFilter(new EnterFilter(form, control, std::move(before)));
}

}  // namespace qimora
