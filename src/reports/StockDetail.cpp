/*
 * Builds the SELECT statements over bm_sp for the stock detail list. A ListStatement carries its
 * WHERE clause and bound values beside the full SQL, so totals() and withholding() can put another
 * SELECT in front of the same condition and describe the same rows. withheldColumns() feeds the
 * grid's columns here and, through the caller, the narrowed SELECT.
 */
#include "reports/StockDetail.h"

#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::StockDetail {

namespace {

// Both parts begin with a space because the statements are joined without separators.
constexpr auto kFrom = u" FROM bm_sp";
constexpr auto kOrder = u" ORDER BY BM";

// A code as a LIKE prefix: its own % and _ match only themselves.
QString prefixPattern(const QString &code) {
    QString escaped = code;
    // The backslash is doubled first; done later, it would also double those just added before %
    // and _. The code A_1 becomes A\_1 and, with the closing wildcard, A\_1%.
    escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    return escaped + u'%';
}

// The where text is either empty or starts with " WHERE", so it can follow the FROM part directly.
ListStatement make(const QString &where, const QVariantList &values) {
    ListStatement s;
    s.sql = u"SELECT *"_s + QString::fromUtf16(kFrom) + where + QString::fromUtf16(kOrder);
    s.values = values;
    s.where = where;
    return s;
}

}  // namespace

ListStatement categoryRows(const QString &categoryKey, bool showZero) {
    // The pattern % also matches an empty string, so articles with an empty category have to be
    // excluded separately.
    QString where = u" WHERE LB LIKE ? ESCAPE '\\' AND LB <> ''"_s;
    // The root key must stay a bare wildcard; escaped, it would look for categories that begin
    // with a percent sign. A key such as 01 gives 01%, which finds 01 and 0102.
    const QString pattern = categoryKey == u"%"_s ? u"%"_s : prefixPattern(categoryKey);
    if (!showZero)
        where += u" AND KCSL <> 0"_s;
    return make(where, {pattern});
}

ListStatement allRows(bool showZero) {
    return make(showZero ? QString() : u" WHERE KCSL <> 0"_s, {});
}

ListTotals totals(Database &db, const ListStatement &rows) {
    ListTotals t;
    QSqlQuery q = db.query(
        u"SELECT COUNT(*), SUM(KCSL), SUM(KCJE)"_s + QString::fromUtf16(kFrom) + rows.where,
        rows.values);
    if (q.next()) {
        t.rows = q.value(0).toInt();
        t.sums.insert(u"KCSL"_s, q.value(1).toDouble());
        t.sums.insert(u"KCJE"_s, q.value(2).toDouble());
    }
    return t;
}

QStringList withheldColumns(bool showCost, bool showStockValue) {
    QStringList out;
    if (!showCost)
        out << u"CBJJ"_s;
    if (!showStockValue)
        out << u"KCJE"_s;
    return out;
}

// With nothing withheld the SELECT * stays as it is. Otherwise the table's columns are listed by
// name without the withheld ones: BM, MC and CBJJ with CBJJ withheld give SELECT BM, MC. The
// condition and its values stay untouched, so the rows are the same.
ListStatement withholding(Database &db, const ListStatement &rows, const QStringList &withheld) {
    if (withheld.isEmpty())
        return rows;
    QStringList read;
    for (const QString &column : db.columns(u"bm_sp"_s))
        if (!withheld.contains(column, Qt::CaseInsensitive))
            read << column;
    ListStatement s = rows;
    s.sql = u"SELECT "_s + read.join(u", "_s) + QString::fromUtf16(kFrom) + rows.where +
            QString::fromUtf16(kOrder);
    return s;
}

QList<RowSetColumn> columns(bool showCost, bool showStockValue) {
    const QString money = u"#0.00"_s;
    QList<RowSetColumn> c{
        RowSetColumn::text(u"BM"_s, u"商品编码"_s),
        RowSetColumn::text(u"MC"_s, u"商品名称"_s),
        RowSetColumn::text(u"TXM"_s, u"条形码"_s),
        RowSetColumn::text(u"XH"_s, u"型号"_s),
        RowSetColumn::text(u"DW"_s, u"单位"_s).setHidden(),
        RowSetColumn::text(u"SCCJ"_s, u"生产厂家"_s),
        RowSetColumn::text(u"BZ"_s, u"备注"_s),
        RowSetColumn::number(u"KCSL"_s, u"库存数量"_s),
        RowSetColumn::number(u"ZDKC"_s, u"最低库存"_s),
        RowSetColumn::number(u"ZGKC"_s, u"最高库存"_s),
        RowSetColumn::number(u"CBJJ"_s, u"成本均价"_s, money),
        RowSetColumn::number(u"KCJE"_s, u"库存金额"_s, money),
        RowSetColumn::number(u"JJ"_s, u"进价"_s).setHidden(),
        RowSetColumn::number(u"LSJ"_s, u"零售价"_s, money),
        RowSetColumn::number(u"SJ1"_s, u"售价一"_s, money),
        RowSetColumn::number(u"SJ2"_s, u"售价二"_s, money),
        RowSetColumn::number(u"SJ3"_s, u"售价三"_s, money),
        RowSetColumn::number(u"SJ4"_s, u"售价四"_s, money),
        RowSetColumn::number(u"SJ5"_s, u"售价五"_s, money),
        RowSetColumn::text(u"JP"_s, u"简拼"_s),
        RowSetColumn::text(u"LB"_s, u"类别"_s),
    };
    const QStringList withheld = withheldColumns(showCost, showStockValue);
    // Uses the same list as the caller's narrowed SELECT, so the grid has no column for a field
    // that was not read.
    c.removeIf(
        [&](const RowSetColumn &col) { return withheld.contains(col.field, Qt::CaseInsensitive); });
    for (RowSetColumn &col : c)
        col.readOnly = true;
    return c;
}

}  // namespace qimora::StockDetail
