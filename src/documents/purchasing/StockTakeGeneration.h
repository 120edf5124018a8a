#pragma once

#include <QString>

namespace qimora {

class Database;
class RowSetModel;

// 生成 of the stock-take: a line for every article (with zero stock too when asked), in code
// order, appended to the document's lines as the code entry would fill it: ID the document
// number, SPBM, SPMC (the article's MC), TXM, XH, DW and SCCJ copied, SL = XSL = KCSL,
// JE = XJE = KCJE, YKSL = YKJE = 0. The articles are read straight from the statement and
// written into the row set by column, all rows appended with one notification.
namespace StockTakeGeneration {

// Returns the lines appended. A failure part way through throws DbError after appending the
// lines made so far.
int appendLines(Database &db, RowSetModel &lines, const QString &documentId, bool withZeroStock);

}  // namespace StockTakeGeneration

}  // namespace qimora
