#pragma once

#include "documents/framework/LineDocumentWindow.h"

namespace qimora {

class PaymentEntry;

// The purchase receipt "采购入库单" (kind rkd): a line document from one supplier. Bottom row:
// SF "实付：" (payment), YS "应付：" (ZJE), WF "未结：" (QK) and a hidden ZSL box. Approving adds
// the lines to stock and the totals to the supplier; everything else is the shared life cycle.
class Trkd final : public LineDocumentWindow {
    Q_OBJECT

public:
    explicit Trkd(QWidget *parent = nullptr);
    ~Trkd() override;
    Q_DISABLE_COPY_MOVE(Trkd)

    // Whether the payment box was entered since the last 新增.
    bool paymentEntered() const;
    // The payment box SF was entered (SFEnter): LineDocument::enterPayment. Once it was, QK
    // follows every change of the box.
    void enterPayment();

protected:
    void addBottomControls(FlowLayout *row) override;
    void onNewDocument() override;

private:
    QLineEdit *m_paid = nullptr;
    PaymentEntry *m_payment = nullptr;
};

}  // namespace qimora
