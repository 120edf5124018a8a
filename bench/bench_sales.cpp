// The counter: a scanned bar code on the sales window until its line, the totals, the payment
// split and the points are shown; approving a 50-line sale. On the generated shop of 100,000
// articles and 1,000,000 stored lines times the bench scale (--scale=N, QIMORA_BENCH_SCALE;
// QIMORA_BENCH_PG: on PostgreSQL); the scan also on a shop of 10,000 articles, to compare.
#include "core/DocumentKinds.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "documents/framework/GoodsLookup.h"
#include "documents/sales/ScaleBarcode.h"
#include "documents/sales/Txsd.h"
#include "support/BenchData.h"
#include "ui/Prompt.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// Swallows the success messages.
class SilentPrompt final : public PromptHandler {
public:
    QMessageBox::StandardButton show(const PromptRequest &) override { return QMessageBox::No; }
};

struct Counter {
    std::unique_ptr<bench::BenchShop> shop;
    QStringList barCodes;     // of articles in stock, each matching one article only
    QStringList scaleLabels;  // 2+5+5 weight labels of the weighed articles 10000 to 10099
};

// The counter's shop: the scaled bench shop, or (small) one of 10,000 articles. One shop at a
// time (the run has one session): asking for the other one replaces it.
Counter &counter(bool small = false) {
    static std::unique_ptr<Counter> current;
    static bool currentSmall = false;
    if (current && currentSmall == small)
        return *current;
    current.reset();
    current = std::make_unique<Counter>();
    currentSmall = small;
    Counter &c = *current;
    {
        Counter &made = c;
        made.shop = std::make_unique<bench::BenchShop>(
            small ? bench::BenchShopSize{.articles = 10000, .storedLines = 100000}
                  : bench::scaled());
        made.shop->db().exec(u"update bm_gsxx set xjf=10, mr_kh='KH000001', mr_khmc='散客'"_s);
        QSqlQuery q = made.shop->db().query(
            u"select txm from bm_sp where kcsl<>0 and txm is not null order by bm"_s);
        while (q.next() && made.barCodes.size() < 5000)
            made.barCodes << q.value(0).toString();
        for (int i = 0; i < 100; ++i) {
            const QString code = QString::number(10000 + i);
            made.shop->db().exec(
                u"insert into bm_sp (bm, mc, jp, lsj, jj, kcsl, kcje, cbjj) "
                "values (?, ?, ?, 20, 12, 500, 6000, 12)"_s,
                {code, u"散称 %1"_s.arg(i), u"sc%1"_s.arg(i)});
            const QString twelve = u"20"_s + code + u"%1"_s.arg(100 + i * 37, 5, 10, QChar(u'0'));
            made.scaleLabels << twelve + QString::number(ScaleBarcode::checkDigit(twelve));
        }
        // The search index is made (or checked) by the first quick selection, not timed here.
        GoodsLookup::ensureSearchIndex(made.shop->db());
    }
    return c;
}

std::unique_ptr<Txsd> counterWindow() {
    auto w = std::make_unique<Txsd>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->findChild<QWidget *>(u"CheckBox2"_s)->setProperty("checked", false);  // no print
    w->newDocument();
    return w;
}

void scan(Txsd &w, const QString &code) {
    w.findChild<QLineEdit *>(u"TXMXZ"_s)->setText(code);
    w.quickSelect();
}

// One scan: the line filled, totals, payment split and points shown. A new sale every 20
// scans, so the sale holds 0 to 19 lines as at a real counter.
// Arg 0: on the bench shop; 10000: on the shop of 10,000 articles (run first).
void BM_ScanOnSalesWindow(benchmark::State &state) {
    Counter &c = counter(state.range(0) == 10000);
    SilentPrompt prompt;
    Prompt::setHandler(&prompt);
    std::unique_ptr<Txsd> w = counterWindow();
    qsizetype i = 0;
    for (auto _ : state) {
        if (i % 20 == 19) {
            state.PauseTiming();
            w->setModified(false);
            w = counterWindow();
            state.ResumeTiming();
        }
        scan(*w, c.barCodes.at(i++ % c.barCodes.size()));
        benchmark::DoNotOptimize(w->findChild<QLineEdit *>(u"JF"_s)->text());
    }
    w->setModified(false);
    Prompt::setHandler(nullptr);
}
BENCHMARK(BM_ScanOnSalesWindow)->Arg(10000)->Arg(0)->Unit(benchmark::kMillisecond);

