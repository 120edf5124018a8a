#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <array>

namespace qimora {

class Database;

// The figures of 利润、现金查询 for a date range (both ends included), numbered as the window's
// boxes Edit1 … Edit27. Only approved documents count, except expenses, other income and
// recharges, which count whole. Profit is gross margin only.
struct ProfitFigures {
    static constexpr int count = 27;
    std::array<double, count + 1> edit{};  // edit[1] … edit[27]; edit[0] is unused
    int filled = 0;                        // how many of the nine queries have run

    double &operator[](int box) { return edit.at(size_t(box)); }
    double operator[](int box) const { return edit.at(size_t(box)); }

    // The four summary figures, in full precision from the per-kind sums.
    double totalAmount() const;  // Edit19
    double cash() const;         // Edit20 (stored value spent on receipts is not cash)
    double debt() const;         // Edit21: owed to the shop less what the shop owes
    double profit() const;       // Edit22: sales margin less the margin given back by returns
    // A figure as the window shows it: "0.00", two decimals, no grouping.
    static QString format(double value);
};

namespace ProfitReport {

// Runs the nine sums in their order into figures (Edit19 … Edit22 included once all have run).
// A database error throws DbError; the figures of the queries already run stay filled.
void compute(Database &db, const QDate &from, const QDate &to, ProfitFigures &figures);
ProfitFigures compute(Database &db, const QDate &from, const QDate &to);
// The same figures for each day of the range that has any document, by the same nine sums
// grouped by day: the days' figures add up to those of the whole range. Throws DbError.
QMap<QDate, ProfitFigures> computeByDay(Database &db, const QDate &from, const QDate &to);
// The boxes the query at index (0 … 8) fills.
QList<int> queryBoxes(int index);

}  // namespace ProfitReport

// The figures of 现金日报表 for one day, Edit1 … Edit8, and the day's net cash Edit9.
struct CashDayFigures {
    std::array<double, 10> edit{};  // edit[1] … edit[9]
    int filled = 0;

    double operator[](int box) const { return edit.at(size_t(box)); }
    // Incoming less outgoing: Edit2 − Edit1 + Edit3 − Edit4 + Edit5 − Edit6 + Edit7 − Edit8.
    double net() const;
};

namespace CashDayReport {

// The eight sums of the day in their order, then Edit9. Throws DbError, keeping what was filled.
void compute(Database &db, const QDate &day, CashDayFigures &figures);
CashDayFigures compute(Database &db, const QDate &day);

}  // namespace CashDayReport

}  // namespace qimora
