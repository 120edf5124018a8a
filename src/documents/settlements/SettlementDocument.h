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
class SettlementDocument final : public LineDocument {
    Q_OBJECT

public:
    SettlementDocument(Database &db, const DocumentKind &kind, QObject *parent = nullptr,
                       RowSetModel *lines = nullptr);
    ~SettlementDocument() override;
    Q_DISABLE_COPY_MOVE(SettlementDocument)

    Outcome checks(CheckPurpose purpose) const override;
    Outcome approve() override;
    Outcome unapprove(const QString &operatorName) override;

    // Whether a line names a settled document (a line only typed into does not).
    bool hasListedLines() const;

protected:
    void afterSaved() override;
};

}  // namespace qimora
