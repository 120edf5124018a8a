#pragma once

#include "documents/framework/LineDocumentWindow.h"
#include "documents/sales/CustomerTerms.h"

class QComboBox;
class QLineEdit;

namespace qimora {

class PaymentEntry;

// What the sale (Txsd) and the sales return (Txtd) share on top of the line document window:
// the customer looked up by code or pick with the price level from its price type, the account
// figures of its terms, the price level drop-down ComboBox1, the cash box with its payment-entry
// mark and the points box. The document reads the terms and takes the totals, the payment
// figures and the points; this window shows them.
class SalesDocumentWindow : public LineDocumentWindow {
    Q_OBJECT

public:
    ~SalesDocumentWindow() override;
    Q_DISABLE_COPY_MOVE(SalesDocumentWindow)

    // The price level "0" to "5" of new lines.
    int priceLevel() const;
    void setPriceLevel(int level);
    // zk of the document's customer, 1 when empty.
    double customerDiscount() const { return document()->customerDiscount(); }

    QLineEdit *cashBox() const { return m_cash; }
    PaymentEntry *paymentEntry() const { return m_payment; }

    // KHBMExit: looks the code in KHBM up as leaving the box does (the document's
    // enterPartyText); found, the name and the price level follow; not found,
    // "您所输入的编码不存在！" and both boxes emptied. An empty code is looked up only when
    // evenIfEmpty (after the pick list).
    void lookupCustomer(bool evenIfEmpty);

protected:
    SalesDocumentWindow(const QString &kindCode, QWidget *parent);

    // Call right after build() in the derived constructor.
    void finishBuild();

    void addHeaderControls(FlowLayout *header) override;
    void openPartyPick() override;
    void afterLoad() override;
    void onNewDocument() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The customer's terms were read (the sale shows balance and debt).
    virtual void showTerms(const CustomerTerms &terms) { Q_UNUSED(terms) }
    // The points box changed to a value other than "0".
    virtual void pointsShown() {}

    // Bottom row helpers: a labelled box bound to a header column.
    QLineEdit *addBox(FlowLayout *row, const QString &name, const QString &label,
                      const QString &column, bool money, bool readOnly);
    // The cash box "SS" bound to the kind's payment column, with its payment-entry mark.
    QLineEdit *addCashBox(FlowLayout *row, const QString &label);
    // The points box "JF" ("本单积分:").
    QLineEdit *addPointsBox(FlowLayout *row);
    // A hidden box bound to a header column.
    void addHiddenBox(FlowLayout *row, const QString &name, const QString &column);

private:
    QComboBox *m_level = nullptr;
    QLineEdit *m_cash = nullptr;
    QLineEdit *m_points = nullptr;
    PaymentEntry *m_payment = nullptr;
    bool m_typingPoints = false;
};

}  // namespace qimora
