// The document framework on the generated shop of 100,000 articles and 1,000,000 stored lines
// times the bench scale (--scale=N, QIMORA_BENCH_SCALE; QIMORA_BENCH_PG: on PostgreSQL): a scanned bar code on the purchase receipt until its line is
// posted and the totals shown; approving and cancelling a 1,000-line receipt; loading a
// 1,000-line receipt by number and saving it; MakeDocumentNumber; the quick selection's match
// alone; saving a new sale under a free or a just-taken number.
#include "core/DocumentKinds.h"
#include "data/Database.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/DocumentStore.h"
#include "documents/framework/GoodsLookup.h"
#include "documents/framework/LineDocument.h"
#include "documents/purchasing/Tpdd.h"
#include "documents/purchasing/Trkd.h"
#include "support/BenchData.h"
#include "ui/Prompt.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSqlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

class SilentPrompt final : public PromptHandler {
public:
    QMessageBox::StandardButton show(const PromptRequest &) override { return QMessageBox::No; }
};

const QString bigReceipt = u"2000010100099999"_s;

struct Shop {
    std::unique_ptr<bench::BenchShop> shop;
    QStringList barCodes;  // each matching one article only
    QStringList shortTexts;
};

Shop &shop() {
    static Shop s = [] {
        Shop made;
        made.shop = std::make_unique<bench::BenchShop>(bench::scaled());
        Database &db = made.shop->db();
        GoodsLookup::ensureSearchIndex(db);  // made once per account set
        db.exec(u"insert into bm_ghs (bm,mc) values ('GB1','供货商')"_s);
        db.exec(u"update bm_gsxx set mr_ghs='GB1', mr_ghsmc='供货商'"_s);
        QSqlQuery q = db.query(u"select bm,txm,jj from bm_sp where txm is not null order by bm"_s);
        QList<QVariantMap> lines;
        while (q.next()) {
            if (made.barCodes.size() < 5000)
                made.barCodes << q.value(1).toString();
            if (lines.size() < 1000)
                lines << QVariantMap{{u"SPBM"_s, q.value(0)},
                                     {u"SL"_s, 3.0},
                                     {u"DJ"_s, q.value(2)},
                                     {u"JE"_s, 3 * q.value(2).toDouble()}};
        }
        DocumentStore(db, DocumentKinds::get(u"rkd"_s))
            .save({{u"ID"_s, bigReceipt},
                   {u"GHSBM"_s, u"GB1"_s},
                   {u"GHSMC"_s, u"供货商"_s},
                   {u"ZJE"_s, 1000.0},
                   {u"QK"_s, 1000.0}},
                  lines);
        return made;
    }();
    return s;
}

std::unique_ptr<Trkd> receiptWindow() {
    auto w = std::make_unique<Trkd>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->findChild<QCheckBox *>(u"CheckBox2"_s)->setChecked(false);
    w->newDocument();
    return w;
}

// One scan on the purchase receipt: count, read, a new line filled, posted, totals shown. A new
// receipt every 50 scans.
void BM_ScanOnReceiptWindow(benchmark::State &state) {
    Shop &s = shop();
    SilentPrompt prompt;
    Prompt::setHandler(&prompt);
    std::unique_ptr<Trkd> w = receiptWindow();
    QLineEdit *box = w->findChild<QLineEdit *>(u"TXMXZ"_s);
    qsizetype i = 0;
    for (auto _ : state) {
        if (i % 50 == 49) {
            state.PauseTiming();
            w->setModified(false);
            w = receiptWindow();
            box = w->findChild<QLineEdit *>(u"TXMXZ"_s);
            state.ResumeTiming();
        }
        box->setText(s.barCodes.at(i++ % s.barCodes.size()));
        w->quickSelect();
        benchmark::DoNotOptimize(w->findChild<QLineEdit *>(u"YS"_s)->text());
    }
    if (w->lines()->rowCount() == 0)
        state.SkipWithError("no line was added");
    w->setModified(false);
    Prompt::setHandler(nullptr);
}
BENCHMARK(BM_ScanOnReceiptWindow)->Unit(benchmark::kMillisecond);

// "生成" on a stock-take: a line for every article in stock (all of the bench shop's).
void BM_GenerateStockTake(benchmark::State &state) {
    shop();
    SilentPrompt prompt;
    Prompt::setHandler(&prompt);
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Tpdd>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->newDocument();
        state.ResumeTiming();
        made = w->generate();
        state.PauseTiming();
        w->setModified(false);
        w.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = made;
    Prompt::setHandler(nullptr);
}
BENCHMARK(BM_GenerateStockTake)->Unit(benchmark::kMillisecond)->Iterations(2);

