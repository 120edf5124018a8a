#pragma once

#include "reports/ListReports.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qimora {

class Database;

// Reorder points of the articles: bm_sp.ZDKC is the lowest stock an article may fall to, ZGKC the
// stock a reorder fills it up to. An article is below its minimum when ZDKC is set and KCSL is
// less than it; an article without ZDKC is not watched.
//
// A reorder is an unapproved purchase receipt (rkd) for one supplier: each article below its
// minimum is ordered up to its maximum (up to its minimum when no maximum above it is set), at
// its purchase price JJ of bm_sp, or, where that is empty, at the price of its last approved
// purchase line. It is numbered and stored as the purchase window stores a new receipt.
namespace ReorderPoints {

// The articles below their minimum, in code order, for the stock detail list. An empty
// categoryKey lists every article, "%" every article with a category, any other key the
// articles of the categories whose code begins with it.
ListStatement belowMinimum(const QString &categoryKey = {});
// How many articles are below their minimum (throws DbError).
int countBelowMinimum(Database &db);

// The sign-in reminder: how many articles are below their minimum, when the reminder is on
// ([kc] zdtx of Default.ini) and was not given yet on `today`; 0 when there is nothing to tell.
// A count above 0 keeps today as the day told ([kc] zdtxrq). Throws DbError.
int reminderCount(Database &db, const QDate &today = QDate::currentDate());
// "有3种商品低于最低库存，请及时补货！"
QString reminderText(int count);

// One line of a reorder.
struct Shortfall {
    QString code;  // SPBM
    double quantity = 0;
    double price = 0;
};
// What a reorder of the articles that belowMinimum(categoryKey) lists would order, in code
// order (throws DbError).
QList<Shortfall> shortfalls(Database &db, const QString &categoryKey = {});

// Writes the reorder for the supplier (bm_ghs.BM) as one new unapproved receipt dated `day`,
// numbered for the signed-in operator, in one transaction. Returns its number, or an empty
// string when no article is below its minimum (nothing is written). Throws DbError after
// rolling back, also when the supplier is unknown.
QString makePurchaseReceipt(Database &db, const QString &supplierCode,
                            const QString &categoryKey = {},
                            const QDate &day = QDate::currentDate());

}  // namespace ReorderPoints

}  // namespace qimora
