// Opening the goods and customer windows on 100,000 rows, and one keystroke of their quick
// filter. Run offscreen: QT_QPA_PLATFORM=offscreen build/<dir>/bench/bench_masterdata
#include "data/RowSetModel.h"
#include "masterdata/TBM_KH.h"
#include "masterdata/TFormSP.h"
#include "support/BenchData.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

bench::BenchShop &shop() {
    static bench::BenchShop s(bench::masterListShop());
    return s;
}

void BM_OpenGoodsWindow(benchmark::State &state) {
    shop();
    for (auto _ : state) {
        auto *window = new TFormSP;
        state.counters["rows"] = window->rowSet()->rowCount();
        state.PauseTiming();  // closing is not opening
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenGoodsWindow)->Unit(benchmark::kMillisecond);

// The goods window with every row read (what the idle-time reading finishes shortly after).
void BM_OpenGoodsWindowAllRows(benchmark::State &state) {
    shop();
    for (auto _ : state) {
        auto *window = new TFormSP;
        window->rowSet()->fetchAll();
        state.counters["rows"] = window->rowSet()->rowCount();
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenGoodsWindowAllRows)->Unit(benchmark::kMillisecond);

void BM_OpenCustomersWindow(benchmark::State &state) {
    shop();
    for (auto _ : state) {
        auto *window = new TBM_KH;
        state.counters["rows"] = window->rowSet()->rowCount();
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCustomersWindow)->Unit(benchmark::kMillisecond);

void BM_OpenCustomersWindowAllRows(benchmark::State &state) {
    shop();
    for (auto _ : state) {
        auto *window = new TBM_KH;
        window->rowSet()->fetchAll();
        state.counters["rows"] = window->rowSet()->rowCount();
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCustomersWindowAllRows)->Unit(benchmark::kMillisecond);

// The floor under the window: the customer query read through QtSql, every value touched.
void BM_ReadCustomersQueryOnly(benchmark::State &state) {
    Database &db = shop().db();
    for (auto _ : state) {
        QSqlQuery q = db.query(u"select * from bm_kh order by bm asc"_s);
        state.counters["rows"] = bench::readEveryValue(q);
    }
}
BENCHMARK(BM_ReadCustomersQueryOnly)->Unit(benchmark::kMillisecond);

// The row set alone (no window): load of the customer list.
void BM_LoadCustomersRowSet(benchmark::State &state) {
    Database &db = shop().db();
    for (auto _ : state) {
        auto *model = new RowSetModel;
        model->setFilterFields({u"bm"_s, u"mc"_s, u"jp"_s, u"dh"_s});
        model->load(db, u"select * from bm_kh order by bm asc"_s);
        model->fetchAll();
        state.PauseTiming();
        delete model;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadCustomersRowSet)->Unit(benchmark::kMillisecond);

// One keystroke: the filter box grows by one character ("1" then "12"), the grid follows.
template <class Window>
void filterKeystroke(benchmark::State &state, const QString &first, const QString &second) {
    shop();
    Window window;
    window.resize(900, 600);
    window.show();
    QApplication::processEvents();
    QLineEdit *box = window.filterBox();
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box->setText(first);
        QApplication::processEvents();
        state.ResumeTiming();
        box->setText(second);
        QApplication::processEvents();  // the grid repaints
        shown = window.rowSet()->rowCount();
    }
    state.counters["shown"] = shown;
}

void BM_GoodsFilterKeystroke(benchmark::State &state) {
    filterKeystroke<TFormSP>(state, u"面"_s, u"面 1"_s);
}
BENCHMARK(BM_GoodsFilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_CustomersFilterKeystroke(benchmark::State &state) {
    filterKeystroke<TBM_KH>(state, u"1"_s, u"12"_s);
}
BENCHMARK(BM_CustomersFilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
