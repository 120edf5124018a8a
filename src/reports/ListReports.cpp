/*
 * Describes the document and line list reports as data and turns a chosen report and filter into
 * SQL. The two lists of members are built once and searched by listReportMember(); rows() and
 * lineRows() make the statements that list a member, while totals() runs the ones that count and
 * sum it. Statement text and values are built side by side, so values must be appended in the
 * order of their placeholders. Where the approvals keep daily sums, totals() reads those in place
 * of the approved documents.
 */
#include "reports/ListReports.h"

#include "data/Database.h"
#include "data/ReportSums.h"
#include "data/Schema.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The last two values are the money format and the sum mark. Text and dates take neither, so
// summedFields() passes over them.
ListColumn text(const QString &field, const QString &title) {
    return {field, title, RowSetColumn::Text, false, false};
}
ListColumn date(const QString &field, const QString &title) {
    return {field, title, RowSetColumn::Date, false, false};
}
// A quantity, points or an amount shown as stored.
ListColumn number(const QString &field, const QString &title, bool sum = false) {
    return {field, title, RowSetColumn::Number, false, sum};
}
// Money, shown "#0.00".
ListColumn money(const QString &field, const QString &title, bool sum = false) {
    return {field, title, RowSetColumn::Number, true, sum};
}
// A named true for the last argument of number() and money(), so that a column's declaration shows
// that totals() adds it up.
constexpr bool Sum = true;

