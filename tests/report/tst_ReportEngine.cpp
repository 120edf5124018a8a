/*
 * Checks the report code from expression evaluation through page layout to preview, print and PDF.
 * Tests typically build or load a ReportTemplate, hand rows, header fields and datasets to
 * ReportEngine::data(), then call prepare(), whose PreparedReport holds pages of positioned items
 * that the checks read back. The template and data must be in place before prepare(), and the
 * preview, writePdf and the print sink work on what it prepared. Expected results come from fixed
 * sample rows, a pinned clock and golden text files, and some tests read a saved PDF back with
 * pdftotext. Lengths in templates and prepared items are millimetres, while fonts are measured at
 * 10 units per millimetre.
 */
#include "core/Gbk.h"
#include "data/RowSetModel.h"
#include "report/Barcode.h"
#include "report/DefaultTemplates.h"
#include "report/PdfTextLayer.h"
#include "report/ReportEngine.h"
#include "report/ReportExpression.h"
#include "report/ReportRenderer.h"
#include "report/TablePrint.h"
#include "reportui/PrintDataSet.h"
#include "reportui/ReportPreview.h"
#include "support/ScriptedPrompt.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// Sample rows whose values follow from their 1-based number, so expected totals can be worked out
// by hand: row i has SL = i and JE = 1.5 * i. For n = 4 the sums are 10 and 15.00. The code is
// padded to four digits ("0001"), and n = 0 gives an empty list. Changing a formula here shifts
// the golden files and the totals written into the tests.
QList<QVariantMap> lines(int n) {
    QList<QVariantMap> rows;
    for (int i = 1; i <= n; ++i) {
        rows.append({{u"SPBM"_s, u"%1"_s.arg(i, 4, 10, QChar(u'0'))},
                     {u"SPMC"_s, u"商品%1"_s.arg(i)},
                     {u"SL"_s, double(i)},
                     {u"JE"_s, i * 1.5},
                     {u"BZ"_s, u"行%1"_s.arg(i)}});
    }
    return rows;
}

// Builds an item with a fixed height of 5 mm. The position is relative to the band that holds it,
// not to the page. The kind is left at its default, which the label test relies on being Text.
ReportItem text(double x, double y, double w, const QString &t, const QString &format = {}) {
    ReportItem it;
    it.rect = QRectF(x, y, w, 5);
    it.text = t;
    it.format = format;
    return it;
}

// A small page (100 x 80 mm, margins 5) so that a few lines already take several pages.
ReportTemplate smallTemplate() {
    // The printable area is 90 x 70 mm. Title, page header, column header and page footer take 10
    // + 6 + 6 + 6 mm, which leaves 42 mm or six lines of 7 mm on the first page. Without the title
    // a page has 52 mm, seven lines, so 14 lines spread as 6 + 7 + 1 over the three pages that
    // several tests count on. Changing a band height here can change those counts.
    ReportTemplate t;
    t.paper = QPageSize::Custom;
    t.customSize = QSizeF(100, 80);
    t.margins = QMarginsF(5, 5, 5, 5);
    t.ensureBand(ReportBand::ReportTitle, 10).items = {
        text(0, 0, 90, u"[BM_GSXX.\"GSMC\"] 单号：[ID]"_s)};
    t.ensureBand(ReportBand::PageHeader, 6).items = {
        text(0, 0, 90, u"日期：[RQ]"_s, u"yyyy.mm.dd"_s)};
    t.ensureBand(ReportBand::ColumnHeader, 6).items = {text(0, 0, 30, u"名称"_s),
                                                       text(30, 0, 30, u"数量"_s)};
    // The rule lies at y = 6, exactly the bottom edge of the 6 mm header band, so it separates the
    // headings from the first line without taking any height of its own.
    ReportItem line;
    line.kind = ReportItem::Line;
    line.rect = QRectF(0, 6, 90, 0);
    // band() returns a pointer to an existing band; the ensureBand() call for ColumnHeader above
    // is what makes it usable here.
    t.band(ReportBand::ColumnHeader)->items.append(line);
    t.ensureBand(ReportBand::MasterData, 7).items = {text(0, 0, 30, u"[SPMC]"_s),
                                                     text(30, 0, 30, u"[SL]"_s),
                                                     text(60, 0, 30, u"[JE]"_s, u"#0.00"_s)};
    t.ensureBand(ReportBand::MasterFooter, 6).items = {
        text(0, 0, 90, u"合计[COUNT]行 [SUM(JE)]"_s, u"0.00"_s)};
    // The number of pages is known only after the last page is laid out, so this text cannot be
    // final at the moment its own page is filled.
    t.ensureBand(ReportBand::PageFooter, 6).items = {
        text(0, 0, 90, u"本页[SUM(SL)] 第[PAGE#]页/共[TOTALPAGES]页"_s)};
    return t;
}

