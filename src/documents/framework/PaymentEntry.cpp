/*
 * Turns a line edit's focus and text events into signals through an event filter, so the box needs
 * no subclass.
 */
#include "documents/framework/PaymentEntry.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

PaymentEntry::PaymentEntry(QLineEdit *box) : QObject(box), m_box(box) {
    // Empty text, "-" and "." match too, so readers of the box must still handle text that is no
    // number.
    m_box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"^-?[0-9]{0,13}(\\.[0-9]{0,4})?$"_s), m_box));
    m_box->installEventFilter(this);
    connect(m_box, &QLineEdit::textChanged, this, [this] {
        if (m_marked)
            Q_EMIT changed();
    });
}

PaymentEntry::~PaymentEntry() = default;

bool PaymentEntry::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_box) {
        if (event->type() == QEvent::FocusIn) {
            // Set before entered() goes out, so an amount a slot writes into the box then already
            // emits changed().
            m_marked = true;
            Q_EMIT entered();
            // What the cashier types replaces the proposed amount.
            QTimer::singleShot(0, m_box, [box = m_box] {
                // By the time the queued call runs, the focus may have moved on.
                if (box->hasFocus())
                    box->selectAll();
            });
        } else if (event->type() == QEvent::FocusOut) {
            Q_EMIT left();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qimora
