// 生成 of the stock-take (盘点单) over the bench shop's catalogue, beside the bare read of the
// articles it copies. --scale=10 (or QIMORA_BENCH_SCALE=10) makes the shop ten times as large
// (1,000,000 articles). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/bench_stocktake [--scale=10]
#include "data/RowSetModel.h"
#include "documents/purchasing/Tpdd.h"
#include "support/BenchData.h"

#include <QCheckBox>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

bench::BenchShop &shop() {
    static bench::BenchShop s(bench::scaled({.storedLines = 0}));
    return s;
}

// 生成 with 含库存为零商品: a line for every article.
void BM_StockTakeGenerate(benchmark::State &state) {
    shop();
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Tpdd>();
        w->newDocument();
        w->findChild<QCheckBox *>(u"CheckBox3"_s)->setChecked(true);
        state.ResumeTiming();
        lines = w->generate();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_StockTakeGenerate)->Unit(benchmark::kMillisecond);

// The bare read: the articles' columns a line copies, every value through QtSql.
void BM_StockTakeGenerateBareSql(benchmark::State &state) {
    Database &db = shop().db();
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q =
            db.query(u"select bm, mc, txm, xh, dw, sccj, kcsl, kcje from bm_sp order by bm"_s);
        rows = bench::readEveryValue(q);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_StockTakeGenerateBareSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
