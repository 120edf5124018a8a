// The report windows on a year of a busy shop: 100,000 articles, 100,000 sales with 1,000,000
// lines (and as many purchase lines). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/bench_reports
// The shop is generated once per day and schema into the temporary folder (qimora-bench/).
#include "reports/ProfitReport.h"
#include "reports/ReportListWindow.h"
#include "reports/StockDetail.h"
#include "reports/TKC_KCDTB.h"
#include "support/BenchData.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

bench::BenchShop &shop() {
    // Half of the lines are sales: 1,000,000 sales lines in 100,000 documents.
    static bench::BenchShop s(
        bench::BenchShopSize{.articles = 100000, .storedLines = 2000000, .linesPerDocument = 10});
    return s;
}

const QDate kToday = QDate::currentDate();
const QDate kYearAgo = QDate::currentDate().addDays(-365);

// A list window with its range set to the last year, summarised once per iteration: the first
// screen of rows and the exact footer sums.
template <typename Window>
void summariseYear(benchmark::State &state) {
    shop();
    Window window;
    window.template findChild<QDateEdit *>(u"DateTimePicker1"_s)->setDate(kYearAgo);
    window.template findChild<QDateEdit *>(u"DateTimePicker2"_s)->setDate(kToday);
    for (auto _ : state) {
        window.summarise();
        benchmark::DoNotOptimize(window.grid()->footerText(u"ID"_s));
    }
    state.counters["rows"] =
        double(ListReports::totals(shop().db(), window.member(), window.filter()).rows);
}

void BM_SalesQueryYear(benchmark::State &state) {
    summariseYear<Tbbxsd>(state);
}
BENCHMARK(BM_SalesQueryYear)->Unit(benchmark::kMillisecond);

void BM_SalesLineReportYear(benchmark::State &state) {
    summariseYear<Tbbxsdmx>(state);
}
BENCHMARK(BM_SalesLineReportYear)->Unit(benchmark::kMillisecond);

// One keystroke of the quick filter over the year's sales, every row read already (the first
// keystroke reads the rest of the rows; see BM_SalesQueryYearAllRows).
void BM_SalesQueryFilterKeystroke(benchmark::State &state) {
    shop();
    Tbbxsd window;
    window.findChild<QDateEdit *>(u"DateTimePicker1"_s)->setDate(kYearAgo);
    window.summarise();
    auto *filter = window.findChild<QLineEdit *>(u"Edit1"_s);
    filter->setText(u"0000"_s);
    int i = 0;
    for (auto _ : state) {
        filter->setText(i++ % 2 ? u"00001"_s : u"00002"_s);
        benchmark::DoNotOptimize(window.grid()->footerText(u"ZJE"_s));
    }
    state.counters["rows"] = window.rowSet()->totalRowCount();
}
BENCHMARK(BM_SalesQueryFilterKeystroke)->Unit(benchmark::kMillisecond);

// The year's sales with every row read, as export, print and the first filter keystroke need.
void BM_SalesQueryYearAllRows(benchmark::State &state) {
    shop();
    Tbbxsd window;
    window.findChild<QDateEdit *>(u"DateTimePicker1"_s)->setDate(kYearAgo);
    for (auto _ : state) {
        window.summarise();
        window.rowSet()->fetchAll();
    }
    state.counters["rows"] = window.rowSet()->rowCount();
}
BENCHMARK(BM_SalesQueryYearAllRows)->Unit(benchmark::kMillisecond);

void BM_ProfitReportYear(benchmark::State &state) {
    Database &db = shop().db();
    for (auto _ : state) {
        const ProfitFigures f = ProfitReport::compute(db, kYearAgo, kToday);
        benchmark::DoNotOptimize(f[22]);
    }
}
BENCHMARK(BM_ProfitReportYear)->Unit(benchmark::kMillisecond);

// Opening the stock detail: the category tree, every article in stock, the footers.
void BM_StockDetailOpen(benchmark::State &state) {
    shop();
    for (auto _ : state) {
        auto *window = new TKC_KCDTB;
        benchmark::DoNotOptimize(window->grid()->footerText(u"BM"_s));
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StockDetailOpen)->Unit(benchmark::kMillisecond);

// The floor under it: the window's statement, its first 1,000 rows read through QtSql (the
// window reads the rest when idle), and its totals.
void BM_StockDetailBare(benchmark::State &state) {
    Database &db = shop().db();
    const ListStatement rows = StockDetail::allRows(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(StockDetail::totals(db, rows));
        QSqlQuery q = db.query(rows.sql, rows.values);
        const int fields = q.record().count();
        for (int r = 0; r < 1000 && q.next(); ++r)
            for (int i = 0; i < fields; ++i)
                benchmark::DoNotOptimize(q.value(i));
    }
}
BENCHMARK(BM_StockDetailBare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
