#pragma once

#include "data/RowSetModel.h"
#include "data/RowSetReader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qimora {

class Database;

// One column of a document list or line list: a column of its table with the label it is shown
// under, shown "#0.00" when money, and summed in the footer when sum is set.
struct ListColumn {
    QString field;
    QString title;
    RowSetColumn::Kind kind = RowSetColumn::Text;
    bool money = false;
    bool sum = false;
};

// What one document query window (销售出库单查询 ...) or document line window (销售出库明细 ...)
// lists and where its rows lead. The seventeen windows are one design; these rows are all they
// differ in.
struct ListReportMember {
    QString className;    // "Tbbxsd": the window's class and objectName
    QString caption;      // "销售出库单查询"
    QString menuAction;   // "BB_XSDCX": the main-menu entry that opens the window
    QString table;        // the table listed: a header table ("xsd_zb") or a line table ("xsd_mx")
    QString headerTable;  // line lists: the header table whose approved documents they list
    bool approvalFilter = false;  // "审核状态：" ComboBox1
    bool debtFilter = false;      // "收款状态：" ComboBox2
    QStringList filterFields;     // the quick filter looks into these
    QString documentAction;       // the menu entry of the document window ("YW_XSD")
    QString numberField;          // that window's number box ("Edit_id", "Edit_ID")
    QString printCode;            // gg_dj code of Print and Design ("bb_xsd")
    QList<ListColumn> columns;
    QString highlighted;           // the amount column drawn in bold red, if any
    bool totalLabelFirst = false;  // the first footer reads "合计：" before the first summary

    bool isLineList() const { return !headerTable.isEmpty(); }
    // The grid's column definitions (all read-only).
    QList<RowSetColumn> rowSetColumns() const;
    // The fields whose footer shows a sum.
    QStringList summedFields() const;
};

// The members, in menu order.
const QList<ListReportMember> &documentQueries();
const QList<ListReportMember> &lineQueries();
// The member of that class name (or menu entry), nullptr when none.
const ListReportMember *listReportMember(const QString &classOrAction);

enum class ApprovalFilter { All, Unapproved, Approved };  // "全部", "未审核", "已审核"
enum class DebtFilter { All, Owing, Settled };  // "全部", "欠款单据", "未欠款单据"

// The range (both ends included) and the filters of one summary.
struct ListFilter {
    QDate from;
    QDate to;
    ApprovalFilter approval = ApprovalFilter::All;
    DebtFilter debt = DebtFilter::All;
};

// A statement with its bound values. Dates, approval marks and texts are always bound; only the
// member's table and column names (from the fixed tables above) are part of the text.
struct ListStatement {
    QString sql;
    QVariantList values;
    // The condition alone (" WHERE ..."), for a count or sums over the same rows, when values
    // are its values only (the stock detail); empty otherwise.
    QString where;
    // The filters ask for something the table cannot hold (a debt filter on a table without
    // QK): nothing is listed and no statement runs.
    bool matchesNothing = false;
};

// The count of the listed rows and the sums of the summed fields (keyed by upper-case field).
struct ListTotals {
    int rows = 0;
    QHash<QString, double> sums;
};

namespace ListReports {

// Document lists: the header rows of the range, by date; SH reads "已审核" for "T" and "未审核"
// otherwise. "未审核" lists the documents whose SH is "F" (not those with an empty mark),
// "已审核" those with "T"; "欠款单据" those with QK above 0, "未欠款单据" the others.
// Line lists: the lines of the approved documents of the range; the filters do not apply.
// A start after the end lists nothing.
ListStatement rows(const ListReportMember &member, const ListFilter &filter);
// What rows() lists for a line list, by document: the approved documents of the range in order
// of date and number, each with its lines in the order they were stored; every document's lines
// are rows() itself.
GroupedRows lineRows(const ListReportMember &member, const ListFilter &filter);
// The totals of what rows() lists, computed by the database (throws DbError).
ListTotals totals(Database &db, const ListReportMember &member, const ListFilter &filter);
// "合计:(" + rows + "条)".
QString countText(int rows);

}  // namespace ListReports

}  // namespace qimora
