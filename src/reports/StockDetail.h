#pragma once

#include "reports/ListReports.h"

namespace qimora {

class Database;

// The lists of 库存明细表 over bm_sp, in code order. Without "显示库存数量为零的商品" only articles
// whose stock quantity is not 0 (negative stock included) are listed.
namespace StockDetail {

// The articles of a category node: every category whose code begins with the node's code (the
// root "%" stands for all); articles without a category are not listed through the tree.
ListStatement categoryRows(const QString &categoryKey, bool showZero);
// The box was ticked or unticked: every article, whatever the category.
ListStatement allRows(bool showZero);
// The count and the sums of KCSL and KCJE of what a statement lists (throws DbError).
ListTotals totals(Database &db, const ListStatement &rows);

// The grid's columns; cost CBJJ and stock value KCJE hidden without the rights to see them.
QList<RowSetColumn> columns(bool showCost, bool showStockValue);

}  // namespace StockDetail

}  // namespace qimora
