#pragma once

#include "core/DocumentKinds.h"
#include "core/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qimora {

class Database;

// What a settlement kind (skd, fkd) settles: the two kinds of document of its party, the column
// that names the party on them and the party table whose debt (zhqk) follows. Every identifier
// here comes from this fixed table.
struct SettledSide {
    QString
        documentType;  // DJLX of the line: "销售出库单", "销售退货单", "采购入库单", "采购退货单"
    QString table;          // xsd_zb, xtd_zb, rkd_zb, thd_zb
    QString paidColumn;     // what was paid at once: SS (xsd, thd), SF (xtd, rkd)
    bool isReturn = false;  // a return's open amount is listed negative
};

struct SettlementRule {
    QString code;         // skd, fkd
    QString partyColumn;  // KHBM / GHSBM, on the settlement header and on the settled documents
    QString partyTable;   // bm_kh / bm_ghs
    QList<SettledSide> sides;
    bool storedValue = false;  // skd: CS is taken off the customer's zhye
};

// How far receipts or payments settled one goods document: the approved receipts (payments)
// whose lines name it, and its settled amount HK.
struct SettledState {
    QString settledBy;    // the caption of the settling kind: "收款单" / "付款单"
    QStringList numbers;  // the approved settlements naming the document, in number order
    double settled = 0;   // HK
    bool isSettled() const { return !numbers.isEmpty() || settled != 0; }
};

// What a settlement is paid with: its header's SS (cash, 实收 / 实付) and CS (the customer's
// stored value used, 预存抵扣; the receipt only).
struct SettlementPayment {
    double cash = 0;         // SS
    double storedValue = 0;  // CS
};

// The customer figures the settlement screens show beside the customer.
enum class CustomerFigure {
    StoredValue,  // zhye, the stored-value balance (预存款, 余额)
    PointsLeft    // syjf, the points left to redeem (总积分)
};

namespace Settlements {

// The rule of skd or fkd; nullptr for any other kind.
const SettlementRule *rule(const DocumentKind &kind);
// The rule and side that settle documents of kind (xsd xtd rkd thd); nullptr for other kinds.
const SettlementRule *settlingRule(const DocumentKind &kind, const SettledSide **side = nullptr);

// Whether the document is settled (HK not 0, or named by an approved settlement line). A settled
// document keeps its number and its party: deleting it, or moving it to another party, would
// leave the settlement pointing at nothing, or at a document of somebody else when it is
// cancelled. Throws DbError.
SettledState settledState(Database &db, const DocumentKind &kind, const QString &id);
// A settlement line settles its document the way the document is owed: a sale or purchase
// receipt by an amount of 0 or more, a return (listed negative) by 0 or less. The refusal for the
// first line that goes the other way ("单据…的本次收款不能小于零！"), empty when there is none.
QString wrongAmountText(const DocumentKind &settlementKind, const QList<QVariantMap> &lines);

// SS and CS of a settlement from its lines: the settled total (OpenDocuments::settledTotal) is
// paid out of the stored value when the receipt uses it ("使用预存款抵扣欠款"), else in cash.
SettlementPayment payment(const QList<QVariantMap> &lines, bool usesStoredValue);

// The figure of the customer of that code; nullopt when there is no such customer or the figure
// is empty. A failed read is logged and says "读取失败！" with the reason.
Result<std::optional<double>> customerFigure(Database &db, const QString &code,
                                             CustomerFigure figure);

// The refusal of deleting a settled document ("当前单据已由收款单…结算，不能删除！") or of changing
// its party ("…不能更换客户！" / "…不能更换供货商！").
QString refusalText(const DocumentKind &kind, const SettledState &state, bool deleting);

}  // namespace Settlements

}  // namespace qimora
