#pragma once

#include "documents/framework/SingleRowDocumentWindow.h"
#include "ui/PickList.h"

#include <QVariantMap>

class QLineEdit;
class QToolButton;

namespace qimora {

// The fields of the four single-row settlement windows on the framework's window base: other
// income TSRD and expense TZCD (the item box SRD_XM / ZCD_XM with its "..." xmxz over Txz_xm,
// and the amount SRD_JE / ZCD_JE), stored-value recharge TCZD and points redemption TDXJFD (the
// customer code KHBM with xmxz over Txzkh, the name KHMC, the balance or points TYE and the
// amount SRD_JE). The recharge and the redemption approve through MemberAccountDocument: the
// row, its mark and the customer's balance (or points) as one unit. While approved, the party,
// its pick and the amount are locked.
class SettlementRowWindow : public SingleRowDocumentWindow, public PickReceiver {
    Q_OBJECT

public:
    ~SettlementRowWindow() override;
    Q_DISABLE_COPY_MOVE(SettlementRowWindow)

    // Txz_xm: the item name into the item box; Txzkh: code, name and balance (or points).
    void receivePick(const QString &listName, const QVariantMap &row) override;

protected:
    SettlementRowWindow(const QString &kindCode, QWidget *parent);

    SingleRowDocument *createDocument() override;
    void addFields(QGridLayout *grid, int row) override;
    void afterLoad() override;
    QList<QWidget *> lockedWhenApproved() const override;
    void partyChosen(const DocumentParty &party) override;

private:
    bool hasCustomer() const { return kind().party == PartyKind::CustomerCode; }
    bool isPoints() const { return kind().code == u"djf"; }
    void showBalance(const QString &code);
    void openPick();

    QLineEdit *m_party = nullptr;  // the item box or the customer code box
    QToolButton *m_pick = nullptr;
    QLineEdit *m_name = nullptr;     // KHMC
    QLineEdit *m_balance = nullptr;  // TYE
    QLineEdit *m_amount = nullptr;
};

}  // namespace qimora
