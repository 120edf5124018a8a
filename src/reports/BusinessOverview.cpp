#include "reports/BusinessOverview.h"

#include "core/LineArithmetic.h"
#include "data/Database.h"
#include "data/RowReader.h"
#include "reports/CodeTotals.h"

#include <QSqlQuery>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

std::string_view viewOf(QByteArrayView code) {
    return {code.data(), size_t(code.size())};
}

// Adds the approved lines of one kind in the range per article, with sign +1 or -1, from the
// sums the approvals keep per day and article (hz_sp). SQLite groups by sorting, which costs more
// than summing the rows here; a server groups by hashing and sends one row an article.
void addLines(Database &db, const QString &kind, double sign, const QDate &from, const QDate &to,
              CodeTotals &sold) {
    const bool serverGroups = db.dialect().isPostgres();
    QString sql = serverGroups ? u"SELECT SPBM, SUM(SL), SUM(JE)"_s : u"SELECT SPBM, SL, JE"_s;
    sql += u" FROM hz_sp WHERE LX = ? AND RQ BETWEEN ? AND ?"_s;
    if (serverGroups)
        sql += u" GROUP BY SPBM"_s;
    RowReader r(db, sql, {kind, from, to});
    while (r.next())
        sold.add(viewOf(r.utf8(0)), sign * r.number(1), sign * r.number(2));
}

// On a server: the approved lines of one kind in the range per category of their article, with
// sign +1 or -1, summed there rather than sending the catalogue here.
void addCategoryLines(Database &db, const QString &kind, double sign, const QDate &from,
                      const QDate &to, CodeTotals &byCategory) {
    RowReader r(db,
                u"SELECT COALESCE(s.LB, ''), SUM(h.SL), SUM(h.JE) FROM hz_sp h "
                u"LEFT JOIN bm_sp s ON s.BM = h.SPBM WHERE h.LX = ? AND h.RQ BETWEEN ? AND ? "
                u"GROUP BY COALESCE(s.LB, '')"_s,
                {kind, from, to});
    while (r.next())
        byCategory.add(viewOf(r.utf8(0)), sign * r.number(1), sign * r.number(2));
}

// On SQLite: the catalogue read once against the sums per article, each article's sums taken
// into its category; what is left in `sold` is not in the catalogue. Codes are taken a batch at
// a time, so their entries come in from memory together.
void takeByCategory(Database &db, CodeTotals &sold, CodeTotals &byCategory) {
    constexpr std::size_t batch = 64;
    std::string texts;              // the batch's codes and categories end to end
    std::vector<std::size_t> ends;  // where each code and then its category ends in texts
    std::vector<std::string_view> codes;
    const auto settle = [&] {
        codes.clear();
        for (std::size_t i = 0, at = 0; i < ends.size(); at = ends[i + 1], i += 2)
            codes.emplace_back(texts.data() + at, ends[i] - at);
        const std::vector<CodeTotals::Total> totals = sold.take(codes);
        for (std::size_t k = 0; k < totals.size(); ++k) {
            const CodeTotals::Total &t = totals[k];
            if (t.quantity == 0 && t.amount == 0)
                continue;
            byCategory.add({texts.data() + ends[2 * k], ends[2 * k + 1] - ends[2 * k]},
                           t.quantity, t.amount);
        }
        texts.clear();
        ends.clear();
    };
    RowReader r(db, u"SELECT BM, LB FROM bm_sp"_s);
    while (r.next()) {
        texts.append(viewOf(r.utf8(0)));
        ends.push_back(texts.size());
        texts.append(viewOf(r.utf8(1)));
        ends.push_back(texts.size());
        if (ends.size() == 2 * batch)
            settle();
    }
    settle();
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

// A day of the range's sums per day; a day without documents is 0.
DayResult fromSums(const QDate &day, const QMap<QDate, ProfitFigures> &byDay) {
    const auto it = byDay.constFind(day);
    return it != byDay.constEnd() ? DayResult::of(day, *it) : DayResult{day};
}

// A day of the range is one of its sums already; another one is summed on its own.
DayResult dayOf(Database &db, const QDate &day, const OverviewFigures &f,
                const QMap<QDate, ProfitFigures> &byDay) {
    if (day >= f.from && day <= f.to)
        return fromSums(day, byDay);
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
            f.days << fromSums(d, byDay);
    }

    CodeTotals sold;
    addLines(db, u"xsd"_s, 1, from, to, sold);
    addLines(db, u"xtd"_s, -1, from, to, sold);
    QList<BestSeller> articles;
    for (const CodeTotals::Total &t : sold.totals())
        articles << BestSeller{QString::fromUtf8(t.code), {}, t.quantity, t.amount};
    // Categories as bm_sp holds them; an article no longer in bm_sp counts as 无类别.
    QList<BestSeller> categories;
    if (!sold.isEmpty()) {
        CodeTotals byCategory;
        if (db.dialect().isPostgres()) {
            addCategoryLines(db, u"xsd"_s, 1, from, to, byCategory);
            addCategoryLines(db, u"xtd"_s, -1, from, to, byCategory);
        } else {
            takeByCategory(db, sold, byCategory);
            for (const CodeTotals::Total &t : sold.totals())
                byCategory.add({}, t.quantity, t.amount);
        }
        for (const CodeTotals::Total &t : byCategory.totals())
            categories << BestSeller{QString::fromUtf8(t.code), {}, t.quantity, t.amount};
    }
    f.articles = best(articles, bestSellerCount);
    // The name bm_sp holds; an article no longer there keeps the name its lines were sold under.
    for (BestSeller &a : f.articles) {
        a.name = db.scalar(u"SELECT MC FROM bm_sp WHERE BM = ?"_s, {a.code}).toString();
        if (a.name.isEmpty())
            a.name =
                db.scalar(u"SELECT MAX(SPMC) FROM xsd_mx WHERE SPBM = ?"_s, {a.code}).toString();
    }
    f.categories = best(categories, bestSellerCount);
    for (BestSeller &c : f.categories) {
        c.name = c.code.isEmpty()
                     ? u"无类别"_s
                     : db.scalar(u"SELECT MC FROM bm_splb WHERE BM = ?"_s, {c.code}).toString();
    }

    f.today = dayOf(db, today, f, byDay);
    f.yesterday = dayOf(db, today.addDays(-1), f, byDay);
    f.lastWeek = dayOf(db, today.addDays(-7), f, byDay);
    return f;
}

}  // namespace BusinessOverview

}  // namespace qimora
