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

// What an operator may see of cost and stock value: CBJJ needs right "10", KCJE right "11".
// A column withheld for want of a right is never read, so that neither the grid nor a template,
// an export or a print holds it; columns hidden only for display (DW, JJ) are read and reach
// templates.
QStringList withheldColumns(bool showCost, bool showStockValue);
// The grid's columns without the withheld ones.
QList<RowSetColumn> columns(bool showCost, bool showStockValue);
// The rows a statement of this list (or of ReorderPoints::belowMinimum) lists, with every column
// of bm_sp but the withheld ones (throws DbError).
ListStatement withholding(Database &db, const ListStatement &rows, const QStringList &withheld);

}  // namespace StockDetail

}  // namespace qimora
