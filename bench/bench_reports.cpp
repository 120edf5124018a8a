// The report windows on a year of a busy shop: 100,000 articles, 50,000 sales with 500,000 lines
// (and as many purchase lines), each beside its bare SQL. --scale=10 (or QIMORA_BENCH_SCALE=10)
// makes the shop ten times as large: 1,000,000 articles and ten years of such documents, of
// which the reports read the last year. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/bench_reports [--scale=10]
// The shop is generated once per day and schema (see bench::BenchShop).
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
    // The shop of bench_overview: a year of history per unit of scale, of which the reports
    // read the last.
    static bench::BenchShop s([] {
        bench::BenchShopSize size = bench::scaled();
        size.days *= bench::benchScale();
        return size;
    }());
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

// The sales lines of the year as one statement into the window's row set (its first screen,
// the rest read while idle), beside the window's reading by pages of documents.
void BM_SalesLineReportYearOneStatement(benchmark::State &state) {
    Database &db = shop().db();
    const ListReportMember &member = *listReportMember(u"Tbbxsdmx"_s);
    const ListStatement rows = ListReports::rows(member, {kYearAgo, kToday});
    RowSetModel model;
    model.setColumns(member.rowSetColumns());
    model.setIncrementalLoading(true);
    for (auto _ : state) {
        model.load(db, rows.sql, rows.values);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SalesLineReportYearOneStatement)->Unit(benchmark::kMillisecond);

// The bare SQL of a list's first screen: its first 1,000 rows and the count and sums of the
// range, straight from the documents.
void firstScreenBare(benchmark::State &state, const QString &rows, const QString &sums) {
    Database &db = shop().db();
    for (auto _ : state) {
        QSqlQuery q = db.query(rows, {kYearAgo, kToday});
        int n = 0;
        while (n < 1000 && q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
        q.finish();
        QSqlQuery t = db.query(sums, {kYearAgo, kToday});
        benchmark::DoNotOptimize(t.next());
    }
}

void BM_SalesQueryYearBareSql(benchmark::State &state) {
    firstScreenBare(state, u"SELECT * FROM xsd_zb WHERE RQ BETWEEN ? AND ? ORDER BY RQ, ID"_s,
                    u"SELECT COUNT(*), SUM(ZSL), SUM(ZJE), SUM(SK), SUM(SS), SUM(QK), SUM(ZML) "
                    u"FROM xsd_zb WHERE RQ BETWEEN ? AND ?"_s);
}
BENCHMARK(BM_SalesQueryYearBareSql)->Unit(benchmark::kMillisecond);

void BM_SalesLineReportYearBareSql(benchmark::State &state) {
    firstScreenBare(state,
                    u"SELECT m.* FROM xsd_zb z JOIN xsd_mx m ON m.ID = z.ID WHERE z.SH = 'T' "
                    u"AND z.RQ BETWEEN ? AND ?"_s,
                    u"SELECT COUNT(*), SUM(SL), SUM(JE), SUM(JJ), SUM(ML) FROM xsd_mx WHERE ID IN "
                    u"(SELECT ID FROM xsd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?)"_s);
}
BENCHMARK(BM_SalesLineReportYearBareSql)->Unit(benchmark::kMillisecond);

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

// The bare SQL the profit report stands for: the nine sums straight from the documents.
void BM_ProfitReportYearBareSql(benchmark::State &state) {
    Database &db = shop().db();
    const QStringList sums{
        u"SELECT SUM(ZJE), SUM(SF), SUM(QK) FROM rkd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?"_s,
        u"SELECT SUM(ZJE), SUM(SF), SUM(QK), SUM(ZML) FROM xtd_zb WHERE SH = 'T' AND "
        u"RQ BETWEEN ? AND ?"_s,
        u"SELECT SUM(JE) FROM zcd_zb WHERE RQ BETWEEN ? AND ?"_s,
        u"SELECT SUM(ZJE), SUM(SS), SUM(QK) FROM thd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?"_s,
        u"SELECT SUM(JE) FROM czd_zb WHERE RQ BETWEEN ? AND ?"_s,
        u"SELECT SUM(ZJE), SUM(SK), SUM(QK), SUM(ZML) FROM xsd_zb WHERE SH = 'T' AND "
        u"RQ BETWEEN ? AND ?"_s,
        u"SELECT SUM(JE) FROM srd_zb WHERE RQ BETWEEN ? AND ?"_s,
        u"SELECT SUM(SS) FROM fkd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?"_s,
        u"SELECT SUM(SS), SUM(CS) FROM skd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?"_s};
    for (auto _ : state) {
        for (const QString &sql : sums) {
            QSqlQuery q = db.query(sql, {kYearAgo, kToday});
            benchmark::DoNotOptimize(q.next());
        }
    }
}
BENCHMARK(BM_ProfitReportYearBareSql)->Unit(benchmark::kMillisecond);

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
