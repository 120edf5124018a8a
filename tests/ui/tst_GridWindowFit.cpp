/*
 * Opens windows of a shop on a 1024 by 768 main window and measures the columns of their grids.
 * Each test first fills a TestShop database, then builds Main, opens a child window by its action
 * code, waits for the rows and only then measures. The settlement test compares column widths with
 * the text through showsWhole; the sales return and stock tests check positions through inSight.
 * The waits matter because rows and layout may arrive after the window opens.
 */
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "documents/framework/LineDocumentWindow.h"
#include "reports/ReportFixture.h"
#include "settlements/SettlementFixture.h"
#include "support/ScriptedPrompt.h"
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

namespace {

// Document numbers as the shop makes them: the day, the employee code and a sequence.
const QString kSale = u"2026122100100001"_s;
const QString kReturn = u"2026122100100002"_s;
const QString kPurchase = u"2026122100100003"_s;

}  // namespace

// Grids in the windows of a shop on a 1024×768 screen, as opened from the main window's menu:
// a document number or a figure is never cut, and the columns a window is about show at once.
class tst_GridWindowFit : public QObject {
    Q_OBJECT

    struct Main {
        // Declared before window, so it exists before the main window is built and is destroyed
        // after it.
        ScriptedPrompt prompt;
        std::unique_ptr<Tform1> window;
        Main() {
            window = std::make_unique<Tform1>(Tform1::SignInMode::CurrentSession);
            window->resize(1024, 768);
            window->show();
        }
    };

    // Picks the first grid that isn't hidden inside w, so a grid on a hidden page is passed over.
    // isVisibleTo ignores whether w itself is on screen yet, which is why the tests still wait for
    // isVisible before measuring. Null when there is no such grid.
    static DataGrid *gridOf(QWidget *w) {
        const auto grids = w->findChildren<DataGrid *>();
        for (DataGrid *g : grids)
            if (g->isVisibleTo(w))
                return g;
        return nullptr;
    }

    // The text a cell shows is whole: its width takes the text and the cell's margins.
    static bool showsWhole(const DataGrid *grid, int column, const QString &text) {
        // Item views pad text by this margin plus one pixel on both sides. With a margin of 2, a
        // text 120 pixels wide needs 120 + 2 * 3 + 1 = 127.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid);
        return grid->columnWidth(column) >=
               grid->fontMetrics().horizontalAdvance(text) + 2 * (margin + 1) + 1;
    }

    // The column lies inside the grid's visible area without scrolling.
    static bool inSight(const DataGrid *grid, int column) {
        // The position is relative to the viewport and shifts with scrolling, so the scroll bar
        // must also stand at 0. A column at 900 that is 100 wide fails in a viewport of 980, since
        // 1000 lies beyond its edge.
        const int x = grid->columnViewportPosition(column);
        return grid->horizontalScrollBar()->value() == 0 && x >= 0 &&
               x + grid->columnWidth(column) <= grid->viewport()->width();
    }

    // The sale and the return belong to customer K1, the purchase to supplier G1. The seven-digit
    // sale amount makes a wide figure; the purchase has 600 - 100 = 500 as its last amount.
    static void seed(Database &db) {
        addCustomer(db, u"K1"_s);
        addSupplier(db, u"G1"_s, u"供货商一"_s);
        addPartyDocument(db, "xsd", kSale, u"K1"_s, 1235188.39, 0, 1235188.39);
        addPartyDocument(db, "xtd", kReturn, u"K1"_s, 40, 0, 40);
        addPartyDocument(db, "rkd", kPurchase, u"G1"_s, 600, 100, 500);
    }

private Q_SLOTS:
    void initTestCase() {
        registerDocumentWindows();
        registerMasterdataWindows();
        registerReportWindows();
    }

