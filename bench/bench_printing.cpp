// Printing and export speed: preparing a long document on its default template, exporting a
// large list to .xlsx and .xls, preparing 1,000 goods labels.
#include "support/BenchData.h"

#include "documents/printing/LabelPrint.h"
#include "report/ReportEngine.h"
#include "report/ReportRenderer.h"
#include "reportui/ExportToExcel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// Sales lines held in memory as the program's row models hold them: SPBM, SPMC, DW, ZQDJ, SL, ZK,
// DJ, JE, BZ, RQ.
class LinesModel final : public QAbstractTableModel {
public:
    explicit LinesModel(int rows) : m_rows(rows) {
        // The cells lie in one flat list, ten per row, filled row by row; data() depends on that
        // order. Widening to qsizetype before multiplying keeps the capacity from being worked out
        // in int.
        m_values.reserve(qsizetype(rows) * 10);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 10; ++c)
                m_values.append(make(r, c));
        }
    }
    // A valid parent is a cell, and the cells of a flat table have no children, so both counts are
    // 0 there.
    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : 10;
    }
    // Answers two roles per column: the field name under Qt::UserRole, the Chinese caption under
    // Qt::DisplayRole. Both arrays are indexed by the column numbers of make(), so a new or moved
    // column must change in all three places, and in the literal 10 used for the width.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char16_t *fields[] = {u"SPBM", u"SPMC", u"DW", u"ZQDJ", u"SL",
                                           u"ZK",   u"DJ",   u"JE", u"BZ",   u"RQ"};
        static const char16_t *titles[] = {u"商品编码", u"商品名称", u"单位", u"原价", u"数量",
                                           u"折扣",     u"单价",     u"金额", u"备注", u"日期"};
        if (o != Qt::Horizontal || section < 0 || section >= 10)
            return {};
        if (role == Qt::UserRole)
            return QString::fromUtf16(fields[section]);
        if (role == Qt::DisplayRole)
            return QString::fromUtf16(titles[section]);
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::EditRole && role != Qt::DisplayRole)
            return {};
        // Row 2, column 3 reads element 23. The index must be valid, as nothing is checked here.
        // Edit and display roles get the same typed value, so numbers and dates are not turned
        // into text.
        return m_values[qsizetype(index.row()) * 10 + index.column()];
    }

private:
    // Each value follows from the row number alone, so every run measures the same table.
    static QVariant make(int r, int column) {
        switch (column) {
            case 0:
                // Row 0 gives SP000001, row 99,999 gives SP100000, and row 100,000 starts again at
                // SP000001.
                return u"SP%1"_s.arg(r % 100000 + 1, 6, 10, QChar(u'0'));
            case 1:
                return bench::articleName(r % 5000 + 1);
            case 2:
                return u"个"_s;
            case 3:
                return 3.5 + r % 17;
            case 4:
                return double(1 + r % 9);
            case 5:
                return 0.95;
            case 6:
                return (3.5 + r % 17) * 0.95;
            case 7:
                // Repeats the expressions of price, discount and quantity so that the amount
                // agrees with the other columns: row 10 has 13.5 * 0.95 * 2 = 25.65. Change them
                // together.
                return (3.5 + r % 17) * 0.95 * (1 + r % 9);
            case 8:
                // Rows 0, 7, 14 and so on carry the remark; the others hold a null string, which
                // still makes a variant of string type.
                return r % 7 == 0 ? u"赠品"_s : QString();
            case 9:
                // Offsets 0 to 364 run from 1 January to 30 December, 2024 being a leap year.
                return QDate(2024, 1, 1).addDays(r % 365);
        }
        return {};
    }

    int m_rows;
    QList<QVariant> m_values;
};

// The source is built from the model's address. Callers declare the model first, so it is
// destroyed after the source.
TableSource sourceOf(const LinesModel &model) {
    TableSource s = TableSource::fromModel(&model);
    return s;
}