// The members are filled by position, so two neighbouring values of one type can be swapped
// without a compile error. The fifth value is the header table, empty for a document list because
// its own table holds the date and the approval mark; the two flags after it say whether the
// approval and the debt choices of the filter apply.
QList<ListReportMember> buildDocumentQueries() {
    const ListColumn id = text(u"ID"_s, u"单号"_s);
    const ListColumn rq = date(u"RQ"_s, u"日期"_s);
    const ListColumn jbr = text(u"JBR"_s, u"经办人"_s);
    const ListColumn zdr = text(u"ZDR"_s, u"制单人"_s);
    const ListColumn bz = text(u"BZ"_s, u"备注"_s);
    const ListColumn sh = text(u"SH"_s, u"审核"_s);
    const ListColumn ghsbm = text(u"GHSBM"_s, u"供货商编码"_s);
    const ListColumn ghsmc = text(u"GHSMC"_s, u"供货商名称"_s);
    const ListColumn khbm = text(u"KHBM"_s, u"客户编码"_s);
    const ListColumn zsl = number(u"ZSL"_s, u"总数量"_s, Sum);
    const ListColumn qk = money(u"QK"_s, u"欠款"_s, Sum);
    // Without the sum mark the column is listed but left out of totals().
    const ListColumn hk = money(u"HK"_s, u"还款"_s);
    const QStringList supplierFilter{u"id"_s, u"ghsmc"_s, u"bz"_s};
    const QStringList customerFilter{u"id"_s, u"khmc"_s, u"bz"_s};
    const QStringList itemFilter{u"id"_s, u"xm"_s, u"bz"_s};
    const QStringList memberFilter{u"id"_s, u"kh"_s, u"bz"_s};
    const QList<ListColumn> cashColumns{id, text(u"XM"_s, u"项目"_s), rq,
                                        number(u"JE"_s, u"金额"_s, Sum), bz};

    QList<ListReportMember> l;
    l.append({u"Tbbrkd"_s,
              u"采购入库单查询"_s,
              u"BB_RKDCX"_s,
              u"rkd_zb"_s,
              {},
              true,
              true,
              supplierFilter,
              u"YW_RKD"_s,
              u"Edit_id"_s,
              u"bb_rkd"_s,
              {id, rq, ghsbm, ghsmc, jbr, zdr, zsl, money(u"ZJE"_s, u"总金额"_s, Sum),
               money(u"SF"_s, u"实付"_s, Sum), qk, hk, bz, sh},
              {}});
    l.append({u"Tbbthd"_s,
              u"采购退货单查询"_s,
              u"BB_THDCX"_s,
              u"thd_zb"_s,
              {},
              true,
              true,
              supplierFilter,
              u"YW_THD"_s,
              u"Edit_id"_s,
              u"bb_thd"_s,
              {id, rq, ghsbm, ghsmc, jbr, zdr, zsl, money(u"ZJE"_s, u"总金额"_s, Sum),
               money(u"SS"_s, u"实收"_s, Sum), qk, hk, bz, sh},
              {}});
    l.append({u"Tbbxsd"_s,
              u"销售出库单查询"_s,
              u"BB_XSDCX"_s,
              u"xsd_zb"_s,
              {},
              true,
              true,
              {u"id"_s, u"khmc"_s, u"jbr"_s, u"bz"_s},
              u"YW_XSD"_s,
              u"Edit_id"_s,
              u"bb_xsd"_s,
              {id, rq, khbm, text(u"KHMC"_s, u"客户名称"_s), jbr, zdr, zsl,
               money(u"ZJE"_s, u"总金额"_s, Sum), money(u"SK"_s, u"收款"_s, Sum),
               money(u"ZL"_s, u"找零"_s), money(u"SS"_s, u"实收"_s, Sum), qk, hk,
               money(u"ZML"_s, u"总毛利"_s, Sum), number(u"JF"_s, u"本单积分"_s), bz, sh},
              {},
              true});
    l.append(
        {u"Tbbxtd"_s,
         u"销售退货单查询"_s,
         u"BB_XTDCX"_s,
         u"xtd_zb"_s,
         {},
         true,
         true,
         customerFilter,
         u"YW_XTD"_s,
         u"Edit_id"_s,
         u"bb_xtd"_s,
         {id, rq, khbm, text(u"KHMC"_s, u"客户"_s), jbr, zdr, zsl, money(u"ZJE"_s, u"总金额"_s),
          money(u"SF"_s, u"实付"_s, Sum), qk, hk, number(u"JF"_s, u"积分"_s), bz, sh},
         {}});
    // The debt flag is on although the list shows no QK. A choice other than All then makes
    // condition() report that nothing matches, rather than name a column the table does not have.
    l.append({u"Tbbpdd"_s,
              u"盘点单查询"_s,
              u"BB_PDDCX"_s,
              u"pdd_zb"_s,
              {},
              true,
              true,
              {u"id"_s, u"bz"_s},
              u"YW_PDD"_s,
              u"Edit_id"_s,
              u"bb_pdd"_s,
              {id, rq, jbr, zdr, number(u"ZSL"_s, u"盈亏数量"_s, Sum),
               money(u"ZJE"_s, u"盈亏金额"_s, Sum), bz, sh},
              {}});
    // With the debt flag off, condition() adds no test on QK, whatever the filter's debt choice
    // is.
    l.append({u"Tbbfkd"_s,
              u"付款单查询"_s,
              u"BB_FKDCX"_s,
              u"fkd_zb"_s,
              {},
              true,
              false,
              supplierFilter,
              u"YW_FKD"_s,
              u"Edit_id"_s,
              u"bb_fkd"_s,
              {id, rq, ghsbm, ghsmc, jbr, zdr, money(u"SS"_s, u"收款"_s, Sum), bz, sh},
              {}});
    l.append({u"Tbbskd"_s,
              u"收款单查询"_s,
              u"BB_SKDCX"_s,
              u"skd_zb"_s,
              {},
              true,
              false,
              customerFilter,
              u"YW_SKD"_s,
              u"Edit_id"_s,
              u"bb_skd"_s,
              {id, rq, khbm, text(u"KHMC"_s, u"客户姓名"_s), jbr, zdr,
               money(u"SS"_s, u"实收"_s, Sum), money(u"CS"_s, u"充值抵扣"_s, Sum), bz, sh},
              {}});
    // Both flags are off, so in rows() the date range alone decides which documents are listed; an
    // approval choice in the filter has no effect there.
    l.append({u"Tbbsrd"_s,
              u"其它收入单查询"_s,
              u"BB_SRDCX"_s,
              u"srd_zb"_s,
              {},
              false,
              false,
              itemFilter,
              u"YW_SRD"_s,
              u"Edit_ID"_s,
              u"bb_srd"_s,
              cashColumns,
              u"JE"_s});
    l.append({u"Tbbzcd"_s,
              u"费用支出单查询"_s,
              u"BB_ZCDCX"_s,
              u"zcd_zb"_s,
              {},
              false,
              false,
              itemFilter,
              u"YW_ZCD"_s,
              u"Edit_ID"_s,
              u"bb_zcd"_s,
              cashColumns,
              u"JE"_s});
    // Approved and unapproved documents are listed together here, and the SH column tells them
    // apart by the text that selectList() puts in place of the mark.
    l.append({u"Tbbczd"_s,
              u"充值单查询"_s,
              u"N4"_s,
              u"czd_zb"_s,
              {},
              false,
              false,
              memberFilter,
              u"N3"_s,
              u"Edit_ID"_s,
              u"bb_czd"_s,
              {id, text(u"KH"_s, u"客户"_s), rq, number(u"JE"_s, u"金额"_s, Sum), bz,
               text(u"SH"_s, u"审核状态"_s)},
              u"JE"_s});
    // The points redemptions print under a code of their own, "bb_djf", like the other lists.
    l.append({u"Tbbdxjfd"_s,
              u"积分兑现单查询"_s,
              u"N6"_s,
              u"djf_zb"_s,
              {},
              false,
              false,
              memberFilter,
              u"N5"_s,
              u"Edit_ID"_s,
              u"bb_djf"_s,
              {id, text(u"KH"_s, u"客户"_s), rq, number(u"BCJF"_s, u"兑现积分"_s, Sum), bz,
               text(u"SH"_s, u"审核状态"_s)},
              u"BCJF"_s});
    return l;
}

