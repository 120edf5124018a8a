#include "reports/BusinessOverview.h"

#include "core/LineArithmetic.h"
#include "data/Database.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

DayResult DayResult::of(const QDate &day, const ProfitFigures &figures) {
    DayResult r;
    r.day = day;
    r.sales = figures[5] - figures[12];
    r.profit = figures.profit();
    r.cost = r.sales - r.profit;
    return r;
}

namespace BusinessOverview {

namespace {

struct Sold {
    QString name;
    QString category;
    double quantity = 0;
    double amount = 0;
};

// Adds the approved lines of one kind in the range per article, with sign +1 or −1, with the
// article's name and category as bm_sp holds them. The header and line tables come from the
// fixed pairs below. Only the code and the two sums are grouped: the fewer columns the sort
// carries, the faster a year of lines is summed.
void addLines(Database &db, const QString &header, const QString &lines, double sign,
              const QDate &from, const QDate &to, QHash<QString, Sold> &sold) {
    const QString sql =
        u"SELECT a.SPBM, a.SL, a.JE, s.MC, s.LB FROM (SELECT m.SPBM AS SPBM, SUM(m.SL) AS SL,"
        " SUM(m.JE) AS JE FROM "_s +
        lines + u" m JOIN "_s + header +
        u" z ON z.ID = m.ID WHERE z.SH = ? AND z.RQ BETWEEN ? AND ? GROUP BY m.SPBM) a"
        " LEFT JOIN bm_sp s ON s.BM = a.SPBM"_s;
    QSqlQuery q = db.query(sql, {u"T"_s, from, to});
    while (q.next()) {
        Sold &s = sold[q.value(0).toString()];
        s.quantity += sign * q.value(1).toDouble();
        s.amount += sign * q.value(2).toDouble();
        if (s.name.isEmpty())
            s.name = q.value(3).toString();
        s.category = q.value(4).toString();
    }
}

// The first `count` entries by amount (then code), highest first; nothing sold is not listed.
QList<BestSeller> best(QList<BestSeller> all, int count) {
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const BestSeller &b) { return b.amount <= 0 && b.quantity <= 0; }),
              all.end());
    const auto before = [](const BestSeller &a, const BestSeller &b) {
        return a.amount != b.amount ? a.amount > b.amount : a.code < b.code;
    };
    if (all.size() > count) {
        std::partial_sort(all.begin(), all.begin() + count, all.end(), before);
        all.resize(count);
    } else {
        std::sort(all.begin(), all.end(), before);
    }
    for (BestSeller &b : all) {
        b.amount = LineArithmetic::round4(b.amount);
        b.quantity = LineArithmetic::round4(b.quantity);
    }
    return all;
}

DayResult dayOf(Database &db, const QDate &day) {
    return DayResult::of(day, ProfitReport::compute(db, day, day));
}

}  // namespace

OverviewFigures compute(Database &db, const QDate &from, const QDate &to, const QDate &today) {
    OverviewFigures f;
    f.from = from;
    f.to = to;

    const QMap<QDate, ProfitFigures> byDay = ProfitReport::computeByDay(db, from, to);
    ProfitFigures sum;
    for (auto it = byDay.constBegin(); it != byDay.constEnd(); ++it)
        for (int box = 1; box <= ProfitFigures::count; ++box)
            sum[box] += it.value()[box];
    f.total = DayResult::of({}, sum);
    if (from.isValid() && to.isValid() && from <= to && from.daysTo(to) <= 3660) {
        for (QDate d = from; d <= to; d = d.addDays(1))
            f.days << (byDay.contains(d) ? DayResult::of(d, byDay.value(d)) : DayResult{d});
    }

    QHash<QString, Sold> sold;
    addLines(db, u"xsd_zb"_s, u"xsd_mx"_s, 1, from, to, sold);
    addLines(db, u"xtd_zb"_s, u"xtd_mx"_s, -1, from, to, sold);
    QList<BestSeller> articles;
    QHash<QString, BestSeller> categories;
    for (auto it = sold.constBegin(); it != sold.constEnd(); ++it) {
        articles << BestSeller{it.key(), it->name, it->quantity, it->amount};
        BestSeller &c = categories[it->category];
        c.code = it->category;
        c.quantity += it->quantity;
        c.amount += it->amount;
    }
    f.articles = best(articles, bestSellerCount);
    // An article no longer in bm_sp keeps the name its lines were sold under.
    for (BestSeller &a : f.articles)
        if (a.name.isEmpty())
            a.name =
                db.scalar(u"SELECT MAX(SPMC) FROM xsd_mx WHERE SPBM = ?"_s, {a.code}).toString();
    f.categories = best(categories.values(), bestSellerCount);
    for (BestSeller &c : f.categories) {
        c.name = c.code.isEmpty()
                     ? u"无类别"_s
                     : db.scalar(u"SELECT MC FROM bm_splb WHERE BM = ?"_s, {c.code}).toString();
    }

    f.today = dayOf(db, today);
    f.yesterday = dayOf(db, today.addDays(-1));
    f.lastWeek = dayOf(db, today.addDays(-7));
    return f;
}

}  // namespace BusinessOverview

}  // namespace qimora
