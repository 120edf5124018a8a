#include "documents/settlements/SettlementPosting.h"

#include "documents/settlements/Settlements.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora::SettlementPosting {

namespace {

QString kept(const QString &expr) {
    return u"round("_s + expr + u",4)"_s;
}

// The header's party code.
QString headerParty(const DocumentKind &kind, const SettlementRule &rule) {
    return u"(select "_s + rule.partyColumn.toLower() + u" from "_s + kind.headerTable +
           u" where id=?)"_s;
}

// Settled documents of one side: QK and HK move by the summed BCSK of the lines naming them.
// settling: approval (true) or its cancellation. Approval settles approved documents only (the
// approval refuses any other); its cancellation gives the open amount back to a listed document
// even when that document's own approval was cancelled meanwhile, so approving it again books
// its whole debt (the party's debt, below, moves only for approved documents).
PostingStatement moveDocuments(const DocumentKind &kind, const SettlementRule &rule,
                               const SettledSide &side, bool settling) {
    // Approving lowers a sales document's QK by b; a return's b is listed negative, so its QK
    // rises by b there (Q - B). Cancelling turns both round.
    const bool lowerOpen = settling != side.isReturn;
    const QString qkOp = lowerOpen ? u"-"_s : u"+"_s;
    const QString hkOp = lowerOpen ? u"+"_s : u"-"_s;
    const QString table = side.table;
    const QString party = rule.partyColumn.toLower();
    return {u"update "_s + table + u" set qk="_s + kept(u"coalesce(qk,0)"_s + qkOp + u"x.paid"_s) +
                u",hk="_s + kept(u"coalesce(hk,0)"_s + hkOp + u"x.paid"_s) +
                u" from (select dj_id,coalesce(sum(bcsk),0) as paid from "_s + kind.lineTable +
                u" where id=? and djlx='"_s + side.documentType +
                u"' group by dj_id) as x where "_s + table + u".id=x.dj_id and "_s +
                (settling ? table + u".sh='T' and "_s : QString()) + table + u"."_s + party +
                u"="_s + headerParty(kind, rule),
            2};
}

// The party's debt: zhqk -/+ the BCSK of every line whose document the statements above touch.
PostingStatement partyDebt(const DocumentKind &kind, const SettlementRule &rule, bool settling) {
    const QString party = rule.partyColumn.toLower();
    QStringList sides;
    for (const SettledSide &side : rule.sides) {
        sides << u"(s.djlx='"_s + side.documentType + u"' and exists(select 1 from "_s +
                     side.table + u" d where d.id=s.dj_id and d.sh='T' and d."_s + party + u"="_s +
                     rule.partyTable + u".bm))"_s;
    }
    return {u"update "_s + rule.partyTable + u" set zhqk="_s +
                kept(u"coalesce(zhqk,0)"_s + (settling ? u"-"_s : u"+"_s) +
                     u"(select coalesce(sum(s.bcsk),0) from "_s + kind.lineTable +
                     u" s where s.id=? and ("_s + sides.join(u" or "_s) + u"))"_s) +
                u" where bm="_s + headerParty(kind, rule),
            2};
}

PostingStatement storedValue(const DocumentKind &kind, const SettlementRule &rule, bool settling) {
    return {u"update bm_kh set zhye="_s +
                kept(u"coalesce(zhye,0)"_s + (settling ? u"-"_s : u"+"_s) +
                     u"(select coalesce(cs,0) from "_s + kind.headerTable + u" where id=?)"_s) +
                u" where bm="_s + headerParty(kind, rule),
            2};
}

QList<PostingStatement> statements(const DocumentKind &kind, bool settling) {
    if (const SettlementRule *rule = Settlements::rule(kind)) {
        QList<PostingStatement> out;
        for (const SettledSide &side : rule->sides)
            out << moveDocuments(kind, *rule, side, settling);
        out << partyDebt(kind, *rule, settling);
        if (rule->storedValue)
            out << storedValue(kind, *rule, settling);
        return out;
    }
    // The member-account kinds post what the goods kinds' posting has for them.
    const Posting::Sign sign = settling ? Posting::Sign::Plus : Posting::Sign::Minus;
    if (kind.code == u"czd")
        return {Posting::customerBalance(kind, sign)};
    if (kind.code == u"djf")
        return {Posting::customerPointsRedeemed(kind, sign)};
    return {};
}

}  // namespace

QList<PostingStatement> approve(const DocumentKind &kind, const Dialect &) {
    return statements(kind, true);
}

QList<PostingStatement> unapprove(const DocumentKind &kind, const Dialect &) {
    return statements(kind, false);
}

}  // namespace qimora::SettlementPosting
