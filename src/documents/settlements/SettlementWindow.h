#pragma once

#include "documents/framework/LineDocumentWindow.h"

class QCheckBox;
class QLineEdit;

namespace qimora {

class DBNavigator;
class SettlementDocument;

// The base of the receipt (Tskd) and payment (Tfkd) windows: line documents whose lines are
// the party's open documents. Choosing the party lists them (the payment only while it has no
// lines); only BCSK and BZ are typed; SS and CS follow the lines as the document works them out
// ("使用预存款抵扣欠款" is bound to SettlementDocument::usesStoredValue). The document is a
// SettlementDocument: approval and cancellation run through SettlementApproval, one transaction
// each, refused when a listed document changed meanwhile.
class SettlementWindow : public LineDocumentWindow {
    Q_OBJECT

public:
    ~SettlementWindow() override;
    Q_DISABLE_COPY_MOVE(SettlementWindow)

    // Lists the open documents of the chosen party (SettlementDocument::listOpenDocuments).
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
    void partyChosen() override;
    void partyCodeEntered() override;
    void afterLoad() override;
    QList<QWidget *> lockedWhenApproved() const override;
    void afterDocumentClosed() override;

private:
    SettlementDocument *settlement() const;
    // The receipt's stored-value balance box TYE: the customer's zhye, or nothing when it cannot
    // be read (the failure is shown).
    void showBalance();

    QLineEdit *m_balance = nullptr;  // TYE
    QCheckBox *m_useStored = nullptr;
    DBNavigator *m_lineNavigator = nullptr;
};

}  // namespace qimora
