/*
 * Fills in the payment of a purchase document when its payment box is entered, then has the open
 * amount worked out again.
 */
#include "documents/purchasing/PurchaseDocument.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

PurchaseDocument::PurchaseDocument(Database &db, const DocumentKind &kind, QObject *parent,
                                   RowSetModel *lines)
    : LineDocument(db, kind, parent, lines) {}

PurchaseDocument::~PurchaseDocument() = default;

void PurchaseDocument::enterPayment() {
    setPaymentEntered(true);
    // With a ZJE of 120 an empty payment becomes 120, while one already typed stays.
    if (isBlankValue(headerValue(u"ZJE"_s)))
        setHeaderValue(m_kind.paymentColumn, 0.0);
    else if (!paymentValue())
        setHeaderValue(m_kind.paymentColumn, headerNumber(u"ZJE"_s));
    updatePayment();
}

}  // namespace qimora
