#pragma once

#include "core/DocumentKinds.h"
#include "data/Database.h"

#include <QList>
#include <QString>

namespace qimora {

// One posting statement of an approval or un-approval. Every '?' in sql is the document number
// (bound idCount times); table and column names come from fixed lists in code.
struct PostingStatement {
    QString sql;
    int idCount = 1;
};

// The posting statements of the goods kinds, in the order and with the meaning of each kind's
// approval and un-approval. Multi-table updates are phrased for SQLite and PostgreSQL alike as
// UPDATE bm_sp ... FROM (the document's lines summed per article): several lines of one article
// all move it, once each, and only the articles on the document are touched. Party totals read
// the header through a sub-query. After the stock quantity and value change, the average cost
// follows: cbjj = kcje / kcsl where kcsl <> 0, cbjj = kcje where kcsl = 0.
//
// Kinds: xsd, xtd, rkd, thd, pdd (four statements for the first four, three for pdd), czd (the
// customer's balance zhye +/- JE) and djf (syjf -/+ BCJF, dxjf +/- BCJF). The settlement kinds
// add theirs here (building blocks below). The customer of czd and djf is named by the stored
// KH, which the document takes from the customer row as stored.
namespace Posting {

// The dialect adds a piece on PostgreSQL only: the touched articles also named by key
// (bm = any(array(...))), so its planner reads them through the key instead of scanning bm_sp.
QList<PostingStatement> approve(const DocumentKind &kind, const Dialect &dialect);
QList<PostingStatement> unapprove(const DocumentKind &kind, const Dialect &dialect);

// Locks the articles on the document's lines, in the order of their key, before any of them is
// updated (SELECT ... ORDER BY bm FOR UPDATE): tills posting documents of the same articles then
// queue on the first shared article instead of each holding one the other needs. On SQLite the
// write lock a transaction takes at its start already serialises the tills: empty sql, as for
// the kinds whose lines name no articles.
PostingStatement lockArticles(const DocumentKind &kind, const Dialect &dialect);

// --- building blocks ---------------------------------------------------------------------------
enum class Sign { Plus, Minus };
// Value moved per line, from a fixed list.
enum class LineValue {
    Amount,        // je
    CostTimesQty,  // jj*sl (sales kinds: each line's own cost)
    PriceTimesQty  // dj*sl (purchase return: the unrounded price)
};
// kcsl = kcsl +/- sum(sl), kcje = kcje +/- sum(value) of the document's lines per article.
PostingStatement moveStock(const DocumentKind &kind, Sign sign, LineValue value,
                           const Dialect &dialect);
// Stock-take: kcsl and kcje set to the counted (xsl, xje) or the book figures (sl, je).
PostingStatement setStockCounted(const DocumentKind &kind, const Dialect &dialect);
PostingStatement setStockBook(const DocumentKind &kind, const Dialect &dialect);
// cbjj = kcje / kcsl for the document's articles whose kcsl <> 0 ...
PostingStatement averageCost(const DocumentKind &kind, const Dialect &dialect);
// ... and cbjj = kcje for those whose kcsl = 0.
PostingStatement averageCostZeroStock(const DocumentKind &kind, const Dialect &dialect);
// Supplier: ljje +/- ZJE, zhqk +/- QK of the header (rkd, thd).
PostingStatement supplierTotals(const DocumentKind &kind, Sign sign);
// Customer: zjf, syjf +/- JF, ljxf +/- ZJE, zhqk +/- QK of the header (xsd, xtd).
PostingStatement customerTotals(const DocumentKind &kind, Sign sign);
// Points of an approved sale (xsd: Plus) or sales return (xtd: Minus) changed by a save: zjf and
// syjf +/- the new JF less the stored one. Bound: the new JF, the number, the new JF, the number,
// the number (idCount is 0: the caller binds). Runs before the header's JF is written, so that
// cancelling, which takes back the stored JF, leaves the customer as he was.
PostingStatement customerPointsChanged(const DocumentKind &kind, Sign sign);
// Recharge: zhye +/- JE of the header's customer KH.
PostingStatement customerBalance(const DocumentKind &kind, Sign sign);
// Points redemption: syjf -/+ BCJF and dxjf +/- BCJF (Plus: approving).
PostingStatement customerPointsRedeemed(const DocumentKind &kind, Sign sign);

}  // namespace Posting

}  // namespace qimora
