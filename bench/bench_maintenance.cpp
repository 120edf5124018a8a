// Export and import of the whole goods table bm_sp in both file types of the import and export
// window: 100,000 articles as "Dat"; as "Excel", the most rows one Excel 97-2003 worksheet holds
// (65,535 below the column names). Run: build/<dir>/bench/bench_maintenance
#include "maintenance/TableTransfer.h"
#include "support/BenchData.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using TableTransfer::Format;

namespace {

bench::BenchShopSize sizeOf(int articles) {
    return {.articles = articles, .storedLines = 1000};
}

int articlesFor(Format format) {
    return format == Format::Dat ? 100000 : TableTransfer::maxExcelRows;
}

// One shop per size, made once; the files go into a folder of their own.
struct Shop {
    explicit Shop(int articles) : shop(sizeOf(articles)) {}
    bench::BenchShop shop;
    QTemporaryDir files;
};

Shop &shopFor(Format format) {
    static Shop dat(articlesFor(Format::Dat));
    if (format == Format::Dat)
        return dat;
    static Shop excel(articlesFor(Format::Excel));
    return excel;
}

void BM_ExportGoods(benchmark::State &state) {
    const auto format = Format(state.range(0));
    Shop &s = shopFor(format);
    const QString file = s.files.filePath(u"bm_sp"_s + TableTransfer::suffix(format));
    for (auto _ : state)
        TableTransfer::exportTable(s.shop.db(), u"bm_sp"_s, file, format);
    state.counters["rows"] = articlesFor(format);
    state.SetLabel(format == Format::Dat ? "Dat" : "Excel");
}
BENCHMARK(BM_ExportGoods)
    ->Arg(int(Format::Dat))
    ->Arg(int(Format::Excel))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A replacing import: the table's rows deleted and the file's inserted, in one transaction.
void BM_ImportGoods(benchmark::State &state) {
    const auto format = Format(state.range(0));
    Shop &s = shopFor(format);
    const QString file = s.files.filePath(u"bm_sp"_s + TableTransfer::suffix(format));
    TableTransfer::exportTable(s.shop.db(), u"bm_sp"_s, file, format);
    for (auto _ : state)
        TableTransfer::importTable(s.shop.db(), u"bm_sp"_s, file, format,
                                   TableTransfer::Mode::Replace);
    state.counters["rows"] =
        double(s.shop.db().scalar(u"select count(*) from bm_sp"_s).toLongLong());
    state.SetLabel(format == Format::Dat ? "Dat" : "Excel");
}
BENCHMARK(BM_ImportGoods)
    ->Arg(int(Format::Dat))
    ->Arg(int(Format::Excel))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::runBenchmarks(argc, argv);
}
