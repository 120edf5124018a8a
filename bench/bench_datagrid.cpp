// The grid of the goods list sizing its columns over every row of 100,000 articles (times
// --scale or QIMORA_BENCH_SCALE: 1,000,000 at --scale=10). Run offscreen:
//   build/<dir>/bench/bench_datagrid [--scale=10]
#include "data/RowSetModel.h"
#include "masterdata/TFormSP.h"
#include "support/BenchData.h"
#include "ui/DataGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

bench::BenchShop &shop() {
    static bench::BenchShop s(bench::scaled(bench::masterListShop()));
    return s;
}

// The goods list with every row read.
std::unique_ptr<TFormSP> goods() {
    shop();
    auto window = std::make_unique<TFormSP>();
    window->rowSet()->fetchAll();
    return window;
}

// A grid given the loaded goods: its columns sized for the widest figure of every row.
void BM_GridOverGoods(benchmark::State &state) {
    const std::unique_ptr<TFormSP> window = goods();
    RowSetModel *model = window->rowSet();
    for (auto _ : state) {
        auto grid = std::make_unique<DataGrid>();
        grid->setRowSet(model);
        benchmark::DoNotOptimize(grid->figureWidth(0));
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_GridOverGoods)->Unit(benchmark::kMillisecond);

// The floor of sizing by the model's values: every value of every shown column as a QVariant.
void BM_GridEveryValueRead(benchmark::State &state) {
    const std::unique_ptr<TFormSP> window = goods();
    RowSetModel *model = window->rowSet();
    for (auto _ : state) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->column(c).hidden)
                continue;
            for (int r = 0; r < model->rowCount(); ++r)
                benchmark::DoNotOptimize(model->value(r, c));
        }
    }
    state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_GridEveryValueRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
