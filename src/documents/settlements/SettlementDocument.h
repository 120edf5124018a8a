#pragma once

#include "documents/framework/LineDocument.h"

namespace qimora {

// The receipt (skd) and the payment (fkd) as documents: line documents whose lines are the
// party's open documents. Approval and cancellation run through SettlementApproval, one
// transaction each, refused when a listed document changed meanwhile (the message names the
// documents). Approving needs at least one listed document ("请先选择单据！"); printing the
// receipt also needs the customer's name ("请输入客户姓名!"). Cancelling needs the right to
// cancel approvals and saves what was edited while approved.
//
// 本次收款 / 本次付款 (BCSK) typed into a line is kept in cents, as the amount boxes keep money;
// saving and approving refuse an amount that goes against its document
// (Settlements::wrongAmountText). A line that names no document (the navigator's empty line)
// is not stored and leaves the lines when the document is saved.
//
// What the settlement is paid with follows its lines (Settlements::payment): the total of BCSK
// is SS, or on the receipt that uses the stored value ("使用预存款抵扣欠款") CS, and the other is
// 0. The approval works both out again from the lines as stored, inside its transaction.
class SettlementDocument final : public LineDocument {
    Q_OBJECT

public:
    SettlementDocument(Database &db, const DocumentKind &kind, QObject *parent = nullptr,
                       RowSetModel *lines = nullptr);
    ~SettlementDocument() override;
    Q_DISABLE_COPY_MOVE(SettlementDocument)

    Outcome load(const QString &number) override;
    void close() override;
    Outcome checks(CheckPurpose purpose) const override;
    Outcome approve() override;
    Outcome unapprove(const QString &operatorName) override;

    // Whether a line names a settled document (a line only typed into does not).
    bool hasListedLines() const;

    // Lists the open documents of the header's party (OpenDocuments) as the lines, replacing
    // every line: a line not saved is dropped and a saved one listed again replaces itself, so a
    // document is on the settlement once. A failed read says "读取失败！" with the reason and
    // changes nothing.
    Outcome listOpenDocuments();
    // The party code the lines were listed (or loaded) for; empty while there are none.
    QString listedParty() const { return m_listedParty; }

    // "使用预存款抵扣欠款" (the receipt only): the settled total is taken off the customer's
    // stored value instead of being paid in cash. A stored receipt uses it when its CS is not 0.
    bool usesStoredValue() const { return m_usesStoredValue; }
    void setUsesStoredValue(bool on);
    // SS and CS from the lines; an approved settlement keeps what was posted.
    void updatePayment() override;

protected:
    void afterSaved() override;

private:
    QString m_listedParty;
    bool m_usesStoredValue = false;
};

}  // namespace qimora
