#pragma once

#include "documents/framework/LineDocument.h"

namespace qimora {

// The purchase receipt (rkd, payment SF "实付") and the purchase return (thd, money received
// back SS "实收"): line documents from one supplier with a payment box. What the payment leaves
// open (QK) is LineDocument::updatePayment's, also while the box is typed into.
class PurchaseDocument final : public LineDocument {
    Q_OBJECT

public:
    PurchaseDocument(Database &db, const DocumentKind &kind, QObject *parent = nullptr,
                     RowSetModel *lines = nullptr);
    ~PurchaseDocument() override;
    Q_DISABLE_COPY_MOVE(PurchaseDocument)

    // The payment box was entered: the payment counts as entered (until 新增), an empty one
    // takes what is due (ZJE; 0 while the document has no total) and the open amount follows.
    void enterPayment();
};

}  // namespace qimora
