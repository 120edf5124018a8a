#pragma once

#include "documents/framework/LineDocumentWindow.h"

class QCheckBox;
class QLineEdit;

namespace qimora {

class DBNavigator;

// The base of the receipt (Tskd) and payment (Tfkd) windows: line documents whose lines are
// the party's open documents. Choosing the party lists them (the payment only while it has no
// lines); only BCSK and BZ are typed; the total of BCSK is the header's SS (or, on the receipt
// with "使用预存款抵扣欠款" ticked, its CS). The document is a SettlementDocument: approval and
// cancellation run through SettlementApproval, one transaction each, refused when a listed
// document changed meanwhile.
class SettlementWindow : public LineDocumentWindow {
    Q_OBJECT

public:
    ~SettlementWindow() override;
    Q_DISABLE_COPY_MOVE(SettlementWindow)

    // Lists the open documents of the chosen party (replacing every line in the window).
    void listOpenDocuments();

    // "使用预存款抵扣欠款" (the receipt only; nullptr on the payment).
    QCheckBox *storedValueBox() const { return m_useStored; }

protected:
    SettlementWindow(const QString &kindCode, QWidget *parent);
    // Completes build(): the navigator row above the grid.
    void buildSettlement();

    LineDocument *createDocument(RowSetModel *lines) override;
    QList<RowSetColumn> lineColumns() const override;
    void setupFooter(DataGrid *grid) override;
    void addHeaderControls(FlowLayout *header) override;
    void addBottomControls(FlowLayout *row) override;
    void updatePaymentFields() override;
    void partyChosen() override;
    void partyCodeEntered() override;
    void afterLoad() override;
    void onNewDocument() override;
    QList<QWidget *> lockedWhenApproved() const override;
    void afterDocumentClosed() override;

private:
    // The receipt's stored-value balance box TYE.
    void showBalance();

    QLineEdit *m_balance = nullptr;  // TYE
    QCheckBox *m_useStored = nullptr;
    DBNavigator *m_lineNavigator = nullptr;
    QString m_listedFor;  // the party code the lines were listed (or loaded) for
};

}  // namespace qimora