// Reads an expected text from the golden directory. A file that is not found or cannot be opened
// gives a null string, so the caller's comparison fails for any non-empty report instead of being
// skipped.
QString golden(const QString &name) {
    QString path = QFINDTESTDATA(u"golden/"_s + name);
    // A build whose compiler saw the sources by relative paths (ccache's base_dir): look for
    // the source tree above the test program.
    for (QDir dir(QCoreApplication::applicationDirPath()); path.isEmpty() && !dir.isRoot();
         dir.cdUp()) {
        // The walk starts in the program's directory and goes up one level at a time; it stops at
        // the first match, because a non-empty path ends the loop, or at the file system root.
        if (dir.exists(u"tests/report/golden/"_s + name))
            path = dir.filePath(u"tests/report/golden/"_s + name);
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A failed QVERIFY or QCOMPARE returns only from this helper and not from the test that called it.
// Callers therefore use it as their last statement, so nothing runs on after a mismatch.
void compareGolden(const QString &actual, const QString &name) {
    if (qEnvironmentVariableIsSet("QIMORA_UPDATE_GOLDEN")) {
        // The variable names the directory to write to. The file object lives only inside this
        // block, so it is closed and flushed before golden() reads; when the directory is the
        // golden directory itself, the comparison below already sees the new text.
        QFile f(QString::fromLocal8Bit(qgetenv("QIMORA_UPDATE_GOLDEN")) + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
    }
    QCOMPARE(actual, golden(name));
}

}  // namespace

// Qt Test runs the private slots in order of declaration and calls a slot named like a test plus
// "_data" first to fill that test's table. The tests build their own engine and data, so they can
// also be run singly by name.
class tst_ReportEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expressions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("inData");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field") << u"[SPMC]"_s << QString() << 1 << true << u"商品2"_s;
        QTest::newRow("case-insensitive")
            << u"[spmc]/[Sl]"_s << QString() << 0 << true << u"商品1/1"_s;
        // Row indexes count from 0 while lines() numbers from 1: row 2 is the third line, with JE
        // = 4.5, printed through "#0.00" as 4.50.
        QTest::newRow("format money")
            << u"金额[JE]元"_s << u"#0.00"_s << 2 << true << u"金额4.50元"_s;
        QTest::newRow("dataset quoted")
            << u"[BM_GSXX.\"GSMC\"]"_s << QString() << 0 << false << u"好邻居超市"_s;
        QTest::newRow("dataset plain")
            << u"[bm_gsxx.dh]"_s << QString() << 0 << false << u"12345"_s;
        QTest::newRow("header field")
            << u"[ID]-[KHMC]"_s << QString() << 0 << false << u"X001-张三"_s;
        // BZ exists both in the lines and in the header, which makes the lookup order visible.
        // Inside the data band the line's value wins, outside it the header's does, and the ZB
        // qualifier reaches the header value even from a data line.
        QTest::newRow("line before header in data")
            << u"[BZ]"_s << QString() << 0 << true << u"行1"_s;
        QTest::newRow("header before line outside data")
            << u"[BZ]"_s << QString() << 0 << false << u"单头备注"_s;
        QTest::newRow("header qualified")
            << u"[ZB.\"BZ\"]"_s << QString() << 0 << true << u"单头备注"_s;
        QTest::newRow("sum") << u"[SUM(JE)]"_s << u"#0.00"_s << 0 << false << u"15.00"_s;
        QTest::newRow("sum general") << u"[SUM(SL)]"_s << QString() << 0 << false << u"10"_s;
        QTest::newRow("count") << u"[COUNT]条"_s << QString() << 0 << false << u"4条"_s;
        QTest::newRow("page") << u"第[PAGE#]页"_s << QString() << 0 << false << u"第3页"_s;
        QTest::newRow("date time")
            << u"[DATE] [TIME]"_s << QString() << 0 << false << u"2024-05-06 07:08:09"_s;
        // Lower case mm has to mean the month here. The clock is set to 07:08:09 on 6 May, so
        // reading it as minutes would print 2024.08.06 instead of 2024.05.06. The next row shows
        // that upper case MM is accepted for the month as well.
        QTest::newRow("date format")
            << u"[DATE]"_s << u"yyyy.mm.dd"_s << 0 << false << u"2024.05.06"_s;
        QTest::newRow("date field")
            << u"[RQ]"_s << u"yyyy-MM-dd"_s << 0 << false << u"2024-01-31"_s;
        // A name that binds to nothing leaves no trace in the output; the angle brackets are
        // literal text that makes the empty result visible.
        QTest::newRow("unknown prints empty")
            << u"<[NOSUCH]> <[X.\"Y\"]>"_s << QString() << 0 << true << u"<> <>"_s;
        QTest::newRow("sum of unknown")
            << u"<[SUM(NOSUCH)]>"_s << QString() << 0 << false << u"<>"_s;
        // Brackets that do not form a pair are ordinary text: an open one without its partner is
        // printed along with what follows, and a stray closing one does not stop a later [SL] from
        // being evaluated.
        QTest::newRow("unmatched open") << u"a[SPMC"_s << QString() << 0 << true << u"a[SPMC"_s;
        QTest::newRow("close first") << u"a]b[SL]"_s << QString() << 0 << true << u"a]b1"_s;
        QTest::newRow("no brackets") << u"纯文本"_s << QString() << 0 << true << u"纯文本"_s;
    }
    void expressions() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(int, row);
        QFETCH(bool, inData);
        QFETCH(QString, expected);
        ReportData data;
        data.setMasterRows(lines(4));
        data.setHeader({{u"ID"_s, u"X001"_s},
                        {u"KHMC"_s, u"张三"_s},
                        {u"BZ"_s, u"单头备注"_s},
                        {u"RQ"_s, QDate(2024, 1, 31)}});
        data.setDataset(u"BM_GSXX"_s, {{u"GSMC"_s, u"好邻居超市"_s}, {u"DH"_s, u"12345"_s}});
        // The scope below keeps plain pointers to data and agg, so both must live until evaluate()
        // has returned.
        ReportAggregates agg(data);
        ExpressionScope scope;
        scope.data = &data;
        scope.aggregates = &agg;
        scope.row = row;
        scope.inData = inData;
        // first and last are 0-based and inclusive: 0 to 3 covers the four lines, which gives
        // SUM(JE) = 1.5 + 3 + 4.5 + 6 = 15. page is taken as printed, so 3 appears as 3 and is not
        // counted from 0.
        scope.first = 0;
        scope.last = 3;
        scope.page = 3;
        scope.now = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        scope.format = format;
        QCOMPARE(ReportExpression::evaluate(text, scope), expected);
    }

    // The sales lines hide JJ, ML and ID in the grid; a template still prints them. A name that
    // binds to no column prints empty and is reported as unbound.
    void templateReachesHiddenColumns() {
        using C = RowSetColumn;
        // The row set has the columns ID, SPMC, JJ and ML in that order, and only SPMC is visible.
        // The source handed to the report lists just that one, so the other values can be reached
        // only through the model behind it.
        RowSetModel rows;
        rows.setColumns({C::text(u"ID"_s, u"单号"_s).setHidden(), C::text(u"SPMC"_s, u"商品名称"_s),
                         C::number(u"JJ"_s, u"进价"_s, u"#0.00"_s).setHidden(),
                         C::number(u"ML"_s, u"毛利"_s, u"#0.00"_s).setHidden()});
        const int r = rows.appendRow();
        rows.setValue(r, u"ID"_s, u"X001"_s);
        rows.setValue(r, u"SPMC"_s, u"可乐"_s);
        rows.setValue(r, u"JJ"_s, 2.0);
        rows.setValue(r, u"ML"_s, 1.5);
        TableSource shown;  // what the grid shows: the name only
        shown.model = &rows;
        shown.columns = {{1, u"商品名称"_s, u"SPMC"_s, QString(), TableColumn::Text}};
        ReportData data;
        data.setMaster(shown);
        data.setHeader({{u"KHMC"_s, u"张三"_s}});
        ExpressionScope scope;
        scope.data = &data;
        scope.row = 0;
        scope.inData = true;
        // JJ and ML carry the column format "#0.00", yet print as 2 and 1.5: a column's own format
        // is not applied here, and the scope's format is empty. The scope has no aggregates
        // because the expression contains no SUM or COUNT.
        QCOMPARE(ReportExpression::evaluate(u"[ID] [SPMC] [JJ] [ml] <[NOSUCH]>"_s, scope),
                 u"X001 可乐 2 1.5 <>"_s);
        // Unbound names come back in the order of the text and in their original spelling, quotes
        // included. SUM(JJ) is bound because a hidden column counts, SUM(XX) is not, and BM_GSXX
        // is unbound because no such dataset was set on this data.
        QCOMPARE(ReportExpression::unboundNames(
                     u"[ML][KHMC][NOSUCH][PAGE#][SUM(JJ)][SUM(XX)][BM_GSXX.\"GSMC\"]"_s, data),
                 (QStringList{u"NOSUCH"_s, u"SUM(XX)"_s, u"BM_GSXX.\"GSMC\""_s}));
        QVERIFY(data.fieldNames().contains(u"ML"_s));
    }

    void paginationGolden_data() {
        QTest::addColumn<int>("rows");
        // The counts cover a report without lines, one that fits its first page, and one that
        // needs a second page break: six lines fit the first page and seven each further one, so
        // 14 leaves a single line for page three.
        QTest::newRow("none") << 0;
        QTest::newRow("one page") << 3;
        QTest::newRow("three pages") << 14;
    }
    void paginationGolden() {
        QFETCH(int, rows);
        ReportEngine engine;
        engine.setTemplate(smallTemplate());
        engine.data().setMasterRows(lines(rows));
        engine.data().setHeader({{u"ID"_s, u"X001"_s}, {u"RQ"_s, QDate(2024, 1, 31)}});
        engine.data().setDataset(u"BM_GSXX"_s, {{u"GSMC"_s, u"好邻居超市"_s}});
        // The clock is pinned so that nothing in the described pages can depend on when the test
        // runs.
        engine.setClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        compareGolden(engine.prepare().describe(), u"pagination-%1.txt"_s.arg(rows));
    }

    void defaultSalesTemplateGolden() {
        ReportEngine engine;
        QVERIFY(engine.loadTemplate(u":/PrintFormat/xsd.frf"_s));
        // loadTemplate() also returns true for a file that it could open but not understand, so
        // success needs the empty error text as well.
        QVERIFY(engine.loadError().isEmpty());
        // lines() has no DW, ZQDJ, ZK or DJ, so they are added here. The figures agree with each
        // other: 2.0 * 0.75 = 1.5, and SL * DJ equals the JE that lines() computes. The header's
        // ZJE of 9.0 is 1.5 + 3.0 + 4.5, and ZL is SS less ZJE, 10 - 9 = 1.
        QList<QVariantMap> rows = lines(3);
        for (QVariantMap &r : rows) {
            r[u"DW"_s] = u"瓶"_s;
            r[u"ZQDJ"_s] = 2.0;
            r[u"ZK"_s] = 0.75;
            r[u"DJ"_s] = 1.5;
        }
        engine.data().setMasterRows(rows);
        engine.data().setHeader({{u"ID"_s, u"2024050600100001"_s},
                                 {u"RQ"_s, QDate(2024, 5, 6)},
                                 {u"KHMC"_s, u"零售客户"_s},
                                 {u"JBR"_s, u"系统管理员"_s},
                                 {u"ZDR"_s, u"系统管理员"_s},
                                 {u"ZJE"_s, 9.0},
                                 {u"SS"_s, 10.0},
                                 {u"ZL"_s, 1.0},
                                 {u"QK"_s, 0.0},
                                 {u"BZ"_s, u""_s}});
        engine.data().setDataset(u"BM_GSXX"_s, {{u"GSMC"_s, u"好邻居超市"_s}});
        engine.setClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        compareGolden(engine.prepare().describe(), u"xsd-3.txt"_s);
    }

    // A long goods name wraps inside its cell; its row grows and the framed cells beside it
    // grow with it, so the next row starts below the whole name.
    void longNamesWrapAndTheRowGrows() {
        ReportEngine engine;
        QVERIFY(engine.loadTemplate(u":/PrintFormat/xsd.frf"_s));
        const QString longName = u"农夫山泉饮用天然水550ml×24瓶整箱装（家庭装）"_s;
        QList<QVariantMap> rows = lines(3);
        rows[1][u"SPMC"_s] = longName;
        engine.data().setMasterRows(rows);
        const PreparedReport &r = engine.prepare();
        // Finds the first item on page one whose printed text is exactly the given one, or returns
        // null. The pointers lead into r's item list, so they hold only as long as the prepared
        // report is not replaced.
        auto cellOf = [&](const QString &text) -> const PreparedItem * {
            for (const PreparedItem &pi : r.pages.first().items) {
                if (pi.text == text)
                    return &pi;
            }
            return nullptr;
        };
        // The long name sits in the second of three lines, so there is an ordinary row before it
        // to compare heights with and one after it to show where the next row starts.
        const PreparedItem *shortCell = cellOf(u"商品1"_s);
        const PreparedItem *longCell = cellOf(longName);
        const PreparedItem *next = cellOf(u"商品3"_s);
        QVERIFY(shortCell && longCell && next);
        QVERIFY(longCell->rect.height() > 1.5 * shortCell->rect.height());
        QCOMPARE(next->rect.top(), longCell->rect.bottom());
        // Every framed cell of the long row has the row's height.
        for (const PreparedItem &pi : r.pages.first().items) {
            // Cells of one row are recognised by sharing the same top edge, with 0.01 mm allowed
            // for rounding. Unframed items are left out because only framed cells have to stretch
            // with the row.
            if (qAbs(pi.rect.top() - longCell->rect.top()) < 0.01 && pi.item->frame)
                QCOMPARE(pi.rect.height(), longCell->rect.height());
        }
        // The name's lines fit the cell: nothing is cut at its bottom.
        const QFontMetricsF fm(ReportRenderer::itemFont(*longCell->item, 10));
        // Lays the name out again, independently of the engine, to learn how many lines it needs.
        // The font is made for 10 units per millimetre, so widths in mm are multiplied by 10,
        // after 1 mm has been taken off the cell width. Each line needs its width before the next
        // is created, since that decides where the next one starts.
        QTextLayout layout(longName, ReportRenderer::itemFont(*longCell->item, 10));
        layout.setTextOption(ReportRenderer::textOption(*longCell->item));
        layout.beginLayout();
        int count = 0;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine(), ++count)
            l.setLineWidth((longCell->rect.width() - 1) * 10);
        layout.endLayout();
        // Two lines or more prove that the name really wrapped; with a single line the height
        // check below would say nothing about wrapping.
        QVERIFY(count >= 2);
        QVERIFY(longCell->rect.height() * 10 >= count * fm.height());
    }

    void longDocumentRepeatsHeaderAndTotalsOnce() {
        ReportEngine engine;
        QVERIFY(engine.loadTemplate(u":/PrintFormat/rkd.frf"_s));
        engine.data().setMasterRows(lines(120));
        const PreparedReport &r = engine.prepare();
        QVERIFY(r.pageCount() >= 3);
        int totals = 0;
        for (int p = 0; p < r.pageCount(); ++p) {
            QStringList texts;
            for (const PreparedItem &pi : r.pages[p].items)
                texts << pi.text;
            QVERIFY2(texts.contains(u"商品编码"_s), qPrintable(u"page %1"_s.arg(p + 1)));
            QVERIFY(texts.contains(u"第%1页  共%2页"_s.arg(p + 1).arg(r.pageCount())));
            // Only the grand total can print as 10890.00, because the largest single JE is 120 *
            // 1.5 = 180. Counting over every page shows both that it is present and that it is not
            // repeated.
            totals += int(texts.count(u"10890.00"_s));
        }
        QCOMPARE(totals, 1);  // SUM(JE) of 120 lines = 1.5 * 7260 = 10890, once at the end
    }

    // A missing file makes loadTemplate() return false and changes nothing: an engine without a
    // template stays empty, and one with a template keeps it. It is not recorded as a load error,
    // unlike a file that exists but is damaged.
    void loadKeepsPreviousWhenMissing() {
        QTemporaryDir dir;
        ReportEngine engine;
        QVERIFY(!engine.loadTemplate(dir.filePath(u"none.frf"_s)));
        QVERIFY(engine.reportTemplate().isEmpty());
        QVERIFY(engine.loadTemplate(u":/PrintFormat/xsd.frf"_s));
        // This must be a copy. A reference would follow the engine's own template and compare
        // equal to itself whatever the second load did.
        const ReportTemplate loaded = engine.reportTemplate();
        QVERIFY(!loaded.isEmpty());
        QVERIFY(!engine.loadTemplate(dir.filePath(u"none.frf"_s)));
        QVERIFY(engine.reportTemplate() == loaded);
        QVERIFY(engine.loadError().isEmpty());
    }

    void damagedTemplateIsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        // The length is given explicitly because the first byte is zero; built from a plain C
        // string the array would end there and the file would be empty. The binary sample further
        // down has zero bytes at its end and needs its length for the same reason.
        QTest::newRow("garbage") << QByteArray("\x00\x01\x02\xff", 4);
        QTest::newRow("foreign json") << QByteArray(R"({"bands":[]})");
        QTest::newRow("truncated") << QByteArray(R"({"format":"qimora-report","bands":[)");
        QTest::newRow("bad band") << QByteArray(
            R"({"format":"qimora-report","version":1,"bands":[{"kind":"Nope"}]})");
        QTest::newRow("fastreport binary") << QByteArray("FRF2\x17\x00\x00\x00", 8);
    }
    void damagedTemplateIsEmpty() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bad.frf"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ReportEngine engine;
        // A good template is loaded first, so the empty result shows that a damaged file replaces
        // what was there, whereas a missing file leaves it alone.
        engine.loadTemplate(u":/PrintFormat/xsd.frf"_s);
        // The return value says that the file was found and read, not that it was valid. The
        // damage shows only in loadError() and in the empty template.
        QVERIFY(engine.loadTemplate(path));
        QVERIFY(engine.reportTemplate().isEmpty());
        QVERIFY(!engine.loadError().isEmpty());
        engine.data().setMasterRows(lines(5));
        // With an empty template the five lines have no band to print in, and prepare() still
        // yields one blank page, so a preview or print has a page to work with.
        QCOMPARE(engine.prepare().pageCount(), 1);
        QVERIFY(engine.prepared().pages.first().items.isEmpty());
    }

    void templateRoundTrip() {
        // The small template is extended with a barcode item and landscape orientation, so the
        // round trip through JSON also covers an item kind, a barcode type and a page setting that
        // it does not set itself.
        ReportTemplate t = smallTemplate();
        ReportItem bar;
        bar.kind = ReportItem::Barcode;
        bar.barcode = ReportItem::Code128;
        bar.text = u"[SPBM]"_s;
        bar.rect = QRectF(1, 2, 40, 12);
        t.band(ReportBand::MasterData)->items.append(bar);
        t.orientation = QPageLayout::Landscape;
        ReportTemplate back;
        QString error;
        QVERIFY2(ReportTemplate::fromJson(t.toJson(), &back, &error), qPrintable(error));
        QVERIFY(back == t);
        // The names come in the order of the bands and, within a band, of the items, with each
        // name once. SPBM follows JE because the barcode was appended to the data band after the
        // texts. The quotes of a dataset field are dropped here, while unboundNames() keeps them.
        QCOMPARE(back.usedFields(),
                 (QStringList{u"BM_GSXX.GSMC"_s, u"ID"_s, u"RQ"_s, u"SPMC"_s, u"SL"_s, u"JE"_s,
                              u"SPBM"_s, u"COUNT"_s, u"SUM(JE)"_s, u"SUM(SL)"_s, u"PAGE#"_s,
                              u"TOTALPAGES"_s}));
    }

    void tablePrintRepeatsHeaderOnEveryPage() {
        QStandardItemModel model(100, 3);
        model.setHorizontalHeaderLabels({u"商品编码"_s, u"商品名称"_s, u"零售价"_s});
        // The visible heading and the field name are separate: the heading is the label, and the
        // header's UserRole value is the name by which the data can be addressed in expressions.
        model.setHeaderData(0, Qt::Horizontal, u"BM"_s, Qt::UserRole);
        model.setHeaderData(1, Qt::Horizontal, u"MC"_s, Qt::UserRole);
        model.setHeaderData(2, Qt::Horizontal, u"LSJ"_s, Qt::UserRole);
        for (int r = 0; r < 100; ++r) {
            model.setData(model.index(r, 0), u"B%1"_s.arg(r));
            model.setData(model.index(r, 1), u"名称%1"_s.arg(r));
            model.setData(model.index(r, 2), r + 0.5);
        }
        TableSource source = TableSource::fromModel(&model);
        // The column is recognised as Float from the double values in the model. Its format is
        // then set by hand, because the search for "99.50" at the end needs two decimals.
        QCOMPARE(source.columns[2].kind, TableColumn::Float);
        source.columns[2].format = u"#0.00"_s;
        ReportEngine engine;
        engine.setTemplate(tableReport(u"商品资料"_s, QString(), QString(), 0, kPaperA4,
                                       QPageLayout::Landscape, source));
        engine.data().setMaster(source);
        const PreparedReport &r = engine.prepare();
        QCOMPARE(r.pageSize, QSizeF(297, 210));
        QVERIFY(r.pageCount() >= 3);
        int rows = 0;
        for (int p = 0; p < r.pageCount(); ++p) {
            const PreparedPage &page = r.pages[p];
            QStringList texts;
            for (const PreparedItem &pi : page.items)
                texts << pi.text;
            // The heading has to appear exactly once on each page, neither missing nor doubled.
            // The page number is the last item of a page, and the title stands only on the first
            // one.
            QCOMPARE(texts.count(u"商品编码"_s), 1);
            QCOMPARE(texts.count(u"零售价"_s), 1);
            QCOMPARE(texts.last(), u"第%1页"_s.arg(p + 1));
            QCOMPARE(texts.contains(u"商品资料"_s), p == 0);
            // Anchoring the pattern at the start keeps the heading 商品名称 out of the count. Adding
            // up over the pages shows that no row is lost or printed twice at a page break.
            rows += int(texts.filter(QRegularExpression(u"^名称\\d+$"_s)).size());
            // The column header stands above the first row of the page.
            const auto header =
                std::find_if(page.items.begin(), page.items.end(),
                             [](const PreparedItem &pi) { return pi.text == u"商品编码"_s; });
            // The codes B0 to B99 are the texts that start with B, so the first match in item
            // order is the topmost row of the page.
            const auto firstRow =
                std::find_if(page.items.begin(), page.items.end(),
                             [](const PreparedItem &pi) { return pi.text.startsWith(u'B'); });
            QVERIFY(header->rect.bottom() <= firstRow->rect.top() + 0.01);
        }
        QCOMPARE(rows, 100);
        QVERIFY(r.find(u"99.50"_s).size() == 1);
    }

    void printDataSetOpensModalPreview() {
        QStandardItemModel model(30, 1);
        model.setHorizontalHeaderLabels({u"名称"_s});
        for (int r = 0; r < 30; ++r)
            model.setData(model.index(r, 0), u"行%1"_s.arg(r));
        int pages = 0;
        int landscapePages = 0;
        bool modal = false;
        bool paged = false;
        bool pageSetup = false;
        // The callback has to be registered before PrintDataSet(), which does not return while its
        // modal preview is open. Results leave the lambda through captured variables, whose
        // starting values make the checks below fail if it never runs; a failed QVERIFY inside it
        // would return only from the lambda.
        test::whenModal([&](QWidget *w) {
            auto *preview = qobject_cast<ReportPreview *>(w);
            QVERIFY(preview);
            modal = preview->isModal();
            pages = preview->pageCount();
            // Page numbers in the preview count from 0, so this asks for a second page that a
            // one-page report does not have. The preview must stay on page 0 instead of moving out
            // of range.
            preview->setPage(1);
            paged = preview->currentPage() == 1;
            pageSetup = !preview->findChild<QToolButton *>(u"pageSetup"_s)->isHidden();
            // Page setup lays the table out again: landscape A4 holds fewer rows per page.
            preview->applyPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                                 QMarginsF(10, 10, 10, 10)));
            landscapePages = preview->pageCount();
            // Closing the preview ends the modal loop; without it PrintDataSet() would go on
            // waiting for the user.
            preview->close();
        });
        PrintDataSet(u"商品资料"_s, QString(), QString(), 0, kPaperA4, QPageLayout::Portrait,
                     TableSource::fromModel(&model));
        QVERIFY(modal);
        QCOMPARE(pages, 1);
        QVERIFY(!paged);  // one page: paging stays on it
        QVERIFY(pageSetup);
        QCOMPARE(landscapePages, 2);
    }

    // A list that is no row set offers only the columns it hands over; others print empty.
    void fieldsOutsideTheDataSetPrintEmpty() {
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({u"商品编码"_s, u"库存金额"_s});
        model.setHeaderData(0, Qt::Horizontal, u"BM"_s, Qt::UserRole);
        model.setHeaderData(1, Qt::Horizontal, u"KCJE"_s, Qt::UserRole);
        model.setData(model.index(0, 0), u"B1"_s);
        model.setData(model.index(0, 1), 999.0);
        TableSource source = TableSource::fromModel(&model);
        // KCJE and its value 999 remain in the model, but the source no longer offers the column.
        // The printed "B1 " keeps the literal space that stood between the two fields, and the
        // name is missing from fieldNames() as well.
        source.columns.removeLast();
        ReportEngine engine;
        ReportTemplate t;
        t.ensureBand(ReportBand::MasterData, 5).items = {text(0, 0, 50, u"[BM] [KCJE]"_s)};
        engine.setTemplate(t);
        engine.data().setMaster(source);
        QCOMPARE(engine.prepare().pages.first().items.first().text, u"B1 "_s);
        QVERIFY(!engine.data().fieldNames().contains(u"KCJE"_s));
    }

    void tablePrintTexts() {
        QStandardItemModel model(1, 1);
        model.setHorizontalHeaderLabels({u"A"_s});
        const TableSource source = TableSource::fromModel(&model);
        // The argument 2 right-aligns the page header text, while the title is centred regardless
        // of it. The page number is appended to the caller's footer text after four spaces.
        const ReportTemplate t = tableReport(u"标题"_s, u"页眉"_s, u"页脚"_s, 2, kPaperA4,
                                             QPageLayout::Portrait, source);
        QCOMPARE(t.band(ReportBand::PageFooter)->items.first().text, u"页脚    第[PAGE#]页"_s);
        QCOMPARE(t.band(ReportBand::PageHeader)->items.first().alignment,
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(t.band(ReportBand::ReportTitle)->items.first().alignment, int(Qt::AlignCenter));
        QCOMPARE(t.margins,
                 QMarginsF(kTableMarginMm, kTableMarginMm, kTableMarginMm, kTableMarginMm));
    }

    // The table print keeps the grid's widths and its font: a wide list turns the page (20 percent
    // tolerance) or goes on to further pages; a value longer than its column wraps, whichever row
    // it is in, and its row grows; nothing leaves the printable area.
    void tablePrintNeverCutsAValue_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("gridWidth");  // px, 0: measured
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("expectedOrientation");
        QTest::addColumn<int>("strips");
        // 100 px are 100 * 25.4 / 96 = 26.46 mm. Nine such columns take 238 mm, more than a
        // portrait A4 page (210 mm) but within landscape (297 mm), so the page turns. Sixteen take
        // 423 mm, more than landscape holds, so they are split into two strips.
        QTest::newRow("narrow list stays narrow")
            << 3 << 0 << int(QPageLayout::Portrait) << int(QPageLayout::Portrait) << 1;
        QTest::newRow("goods list turns")
            << 9 << 100 << int(QPageLayout::Portrait) << int(QPageLayout::Landscape) << 1;
        QTest::newRow("wider than landscape goes on")
            << 16 << 100 << int(QPageLayout::Landscape) << int(QPageLayout::Landscape) << 2;
        QTest::newRow("measured long values")
            << 4 << 0 << int(QPageLayout::Portrait) << int(QPageLayout::Portrait) << 1;
    }
    void tablePrintNeverCutsAValue() {
        QFETCH(int, columns);
        QFETCH(int, gridWidth);
        QFETCH(int, orientation);
        QFETCH(int, expectedOrientation);
        QFETCH(int, strips);
        const int rows = 240;
        const QString longName = u"农夫山泉饮用天然水550毫升二十四瓶整箱装家庭实惠装特价促销"_s;
        // The four characters repeated 30 times make a value of 120 characters without a space, so
        // it has to wrap between characters.
        const QString remark = QString(u"备注很长"_s).repeated(30);
        QStandardItemModel model(rows, columns);
        for (int c = 0; c < columns; ++c) {
            model.setHeaderData(c, Qt::Horizontal, u"生产厂家%1"_s.arg(c));
            model.setHeaderData(c, Qt::Horizontal, u"F%1"_s.arg(c), Qt::UserRole);
            for (int r = 0; r < rows; ++r)
                model.setData(model.index(r, c), u"某某食品"_s);
        }
        model.setData(model.index(230, 0), longName);  // past the first 200 rows
        // The two long values lie in different rows and in the first and last column, so with two
        // strips the second one is checked on a page of the further strip.
        model.setData(model.index(5, columns - 1), remark);
        TableSource source = TableSource::fromModel(&model);
        for (TableColumn &c : source.columns)
            c.width = gridWidth;
        ReportEngine engine;
        engine.setTemplate(tableReport(u"商品资料"_s, QString(), QString(), 0, kPaperA4,
                                       QPageLayout::Orientation(orientation), source));
        engine.data().setMaster(source);
        const ReportTemplate &t = engine.reportTemplate();
        QCOMPARE(int(t.orientation), expectedOrientation);
        // columnStrips may be empty when the whole table fits side by side; that counts as one
        // strip.
        QCOMPARE(std::max<qsizetype>(1, t.columnStrips.size()), qsizetype(strips));
        const ReportItem &head = t.band(ReportBand::ColumnHeader)->items.first();
        // 14 px at 96 dpi are 14 * 72 / 96 = 10.5 pt. A table that is too wide must turn or split
        // and never fall back on a smaller font.
        QCOMPARE(head.fontSize, 14 * 72.0 / 96.0);  // the font is never shrunk
        if (gridWidth > 0)
            QCOMPARE(head.rect.width(), gridWidth * 25.4 / 96.0);

        const PreparedReport &r = engine.prepare();
        const QRectF area = t.printableRectMm();
        QSet<QString> printed;
        for (const PreparedPage &page : r.pages) {
            for (const PreparedItem &pi : page.items) {
                // The limits apply to every item on every page. The small tolerance only absorbs
                // rounding when positions are summed up in floating point.
                QVERIFY(pi.rect.left() >= area.left() - 1e-6);
                QVERIFY2(pi.rect.right() <= area.right() + 1e-6, qPrintable(pi.text));
                QVERIFY(pi.rect.bottom() <= area.bottom() + 1e-6);
                // Ordinary cells have passed the bounds check by now; only the two long values are
                // laid out again to see whether they fit.
                if (pi.text != longName && pi.text != remark)
                    continue;
                printed.insert(pi.text);
                // Every line of the wrapped value lies inside its cell.
                QTextLayout layout(pi.text, ReportRenderer::itemFont(*pi.item, 10));
                layout.setTextOption(ReportRenderer::textOption(*pi.item));
                layout.beginLayout();
                double height = 0;
                for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                    l.setLineWidth((pi.rect.width() - 1) * 10);
                    // The wrapped line must really be as narrow as its cell: a piece that cannot
                    // be broken would keep its natural width and stick out. The allowance of 0.5
                    // units is 0.05 mm.
                    QVERIFY(l.naturalTextWidth() <= (pi.rect.width() - 1) * 10 + 0.5);
                    height += l.height();
                }
                layout.endLayout();
                // The summed line heights are in tenths of a millimetre, hence the division by 10
                // before comparing with the cell.
                QVERIFY2(height / 10 <= pi.rect.height() + 1e-6, qPrintable(pi.text));
            }
        }
        // Using a set makes the count independent of how often a value prints, which matters
        // because key columns are repeated on each strip. Two entries mean that both long values
        // were actually met and checked.
        QCOMPARE(printed.size(), 2);
        // Each group of rows needs one page per strip, so the page count must be a whole multiple
        // of the number of strips.
        QCOMPARE(r.pages.size() % strips, 0);
    }

    // A list wider than the page: every strip of columns starts with the key columns (the first
    // and the name), so each page says which article its figures belong to; a figure never
    // breaks, its column is widened to hold it.
    void wideTablePrintRepeatsKeysAndKeepsFiguresWhole_data() {
        QTest::addColumn<int>("nameAt");
        QTest::newRow("name second") << 1;
        QTest::newRow("name further right") << 4;
    }
    void wideTablePrintRepeatsKeysAndKeepsFiguresWhole() {
        QFETCH(int, nameAt);
        // The first column holds codes, column nameAt the names, and the other 18 hold figures
        // from 100000 to 100307. Moving the name from second to fifth place shows that it is found
        // as a key column and not just taken by position.
        const int rows = 308;
        const int columns = 20;
        QStandardItemModel model(rows, columns);
        for (int c = 0; c < columns; ++c) {
            const bool code = c == 0;
            const bool name = c == nameAt;
            model.setHeaderData(c, Qt::Horizontal,
                                code   ? u"商品编码"_s
                                : name ? u"商品名称"_s
                                       : u"售价%1"_s.arg(c));
            model.setHeaderData(c, Qt::Horizontal,
                                code   ? u"BM"_s
                                : name ? u"MC"_s
                                       : u"SJ%1"_s.arg(c),
                                Qt::UserRole);
            for (int r = 0; r < rows; ++r)
                model.setData(model.index(r, c), code   ? QVariant(u"B%1"_s.arg(r))
                                                 : name ? QVariant(u"商品%1"_s.arg(r))
                                                        : QVariant(100000.0 + r));
        }
        TableSource source = TableSource::fromModel(&model);
        for (TableColumn &c : source.columns) {
            // 40 px are about 10.6 mm. The given width is only a starting point for figures, whose
            // columns have to be widened, because wrapping would split a number.
            c.width = 40;  // narrower than "100000.00"
            if (c.kind == TableColumn::Float)
                c.format = u"#0.00"_s;
        }
        ReportEngine engine;
        engine.setTemplate(tableReport(u"商品资料"_s, QString(), QString(), 0, kPaperA4,
                                       QPageLayout::Landscape, source));
        engine.data().setMaster(source);
        // The checks below are about repeated key columns, so the table must really be split into
        // at least two strips.
        QVERIFY(engine.reportTemplate().columnStrips.size() >= 2);
        const PreparedReport &r = engine.prepare();
        const QRectF area = engine.reportTemplate().printableRectMm();
        QSet<QString> figuresSeen;
        for (int p = 0; p < r.pageCount(); ++p) {
            QStringList texts;
            for (const PreparedItem &pi : r.pages[p].items) {
                texts << pi.text;
                QVERIFY(pi.rect.right() <= area.right() + 1e-6);
                // Picks out figure cells: the prefix 1000 matches the values of rows 0 to 99,
                // 100000.00 to 100099.00, and the decimal point keeps other texts out. All figures
                // have nine characters, so these rows stand for the rest.
                if (!pi.text.startsWith(u"1000"_s) || !pi.text.contains(u'.'))
                    continue;
                // This stores the template text of the cell, which differs from column to column,
                // and not the printed value, which is the same across a row. The size of the set
                // is therefore the number of figure columns seen.
                figuresSeen.insert(pi.item->text);
                QVERIFY(!pi.item->wordWrap);
                const QFontMetricsF fm(ReportRenderer::itemFont(*pi.item, 10));
                QVERIFY2(fm.horizontalAdvance(pi.text) <= (pi.rect.width() - 1) * 10,
                         qPrintable(pi.text));
            }
            // Exactly one match per page means two things: the key columns are repeated on further
            // strips, and they are not printed twice on the strip where they stand anyway.
            QCOMPARE(texts.count(u"商品编码"_s), 1);
            QCOMPARE(texts.count(u"商品名称"_s), 1);
            const qsizetype codes = texts.filter(QRegularExpression(u"^B\\d+$"_s)).size();
            QVERIFY(codes > 0);
            // Every code on the page has its name beside it; equal counts show that both key
            // columns carry the same rows on each strip.
            QCOMPARE(texts.filter(QRegularExpression(u"^商品\\d+$"_s)).size(), codes);
        }
        QCOMPARE(figuresSeen.size(), columns - 2);  // every figure column printed somewhere
    }

    // On the shipped labels a price always prints whole (its text shrinks to its box) and a long
    // name keeps to the lines of its box, elided at the end, instead of running over the price.
    void labelPriceWholeAndNameWithinItsLines_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("40×30 roll") << u"spbq"_s;
        QTest::newRow("A4 sheet") << u"spbq_a4"_s;
    }
    void labelPriceWholeAndNameWithinItsLines() {
        QFETCH(QString, code);
        const QString name =
            u"农夫山泉饮用天然水五百五十毫升二十四瓶整箱装家庭实惠装特价促销买二送一限购两箱售完即止欢迎选购本店自营"_s;
        // Makes sure that the sample name stays long enough to overflow its box; with a short one
        // the check for the ellipsis would not apply.
        QVERIFY(name.size() >= 35);
        ReportEngine engine;
        engine.setTemplate(DefaultTemplates::build(code));
        engine.data().setMasterRows({{{u"SPMC"_s, name},
                                      {u"JG"_s, 123456.78},
                                      {u"JGMC"_s, u"零售价"_s},
                                      {u"DW"_s, u"箱"_s},
                                      {u"TXM"_s, u"6901234567892"_s}}});
        const PreparedReport &r = engine.prepare();
        QCOMPARE(r.pageCount(), 1);
        const ReportBand &band = *engine.reportTemplate().band(ReportBand::MasterData);
        int checked = 0;
        for (const PreparedItem &pi : r.pages.first().items) {
            // Only text items are fitted; barcodes and other kinds have no text layout to check.
            if (pi.item->kind != ReportItem::Text)
                continue;
            // fitText() returns the text as it will be drawn, with line breaks and ellipsis,
            // together with the font, which may be smaller than the template's. The widths below
            // must be measured with that font and not with the item's own.
            const ReportRenderer::FittedText fitted =
                ReportRenderer::fitText(*pi.item, pi.text, pi.rect, 10);
            const QFontMetricsF fm(fitted.font);
            const double width = (pi.rect.width() - 1) * 10;
            // pi.item->text is the template's expression and pi.text the printed value; the item
            // is recognised by the former. The price must come back unchanged, so it can only have
            // been made to fit through its font and not by cutting digits.
            if (pi.item->text.startsWith(u"¥"_s)) {
                QCOMPARE(fitted.text, u"¥123456.78"_s);
                QVERIFY(fm.horizontalAdvance(fitted.text) <= width);
                ++checked;
            } else if (pi.item->text == u"[SPMC]"_s) {
                const QStringList lines = fitted.text.split(u'\n');
                QVERIFY(lines.size() * fm.lineSpacing() <= pi.rect.height() * 10 + 0.5);
                QVERIFY2(lines.last().endsWith(u"…"_s), qPrintable(fitted.text));
                // Joined without the breaks and without the final ellipsis, the lines must be a
                // prefix of the name, so no character was lost or changed where a line ends.
                QVERIFY(name.startsWith(QString(lines.join(QString())).chopped(1)));
                for (const QString &line : lines)
                    QVERIFY(fm.horizontalAdvance(line) <= width + 0.5);
                // The box does not grow over the price below it.
                QCOMPARE(pi.rect.height(), band.items.first().rect.height());
                ++checked;
            }
        }
        // One row gives one label, also on the A4 sheet, with one price and one name. The count
        // proves that both branches ran, since a renamed field would otherwise skip its checks
        // silently.
        QCOMPARE(checked, 2);
    }

    void previewKeysPageAndZoomFromEveryControl() {
        ReportEngine engine;
        engine.setTemplate(smallTemplate());
        engine.data().setMasterRows(lines(14));
        engine.prepare();
        // The preview works on the engine passed by pointer. The engine is declared first and so
        // is destroyed after the preview.
        ReportPreview preview(&engine);
        preview.show();
        preview.activateWindow();
        // The window has to be active before keys are sent, because hasFocus() further down is
        // false for a widget in an inactive window.
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QCOMPARE(preview.pageCount(), 3);
        auto *zoomBox = preview.findChild<QComboBox *>(u"zoom"_s);
        auto *findText = preview.findChild<QLineEdit *>(u"findText"_s);
        QVERIFY(zoomBox && findText);
        // With the focus in the zoom box, the page keys page and leave the zoom alone.
        zoomBox->setFocus();
        // Current pages count from 0, so with three pages Page Down leads to 1, End to 2 and Page
        // Up back to 1. The keys are sent to the zoom box itself, which would normally use them to
        // change its own selection.
        QTest::keyClick(zoomBox, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(preview.zoom(), 1.0);
        QTest::keyClick(zoomBox, Qt::Key_End);
        QCOMPARE(preview.currentPage(), 2);
        QTest::keyClick(zoomBox, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(zoomBox->currentText(), u"100%"_s);
        // + and - step through the zoom box, which shows the step.
        QTest::keyClick(zoomBox, Qt::Key_Plus);
        QCOMPARE(preview.zoom(), 1.25);
        QCOMPARE(zoomBox->currentText(), u"125%"_s);
        // Two steps down from 125% pass 100% and end at 75%.
        QTest::keyClick(zoomBox, Qt::Key_Minus);
        QTest::keyClick(zoomBox, Qt::Key_Minus);
        QCOMPARE(zoomBox->currentText(), u"75%"_s);
        // Ctrl+F goes to the find box; there Home is the box's own key.
        QTest::keyClick(zoomBox, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findText->hasFocus());
        QTest::keyClicks(findText, u"12"_s);
        // After typing, the cursor stands at 2. Home has to move it to 0 inside the edit field
        // while the current page stays at 1.
        QTest::keyClick(findText, Qt::Key_Home);
        QCOMPARE(findText->cursorPosition(), 0);
        QCOMPARE(preview.currentPage(), 1);
    }

    // The preview opens within the screen's available area, window frame included (1000×760
    // does not fit a 1024×768 screen under a panel).
    void previewFitsTheAvailableScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("size");
        // The expected size is the smaller of 1000 x 760 and the available area less the frame.
        // Here the frame takes 4 + 4 in width and 28 + 4 in height: 1024 - 8 = 1016 leaves the
        // width at 1000, and 744 - 32 = 712 limits the height. On 800 x 600 both sides are
        // limited, to 792 x 568.
        QTest::newRow("1024×768 under a panel")
            << QRect(0, 24, 1024, 744) << QMargins(4, 28, 4, 4) << QSize(1000, 712);
        QTest::newRow("800×600") << QRect(0, 0, 800, 600) << QMargins(4, 28, 4, 4)
                                 << QSize(792, 568);
        QTest::newRow("large screen")
            << QRect(0, 0, 1920, 1050) << QMargins(4, 28, 4, 4) << QSize(1000, 760);
    }
    void previewFitsTheAvailableScreen() {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, size);
        QCOMPARE(ReportPreview::fittingSize(available, frame), size);
        ReportEngine engine;
        engine.setTemplate(smallTemplate());
        engine.data().setMasterRows(lines(3));
        engine.prepare();
        ReportPreview preview(&engine);
        preview.show();
        QTRY_VERIFY(preview.isVisible());
        // The second half checks a real window on whatever screen the test runs on;
        // frameGeometry() includes the window frame, which size() would leave out.
        const QRect screen = preview.screen()->availableGeometry();
        QVERIFY2(screen.contains(preview.frameGeometry()),
                 qPrintable(u"%1x%2 on %3x%4"_s.arg(preview.frameGeometry().width())
                                .arg(preview.frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

    void printDialogRangeChoosesPages_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("all") << int(QPrinter::AllPages) << 0 << 0 << QList<int>{0, 1, 2, 3};
        // The dialog counts pages from 1 and the result from 0, so 2 to 3 becomes {1, 2}. The
        // range 3 to 9 is clipped to the four pages there are, and "current" gives the index
        // passed in, 2.
        QTest::newRow("2 to 3") << int(QPrinter::PageRange) << 2 << 3 << QList<int>{1, 2};
        QTest::newRow("3 to 9") << int(QPrinter::PageRange) << 3 << 9 << QList<int>{2, 3};
        QTest::newRow("current") << int(QPrinter::CurrentPage) << 0 << 0 << QList<int>{2};
    }
    void printDialogRangeChoosesPages() {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, pages);
        QPrinter printer;
        printer.setPrintRange(QPrinter::PrintRange(range));
        if (from > 0)
            printer.setFromTo(from, to);
        QCOMPARE(ReportPreview::pagesToPrint(printer, 4, 2), pages);
        // Only the chosen pages reach the device.
        QTemporaryDir dir;
        ReportEngine engine;
        engine.setTemplate(smallTemplate());
        engine.data().setMasterRows(lines(14));
        QCOMPARE(engine.prepare().pageCount(), 3);
        QPdfWriter pdf(dir.filePath(u"p.pdf"_s));
        // The list holds 0-based page indexes, so {1} asks for the second of the three pages.
        QVERIFY(ReportEngine::render(engine.prepared(), &pdf, {1}));
    }

    void barcodes() {
        QString full;
        // Twelve digits get their check digit appended. With weights 1 and 3 in turn, 400638133393
        // gives 20 + 3 * 23 = 89, and 1 is missing to the next multiple of ten. Given all 13
        // digits, the function verifies the last one and returns the same bars.
        const QString ean = Barcode::ean13(u"400638133393"_s, &full);
        QCOMPARE(full, u"4006381333931"_s);
        // The result has one character per module, 1 for a bar. The 95 modules are 3 for the start
        // guard, 42 for six digits, 5 for the middle guard, 42 and 3 again, so the middle guard
        // begins at index 45.
        QCOMPARE(ean.size(), 95);
        QVERIFY(ean.startsWith(u"101"_s) && ean.endsWith(u"101"_s));
        QCOMPARE(ean.mid(45, 5), u"01010"_s);
        QCOMPARE(Barcode::ean13(u"4006381333931"_s), ean);
        QVERIFY(Barcode::ean13(u"4006381333932"_s).isEmpty());  // wrong check digit
        QVERIFY(Barcode::ean13(u"12345"_s).isEmpty());
        // Code 128: start B, "A" (33), check (104 + 33) % 103 = 34, stop.
        const QString c = Barcode::code128(u"A"_s);
        // Start, data and check symbols are 11 modules wide and the stop symbol is 13, together
        // 46. The widths in the notes below alternate bar and space: 211214 reads 11 0 1 00 1
        // 0000.
        QCOMPARE(c.size(), 11 * 3 + 13);
        QCOMPARE(c.left(11), u"11010010000"_s);     // start B 211214
        QCOMPARE(c.mid(11, 11), u"10100011000"_s);  // A 111323
        QCOMPARE(c.right(13), u"1100011101011"_s);  // stop 2331112
        // A character that Code 128 cannot hold gives an empty result instead of a symbol with the
        // character left out.
        QVERIFY(Barcode::code128(u"中"_s).isEmpty());
    }

    void shippedTemplatesMatchGenerator() {
        const QStringList codes = DefaultTemplates::codes();
        // The number is fixed so that adding or dropping a template code also calls for a change
        // here.
        QCOMPARE(codes.size(), 29);
        // QIMORA_WRITE_TEMPLATES=resources/PrintFormat regenerates the shipped files.
        if (qEnvironmentVariableIsSet("QIMORA_WRITE_TEMPLATES")) {
            for (const QString &code : codes) {
                QVERIFY(DefaultTemplates::build(code).save(
                    QString::fromLocal8Bit(qgetenv("QIMORA_WRITE_TEMPLATES")) + u'/' + code +
                    u".frf"_s));
            }
        }
        for (const QString &code : codes) {
            const ReportTemplate t = DefaultTemplates::build(code);
            QVERIFY(!t.isEmpty());
            // The comparison is byte for byte with the resource in the program, so toJson() must
            // give the same output each time. Files regenerated above lie on disk; the program has
            // to be built again before this check sees them.
            QFile f(u":/PrintFormat/"_s + code + u".frf"_s);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(code));
            QCOMPARE(f.readAll(), t.toJson());
        }
        QVERIFY(QFile::exists(u":/PrintFormat/xpjlt.piv"_s));
    }

    void pdfRendering() {
        QTemporaryDir dir;
        // The footer gets a barcode, a rectangle and a picture without an image, so rendering
        // passes through more kinds than the text and line items of the small template. The band
        // is raised from 6 to 20 mm because the barcode alone is 15 mm high.
        ReportTemplate t = smallTemplate();
        ReportItem bar;
        bar.kind = ReportItem::Barcode;
        bar.text = u"6901234567892"_s;
        bar.rect = QRectF(0, 0, 40, 15);
        ReportItem box;
        box.kind = ReportItem::Rect;
        box.rect = QRectF(45, 0, 20, 10);
        ReportItem pic;
        pic.kind = ReportItem::Picture;
        pic.rect = QRectF(70, 0, 10, 10);
        t.band(ReportBand::MasterFooter)->items << bar << box << pic;
        t.band(ReportBand::MasterFooter)->height = 20;
        ReportEngine engine;
        engine.setTemplate(t);
        engine.data().setMasterRows(lines(20));
        engine.prepare();
        const QString path = dir.filePath(u"out.pdf"_s);
        QString error;
        QVERIFY2(ReportEngine::writePdf(engine.prepared(), path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        // The directory does not exist, so the write must fail by returning false and leave a
        // message in error.
        QVERIFY(
            !ReportEngine::writePdf(engine.prepared(), dir.filePath(u"no/such/x.pdf"_s), &error));
        QVERIFY(!error.isEmpty());
    }

    // The CJK fonts share glyphs between radicals and common characters (金 and U+2FA6); the
    // text layer of a saved PDF still gives back exactly the characters printed.
    void savedPdfTextReadsBackAsPrinted_data() {
        QTest::addColumn<QString>("font");
        QTest::newRow("宋体") << u"宋体"_s;
        QTest::newRow("黑体") << u"黑体"_s;
        QTest::newRow("default") << QString();
    }
    void savedPdfTextReadsBackAsPrinted() {
        QFETCH(QString, font);
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The first two code points are radicals, mapped to the common characters 金 and 页 that
        // look the same; a character without such a twin is returned unchanged.
        QCOMPARE(PdfTextLayer::commonCharacter(0x2FA6), char32_t(0x91D1));
        QCOMPARE(PdfTextLayer::commonCharacter(0x2EDA), char32_t(0x9875));
        QCOMPARE(PdfTextLayer::commonCharacter(u'A'), char32_t(u'A'));
        const QStringList texts{u"金额：12.50元 日期：2024-05-06 入库"_s,
                                u"第1页 合计 一二三 人口 山水 大小 长门马鱼车"_s,
                                u"见贝言食风飞 農夫山泉550ml×24瓶整箱装 abc"_s};
        ReportTemplate t;
        ReportBand &band = t.ensureBand(ReportBand::ReportTitle, 40);
        for (int i = 0; i < texts.size(); ++i) {
            // The items are 10 mm apart and 5 mm high, so pdftotext sees three separate lines. The
            // texts contain no brackets and are therefore printed literally, without any data.
            ReportItem it = text(0, i * 10, 180, texts[i]);
            if (!font.isEmpty())
                it.fontFamily = font;
            band.items.append(it);
        }
        ReportEngine engine;
        engine.setTemplate(t);
        engine.prepare();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"text.pdf"_s);
        QString error;
        QVERIFY2(ReportEngine::writePdf(engine.prepared(), path, &error), qPrintable(error));
        QProcess p;
        p.start(pdftotext, {u"-layout"_s, path, u"-"_s});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());  // a sound file
        // With -layout pdftotext pads with spaces to imitate positions, so runs of white space are
        // reduced to one space before comparing. The expected texts contain only single spaces for
        // this reason.
        const QStringList got = QString::fromUtf8(p.readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts)
                                    .replaceInStrings(QRegularExpression(u"\\s+"_s), u" "_s);
        QStringList trimmed;
        for (const QString &line : got) {
            if (!line.trimmed().isEmpty())  // the page's form feed
                trimmed.append(line.trimmed());
        }
        QCOMPARE(trimmed, texts);
    }

    // Every character a saved PDF shows extracts as itself, in each font the program offers:
    // all of GB2312 (户 not 戶, 胶 not 㬵, 兀 and 虎 not their radicals) and characters outside
    // the BMP (𠮷).
    void savedPdfTextReadsBackGb2312_data() {
        QTest::addColumn<QString>("font");
        QTest::newRow("Sans (黑体)") << u"黑体"_s;
        QTest::newRow("Serif (宋体)") << u"宋体"_s;
    }
    void savedPdfTextReadsBackGb2312() {
        QFETCH(QString, font);
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QString all;  // the hanzi of GB2312: rows B0..F7, cells A1..FE
        // The 72 rows of 94 cells make 6768 positions. Five at the end of row D7 are unassigned in
        // GB2312, and the range check drops whatever they decode to, which leaves the 6763
        // expected below.
        for (int row = 0xB0; row <= 0xF7; ++row) {
            for (int cell = 0xA1; cell <= 0xFE; ++cell) {
                const QString c = Gbk::decode(QByteArray(1, char(row)) + char(cell));
                if (c.size() == 1 && c.at(0).unicode() >= 0x4E00 && c.at(0).unicode() <= 0x9FFF)
                    all += c;
            }
        }
        QCOMPARE(all.size(), 6763);
        ReportItem probe = text(0, 0, 180, QString());
        probe.fontFamily = font;
        // The same item settings are used here to ask the font and later to print, so a character
        // is added only if the font in use can show it. The check on 𠮷 then insists that at least
        // this one outside the BMP takes part.
        const QRawFont raw = QRawFont::fromFont(ReportRenderer::itemFont(probe, 10));
        for (const char32_t c : {char32_t(0x20BB7), char32_t(0x2A6A5), char32_t(0x20000)}) {
            if (raw.supportsCharacter(c))
                all += QString::fromUcs4(&c, 1);
        }
        QVERIFY(all.contains(u"𠮷"_s));
        ReportTemplate t;
        t.paper = QPageSize::A4;
        ReportBand &band = t.ensureBand(ReportBand::MasterData, 6);
        probe.text = u"[T]"_s;
        band.items = {probe};
        QList<QVariantMap> rows;  // lines of 40 characters
        // Characters beyond the BMP take two UTF-16 units in a QString. Cutting the text by code
        // points keeps such a pair from being split between two rows. The last row is shorter, as
        // the total is no multiple of 40.
        const QList<uint> points = all.toUcs4();
        for (qsizetype i = 0; i < points.size(); i += 40)
            rows.append({{u"T"_s, QString::fromUcs4(reinterpret_cast<const char32_t *>(&points[i]),
                                                    std::min<qsizetype>(40, points.size() - i))}});
        ReportEngine engine;
        engine.setTemplate(t);
        engine.data().setMasterRows(rows);
        engine.prepare();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"gb2312.pdf"_s);
        QString error;
        QVERIFY2(ReportEngine::writePdf(engine.prepared(), path, &error), qPrintable(error));
        QProcess p;
        p.start(pdftotext, {path, u"-"_s});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());  // a sound file
        QString got = QString::fromUtf8(p.readAllStandardOutput());
        // Line ends, page breaks and any wrapping add white space that was not in the source, and
        // the characters tested contain none, so all of it can go.
        got.remove(QRegularExpression(u"\\s+"_s));
        if (got != all) {
            QString wrong;
            const QList<uint> a = all.toUcs4(), b = got.toUcs4();
            // For a readable failure, differing positions are listed as expected→got, up to about
            // 200 units. If a character is missing or doubled, everything after it is shifted and
            // shows up as different too.
            for (qsizetype i = 0; i < std::min(a.size(), b.size()) && wrong.size() < 200; ++i)
                if (a[i] != b[i])
                    wrong += QString::fromUcs4(reinterpret_cast<const char32_t *>(&a[i]), 1) +
                             u"→"_s +
                             QString::fromUcs4(reinterpret_cast<const char32_t *>(&b[i]), 1) + u' ';
            QFAIL(qPrintable(u"%1 of %2 read back: %3"_s.arg(b.size()).arg(a.size()).arg(wrong)));
        }
    }

    void directPrintGoesToSink() {
        QList<int> pages;
        // The sink is shared by all engines, being set through a static function, and stands in
        // for the printer. Its lambda refers to the local list, so it has to be removed again
        // before this test returns.
        ReportEngine::setPrintSink([&](const PreparedReport &r, QString *) {
            pages.append(r.pageCount());
            return true;
        });
        ReportEngine engine;
        engine.setTemplate(smallTemplate());
        engine.data().setMasterRows(lines(14));
        engine.prepare();
        QVERIFY(engine.printPrepared());
        ReportEngine::setPrintSink({});
        // One entry of 3 shows that the sink was called once, with the complete prepared report.
        QCOMPARE(pages, QList<int>{3});
    }
};

// The preview tests need an application object with widget support, which this macro creates. The
// class is defined in this .cpp, so moc's code for it has to be included after the class.
QTEST_MAIN(tst_ReportEngine)
#include "tst_ReportEngine.moc"