// Template, rows and header are set once before the loop, so the time is that of prepare() alone,
// repeated on the same engine.
void BM_PrepareDocument(benchmark::State &state) {
    LinesModel model(int(state.range(0)));
    const TableSource source = sourceOf(model);
    ReportEngine engine;
    engine.loadTemplate(u":/PrintFormat/xsd.frf"_s);
    engine.data().setMaster(source);
    // The total is a fixed figure and not the sum of the generated lines.
    engine.data().setHeader({{u"ID"_s, u"2024050600100001"_s},
                             {u"RQ"_s, QDate(2024, 5, 6)},
                             {u"KHMC"_s, u"零售客户"_s},
                             {u"ZJE"_s, 1000.0}});
    engine.data().setDataset(u"BM_GSXX"_s, {{u"GSMC"_s, u"好邻居超市"_s}});
    int pages = 0;
    for (auto _ : state) {
        pages = engine.prepare().pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrepareDocument)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State &state) {
    LinesModel model(int(state.range(0)));
    const TableSource source = sourceOf(model);
    // The second argument picks the format: nonzero for .xlsx, 0 for .xls.
    const SheetFormat format = state.range(1) ? SheetFormat::Xlsx : SheetFormat::Xls;
    // The folder is deleted when the function ends, so the file size has to be read before that.
    // Each pass writes to the same path, and from the second pass on the file is already there.
    QTemporaryDir dir;
    const QString path = dir.filePath(format == SheetFormat::Xlsx ? u"x.xlsx"_s : u"x.xls"_s);
    for (auto _ : state) {
        QString error;
        if (!exportTable(path, format, source, u"销售出库明细"_s, u"黑体"_s, 18, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
// The .xls run stops at 65,000 rows because a sheet of that format holds at most 65,536; title and
// headings need some of the rest.
BENCHMARK(BM_Export)->Args({100000, 1})->Args({65000, 0})->Unit(benchmark::kMillisecond);

// Preparing 1,000 goods labels (goal: under 1 s): the label rows read from bm_sp for 1,000
// articles, then the pages of the A4 sheet (3×8) or the 40×30 mm roll with their bar codes
// rendered into an image as the preview draws them.
void BM_PrepareLabels(benchmark::State &state) {
    // The 2,000 articles leave room for the 1,000 requested codes, SP000001 to SP001000.
    bench::BenchShopSize size;
    size.articles = 2000;
    size.storedLines = 100;
    bench::BenchShop shop(size);
    QList<LabelRequest> requests;
    for (int i = 1; i <= 1000; ++i)
        requests.append({u"SP%1"_s.arg(i, 6, 10, QChar(u'0')), 1});
    // Argument 1 takes the A4 sheet, 0 the roll.
    const QString file =
        state.range(0) ? u":/PrintFormat/spbq_a4.frf"_s : u":/PrintFormat/spbq.frf"_s;
    int pages = 0;
    for (auto _ : state) {
        // A new engine in each pass puts loading the template and reading the label rows inside
        // the measured time, unlike BM_PrepareDocument.
        ReportEngine engine;
        engine.loadTemplate(file);
        engine.data().setMasterRows(LabelPrint::labelRows(shop.db(), requests, 0));
        const PreparedReport &r = engine.prepare();
        pages = r.pageCount();
        QImage image(200, 300, QImage::Format_RGB32);  // the bar codes encoded and painted once
        // Declared after the image, so the painter is destroyed first; a painter must not outlive
        // the device it paints on.
        QPainter painter(&image);
        // The pages are painted over one another on the same small image, since only the cost of
        // drawing counts here.
        for (int p = 0; p < r.pageCount(); ++p)
            ReportRenderer::paintPage(painter, r, p, 0.5);
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrepareLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The label rows alone for 1,000 articles (QIMORA_BENCH_PG: on PostgreSQL).
void BM_LabelRows(benchmark::State &state) {
    bench::BenchShopSize size;
    size.articles = 2000;
    size.storedLines = 100;
    bench::BenchShop shop(size);
    QList<LabelRequest> requests;
    for (int i = 1; i <= 1000; ++i)
        requests.append({u"SP%1"_s.arg(i, 6, 10, QChar(u'0')), 1});
    for (auto _ : state) {
        // The check keeps a short result from passing as a fast one: 1,000 requests have to give
        // 1,000 rows.
        if (LabelPrint::labelRows(shop.db(), requests, 0).size() != 1000)
            state.SkipWithError("labels missing");
    }
}
BENCHMARK(BM_LabelRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return qimora::bench::windowBenchmarkMain(argc, argv);
}
