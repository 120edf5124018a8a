/*
 * Answers what a receipt or payment may settle and how far a goods document is settled already,
 * all from one constant table. rule() enters the table from the settlement kind, settlingRule()
 * from the goods document's header table. settledState() builds on the latter, and its result is
 * what refusalText() turns into a message. No state is kept between calls; settledState() lets a
 * DbError through, while customerFigure() turns it into a failed Result.
 */
#include "documents/settlements/Settlements.h"

#include "core/LineArithmetic.h"
#include "data/Database.h"
#include "documents/framework/DocumentLog.h"
#include "documents/settlements/OpenDocuments.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::Settlements {

namespace {

// Built on the first call and kept until the program ends, which is why rule() and settlingRule()
// can hand out pointers into it. The paid column follows the direction of the money: SS for a sale
// or a purchase return, SF for a purchase or a sales return.
const QList<SettlementRule> &rules() {
    static const QList<SettlementRule> all{
        {u"skd"_s,
         u"KHBM"_s,
         u"bm_kh"_s,
         {{u"销售出库单"_s, u"xsd_zb"_s, u"SS"_s, false},
          {u"销售退货单"_s, u"xtd_zb"_s, u"SF"_s, true}},
         true},
        {u"fkd"_s,
         u"GHSBM"_s,
         u"bm_ghs"_s,
         {{u"采购入库单"_s, u"rkd_zb"_s, u"SF"_s, false},
          {u"采购退货单"_s, u"thd_zb"_s, u"SS"_s, true}},
         false},
    };
    return all;
}

}  // namespace

const SettlementRule *rule(const DocumentKind &kind) {
    for (const SettlementRule &r : rules()) {
        if (r.code == kind.code)
            return &r;
    }
    return nullptr;
}

// Matches on the header table, and the first match wins, so a table may stand on one side only.
// For thd_zb it returns the fkd rule with the side whose isReturn is true. *side is written only
// on a match, so callers set it to null beforehand.
const SettlementRule *settlingRule(const DocumentKind &kind, const SettledSide **side) {
    for (const SettlementRule &r : rules()) {
        for (const SettledSide &s : r.sides) {
            if (s.table == kind.headerTable) {
                if (side)
                    *side = &s;
                return &r;
            }
        }
    }
    return nullptr;
}

// Takes two separate readings, the amount in hk and the approved settlements naming the document;
// either one alone makes it settled. A kind that nothing settles returns the empty state without a
// query.
SettledState settledState(Database &db, const DocumentKind &kind, const QString &id) {
    SettledState state;
    const SettledSide *side = nullptr;
    const SettlementRule *r = settlingRule(kind, &side);
    if (!r)
        return state;
    const DocumentKind &settling = DocumentKinds::get(r->code);
    state.settledBy = settling.caption;
    state.settled =
        db.scalar(u"select coalesce(hk,0) from "_s + kind.headerTable + u" where id=?"_s, {id})
            .toDouble();
    // Only approved settlements (sh='T') count, so a draft does not bind the document. The type is
    // matched with the number because one settlement's lines mix two kinds of document, and
    // distinct lists a settlement once even if several of its lines name the document.
    QSqlQuery q = db.query(u"select distinct z.id from "_s + settling.lineTable + u" m join "_s +
                               settling.headerTable +
                               u" z on z.id=m.id where m.dj_id=? and m.djlx=? and z.sh='T' "
                               u"order by z.id"_s,
                           {id, side->documentType});
    while (q.next())
        state.numbers << q.value(0).toString();
    return state;
}

// Zero passes on both sides. A sale with -5 or a return with 30 is refused, a return with -30 is
// accepted; lines without a document number are skipped.
QString wrongAmountText(const DocumentKind &settlementKind, const QList<QVariantMap> &lines) {
    const SettlementRule *r = rule(settlementKind);
    if (!r)
        return {};
    const QString title = r->storedValue ? u"本次收款"_s : u"本次付款"_s;
    for (const QVariantMap &line : lines) {
        const QString document = line.value(u"DJ_ID"_s).toString().trimmed();
        if (document.isEmpty())
            continue;
        const QString type = line.value(u"DJLX"_s).toString();
        const double amount = LineArithmetic::number(line.value(u"BCSK"_s));
        for (const SettledSide &side : r->sides) {
            if (side.documentType != type)
                continue;
            if (!side.isReturn && amount < 0)
                return u"单据%1的%2不能小于零！"_s.arg(document, title);
            if (side.isReturn && amount > 0)
                return u"退货单%1的%2不能大于零！"_s.arg(document, title);
        }
    }
    return {};
}

// The total goes wholly to one side and is never split: 420 gives SS 420 and CS 0, or SS 0 and CS
// 420 when the stored value is used.
SettlementPayment payment(const QList<QVariantMap> &lines, bool usesStoredValue) {
    const double total = OpenDocuments::settledTotal(lines);
    return usesStoredValue ? SettlementPayment{0.0, total} : SettlementPayment{total, 0.0};
}

Result<std::optional<double>> customerFigure(Database &db, const QString &code,
                                             CustomerFigure figure) {
    // A column name cannot be a bound parameter, so it comes from two fixed literals, while the
    // customer code is bound.
    const QString column = figure == CustomerFigure::PointsLeft ? u"syjf"_s : u"zhye"_s;
    try {
        const QVariant v = db.scalar(u"select "_s + column + u" from bm_kh where bm=?"_s, {code});
        // Kept apart from zero, so that callers can leave the box blank instead of showing 0.00.
        if (v.isNull() || v.toString().trimmed().isEmpty())
            return std::optional<double>();
        return std::optional<double>(LineArithmetic::number(v));
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "bm_kh" << code << column << e.message();
        return Outcome::failure(u"读取失败！"_s, e.message());
    }
}

// Names the settlements when there are any, else the amount: numbers A1 and A2 under 收款单 give
// "已由收款单A1、A2结算", while 120 without numbers gives "已结算120.00". Call it only for a state whose
// isSettled() is true, or the text would speak of 0.00.
QString refusalText(const DocumentKind &kind, const SettledState &state, bool deleting) {
    const QString by = state.numbers.isEmpty()
                           ? u"已结算%1"_s.arg(state.settled, 0, 'f', 2)
                           : u"已由"_s + state.settledBy + state.numbers.join(u"、"_s) + u"结算"_s;
    const QString what = deleting                            ? u"不能删除"_s
                         : kind.party == PartyKind::Supplier ? u"不能更换供货商"_s
                                                             : u"不能更换客户"_s;
    return u"当前单据"_s + by + u"，"_s + what + u"！"_s;
}

}  // namespace qimora::Settlements
