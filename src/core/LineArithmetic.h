#pragma once

#include "core/DocumentKinds.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace qimora {

// The numbers of goods lines: how a line is filled from its article and how its columns follow
// each other when one changes. No SQL and no widgets: a line is a QVariantMap keyed by the
// upper-case column name ("SL", "DJ"), an article a row of bm_sp keyed by column name in any case.
// Empty values count as 0.
namespace LineArithmetic {

// x rounded to two decimals: x * 100 rounded to the nearest integer, ties to the even one,
// divided by 100, all in floating point (0.25 * 0.5 -> 0.12, 0.75 * 0.5 -> 0.38).
double round2(double x);
// x rounded to the four decimals a stored figure keeps (ties to even), so that both engines
// store the same value (69.6 - 60 is 9.6, not 9.59999999999999).
double round4(double x);
// x rounded to a whole number, ties to even (2.5 -> 2, 3.5 -> 4).
double roundWhole(double x);
// The two-decimal text a "#0.00" footer shows, read back as a number: header totals are
// taken from it.
double footerTotal(double sum);
// A value of a line or article as a number; empty or not a number is 0.
double number(const QVariant &value);

// Price level of a sales document: "0" lsj, "1" sj1 ... "5" sj5.
QString priceColumn(int level);
// Level of a customer price type (jg of bm_kh): "原价" 0, "售价一" 1 ... "售价五" 5; -1 outside.
int levelOfPriceType(const QString &jg);

// What a line needs besides its article.
struct LineContext {
    QString documentId;           // the document number, written into the line's ID
    int priceLevel = 0;           // sales kinds: the price level of the header drop-down
    double customerDiscount = 1;  // sales kinds: zk of the customer, 1 when empty
};

// How the article reached the line. The sales document's cost differs: a typed code takes
// cbjj, else jj when cbjj is 0; the quick selection with one match takes cbjj alone.
enum class FillSource { CodeEntry, QuickSelection };

// Fills line from article for the kind's rule, in the order the kind sets its columns, and
// returns the final values:
//  Sales/SalesReturn: ID, SPMC, JJ, ZQDJ (price level), TXM, XH, DW, SCCJ, SL = 1,
//      ZK = discount, DJ = JE = round2(ZQDJ x ZK), ML = (DJ - JJ) x SL
//  Receipt: ID, SPMC, DJ = jj, JE = jj, TXM, XH, DW, SCCJ, SL = 1 (JE = SL x DJ)
//  PurchaseReturn: as Receipt, then JE = roundWhole(DJ) x SL
//  StockTake: ID, SPMC, TXM, XH, DW, SCCJ, SL = XSL = kcsl, YKSL = 0, JE = XJE = kcje, YKJE = 0
// SPBM is left as it is (the caller set it).
void fillFromArticle(LineRule rule, const QVariantMap &article, const LineContext &context,
                     FillSource source, QVariantMap &line);

// Recomputes line after its column `changed` was set, each assignment running the rule of the
// column it sets (quantity and discount to price, price to amount, amount to margin; the chain
// only runs downwards). Returns the columns assigned, in order (may repeat).
//  Sales:          SL, ZK -> DJ = round2(ZQDJ x ZK), JE = SL x DJ, ML = JE - JJ x SL
//                  DJ -> JE = DJ x SL, ML = JE - JJ x SL;  JE -> ML = JE - JJ x SL
//  SalesReturn:    as Sales, but DJ -> JE = DJ x SL, then ML = (DJ - JJ) x SL
//  Receipt:        SL, DJ -> JE = SL x DJ (unrounded)
//  PurchaseReturn: SL, DJ -> JE = roundWhole(DJ) x SL
//  StockTake:      XSL -> YKSL = XSL - SL;  XJE -> YKJE = XJE - JE
// Other columns change nothing.
QStringList apply(LineRule rule, const QString &changed, QVariantMap &line);

// Unpaid amount of a header: ZJE - paid, never below 0; an empty payment counts as paying
// nothing (QK = ZJE).
double openAmount(double zje, const std::optional<double> &paid);

}  // namespace LineArithmetic

}  // namespace qimora
