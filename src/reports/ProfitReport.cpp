#include "reports/ProfitReport.h"

#include "data/Database.h"
#include "data/ReportSums.h"

#include <QSqlQuery>

#include <initializer_list>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// One sum query: the table, whether only approved documents count, and the summed columns with
// the boxes each one fills.
struct SumQuery {
    const char16_t *table;
    bool approvedOnly;
    std::vector<std::pair<const char16_t *, std::vector<int>>> sums;
};

// The nine queries of the profit report in their order.
const std::vector<SumQuery> &profitQueries() {
    static const std::vector<SumQuery> all{
        {u"rkd_zb", true, {{u"ZJE", {1}}, {u"SF", {2}}, {u"QK", {3}}}},
        {u"xtd_zb", true, {{u"ZJE", {12}}, {u"SF", {11}}, {u"QK", {10}}, {u"ZML", {17}}}},
        {u"zcd_zb", false, {{u"JE", {14, 16}}}},
        {u"thd_zb", true, {{u"ZJE", {4}}, {u"SS", {9}}, {u"QK", {13}}}},
        {u"czd_zb", false, {{u"JE", {23, 24}}}},
        // A sale's cash is what the shop kept (SK), not what was handed over before the change.
        {u"xsd_zb", true, {{u"ZJE", {5}}, {u"SK", {8}}, {u"QK", {15}}, {u"ZML", {18}}}},
        {u"srd_zb", false, {{u"JE", {6, 7}}}},
        {u"fkd_zb", true, {{u"SS", {25}}}},
        {u"skd_zb", true, {{u"SS", {26}}, {u"CS", {27}}}},
    };
    return all;
}

// The cash of one day: the column summed per table, in the report's order (a sale's cash is SK,
// what stayed in the drawer after the change).
struct DayQuery {
    const char16_t *table;
    const char16_t *column;
    bool approvedOnly;
};
constexpr DayQuery dayQueries[] = {
    {u"rkd_zb", u"SF", true},  {u"thd_zb", u"SS", true},  {u"xsd_zb", u"SK", true},
    {u"xtd_zb", u"SF", true},  {u"skd_zb", u"SS", true},  {u"fkd_zb", u"SS", true},
    {u"srd_zb", u"JE", false}, {u"zcd_zb", u"JE", false},
};

}  // namespace

double ProfitFigures::totalAmount() const {
    const auto &e = edit;
    return e[4] + e[24] + e[5] + e[6] - e[1] - e[12] - e[16];
}

double ProfitFigures::cash() const {
    const auto &e = edit;
    return e[9] + e[24] + e[8] + e[7] + e[26] - e[2] - e[25] - e[11] - e[14];
}

double ProfitFigures::debt() const {
    const auto &e = edit;
    return e[13] + e[15] - e[3] - e[10];
}

double ProfitFigures::profit() const {
    return edit[18] - edit[17];
}

QString ProfitFigures::format(double value) {
    // Two decimals, half away from zero on the stored decimal value; never "-0.00".
    QString s = QString::number(value, 'f', 2);
    if (s == u"-0.00"_s)
        s = u"0.00"_s;
    return s;
}

namespace ProfitReport {

namespace {

// The statement of one sum query over the range; byDay adds the day as the first column and
// one row per day with documents.
QString sumStatement(const SumQuery &query, bool byDay, QVariantList &values, const QDate &from,
                     const QDate &to) {
    QStringList sums;
    if (byDay)
        sums << u"RQ"_s;
    for (const auto &[column, boxes] : query.sums)
        sums << u"SUM("_s + QString::fromUtf16(column) + u')';
    const QString table = QString::fromUtf16(query.table);
    const QString kind = table.left(table.indexOf(u'_'));
    QString sql = u"SELECT "_s + sums.join(u", "_s) + u" FROM "_s;
    if (query.approvedOnly && ReportSums::keeps(kind)) {
        // The approvals keep these sums per day: a row a day instead of every document.
        sql += u"hz_zb WHERE LX = ? AND "_s;
        values << kind;
    } else {
        sql += table + u" WHERE "_s;
    }
    if (query.approvedOnly && !ReportSums::keeps(kind)) {
        sql += u"SH = ? AND "_s;
        values << u"T"_s;
    }
    sql += u"RQ BETWEEN ? AND ?"_s;
    values << from << to;
    if (byDay)
        sql += u" GROUP BY RQ"_s;
    return sql;
}

void fillSums(const SumQuery &query, const QSqlQuery &q, int first, ProfitFigures &figures) {
    for (int i = 0; i < int(query.sums.size()); ++i) {
        const double v = q.value(first + i).toDouble();
        for (int box : query.sums.at(size_t(i)).second)
            figures[box] = v;
    }
}

void fillSummary(ProfitFigures &figures) {
    figures[19] = figures.totalAmount();
    figures[20] = figures.cash();
    figures[21] = figures.debt();
    figures[22] = figures.profit();
}

}  // namespace

void compute(Database &db, const QDate &from, const QDate &to, ProfitFigures &figures) {
    figures.filled = 0;
    for (const SumQuery &query : profitQueries()) {
        QVariantList values;
        QSqlQuery q = db.query(sumStatement(query, false, values, from, to), values);
        if (q.next())
            fillSums(query, q, 0, figures);  // an empty sum reads as 0
        else
            for (const auto &[column, boxes] : query.sums)
                for (int box : boxes)
                    figures[box] = 0.0;
        ++figures.filled;
    }
    fillSummary(figures);
}

QMap<QDate, ProfitFigures> computeByDay(Database &db, const QDate &from, const QDate &to) {
    QMap<QDate, ProfitFigures> days;
    for (const SumQuery &query : profitQueries()) {
        QVariantList values;
        QSqlQuery q = db.query(sumStatement(query, true, values, from, to), values);
        while (q.next()) {
            const QDate day = q.value(0).toDate();
            if (day.isValid())
                fillSums(query, q, 1, days[day]);
        }
    }
    for (ProfitFigures &f : days) {
        f.filled = int(profitQueries().size());
        fillSummary(f);
    }
    return days;
}

ProfitFigures compute(Database &db, const QDate &from, const QDate &to) {
    ProfitFigures f;
    compute(db, from, to, f);
    return f;
}

QList<int> queryBoxes(int index) {
    QList<int> out;
    if (index < 0 || index >= int(profitQueries().size()))
        return out;
    for (const auto &[column, boxes] : profitQueries().at(size_t(index)).sums)
        for (int box : boxes)
            out << box;
    return out;
}

}  // namespace ProfitReport

double CashDayFigures::net() const {
    const auto &e = edit;
    return e[2] - e[1] + e[3] - e[4] + e[5] - e[6] + e[7] - e[8];
}

namespace CashDayReport {

void compute(Database &db, const QDate &day, CashDayFigures &figures) {
    figures.filled = 0;
    int box = 1;
    for (const DayQuery &query : dayQueries) {
        QString sql = u"SELECT SUM("_s + QString::fromUtf16(query.column) + u") FROM "_s +
                      QString::fromUtf16(query.table) + u" WHERE "_s;
        QVariantList values;
        if (query.approvedOnly) {
            sql += u"SH = ? AND "_s;
            values << u"T"_s;
        }
        sql += u"RQ = ?"_s;
        values << day;
        figures.edit[size_t(box)] = db.scalar(sql, values, 0.0).toDouble();
        ++box;
        ++figures.filled;
    }
    figures.edit[9] = figures.net();
}

CashDayFigures compute(Database &db, const QDate &day) {
    CashDayFigures f;
    compute(db, day, f);
    return f;
}

}  // namespace CashDayReport

}  // namespace qimora
