// The shared routines and the account set: short spellings of a long goods list, a new account
// set, and the generated benchmark shop itself.
//
//   bench_foundation --write-initials resources/bm_jp.txt
// writes the short-spelling initials a new account set loads into BM_JP (derived with ICU) and
// exits; run it when the ICU data or the derivation changes.
#include "core/ShortSpelling.h"
#include "data/AccountSet.h"
#include "data/ShortSpeller.h"
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

const QStringList &names() {
    static const QStringList all = bench::articleNames(100000);
    return all;
}

// ShortSpelling over 100,000 article names with BM_JP read through the connection (cached).
void BM_ShortSpelling100kNames(benchmark::State &state) {
    bench::BenchShop shop;
    ShortSpeller speller(shop.db());
    const QStringList &all = names();
    for (auto _ : state) {
        qsizetype letters = 0;
        for (const QString &n : all)
            letters += speller.spell(n).size();
        benchmark::DoNotOptimize(letters);
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_ShortSpelling100kNames)->Unit(benchmark::kMillisecond);

// The same without a table (every character within the fixed ranges or kept as it is).
void BM_ShortSpelling100kNamesNoTable(benchmark::State &state) {
    const QStringList &all = names();
    for (auto _ : state) {
        qsizetype letters = 0;
        for (const QString &n : all)
            letters += ShortSpelling(n).size();
        benchmark::DoNotOptimize(letters);
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_ShortSpelling100kNamesNoTable)->Unit(benchmark::kMillisecond);

// A new account set: schema, initial rows (one password hash), about 13,600 BM_JP rows.
void BM_CreateAccountSet(benchmark::State &state) {
    for (auto _ : state) {
        bench::BenchShop shop(false);
        AccountSet::create(shop.db());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreateAccountSet)->Unit(benchmark::kMillisecond)->Iterations(5);

// Deriving the initials with ICU, what a new account set would cost without the shipped table.
void BM_DeriveInitialTable(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(deriveInitialTable().size());
}
BENCHMARK(BM_DeriveInitialTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// The generated shop other benchmarks stand on: 100,000 articles, 1,000,000 stored lines.
void BM_CreateBenchShop(benchmark::State &state) {
    for (auto _ : state) {
        bench::BenchShop shop;
        bench::createBenchShop(shop.db(), int(state.range(0)), int(state.range(1)));
    }
}
BENCHMARK(BM_CreateBenchShop)
    ->Args({100000, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same shop taken from the file a first run left (copy and open).
void BM_OpenCachedBenchShop(benchmark::State &state) {
    bench::BenchShopSize size;
    { bench::BenchShop warm(size); }
    for (auto _ : state) {
        bench::BenchShop shop(size);
        benchmark::DoNotOptimize(shop.db().scalar(u"select count(*) from bm_sp"_s).toInt());
    }
}
BENCHMARK(BM_OpenCachedBenchShop)->Unit(benchmark::kMillisecond)->Iterations(3);

int writeInitials(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    const auto rows = deriveInitialTable();
    for (const auto &[character, letter] : rows)
        file.write((character + u'\t' + letter + u'\n').toUtf8());
    std::printf("%lld rows written to %s\n", static_cast<long long>(rows.size()), path);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-initials") == 0)
        return writeInitials(argv[2]);
    return qimora::bench::runBenchmarks(argc, argv);
}