// Each member here names its header table as the fifth value: the range and the approval are
// tested on the document, which the lines reach through ID. Both flags are off because a line list
// shows the lines of approved documents only, whatever the filter's approval and debt choices are.
QList<ListReportMember> buildLineQueries() {
    const ListColumn id = text(u"ID"_s, u"单号"_s);
    const ListColumn spbm = text(u"SPBM"_s, u"商品编码"_s);
    const ListColumn spmc = text(u"SPMC"_s, u"商品名称"_s);
    const ListColumn txm = text(u"TXM"_s, u"条形码"_s);
    const ListColumn xh = text(u"XH"_s, u"型号"_s);
    const ListColumn dw = text(u"DW"_s, u"单位"_s);
    const ListColumn sccj = text(u"SCCJ"_s, u"生产厂家"_s);
    const ListColumn sl = number(u"SL"_s, u"数量"_s, Sum);
    const ListColumn bz = text(u"BZ"_s, u"备注"_s);
    const QStringList goodsFilter{u"id"_s, u"spmc"_s, u"spbm"_s};
    const QStringList settlementFilter{u"id"_s, u"dj_id"_s, u"djlx"_s, u"bz"_s};
    // Shared by the two settlement lists. ID is the number of the settling document and DJ_ID that
    // of the document named on the line. RQ comes from the line table, as rows() selects m.*,
    // while the range is tested on the header's RQ, so the two dates need not be the same.
    const QList<ListColumn> settlement{text(u"ID"_s, u"单号"_s),
                                       text(u"DJLX"_s, u"单据类型"_s),
                                       text(u"DJ_ID"_s, u"单据单号"_s),
                                       date(u"RQ"_s, u"日期"_s),
                                       text(u"JBR"_s, u"经办人"_s),
                                       text(u"ZDR"_s, u"制单人"_s),
                                       number(u"ZSL"_s, u"总数量"_s, Sum),
                                       money(u"ZJE"_s, u"总金额"_s, Sum),
                                       money(u"SS"_s, u"实收"_s, Sum),
                                       money(u"QK"_s, u"欠款"_s, Sum),
                                       money(u"BCSK"_s, u"本次收款"_s, Sum),
                                       bz};

    QList<ListReportMember> l;
    l.append({u"Tbbrkdmx"_s,
              u"采购入库明细"_s,
              u"BB_RKDMXCX"_s,
              u"rkd_mx"_s,
              u"rkd_zb"_s,
              false,
              false,
              goodsFilter,
              u"YW_RKD"_s,
              u"Edit_id"_s,
              u"bb_rkdmx"_s,
              {id, spbm, spmc, txm, xh, dw, sccj, sl, money(u"DJ"_s, u"单价"_s),
               money(u"JE"_s, u"金额"_s, Sum), bz},
              {}});
    l.append({u"Tbbthdmx"_s,
              u"采购退货明细"_s,
              u"BB_THDMXCX"_s,
              u"thd_mx"_s,
              u"thd_zb"_s,
              false,
              false,
              goodsFilter,
              u"YW_THD"_s,
              u"Edit_id"_s,
              u"bb_thdmx"_s,
              {id, spbm, spmc, txm, xh, dw, sccj, sl, number(u"DJ"_s, u"单价"_s),
               number(u"JE"_s, u"金额"_s, Sum), bz},
              {}});
    l.append(
        {u"Tbbxsdmx"_s,
         u"销售出库明细"_s,
         u"BB_XSDMXCX"_s,
         u"xsd_mx"_s,
         u"xsd_zb"_s,
         false,
         false,
         goodsFilter,
         u"YW_XSD"_s,
         u"Edit_id"_s,
         u"bb_xsdmx"_s,
         {id, spbm, spmc, txm, xh, dw, text(u"SCCJ"_s, u"生厂产家"_s), money(u"ZQDJ"_s, u"原价"_s),
          sl, number(u"ZK"_s, u"折扣"_s), money(u"DJ"_s, u"单价"_s), money(u"JE"_s, u"金额"_s, Sum),
          money(u"JJ"_s, u"进价"_s, Sum), money(u"ML"_s, u"毛利"_s, Sum), bz},
         {},
         true});
    l.append(
        {u"Tbbxtdmx"_s,
         u"销售退货明细"_s,
         u"BB_XTDMXCX"_s,
         u"xtd_mx"_s,
         u"xtd_zb"_s,
         false,
         false,
         goodsFilter,
         u"YW_XTD"_s,
         u"Edit_id"_s,
         u"bb_xtdmx"_s,
         {id, spbm, spmc, txm, xh, dw, sccj, number(u"ZQDJ"_s, u"原价"_s), sl,
          number(u"ZK"_s, u"折扣"_s), money(u"DJ"_s, u"单价"_s), money(u"JE"_s, u"金额"_s, Sum),
          money(u"JJ"_s, u"进价"_s, Sum), money(u"ML"_s, u"毛利"_s, Sum), bz},
         {}});
    l.append({u"Tbbfkdmx"_s,
              u"付款单明细"_s,
              u"BB_FKDMXCX"_s,
              u"fkd_mx"_s,
              u"fkd_zb"_s,
              false,
              false,
              settlementFilter,
              u"YW_FKD"_s,
              u"Edit_id"_s,
              u"bb_fkdmx"_s,
              settlement,
              {}});
    l.append({u"Tbbskdmx"_s,
              u"收款单明细"_s,
              u"BB_SKDMXCX"_s,
              u"skd_mx"_s,
              u"skd_zb"_s,
              false,
              false,
              settlementFilter,
              u"YW_SKD"_s,
              u"Edit_id"_s,
              u"bb_skdmx"_s,
              settlement,
              {}});
    return l;
}

