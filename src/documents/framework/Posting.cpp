#include "documents/framework/Posting.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora::Posting {

namespace {

QString op(Sign sign) {
    return sign == Sign::Plus ? u"+"_s : u"-"_s;
}

QString valueExpr(LineValue v) {
    switch (v) {
        case LineValue::Amount:
            return u"je"_s;
        case LineValue::CostTimesQty:
            return u"jj*sl"_s;
        case LineValue::PriceTimesQty:
            return u"dj*sl"_s;
    }
    return u"je"_s;
}

QString headerValue(const DocumentKind &kind, const QString &column) {
    return u"(select coalesce("_s + column + u",0) from "_s + kind.headerTable + u" where id=?)"_s;
}

// PostgreSQL: the touched articles named by key as well, one more bound document number.
QString byKey(const DocumentKind &kind, const Dialect &dialect) {
    if (!dialect.isPostgres())
        return {};
    return u" and bm_sp.bm=any(array(select spbm from "_s + kind.lineTable + u" where id=?))"_s;
}

// A stored figure keeps the four decimals of its column on both engines (SQLite would keep the
// binary remainder of each addition, 9.59999999999999 for 69.6 - 60).
QString kept(const QString &expr) {
    return u"round("_s + expr + u",4)"_s;
}

int keyIds(const Dialect &dialect) {
    return dialect.isPostgres() ? 1 : 0;
}

}  // namespace

// The document's lines summed per article, joined to bm_sp: every line counts once, whatever
// the number of lines of one article. UPDATE ... FROM is the same text on SQLite (3.33 on) and
// PostgreSQL; both serve it from the index on the line table's ID and bm_sp's key.
PostingStatement moveStock(const DocumentKind &kind, Sign sign, LineValue value,
                           const Dialect &dialect) {
    return {u"update bm_sp set kcsl="_s + kept(u"coalesce(kcsl,0)"_s + op(sign) + u"x.qty"_s) +
                u",kcje="_s + kept(u"coalesce(kcje,0)"_s + op(sign) + u"x.amount"_s) +
                u" from (select spbm,coalesce(sum(sl),0) as qty,coalesce(sum("_s +
                valueExpr(value) + u"),0) as amount from "_s + kind.lineTable +
                u" where id=? group by spbm) as x where bm_sp.bm=x.spbm"_s + byKey(kind, dialect),
            1 + keyIds(dialect)};
}

// Several lines of one article on a stock-take: the stock becomes the book figure recorded on
// them plus the sum of their differences, which is what the document's totals state; with one
// line this is exactly the counted figure.
PostingStatement setStockCounted(const DocumentKind &kind, const Dialect &dialect) {
    // A cleared cell counts as 0, as the line's difference shows it.
    auto counted = [](const QString &book, const QString &count) {
        const QString b = u"coalesce("_s + book + u",0)"_s;
        const QString c = u"coalesce("_s + count + u",0)"_s;
        return u"case when count(*)=1 then max("_s + c + u") else max("_s + b + u")+sum("_s + c +
               u"-"_s + b + u") end"_s;
    };
    return {u"update bm_sp set kcsl="_s + kept(u"x.qty"_s) + u",kcje="_s + kept(u"x.amount"_s) +
                u" from (select spbm,"_s + counted(u"sl"_s, u"xsl"_s) + u" as qty,"_s +
                counted(u"je"_s, u"xje"_s) + u" as amount from "_s + kind.lineTable +
                u" where id=? group by spbm) as x where bm_sp.bm=x.spbm"_s + byKey(kind, dialect),
            1 + keyIds(dialect)};
}

// Cancelling a stock-take: the book figures recorded on the lines (the same on every line of an
// article made from one stock; the largest where they differ).
PostingStatement setStockBook(const DocumentKind &kind, const Dialect &dialect) {
    return {
        u"update bm_sp set kcsl=x.qty,kcje=x.amount from (select spbm,"
        u"coalesce(max(sl),0) as qty,coalesce(max(je),0) as amount from "_s +
            kind.lineTable + u" where id=? group by spbm) as x where bm_sp.bm=x.spbm"_s +
            byKey(kind, dialect),
        1 + keyIds(dialect)};
}

PostingStatement averageCost(const DocumentKind &kind, const Dialect &dialect) {
    return {u"update bm_sp set cbjj="_s + kept(u"kcje*1.0/kcsl"_s) +
                u" from (select distinct spbm from "_s + kind.lineTable +
                u" where id=?) as x where bm_sp.bm=x.spbm and kcsl<>0"_s + byKey(kind, dialect),
            1 + keyIds(dialect)};
}

PostingStatement averageCostZeroStock(const DocumentKind &kind, const Dialect &dialect) {
    return {u"update bm_sp set cbjj=kcje from (select distinct spbm from "_s + kind.lineTable +
                u" where id=?) as x where bm_sp.bm=x.spbm and kcsl=0"_s + byKey(kind, dialect),
            1 + keyIds(dialect)};
}

PostingStatement supplierTotals(const DocumentKind &kind, Sign sign) {
    return {u"update bm_ghs set ljje="_s +
                kept(u"coalesce(ljje,0)"_s + op(sign) + headerValue(kind, u"zje"_s)) + u",zhqk="_s +
                kept(u"coalesce(zhqk,0)"_s + op(sign) + headerValue(kind, u"qk"_s)) +
                u" where bm=(select ghsbm from "_s + kind.headerTable + u" where id=?)"_s,
            3};
}

