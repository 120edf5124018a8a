// The offline till: a scan read from the local copy at 100,000 articles (beside the same scan
// on the account set itself), and the hand-over of 1,000 offline sales of three lines each.
// On the generated shop (QIMORA_BENCH_PG: the server on PostgreSQL).
#include "core/DocumentKinds.h"
#include "data/Database.h"
#include "documents/framework/GoodsLookup.h"
#include "documents/framework/LineDocument.h"
#include "documents/offline/HandOver.h"
#include "documents/offline/LocalCopy.h"
#include "documents/offline/OfflineTill.h"
#include "documents/offline/Outbox.h"
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

const DocumentKind &xsd() {
    return DocumentKinds::get(u"xsd"_s);
}

// The copy's file lies in the shop's folder. Members are destroyed in reverse order, so the copy's
// database goes before the shop that provides the folder; keep the shop declared first.
struct Shop {
    std::unique_ptr<bench::BenchShop> shop;
    QString copyFile;
    Database copy;
    QStringList barCodes;
};

// Built on the first call and shared by the benchmarks here. The static object is filled in place,
// and its shop pointer doubles as the mark that the work is done: later calls find it set and
// return at once.
Shop &shop() {
    static Shop made;
    if (made.shop)
        return made;
    made.shop = std::make_unique<bench::BenchShop>(bench::BenchShopSize{100000, 10000});
    QSqlQuery q = made.shop->db().query(
        u"select txm from bm_sp where kcsl<>0 and txm is not null order by bm"_s);
    while (q.next() && made.barCodes.size() < 5000)
        made.barCodes << q.value(0).toString();
    // The loop usually stops at 5,000 codes with rows still unread, so the statement is released
    // before the refresh works on the same connection.
    q.finish();
    made.copyFile = made.shop->folder() + u"/data/offline-copy.db"_s;
    LocalCopy::refresh(made.shop->db(), made.copyFile);
    if (!LocalCopy::open(made.copy, made.copyFile))
        qFatal("local copy not opened");
    // The search indexes are made by the first look-up, not timed here.
    GoodsLookup::count(made.shop->db(), xsd(), made.barCodes.value(0));
    GoodsLookup::count(made.copy, xsd(), made.barCodes.value(0));
    return made;
}

// Both scan benchmarks run this same loop, so their difference comes from the database alone. The
// list of codes must not be empty, since the index is taken modulo its size; after the last code
// it starts again at the first.
void scanOn(benchmark::State &state, Database &db) {
    const QStringList &codes = shop().barCodes;
    qsizetype i = 0;
    for (auto _ : state) {
        // A limit of 2 rather than 1 lets the check below tell a unique bar code from one that
        // several articles share.
        const QList<QVariantMap> rows =
            GoodsLookup::matches(db, xsd(), codes.at(i++ % codes.size()), 2);
        if (rows.size() != 1)
            state.SkipWithError("bar code not found once");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_ScanOnline(benchmark::State &state) {
    scanOn(state, shop().shop->db());
}
BENCHMARK(BM_ScanOnline)->Unit(benchmark::kMicrosecond);

void BM_ScanOffline(benchmark::State &state) {
    scanOn(state, shop().copy);
}
BENCHMARK(BM_ScanOffline)->Unit(benchmark::kMicrosecond);

// The refresh of the copy itself: 100,000 articles and 1,000 customers.
void BM_RefreshLocalCopy(benchmark::State &state) {
    // Written to a file of its own, so the copy that the offline scans hold open is left alone.
    for (auto _ : state)
        LocalCopy::refresh(shop().shop->db(), shop().shop->folder() + u"/data/refresh.db"_s);
}
BENCHMARK(BM_RefreshLocalCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

// 1,000 sales of three lines into the outbox (not timed), then handed over.
void BM_HandOver1000Sales(benchmark::State &state) {
    Database &server = shop().shop->db();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Outbox outbox;
        // Each pass opens a differently named file, beginning with outbox1.db.
        if (!outbox.open(shop().shop->folder() + u"/data/outbox%1.db"_s.arg(++round)))
            qFatal("outbox not opened");
        const QString series = outbox.series(u"B%1"_s.arg(round % 10));
        for (int s = 0; s < 1000; ++s) {
            QList<QVariantMap> lines;
            double total = 0;
            for (int l = 0; l < 3; ++l) {
                // Consecutive sales take consecutive articles: sale 0 has SP000001 to SP000003,
                // sale 999 ends at SP003000.
                const QString code = u"SP%1"_s.arg((s * 3 + l) % 100000 + 1, 6, 10, QChar(u'0'));
                lines << QVariantMap{{u"SPBM"_s, code}, {u"SPMC"_s, code}, {u"ZQDJ"_s, 5.0},
                                     {u"SL"_s, 1.0},    {u"ZK"_s, 1.0},    {u"DJ"_s, 5.0},
                                     {u"JE"_s, 5.0},    {u"JJ"_s, 3.0},    {u"ML"_s, 2.0}};
                total += 5;
            }
            // The header figures must agree with the three lines: quantity 3 x 1, amount 3 x 5 =
            // 15, ML 3 x 2 = 6. Only the amount follows the loop; ZSL and ZML are fixed and need
            // changing with the line count.
            outbox.add({{u"RQ"_s, QDate::currentDate()},
                        {u"KHBM"_s, u"LSKH"_s},
                        {u"KHMC"_s, u"零售客户"_s},
                        {u"JBR"_s, u"系统管理员"_s},
                        {u"ZDR"_s, u"系统管理员"_s},
                        {u"ZSL"_s, 3.0},
                        {u"ZJE"_s, total},
                        {u"SS"_s, total},
                        {u"SK"_s, total},
                        {u"ZL"_s, 0.0},
                        {u"QK"_s, 0.0},
                        {u"ZML"_s, 6.0},
                        {u"JF"_s, 0.0}},
                       lines, series);
        }
        state.ResumeTiming();
        const HandOver::Summary r = HandOver::run(server, outbox);
        if (r.posted != 1000)
            state.SkipWithError("not every sale was handed over");
    }
    state.counters["sales"] = 1000;
}
BENCHMARK(BM_HandOver1000Sales)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
    // QtSql needs an application object before it loads a driver; no widgets are used, so the core
    // one is enough.
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
