// The goods list (商品资料) on 100,000 articles (times --scale or QIMORA_BENCH_SCALE) with every
// row read: time, the whole program's memory with the list open, and what one row costs. Run
// offscreen:
//   build/<dir>/bench/bench_rowset [--scale=10]
#include "data/RowReader.h"
#include "data/RowSetModel.h"
#include "masterdata/TFormSP.h"
#include "support/BenchData.h"

#include <QFile>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

bench::BenchShop &shop() {
    // The articles (and the few stored lines) times the scale.
    static bench::BenchShop s(bench::scaled(bench::masterListShop()));
    return s;
}

// Resident memory of the process now, in bytes.
double residentBytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

double peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

constexpr double MB = 1024.0 * 1024.0;

// Opening the window and reading every row; memory: the program with the list open, and the
// growth the open list accounts for, per row.
void BM_GoodsListAllRows(benchmark::State &state) {
    shop();
    double open = 0;
    double perRow = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double before = residentBytes();
        state.ResumeTiming();
        auto *window = new TFormSP;
        window->rowSet()->fetchAll();
        rows = window->rowSet()->rowCount();
        state.PauseTiming();
        open = residentBytes();
        perRow = rows > 0 ? (open - before) / rows : 0;
        delete window;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["rss_open_MB"] = open / MB;
    state.counters["peak_rss_MB"] = peakResidentBytes() / MB;
    state.counters["bytes_per_row"] = perRow;
}
BENCHMARK(BM_GoodsListAllRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening the window until its first screen of rows is there (the rest is read while idle).
void BM_GoodsListFirstScreen(benchmark::State &state) {
    shop();
    int rows = 0;
    for (auto _ : state) {
        auto *window = new TFormSP;
        rows = window->rowSet()->rowCount();
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_GoodsListFirstScreen)->Unit(benchmark::kMillisecond);

// The floor under the list: its query read through QtSql, every value touched.
void BM_GoodsQueryOnly(benchmark::State &state) {
    Database &db = shop().db();
    for (auto _ : state) {
        QSqlQuery q =
            db.query(u"select * from bm_sp where LB like ? and LB<>'' order by BM"_s, {u"%"_s});
        state.counters["rows"] = bench::readEveryValue(q);
    }
}
BENCHMARK(BM_GoodsQueryOnly)->Unit(benchmark::kMillisecond);

// The floor under the row set: the engine stepping through the list's query (on SQLite the
// statement itself), no value taken.
void BM_GoodsQueryStepsOnly(benchmark::State &state) {
    Database &db = shop().db();
    for (auto _ : state) {
        RowReader reader(db, u"select * from bm_sp where LB like ? and LB<>'' order by BM"_s,
                         {u"%"_s});
        int rows = 0;
        while (reader.next())
            ++rows;
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_GoodsQueryStepsOnly)->Unit(benchmark::kMillisecond);

// The goods list's query read into a row set alone, without the window (its category tree and
// row count).
void loadGoodsRowSet(benchmark::State &state, const QString &sql) {
    Database &db = shop().db();
    for (auto _ : state) {
        auto *model = new RowSetModel;
        model->setFilterFields({u"BM"_s, u"MC"_s, u"JP"_s});
        model->load(db, sql, {u"%"_s});
        state.counters["rows"] = model->rowCount();
        state.PauseTiming();
        delete model;
        state.ResumeTiming();
    }
}

void BM_GoodsRowSetOnly(benchmark::State &state) {
    loadGoodsRowSet(state, u"select * from bm_sp where LB like ? and LB<>'' order by BM"_s);
}
BENCHMARK(BM_GoodsRowSetOnly)->Unit(benchmark::kMillisecond);

// The same without its order: what SQLite's walk of the code index costs beside a scan of the
// table.
void BM_GoodsRowSetTableOrder(benchmark::State &state) {
    loadGoodsRowSet(state, u"select * from bm_sp where LB like ? and LB<>''"_s);
}
BENCHMARK(BM_GoodsRowSetTableOrder)->Unit(benchmark::kMillisecond);

// The footer sums the goods list shows (stock value), over every row.
void BM_GoodsListSum(benchmark::State &state) {
    shop();
    TFormSP window;
    window.rowSet()->fetchAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(window.rowSet()->sum(u"KCJE"_s));
}
BENCHMARK(BM_GoodsListSum)->Unit(benchmark::kMillisecond);

// One keystroke of the quick filter on the loaded list ("面" then "面 1").
void BM_GoodsListFilter(benchmark::State &state) {
    shop();
    TFormSP window;
    RowSetModel *model = window.rowSet();
    model->fetchAll();
    int shown = 0;
    for (auto _ : state) {
        model->setFilterText(u"面"_s);
        model->setFilterText(u"面 1"_s);
        shown = model->rowCount();
    }
    state.counters["shown"] = shown;
}
BENCHMARK(BM_GoodsListFilter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