PostingStatement customerTotals(const DocumentKind &kind, Sign sign) {
    return {u"update bm_kh set zjf="_s +
                kept(u"coalesce(zjf,0)"_s + op(sign) + headerValue(kind, u"jf"_s)) + u",syjf="_s +
                kept(u"coalesce(syjf,0)"_s + op(sign) + headerValue(kind, u"jf"_s)) + u",ljxf="_s +
                kept(u"coalesce(ljxf,0)"_s + op(sign) + headerValue(kind, u"zje"_s)) + u",zhqk="_s +
                kept(u"coalesce(zhqk,0)"_s + op(sign) + headerValue(kind, u"qk"_s)) +
                u" where bm=(select khbm from "_s + kind.headerTable + u" where id=?)"_s,
            5};
}

PostingStatement customerPointsChanged(const DocumentKind &kind, Sign sign) {
    const QString change = u"(?-"_s + headerValue(kind, u"jf"_s) + u")"_s;
    return {u"update bm_kh set zjf="_s + kept(u"coalesce(zjf,0)"_s + op(sign) + change) +
                u",syjf="_s + kept(u"coalesce(syjf,0)"_s + op(sign) + change) +
                u" where bm=(select khbm from "_s + kind.headerTable + u" where id=?)"_s,
            0};
}

PostingStatement customerBalance(const DocumentKind &kind, Sign sign) {
    return {u"update bm_kh set zhye="_s +
                kept(u"coalesce(zhye,0)"_s + op(sign) + headerValue(kind, u"je"_s)) +
                u" where bm=(select kh from "_s + kind.headerTable + u" where id=?)"_s,
            2};
}

PostingStatement customerPointsRedeemed(const DocumentKind &kind, Sign sign) {
    const Sign back = sign == Sign::Plus ? Sign::Minus : Sign::Plus;
    return {u"update bm_kh set syjf="_s +
                kept(u"coalesce(syjf,0)"_s + op(back) + headerValue(kind, u"bcjf"_s)) +
                u",dxjf="_s +
                kept(u"coalesce(dxjf,0)"_s + op(sign) + headerValue(kind, u"bcjf"_s)) +
                u" where bm=(select kh from "_s + kind.headerTable + u" where id=?)"_s,
            3};
}

PostingStatement lockArticles(const DocumentKind &kind, const Dialect &dialect) {
    // Only goods lines name articles (settlement lines name documents).
    if (!dialect.isPostgres() || !kind.hasLines() || !kind.lineColumns.contains(u"SPBM"_s))
        return {QString(), 0};
    // Named by key, as the posting statements do, so the planner reads them through the key.
    return {u"select bm from bm_sp where bm=any(array(select spbm from "_s + kind.lineTable +
                u" where id=?)) order by bm for update"_s,
            1};
}

QList<PostingStatement> approve(const DocumentKind &kind, const Dialect &d) {
    const QString c = kind.code;
    if (c == u"czd")
        return {customerBalance(kind, Sign::Plus)};
    if (c == u"djf")
        return {customerPointsRedeemed(kind, Sign::Plus)};
    if (c == u"rkd")
        return {moveStock(kind, Sign::Plus, LineValue::Amount, d), averageCost(kind, d),
                averageCostZeroStock(kind, d), supplierTotals(kind, Sign::Plus)};
    if (c == u"thd")
        return {moveStock(kind, Sign::Minus, LineValue::PriceTimesQty, d), averageCost(kind, d),
                averageCostZeroStock(kind, d), supplierTotals(kind, Sign::Minus)};
    if (c == u"xsd")
        return {moveStock(kind, Sign::Minus, LineValue::CostTimesQty, d), averageCost(kind, d),
                averageCostZeroStock(kind, d), customerTotals(kind, Sign::Plus)};
    if (c == u"xtd")
        return {moveStock(kind, Sign::Plus, LineValue::CostTimesQty, d), averageCost(kind, d),
                averageCostZeroStock(kind, d), customerTotals(kind, Sign::Minus)};
    if (c == u"pdd")
        return {setStockCounted(kind, d), averageCost(kind, d), averageCostZeroStock(kind, d)};
    return {};
}

QList<PostingStatement> unapprove(const DocumentKind &kind, const Dialect &d) {
    const QString c = kind.code;
    if (c == u"czd")
        return {customerBalance(kind, Sign::Minus)};
    if (c == u"djf")
        return {customerPointsRedeemed(kind, Sign::Minus)};
    if (c == u"rkd")
        return {moveStock(kind, Sign::Minus, LineValue::Amount, d),
                supplierTotals(kind, Sign::Minus), averageCost(kind, d),
                averageCostZeroStock(kind, d)};
    if (c == u"thd")
        return {moveStock(kind, Sign::Plus, LineValue::PriceTimesQty, d),
                supplierTotals(kind, Sign::Plus), averageCost(kind, d),
                averageCostZeroStock(kind, d)};
    if (c == u"xsd")
        return {moveStock(kind, Sign::Plus, LineValue::CostTimesQty, d),
                customerTotals(kind, Sign::Minus), averageCost(kind, d),
                averageCostZeroStock(kind, d)};
    if (c == u"xtd")
        return {moveStock(kind, Sign::Minus, LineValue::CostTimesQty, d),
                customerTotals(kind, Sign::Plus), averageCost(kind, d),
                averageCostZeroStock(kind, d)};
    if (c == u"pdd")
        return {setStockBook(kind, d), averageCost(kind, d), averageCostZeroStock(kind, d)};
    return {};
}

}  // namespace qimora::Posting
