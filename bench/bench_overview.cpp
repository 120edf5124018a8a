// 经营概况 and the reorder list on a year of the bench shop: 100,000 articles and 1,000,000
// stored lines (500,000 of them sales). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/bench_overview [--scale=10]
// The shop is generated once per day and schema (see bench::BenchShop).
#include "data/RowSetModel.h"
#include "reports/BusinessOverview.h"
#include "reports/ReorderPoints.h"
#include "reports/TKC_KCDTB.h"
#include "support/BenchData.h"

#include <QCheckBox>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

bench::BenchShop &shop() {
    // --scale=10: ten times the articles and ten years of such documents.
    static bench::BenchShop s([] {
        bench::BenchShopSize size = bench::scaled();
        size.days *= bench::benchScale();
        return size;
    }());
    static const bool reorderPoints = [] {
        // Every tenth article is watched and one in a hundred is below its minimum.
        Transaction tx(s.db());
        s.db().exec(u"UPDATE bm_sp SET ZDKC = KCSL - 1, ZGKC = KCSL + 10"_s);
        s.db().exec(u"UPDATE bm_sp SET ZDKC = KCSL + 1 WHERE BM LIKE '%00'"_s);
        tx.commit();
        return true;
    }();
    (void)reorderPoints;
    return s;
}

void BM_OverviewYear(benchmark::State &state) {
    Database &db = shop().db();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        const OverviewFigures f = BusinessOverview::compute(db, today.addDays(-364), today, today);
        benchmark::DoNotOptimize(f.total.profit);
    }
}
BENCHMARK(BM_OverviewYear)->Unit(benchmark::kMillisecond);

// The bare SQL of the year's best sellers: the approved sales lines summed per article.
void BM_OverviewYearBareSql(benchmark::State &state) {
    Database &db = shop().db();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        QSqlQuery q = db.query(
            u"SELECT SPBM, SUM(SL), SUM(JE) FROM xsd_mx WHERE ID IN (SELECT ID "
            u"FROM xsd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?) GROUP BY SPBM"_s,
            {today.addDays(-364), today});
        benchmark::DoNotOptimize(bench::readEveryValue(q));
    }
}
BENCHMARK(BM_OverviewYearBareSql)->Unit(benchmark::kMillisecond);

void BM_OverviewDefault30Days(benchmark::State &state) {
    Database &db = shop().db();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        const OverviewFigures f = BusinessOverview::compute(
            db, today.addDays(1 - BusinessOverview::defaultDays), today, today);
        benchmark::DoNotOptimize(f.total.profit);
    }
}
BENCHMARK(BM_OverviewDefault30Days)->Unit(benchmark::kMillisecond);

// The statement of the list, every row read.
void BM_BelowMinimumList(benchmark::State &state) {
    Database &db = shop().db();
    int rows = 0;
    for (auto _ : state) {
        const ListStatement s = ReorderPoints::belowMinimum();
        QSqlQuery q = db.query(s.sql, s.values);
        rows = 0;
        while (q.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BelowMinimumList)->Unit(benchmark::kMillisecond);

// The stock detail's box ticked: the list and its footer, as the operator sees them.
void BM_BelowMinimumStockDetail(benchmark::State &state) {
    shop();
    TKC_KCDTB window;
    auto *below = window.findChild<QCheckBox *>(u"CheckBox2"_s);
    below->setChecked(true);
    for (auto _ : state) {
        window.listAsTicked();
        benchmark::DoNotOptimize(window.rowSet()->rowCount());
    }
    state.counters["rows"] = window.rowSet()->rowCount();
}
BENCHMARK(BM_BelowMinimumStockDetail)->Unit(benchmark::kMillisecond);

void BM_CountBelowMinimum(benchmark::State &state) {
    Database &db = shop().db();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReorderPoints::countBelowMinimum(db));
}
BENCHMARK(BM_CountBelowMinimum)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
