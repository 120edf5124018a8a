#pragma once

#include "reports/ProfitReport.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qimora {

class Database;

// The figures of 经营概况. Sales, cost and gross profit come from the profit report's sums
// (ProfitReport::computeByDay), so they agree with 利润查询 over any range: sales are the
// approved sales less the approved sales returns (Edit5 − Edit12), gross profit is the report's
// profit (Edit22) and cost is sales less gross profit.
struct DayResult {
    QDate day;
    double sales = 0;
    double cost = 0;
    double profit = 0;

    static DayResult of(const QDate &day, const ProfitFigures &figures);
};

// One of the best sellers: an article (code and name) or a category (code and name), by the
// amount of its approved sales lines in the range less that of its approved return lines.
struct BestSeller {
    QString code;
    QString name;
    double quantity = 0;
    double amount = 0;
};

struct OverviewFigures {
    QDate from;
    QDate to;
    QList<DayResult> days;         // every day of the range, in order; days without documents are 0
    DayResult total;               // the whole range (day is invalid)
    QList<BestSeller> articles;    // the ten best-selling articles, highest amount first
    QList<BestSeller> categories;  // the ten best-selling categories ("" : 无类别)
    DayResult today;
    DayResult yesterday;
    DayResult lastWeek;  // the same weekday a week before today
};

namespace BusinessOverview {

constexpr int bestSellerCount = 10;
constexpr int defaultDays = 30;

// The overview of the range (both ends included) and of `today` beside yesterday and the same day
// a week earlier. Throws DbError.
OverviewFigures compute(Database &db, const QDate &from, const QDate &to,
                        const QDate &today = QDate::currentDate());

}  // namespace BusinessOverview

}  // namespace qimora
