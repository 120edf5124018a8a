#pragma once

#include "documents/sales/SalesDocumentWindow.h"

class QCheckBox;
class QPushButton;

namespace qimora {

// 销售出库单: the cashier's window. Lines at the customer's price level and discount, the cash
// received with change or debt, the points of the sale, the receipt printer.
class Txsd final : public SalesDocumentWindow {
    Q_OBJECT

public:
    explicit Txsd(QWidget *parent = nullptr);
    ~Txsd() override;
    Q_DISABLE_COPY_MOVE(Txsd)

    // Button1 "双倍积分" / Button2 "取消双倍".
    void doublePoints();
    void halvePoints();

protected:
    void addBottomControls(QHBoxLayout *row) override;
    void cashChanged() override;
    void cashLeft() override;
    void pointsShown() override;
    void showTerms(const CustomerTerms &terms) override;
    void printDocument() override;
    void writePrintOptions() override;

private:
    void receiptFormatTicked();

    QLineEdit *m_balance = nullptr;  // E_zhye
    QLineEdit *m_debt = nullptr;     // E_zhqk
    QPushButton *m_double = nullptr;
    QPushButton *m_halve = nullptr;
    QCheckBox *m_receipt = nullptr;  // CheckBox_XP
};

}  // namespace qimora