bool hasColumn(const QString &table, const QString &column) {
    // A table the schema does not know counts as having no such column, so the caller needs no
    // null test of its own.
    const TableDef *def = Schema::table(table);
    return def && def->column(column);
}

// The select list of a document list: every column of the table, the approval mark as its
// text ("已审核" / "未审核"). Names come from the schema, never from input.
QString selectList(const ListReportMember &member, QVariantList *values) {
    const TableDef *def = Schema::table(member.table);
    // With "*" no values are appended, so the statement's first placeholder is then the one of the
    // condition.
    if (!def || !def->column(u"SH"_s))
        return u"*"_s;
    QStringList parts;
    for (const ColumnDef &c : def->columns) {
        if (c.name.compare(u"SH"_s, Qt::CaseInsensitive) == 0) {
            // A mark of NULL is not equal to T in SQL and so falls to ELSE, shown as 未审核. The
            // three values belong to these three placeholders in this order.
            parts << u"CASE WHEN SH = ? THEN ? ELSE ? END AS SH"_s;
            *values << u"T"_s << u"已审核"_s << u"未审核"_s;
        } else {
            parts << c.name;
        }
    }
    return parts.join(u", "_s);
}

// The condition shared by rows() and totals(), values appended.
QString condition(const ListReportMember &member, const ListFilter &filter, QVariantList *values,
                  bool *matchesNothing) {
    *matchesNothing = false;
    // Reached from totals() alone, for a kind without kept sums, as rows() builds its own join for
    // line lists. IN keeps one row per line without a join, so the summed fields need no table
    // prefix.
    if (member.isLineList()) {
        *values << u"T"_s << filter.from << filter.to;
        return u" WHERE ID IN (SELECT ID FROM "_s + member.headerTable +
               u" WHERE SH = ? AND RQ BETWEEN ? AND ?)"_s;
    }
    QString where = u" WHERE RQ BETWEEN ? AND ?"_s;
    *values << filter.from << filter.to;
    // Approved tests for T and Unapproved for exactly F, so a document whose mark is NULL appears
    // under All but under neither of the two choices.
    if (member.approvalFilter && filter.approval != ApprovalFilter::All) {
        where += u" AND SH = ?"_s;
        *values << (filter.approval == ApprovalFilter::Approved ? u"T"_s : u"F"_s);
    }
    // A QK of 0 or below counts as settled. NULL passes neither comparison, so a document without
    // a value in QK is listed only when the choice is All.
    if (member.debtFilter && filter.debt != DebtFilter::All) {
        if (!hasColumn(member.table, u"QK"_s))
            *matchesNothing = true;  // a stock-take has no debt
        else
            where += filter.debt == DebtFilter::Owing ? u" AND QK > 0"_s : u" AND QK <= 0"_s;
    }
    return where;
}

}  // namespace