// The quick selection's count and rows alone, for a bar code (one match) and for a short
// spelling of three letters (many matches).
void BM_QuickMatch(benchmark::State &state) {
    Shop &s = shop();
    Database &db = s.shop->db();
    const DocumentKind &rkd = DocumentKinds::get(u"rkd"_s);
    const bool barCode = state.range(0) == 0;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString text = barCode ? s.barCodes.at(i++ % s.barCodes.size()) : u"KSF"_s;
        const int n = GoodsLookup::count(db, rkd, text);
        if (n == 1)
            benchmark::DoNotOptimize(GoodsLookup::matches(db, rkd, text, 1));
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_QuickMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 审核通过 then 取消审核 of the stored 1,000-line receipt (each: SH and the posting statements in
// one transaction).
void BM_Approve1000LineReceipt(benchmark::State &state) {
    Database &db = shop().shop->db();
    ApprovalRunner runner(db, DocumentKinds::get(u"rkd"_s));
    for (auto _ : state) {
        if (!runner.approve(bigReceipt).ok())
            state.SkipWithError("approval failed");
        state.PauseTiming();
        if (!runner.unapprove(bigReceipt).ok())
            state.SkipWithError("cancelling failed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Approve1000LineReceipt)->Unit(benchmark::kMillisecond);

void BM_Unapprove1000LineReceipt(benchmark::State &state) {
    Database &db = shop().shop->db();
    ApprovalRunner runner(db, DocumentKinds::get(u"rkd"_s));
    for (auto _ : state) {
        state.PauseTiming();
        if (!runner.approve(bigReceipt).ok())
            state.SkipWithError("approval failed");
        state.ResumeTiming();
        if (!runner.unapprove(bigReceipt).ok())
            state.SkipWithError("cancelling failed");
    }
}
BENCHMARK(BM_Unapprove1000LineReceipt)->Unit(benchmark::kMillisecond);

// The number box set to the 1,000-line receipt: lines, header and approval state loaded.
void BM_Load1000LineReceipt(benchmark::State &state) {
    shop();
    SilentPrompt prompt;
    Prompt::setHandler(&prompt);
    std::unique_ptr<Trkd> w = receiptWindow();
    for (auto _ : state) {
        w->setDocumentNumber(bigReceipt);
        if (w->lines()->rowCount() != 1000)
            state.SkipWithError("lines missing");
    }
    w->setModified(false);
    Prompt::setHandler(nullptr);
}
BENCHMARK(BM_Load1000LineReceipt)->Unit(benchmark::kMillisecond);

// SaveDocument of the 1,000-line receipt loaded in a widget-free document: the header and every
// line written again in one transaction.
void BM_Save1000LineReceipt(benchmark::State &state) {
    Database &db = shop().shop->db();
    LineDocument doc(db, DocumentKinds::get(u"rkd"_s));
    if (!doc.load(bigReceipt).ok || doc.lines()->rowCount() != 1000)
        state.SkipWithError("loading failed");
    for (auto _ : state) {
        doc.setHeaderValue(u"BZ"_s, u"改"_s);
        if (!doc.save().ok)
            state.SkipWithError("saving failed");
    }
}
BENCHMARK(BM_Save1000LineReceipt)->Unit(benchmark::kMillisecond);

void BM_MakeDocumentNumber(benchmark::State &state) {
    Database &db = shop().shop->db();
    const DocumentKind &xsd = DocumentKinds::get(u"xsd"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentNumber::make(db, xsd));
}
BENCHMARK(BM_MakeDocumentNumber)->Unit(benchmark::kMillisecond);

// 保存 of a new ten-line sale: under a free number (0), or under a number another till has just
// stored (1), which the save replaces by the next free one inside its transaction.
void BM_SaveNewSale(benchmark::State &state) {
    Database &db = shop().shop->db();
    const DocumentKind &xsd = DocumentKinds::get(u"xsd"_s);
    DocumentStore store(db, xsd);
    QList<QVariantMap> lines;
    for (int l = 0; l < 10; ++l)
        lines << QVariantMap{{u"SPBM"_s, u"SP%1"_s.arg(l)}, {u"SL"_s, 1}, {u"JE"_s, 2.5}};
    const QString number = u"2000010200000001"_s;
    const bool taken = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(u"delete from xsd_zb where id>=? and id<?"_s, {number, u"20000103"_s});
        db.exec(u"delete from xsd_mx where id>=? and id<?"_s, {number, u"20000103"_s});
        if (taken)
            store.save({{u"ID"_s, number}}, lines, true);
        state.ResumeTiming();
        store.save({{u"ID"_s, number}, {u"KHBM"_s, u"K1"_s}}, lines, true);
        if (store.savedNumber() != (taken ? u"2000010200000002"_s : number))
            state.SkipWithError("unexpected number");
    }
}
BENCHMARK(BM_SaveNewSale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
