#pragma once

#include "documents/framework/SingleRowDocument.h"

namespace qimora {

// The stored-value recharge (czd) and the points redemption (djf) as documents: a single-row
// document whose approval and cancellation run through SettlementApproval, so the row, its SH
// and the customer's balance (or points) are written as ONE unit. An approval without an amount
// ("请输入充值金额！" / "请输入兑现积分！") or for a customer code that names nobody
// ("您所输入的编码不存在！") is refused and writes nothing.
class MemberAccountDocument final : public SingleRowDocument {
    Q_OBJECT

public:
    MemberAccountDocument(Database &db, const DocumentKind &kind, QObject *parent = nullptr);
    ~MemberAccountDocument() override;
    Q_DISABLE_COPY_MOVE(MemberAccountDocument)

    Outcome approve() override;
    Outcome unapprove(const QString &operatorName) override;

private:
    Outcome run(bool approving);
};

}  // namespace qimora
