#pragma once

#include "documents/framework/LineDocumentWindow.h"

class QLineEdit;

namespace qimora {

class PaymentEntry;

// 采购退货单: goods sent back to a supplier. The twin of the purchase receipt: the amount
// received back is SS, line amounts take the price rounded to a whole number, only articles in
// stock (or below zero) are offered. Entering the box SS (ssEnter) proposes what is due
// (LineDocument::enterPayment), and QK follows every change of it (ssChange).
class Tthd final : public LineDocumentWindow {
    Q_OBJECT

public:
    explicit Tthd(QWidget *parent = nullptr);
    ~Tthd() override;
    Q_DISABLE_COPY_MOVE(Tthd)

    QLineEdit *cashBox() const { return m_cash; }

protected:
    void addBottomControls(FlowLayout *row) override;
    void onNewDocument() override;
    bool focusPartyOnNew() const override { return false; }

private:
    QLineEdit *m_cash = nullptr;
    PaymentEntry *m_payment = nullptr;
};

}  // namespace qimora
