/*
 * Builds the bottom row of the purchase receipt and ties its payment box to the document. Each box
 * is bound to a header column, so the base window moves the values, while a PaymentEntry on the
 * payment box turns its signals into calls on the document and the base window. The mark held by
 * that entry tells whether the payment was entered, and a new document clears it.
 */
#include "documents/purchasing/Trkd.h"

#include "documents/framework/DocumentWindowLayout.h"
#include "documents/framework/PaymentEntry.h"
#include "documents/printing/LabelPrint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Trkd::Trkd(QWidget *parent) : LineDocumentWindow(u"rkd"_s, parent) {
    // Virtual calls made while the base constructor runs would not reach overrides such as
    // addBottomControls(), so build() is called from this body.
    build();
}

Trkd::~Trkd() = default;

void Trkd::addBottomControls(FlowLayout *row) {
    m_paid = new QLineEdit(this);
    m_paid->setObjectName(u"SF"_s);
    auto *due = new QLineEdit(this);
    due->setObjectName(u"YS"_s);
    due->setReadOnly(true);
    due->setFocusPolicy(Qt::NoFocus);  // Enter walks past the computed figures
    auto *open = new QLineEdit(this);
    open->setObjectName(u"WF"_s);
    open->setReadOnly(true);
    open->setFocusPolicy(Qt::NoFocus);
    auto *quantity = new QLineEdit(this);
    quantity->setObjectName(u"ZSL"_s);
    quantity->setVisible(false);
    // Shelf labels of the received goods, once the receipt is approved.
    auto *labels = new QPushButton(u"标签[&L]"_s, this);
    labels->setObjectName(u"LabelButton"_s);
    labels->setAutoDefault(false);
    labels->setFocusPolicy(Qt::ClickFocus);  // Alt+L; Enter walks past it to the inputs
    connect(labels, &QPushButton::clicked, this, [this] {
        // The number and the approval state are read at the click, so the button acts on the
        // document loaded then.
        printReceiptLabels(db(), header().value(u"ID"_s).toString(), isApproved(), this);
    });
    row->addWidget(labels);
    row->addField(new QLabel(u"实付："_s, this), m_paid);
    row->addField(new QLabel(u"应付："_s, this), due);
    row->addField(new QLabel(u"未结："_s, this), open);
    row->addWidget(quantity);
    bindHeader(u"SF"_s, m_paid, true);
    bindHeader(u"ZJE"_s, due, true);
    bindHeader(u"QK"_s, open, true);
    bindHeader(u"ZSL"_s, quantity);
    m_payment = new PaymentEntry(m_paid);
    connect(m_payment, &PaymentEntry::entered, this, &Trkd::enterPayment);
    connect(m_payment, &PaymentEntry::changed, this, &Trkd::updatePaymentFields);
}

bool Trkd::paymentEntered() const {
    return m_payment && m_payment->isMarked();
}

void Trkd::onNewDocument() {
    // m_payment stays null until addBottomControls() has run.
    if (m_payment)
        m_payment->clearMark();
}

void Trkd::enterPayment() {
    // The mark comes first, so paymentEntered() already answers true for whatever runs during the
    // document's call.
    m_payment->mark();
    document()->enterPayment();
}

}  // namespace qimora