// Turns the report's columns into those of a row set, in the same order and all read-only. The two
// widened fields are matched exactly, so a field declared as "id" would keep the default width.
QList<RowSetColumn> ListReportMember::rowSetColumns() const {
    QList<RowSetColumn> out;
    for (const ListColumn &c : columns) {
        RowSetColumn col;
        col.field = c.field;
        col.title = c.title;
        col.kind = c.kind;
        col.format = c.money ? u"#0.00"_s : QString();
        col.readOnly = true;
        // Document numbers are 16 characters: shown whole.
        if (c.field == u"ID"_s || c.field == u"DJ_ID"_s)
            col.width = 150;
        out << col;
    }
    return out;
}

// Keeps the order of the columns. totals() relies on one order for both the SUMs it writes and the
// values it reads back.
QStringList ListReportMember::summedFields() const {
    QStringList out;
    for (const ListColumn &c : columns)
        if (c.sum)
            out << c.field;
    return out;
}

// Built at the first call and kept until the program ends, so references and pointers into the
// list stay valid.
const QList<ListReportMember> &documentQueries() {
    static const QList<ListReportMember> all = buildDocumentQueries();
    return all;
}

const QList<ListReportMember> &lineQueries() {
    static const QList<ListReportMember> all = buildLineQueries();
    return all;
}

