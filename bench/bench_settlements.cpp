// Settlements on a generated shop (1,000 customers, 10,000 stored sales of other customers;
// QIMORA_BENCH_PG: on PostgreSQL): listing the open documents of a customer with 10,000
// approved open documents; approving (and cancelling) a receipt that settles 500 documents.
#include "core/DocumentKinds.h"
#include "data/Database.h"
#include "documents/framework/DocumentStore.h"
#include "documents/settlements/OpenDocuments.h"
#include "documents/settlements/SettlementApproval.h"
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// ID of the one receipt that shop() saves and both approval benchmarks work on.
const QString receipt = u"2000010100099999"_s;

// n approved sales of the customer, every one open.
void addOpenSales(Database &db, const QString &customer, const QString &prefix, int n) {
    // One transaction spans all n inserts, so the database does not have to commit each row on its
    // own. Nothing is kept until commit() at the end.
    Transaction tx(db);
    for (int i = 0; i < n; ++i) {
        // Each sale has 120 in total, 20 paid and 100 still owed, so its qk is not 0 and the
        // open-document query finds it. The number is padded to eight digits (B00000000,
        // B00000001), which makes text order equal insertion order, and the prefix keeps the IDs
        // of the two customers apart.
        db.exec(
            u"insert into xsd_zb (id,rq,khbm,khmc,jbr,zdr,zsl,zje,ss,qk,hk,bz,sh) "
            u"values (?,?,?,?,?,?,?,?,?,?,0,?,'T')"_s,
            {prefix + u"%1"_s.arg(i, 8, 10, QChar(u'0')), QDate(2024, 1, 1).addDays(i % 365),
             customer, u"客户"_s, u"经办"_s, u"制单"_s, 3.0, 120.0, 20.0, 100.0, QString()});
    }
    tx.commit();
}

struct Shop {
    std::unique_ptr<bench::BenchShop> shop;
};

Shop &shop() {
    // Built on the first call and then shared by every benchmark of the run, so whatever one of
    // them changes in the database is there for the next.
    static Shop s = [] {
        Shop made;
        bench::BenchShopSize size;
        size.articles = 1000;
        size.storedLines = 100000;  // 10,000 documents of other customers (and purchases)
        made.shop = std::make_unique<bench::BenchShop>(size);
        // The reference leads into the BenchShop on the heap, which stays where it is when the
        // owning Shop is returned.
        Database &db = made.shop->db();
        db.exec(u"insert into bm_kh (bm,mc) values ('KBIG','大客户'),('KPAY','结算客户')"_s);
        addOpenSales(db, u"KBIG"_s, u"B"_s, 10000);
        addOpenSales(db, u"KPAY"_s, u"P"_s, 500);
        const DocumentKind &skd = DocumentKinds::get(u"skd"_s);
        // The sales of KPAY must be stored before this reads them. The listed documents become the
        // lines of the receipt, and its SS is totalled from the same list, so header and lines
        // agree. The receipt is saved here without being approved.
        const QList<QVariantMap> lines = OpenDocuments::list(db, skd, u"KPAY"_s);
        DocumentStore(db, skd).save({{u"ID"_s, receipt},
                                     {u"KHBM"_s, u"KPAY"_s},
                                     {u"KHMC"_s, u"结算客户"_s},
                                     {u"SS"_s, OpenDocuments::settledTotal(lines)}},
                                    lines);
        return made;
    }();
    return s;
}

void BM_ListOpenDocumentsOf10000(benchmark::State &state) {
    Database &db = shop().shop->db();
    const DocumentKind &skd = DocumentKinds::get(u"skd"_s);
    for (auto _ : state) {
        const QList<OpenDocuments::OpenDocument> lines =
            OpenDocuments::documents(db, skd, u"KBIG"_s);
        // The receipt settles sales of KPAY, not of KBIG, so the count of 10,000 holds in whatever
        // order the benchmarks run.
        if (lines.size() != 10000)
            state.SkipWithError("documents missing");
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ListOpenDocumentsOf10000)->Unit(benchmark::kMillisecond);

// The statement alone, every row read, no lines made.
void BM_OpenDocumentsQueryAlone(benchmark::State &state) {
    Database &db = shop().shop->db();
    for (auto _ : state) {
        // The customer, approval and open-amount conditions match what addOpenSales() wrote, so
        // the same 10,000 sales come back and the time can be set beside the listing above.
        QSqlQuery q = db.query(
            u"select id,rq,jbr,zdr,zsl,zje,ss,qk,bz from xsd_zb where khbm=? and sh='T' and "
            u"qk<>0 order by id"_s,
            {u"KBIG"_s});
        if (bench::readEveryValue(q) != 10000)
            state.SkipWithError("documents missing");
    }
}
BENCHMARK(BM_OpenDocumentsQueryAlone)->Unit(benchmark::kMillisecond);

void BM_ApproveReceiptOf500Documents(benchmark::State &state) {
    Database &db = shop().shop->db();
    SettlementApproval approval(db, DocumentKinds::get(u"skd"_s));
    for (auto _ : state) {
        if (!approval.approve(receipt).ok())
            state.SkipWithError("approval failed");
        // Cancelling puts the receipt back to unapproved with the clock stopped. Each pass, and
        // the next benchmark on the shared shop, needs to start from that state.
        state.PauseTiming();
        if (!approval.unapprove(receipt).ok())
            state.SkipWithError("cancelling failed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApproveReceiptOf500Documents)->Unit(benchmark::kMillisecond);

// The mirror of the approval benchmark: approving is the untimed preparation and cancelling is
// timed. A pass again ends with the receipt unapproved.
void BM_UnapproveReceiptOf500Documents(benchmark::State &state) {
    Database &db = shop().shop->db();
    SettlementApproval approval(db, DocumentKinds::get(u"skd"_s));
    for (auto _ : state) {
        state.PauseTiming();
        if (!approval.approve(receipt).ok())
            state.SkipWithError("approval failed");
        state.ResumeTiming();
        if (!approval.unapprove(receipt).ok())
            state.SkipWithError("cancelling failed");
    }
}
BENCHMARK(BM_UnapproveReceiptOf500Documents)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