// The counter's own quick selection with every help of the till on: 数量*条码, merging repeated
// scans, scale labels, the drawer and the large figures.
void tillAllOn() {
    IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    for (const QString &key : {u"slcm"_s, u"hbsm"_s, u"cztm"_s, u"qx"_s, u"dxs"_s, u"qkxw"_s})
        ini.setFlag(u"sy"_s, key, true);
    ini.save();
}

void counterScans(benchmark::State &state, const QStringList &codes) {
    SilentPrompt prompt;
    Prompt::setHandler(&prompt);
    tillAllOn();
    std::unique_ptr<Txsd> w = counterWindow();
    QLineEdit *quick = w->findChild<QLineEdit *>(u"TXMXZ"_s);
    qsizetype i = 0;
    for (auto _ : state) {
        if (i % 20 == 19) {
            state.PauseTiming();
            w->setModified(false);
            w = counterWindow();
            quick = w->findChild<QLineEdit *>(u"TXMXZ"_s);
            state.ResumeTiming();
        }
        quick->setText(codes.at(i++ % codes.size()));
        if (!w->scan())
            state.SkipWithError("a scan added no line");
        benchmark::DoNotOptimize(w->findChild<QLineEdit *>(u"JF"_s)->text());
    }
    w->setModified(false);
    Prompt::setHandler(nullptr);
}

void BM_CounterScanAllOn(benchmark::State &state) {
    counterScans(state, counter().barCodes);
}
BENCHMARK(BM_CounterScanAllOn)->Unit(benchmark::kMillisecond);

// A scale label: parsed, its article found by code, the weight as quantity.
void BM_CounterScaleLabel(benchmark::State &state) {
    counterScans(state, counter().scaleLabels);
}
BENCHMARK(BM_CounterScaleLabel)->Unit(benchmark::kMillisecond);

// The share of the quick selection's queries in a scan: count, the one match, the article.
void BM_ScanQueriesOnly(benchmark::State &state) {
    Counter &c = counter();
    Database &db = c.shop->db();
    const DocumentKind &kind = DocumentKinds::get(u"xsd"_s);
    qsizetype i = 0;
    for (auto _ : state) {
        const QString code = c.barCodes.at(i++ % c.barCodes.size());
        const int n = GoodsLookup::count(db, kind, code);
        const QList<QVariantMap> rows = GoodsLookup::matches(db, kind, code, 1);
        benchmark::DoNotOptimize(GoodsLookup::article(db, rows.value(0).value(u"bm"_s).toString()));
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ScanQueriesOnly)->Unit(benchmark::kMillisecond);

// 审核通过 of a sale of 50 lines: save, SH and the four posting statements in one transaction,
// the approval state and the customer's terms read again.
void BM_Approve50LineSale(benchmark::State &state) {
    Counter &c = counter();
    SilentPrompt prompt;
    Prompt::setHandler(&prompt);
    qsizetype next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Txsd> w = counterWindow();
        for (int l = 0; l < 50; ++l)
            scan(*w, c.barCodes.at(next++ % c.barCodes.size()));
        state.ResumeTiming();
        w->approveDocument();
        state.PauseTiming();
        if (!w->isApproved())
            state.SkipWithError("the sale was not approved");
        w->setModified(false);
        w.reset();
        state.ResumeTiming();
    }
    Prompt::setHandler(nullptr);
}
BENCHMARK(BM_Approve50LineSale)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