// Accepts either the class name or the menu action, compared with case. Document lists are
// searched before line lists, and the first match wins. The pointer leads into the static lists,
// so the caller must not delete it; an unknown name gives nullptr.
const ListReportMember *listReportMember(const QString &classOrAction) {
    for (const QList<ListReportMember> *list : {&documentQueries(), &lineQueries()})
        for (const ListReportMember &m : *list)
            if (m.className == classOrAction || m.menuAction == classOrAction)
                return &m;
    return nullptr;
}

namespace ListReports {

ListStatement rows(const ListReportMember &member, const ListFilter &filter) {
    ListStatement s;
    if (member.isLineList()) {
        // The same lines as "ID IN (approved documents of the range)", joined from the documents
        // so that the first rows come at once, by date, without the whole list of numbers first.
        s.values << u"T"_s << filter.from << filter.to;
        // The approval is fixed at T and the debt choice is not consulted. The statement ends with
        // this condition and has no ORDER BY, which lineRows() needs in order to append further
        // conditions to it.
        s.where = u" WHERE z.SH = ? AND z.RQ BETWEEN ? AND ?"_s;
        s.sql = u"SELECT m.* FROM "_s + member.headerTable + u" z JOIN "_s + member.table +
                u" m ON m.ID = z.ID"_s + s.where;
        return s;
    }
    // The select list must come first, as its CASE placeholders stand before those of WHERE. For
    // approved documents the values run T, 已审核, 未审核, from, to, T. When matchesNothing is set the
    // statement is still built, but without the debt condition, so the caller has to look at the
    // flag before running it.
    const QString select = selectList(member, &s.values);
    const QString where = condition(member, filter, &s.values, &s.matchesNothing);
    s.sql = u"SELECT "_s + select + u" FROM "_s + member.table + where;
    // Documents of one day come in the order they were numbered.
    s.sql += u" ORDER BY RQ ASC, ID ASC"_s;
    return s;
}

// Splits a line list into pages by document: one statement finds the approved documents of the
// range, and rowsOf makes the statement for the lines between two of them. The member must be a
// line list, because the appended conditions use the aliases z and m that rows() gives only there.
GroupedRows lineRows(const ListReportMember &member, const ListFilter &filter) {
    GroupedRows g;
    g.groupValues << u"T"_s << filter.from << filter.to;
    g.groups = u"SELECT RQ, ID FROM "_s + member.headerTable +
               u" WHERE SH = ? AND RQ BETWEEN ? AND ?"_s;
    g.keyFields = {u"RQ"_s, u"ID"_s};
    const ListStatement whole = rows(member, filter);
    // The statement is captured by value, as the function outlives this call. Both keys hold RQ
    // and then ID, the order of keyFields; an empty first key asks for the whole list in one
    // statement.
    g.rowsOf = [whole](const QVariantList &first, const QVariantList &last) {
        if (first.isEmpty())
            return std::pair{whole.sql, whole.values};
        // A page's documents, found by the date index; the lines of one document in the order
        // they were stored (a line table has no key of its own: its rows' physical place).
        QVariantList values = whole.values;
        // Nine values in all, three from the whole list and six for the page. For a page from (1
        // May, 0005) to (2 May, 0002) the dates admit both days in full, and the pair comparisons
        // then drop numbers below 0005 on the first day and above 0002 on the second. ctid exists
        // in PostgreSQL only, so this statement is for that server.
        values << first.at(0) << last.at(0) << first.at(0) << first.at(1) << last.at(0)
               << last.at(1);
        return std::pair{whole.sql + u" AND z.RQ BETWEEN ? AND ? AND (z.RQ, z.ID) >= (?, ?) "
                                     u"AND (z.RQ, z.ID) <= (?, ?) ORDER BY z.RQ, z.ID, m.ctid"_s,
                         values};
    };
    return g;
}

// Counts the rows and sums the marked columns for the whole filter. Up to two statements add into
// one result: the kept daily sums for approved documents and a direct read for the others. The
// sums are keyed by field name in upper case.
ListTotals totals(Database &db, const ListReportMember &member, const ListFilter &filter) {
    ListTotals t;
    QVariantList values;
    bool nothing = false;
    const QString where = condition(member, filter, &values, &nothing);
    const QStringList fields = member.summedFields();
    // Each summed field still gets an entry of zero, so the caller finds the same keys as for a
    // list with rows.
    if (nothing) {
        for (const QString &f : fields)
            t.sums.insert(f.toUpper(), 0.0);
        return t;
    }
    // Adds the count and sums of one statement.
    const auto add = [&](const QString &count, const QString &rest, const QVariantList &v) {
        QString sql = u"SELECT SUM("_s + count + u')';
        for (const QString &f : fields)
            sql += u", SUM("_s + f + u')';
        QSqlQuery q = db.query(sql + rest, v);
        if (q.next()) {
            t.rows += qRound(q.value(0).toDouble());
            for (int i = 0; i < fields.size(); ++i)
                t.sums[fields.at(i).toUpper()] += q.value(i + 1).toDouble();
        }
    };
    for (const QString &f : fields)
        t.sums.insert(f.toUpper(), 0.0);
    // The part before the underscore names the kind in the kept sums: xsd_zb and xsd_mx both give
    // xsd.
    const QString kind = member.table.left(member.table.indexOf(u'_'));
    if (!ReportSums::keeps(kind)) {
        add(u"1"_s, u" FROM "_s + member.table + where, values);
        return t;
    }
    // The approved documents' totals are kept per day by the approvals.
    const QVariantList range{kind, filter.from, filter.to};
    const QString days = u" WHERE LX = ? AND RQ BETWEEN ? AND ?"_s;
    if (member.isLineList()) {
        // The summed fields are read from hz_mx under the names they have in the line table, and
        // from hz_zb below for documents. A column newly marked Sum on a kept kind must therefore
        // exist there too.
        add(u"MXS"_s, u" FROM hz_mx"_s + days, range);
        return t;
    }
    if (filter.approval != ApprovalFilter::Unapproved) {
        QString owing;
        // The kept sums are divided by QF, which takes the place of the test on QK that
        // condition() writes for the documents themselves.
        if (member.debtFilter && filter.debt != DebtFilter::All)
            owing = filter.debt == DebtFilter::Owing ? u" AND QF = 1"_s : u" AND QF = 0"_s;
        add(u"DJS"_s, u" FROM hz_zb"_s + days + owing, range);
    }
    // The others are read from the documents: few, found by the approval index.
    if (filter.approval == ApprovalFilter::All) {
        QVariantList open = values;
        // T is bound twice, for the tests below and above it. Together with IS NULL they take in
        // every mark except T, so no approved document is counted a second time: 11 from the daily
        // sums and 2 open ones make 13.
        open << u"T"_s << u"T"_s;
        add(u"1"_s, u" FROM "_s + member.table + where + u" AND (SH IS NULL OR SH < ? OR SH > ?)"_s,
            open);
    } else if (filter.approval == ApprovalFilter::Unapproved) {
        // Here the condition already holds SH = F, and the kept sums were skipped above, so this
        // read is the whole result.
        add(u"1"_s, u" FROM "_s + member.table + where, values);
    }
    return t;
}

// For 12 rows this gives 合计:(12条).
QString countText(int rows) {
    return u"合计:("_s + QString::number(rows) + u"条)"_s;
}

}  // namespace ListReports

}  // namespace qimora
