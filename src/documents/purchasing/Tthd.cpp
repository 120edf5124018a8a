/*
 * Builds the bottom row of the purchase return through one local helper that creates, labels and
 * binds each box. The cash box then gets a PaymentEntry whose signals drive the document's payment
 * proposal and the refresh of the payment fields, and whose mark is dropped for a new document.
 */
#include "documents/purchasing/Tthd.h"

#include "documents/framework/DocumentWindowLayout.h"
#include "documents/framework/PaymentEntry.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Tthd::Tthd(QWidget *parent) : LineDocumentWindow(u"thd"_s, parent) {
    build();
}

Tthd::~Tthd() = default;

void Tthd::addBottomControls(FlowLayout *row) {
    auto box = [this, row](const QString &name, const QString &label, const QString &column,
                           bool readOnly) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        if (readOnly)
            edit->setFocusPolicy(Qt::NoFocus);
        // An empty label adds the bare box, which suits the ZSL box that is hidden right after.
        if (label.isEmpty())
            row->addWidget(edit);
        else
            row->addField(new QLabel(label, this), edit);
        bindHeader(column, edit, true);
        return edit;
    };
    // The object name and column come from the document kind, so the box follows the kind's
    // definition.
    m_cash = box(kind().paymentBox, u"实收："_s, kind().paymentColumn, false);
    box(u"YS"_s, u"应收："_s, u"ZJE"_s, true);
    box(u"WF"_s, u"未结："_s, u"QK"_s, true);
    box(u"ZSL"_s, QString(), u"ZSL"_s, true)->setVisible(false);

    m_payment = new PaymentEntry(m_cash);
    connect(m_payment, &PaymentEntry::entered, this,
            [this] { document()->enterPayment(); });
    connect(m_payment, &PaymentEntry::changed, this, &Tthd::updatePaymentFields);
}

void Tthd::onNewDocument() {
    if (m_payment)
        m_payment->clearMark();
}

}  // namespace qimora