    // The party must suit the document: the receipt is settled with customer K1, the payment with
    // supplier G1, both created by seed.
    void settlementGridsShowWholeDocumentNumbers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("party");
        QTest::newRow("收款单") << u"YW_SKD"_s << u"skd"_s << u"K1"_s;
        QTest::newRow("付款单") << u"YW_FKD"_s << u"fkd"_s << u"G1"_s;
    }

    void settlementGridsShowWholeDocumentNumbers() {
        QFETCH(QString, action);
        QFETCH(QString, code);
        QFETCH(QString, party);
        TestShop shop;
        seed(shop.db());
        const QString id = u"2026122100100009"_s;
        // Stored before the window opens so that its number can be looked up there. The Latin-1
        // buffer lives only until this call returns.
        saveSettlement(shop.db(), code.toLatin1().constData(), id, party);
        Main main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        QWidget *w = main.window->openChild(action);
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        auto *number = w->findChild<QLineEdit *>(u"Edit_id"_s);
        QVERIFY(number);
        number->setText(id);
        DataGrid *grid = gridOf(w);
        QVERIFY(grid);
        // Without rows the loop below would check nothing and the test would pass.
        QTRY_VERIFY(grid->rowSet()->rowCount() > 0);
        const RowSetModel *lines = grid->rowSet();
        const int column = lines->fieldIndex(u"DJ_ID"_s);
        QTRY_VERIFY(grid->isVisible());
        for (int r = 0; r < lines->rowCount(); ++r) {
            const QString doc = lines->value(r, u"DJ_ID"_s).toString();
            // Every row is measured, and a failure reports the number and the actual column width.
            QVERIFY2(showsWhole(grid, column, doc),
                     qPrintable(u"%1 in %2 px"_s.arg(doc).arg(grid->columnWidth(column))));
        }
    }

    void salesReturnShowsPriceAndAmount() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        addArticle(db, u"000123"_s, u"农夫山泉天然饮用水550毫升"_s, 1.2, 10, 12,
                   u"6921168509256"_s);
        const QString id = u"2026122100100010"_s;
        // The figures agree: 2.5 * 493.8 = 1234.5, the amount of the line and the total of the
        // document. The long name, maker and barcode compete with price and amount for the width.
        DocumentStore(db, kind("xtd"))
            .save({{u"ID"_s, id},
                   {u"RQ"_s, QDate(2024, 3, 5)},
                   {u"KHBM"_s, u"K1"_s},
                   {u"KHMC"_s, u"客户K1"_s},
                   {u"ZJE"_s, 1234.5}},
                  {{{u"SPBM"_s, u"000123"_s},
                    {u"SPMC"_s, u"农夫山泉天然饮用水550毫升"_s},
                    {u"TXM"_s, u"6921168509256"_s},
                    {u"XH"_s, u"550ml"_s},
                    {u"DW"_s, u"瓶"_s},
                    {u"SCCJ"_s, u"农夫山泉股份有限公司"_s},
                    {u"ZQDJ"_s, 2.5},
                    {u"SL"_s, 493.8},
                    {u"ZK"_s, 1.0},
                    {u"DJ"_s, 2.5},
                    {u"JE"_s, 1234.5},
                    {u"BZ"_s, u"退货"_s}}});
        Main main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        QWidget *w = main.window->openChild(u"YW_XTD"_s);
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        w->findChild<QLineEdit *>(u"Edit_id"_s)->setText(id);
        DataGrid *grid = gridOf(w);
        QVERIFY(grid);
        QTRY_COMPARE(grid->rowSet()->rowCount(), 1);
        QTRY_VERIFY(grid->isVisible());
        // Both columns must be in sight at the same unscrolled position. The check is retried
        // while the layout settles, and a failure names the field.
        for (const QString &field : {u"DJ"_s, u"JE"_s})
            QTRY_VERIFY2(inSight(grid, grid->rowSet()->fieldIndex(field)), qPrintable(field));
    }

    void stockDetailShowsTheQuantityAtOpen() {
        TestShop shop;
        Database &db = shop.db();
        // The article below refers to this category by its code 01.
        db.exec(u"insert into bm_splb (bm, mc) values ('01', '饮料')"_s);
        // A quantity of seven digits, with 1234567 * 1.2 = 1481480.4 as its value.
        addArticle(db, u"000123"_s, u"农夫山泉天然饮用水550毫升"_s, 1.2, 1234567, 1481480.4,
                   u"6921168509256"_s, u"nfsq"_s, u"01"_s);
        Main main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        QWidget *w = main.window->openChild(u"BB_KCMX"_s);
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        DataGrid *grid = gridOf(w);
        QVERIFY(grid);
        // No number is entered here: the single row has to appear from opening the window alone.
        QTRY_COMPARE(grid->rowSet()->rowCount(), 1);
        QTRY_VERIFY(grid->isVisible());
        QTRY_VERIFY(inSight(grid, grid->rowSet()->fieldIndex(u"KCSL"_s)));
    }
};

QTEST_MAIN(tst_GridWindowFit)
#include "tst_GridWindowFit.moc"
