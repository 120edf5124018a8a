/*
 * Opens the report windows on a shop filled by the test itself and checks what their grids,
 * footers, previews and exports then hold. Each test builds its TestShop first, then a
 * ScriptedPrompt that collects the messages, and puts rows and rights in place before it creates
 * the window that depends on them, because some windows read both while being constructed. A
 * window is driven through its named child controls, and the result is read back from its row set,
 * its grid or its figures. Calls that open a modal window or a file dialog block, so the handler
 * or answer for them is set up beforehand.
 */
#include "data/Rights.h"
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "core/ProgramFolder.h"
#include "data/AccountSet.h"
#include "documents/printing/TGG_DJ.h"
#include "report/ReportData.h"
#include "reports/ReportFixture.h"
#include "reports/ReportListWindow.h"
#include "reports/TKC_KCDTB.h"
#include "reports/Tbblr.h"
#include "reports/Tbbrb.h"
#include "reportui/ReportPreview.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"
#include "ui/CategoryTree.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <freexl.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

namespace {

// The numbers are chosen so that each filter gives a different sum. ZJE adds up to 10 + 20.5 + 30
// = 60.50; the two names beginning with 张 (S1 and S3) give 40.00; the two documents marked T (S1
// and S2) give 30.50. Changing an amount, a name or a mark here means recalculating the footers
// that the tests expect.
void seedTodaysSales(Database &db) {
    const QDate today = QDate::currentDate();
    insertDocument(db, u"xsd_zb"_s, u"S1"_s, today, u"T"_s,
                   {{u"KHMC"_s, u"张三"_s}, {u"ZJE"_s, 10.0}, {u"SS"_s, 10.0}});
    insertDocument(db, u"xsd_zb"_s, u"S2"_s, today, u"T"_s,
                   {{u"KHMC"_s, u"李四"_s}, {u"ZJE"_s, 20.5}, {u"SS"_s, 20.0}});
    insertDocument(db, u"xsd_zb"_s, u"S3"_s, today, u"F"_s,
                   {{u"KHMC"_s, u"张五"_s}, {u"ZJE"_s, 30.0}, {u"SS"_s, 30.0}});
}

}  // namespace

// The report windows as the main window opens them, and what they show and print.
class tst_ReportWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The windows are opened by action code, so both groups have to be
    // registered before a main form is asked for one; the double-click test needs a report window
    // and a document window together.
    void initTestCase() {
        registerDocumentWindows();
        registerReportWindows();
    }

    // Three windows are listed by hand, the others come from the two query lists, so a query added
    // to a list is tested without a change here. The action code doubles as the row name and shows
    // which entry failed.
    void menuEntriesOpenTheirWindows_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("BB_KCMX") << u"BB_KCMX"_s << u"TKC_KCDTB"_s << u"库存明细表"_s;
        QTest::newRow("BB_LR") << u"BB_LR"_s << u"Tbblr"_s << u"利润、现金查询"_s;
        QTest::newRow("BB_RB") << u"BB_RB"_s << u"Tbbrb"_s << u"现金日报表"_s;
        for (const QList<ListReportMember> *list : {&documentQueries(), &lineQueries()})
            for (const ListReportMember &m : *list)
                QTest::newRow(qPrintable(m.menuAction)) << m.menuAction << m.className << m.caption;
    }
    void menuEntriesOpenTheirWindows() {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        TestShop shop;
        ScriptedPrompt prompt;
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.show();
        form.action(action)->trigger();
        QWidget *w = form.child(action);
        QVERIFY(w);
        QCOMPARE(w->objectName(), window);
        // The object name is a plain string that could be set on any widget, so the class is
        // checked as well. Qt reports class names with their namespace, hence the prefix.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), u"qimora::"_s + window);
        QCOMPARE(w->windowTitle(), caption);
        // BB_RB is the one entry expected to stay hidden in the menu, although triggering its
        // action opens the window like the others.
        QCOMPARE(form.action(action)->isVisible(), action != u"BB_RB"_s);
        QVERIFY(prompt.messages().isEmpty());
    }

    void aboutWindowOpensStockDetailWithCtrlNumpad0() {
        TestShop shop;
        ScriptedPrompt prompt;
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.show();
        QWidget *about = form.openChild(u"BZ_GY"_s);
        QVERIFY(about);
        // The keypad modifier is what tells the numpad 0 from the 0 in the top row; both arrive as
        // Qt::Key_0.
        QTest::keyClick(about, Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
        // Waits with the event loop running, so the test also holds if the window opens only after
        // the key event has been handled.
        QTRY_VERIFY(form.child(u"BB_KCMX"_s));
        QCOMPARE(form.child(u"BB_KCMX"_s)->objectName(), u"TKC_KCDTB"_s);
    }

    // Typing in the quick filter narrows the list: the sums follow, the count does not.
    void queryFootersFollowTheQuickFilter() {
        TestShop shop;
        ScriptedPrompt prompt;
        seedTodaysSales(shop.db());
        Tbbxsd window;
        DataGrid *grid = window.grid();
        // Before the first summary the footer carries its label without a count, which keeps "not
        // yet run" apart from a run that found 0 documents.
        QCOMPARE(grid->footerText(u"ID"_s), u"合计："_s);
        window.findChild<QToolButton *>(u"SpeedButton1"_s)->click();
        QCOMPARE(window.rowSet()->rowCount(), 3);
        QCOMPARE(grid->footerText(u"ID"_s), u"合计:(3条)"_s);
        QCOMPARE(grid->footerText(u"ZJE"_s), u"60.50"_s);
        // 张 matches S1 and S3, so both sums become 10 + 30 = 40.00.
        window.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"张"_s);
        QCOMPARE(window.rowSet()->rowCount(), 2);
        QCOMPARE(grid->footerText(u"ZJE"_s), u"40.00"_s);
        QCOMPARE(grid->footerText(u"SS"_s), u"40.00"_s);
        QCOMPARE(grid->footerText(u"ID"_s), u"合计:(3条)"_s);
        // A new summary keeps the filter in force.
        window.findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentIndex(2);  // 已审核
        window.summarise();
        // Of the two documents marked T only S1 also matches 张, which leaves 10.00. Clearing the
        // filter brings S2 back without another summary: 10 + 20.5 = 30.50, and the count is that
        // of the new summary, 2.
        QCOMPARE(window.rowSet()->rowCount(), 1);
        QCOMPARE(grid->footerText(u"ZJE"_s), u"10.00"_s);
        window.findChild<QLineEdit *>(u"Edit1"_s)->clear();
        QCOMPARE(grid->footerText(u"ZJE"_s), u"30.50"_s);
        QCOMPARE(grid->footerText(u"ID"_s), u"合计:(2条)"_s);
        QVERIFY(prompt.messages().isEmpty());
    }

    // Enter moves on from each filter control to the next one.
    void enterMovesToTheNextControl() {
        TestShop shop;
        ScriptedPrompt prompt;
        Tbbxsd window;
        window.show();
        const QStringList walk{u"DateTimePicker1"_s, u"DateTimePicker2"_s, u"ComboBox1"_s,
                               u"ComboBox2"_s, u"Edit1"_s};
        auto *first = window.findChild<QWidget *>(walk.first());
        first->setFocus();
        // focusWidget() of the window names the child that holds the focus inside it, so the check
        // does not depend on the window being the active one on the desktop.
        QTRY_COMPARE(window.focusWidget(), first);
        // Five names give four steps: the key goes to control i and the focus must arrive at i +
        // 1. The last control gets no key, as the list names no successor for it.
        for (qsizetype i = 0; i + 1 < walk.size(); ++i) {
            QTest::keyClick(window.findChild<QWidget *>(walk.at(i)), Qt::Key_Return);
            QTRY_COMPARE(window.focusWidget()->objectName(), walk.at(i + 1));
        }
    }

    // The points-redemption query designs and prints under "bb_djf", which a new account set
    // holds with its default template.
    void pointsQueryHasAPrintFormatOfItsOwn() {
        TestShop shop;
        ScriptedPrompt prompt;
        // Puts the default print formats into this shop's folder. It has to follow the TestShop
        // and come before the format window or the print looks for them.
        AccountSet::installDefaultFiles();
        insertDocument(shop.db(), u"djf_zb"_s, u"D1"_s, QDate::currentDate(), u"T"_s,
                       {{u"KH"_s, u"KH001"_s}, {u"BCJF"_s, 300.0}});
        Tbbdxjfd window;
        QCOMPARE(window.member().printCode, u"bb_djf"_s);
        // Both start at values that the checks below reject, so a modal window of another class
        // makes the test fail instead of passing unnoticed.
        QString code;
        int rows = -1;
        // Set before the click, because the click returns only after the modal window has closed.
        // What the checks need is copied out here, while that window still exists.
        whenModal([&](QWidget *w) {
            if (auto *formats = qobject_cast<TGG_DJ *>(w)) {
                code = formats->code();
                rows = formats->grid()->rowCount();
            }
            // Closes whatever window came up, also an unexpected one; otherwise the click would
            // never return and the test would hang.
            w->close();
        });
        window.findChild<QToolButton *>(u"SpeedButton5"_s)->click();
        QCOMPARE(code, u"bb_djf"_s);
        QCOMPARE(rows, 1);
        window.summarise();
        // The print opens a modal window of its own, so it needs a new handler, again set before
        // the blocking call.
        whenModal([](QWidget *w) { w->close(); });
        QCOMPARE(window.printList(), ReportOutput::PrintPath::Template);
        QCOMPARE(prompt.texts(), QStringList{});  // the preview closed without printing
    }

    // A list that cannot be read says why instead of passing for a range without documents.
    void failedSummaryShowsTheEnginesMessage() {
        TestShop shop;
        ScriptedPrompt prompt;
        insertDocument(shop.db(), u"srd_zb"_s, u"I1"_s, QDate::currentDate(), {}, {{u"JE"_s, 5.0}});
        Tbbsrd window;
        window.summarise();
        // A first good summary leaves one row in the list. Only then can the second one show that
        // a failure empties the list instead of leaving the old row standing.
        QCOMPARE(window.rowSet()->rowCount(), 1);
        shop.db().exec(u"DROP TABLE srd_zb"_s);
        // Has to be announced before the summary that logs it. QTest also fails the test when an
        // announced warning does not arrive, so this checks the log entry too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Tbbsrd summary failed"_s));
        window.summarise();
        QCOMPARE(window.rowSet()->rowCount(), 0);
        QCOMPARE(prompt.messages().size(), 1);
        // The wording belongs to the database engine, so only the table name is looked for, in
        // upper or lower case.
        QVERIFY(prompt.lastText().contains(u"srd_zb"_s, Qt::CaseInsensitive));
        QCOMPARE(window.grid()->footerText(u"ID"_s), u"合计:(0条)"_s);
    }

    // Each setup but the first breaks one thing the template print needs, and each of those must
    // end in the table print. The setup texts are compared literally in the test; a misspelt one
    // would match no branch and run like "installed".
    void printUsesTheTemplateOrTheTable_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("viaTemplate");
        QTest::newRow("default template") << u"installed"_s << true;
        QTest::newRow("no gg_dj row") << u"no row"_s << false;
        QTest::newRow("file missing") << u"missing"_s << false;
        QTest::newRow("file broken") << u"broken"_s << false;
    }
    void printUsesTheTemplateOrTheTable() {
        QFETCH(QString, setup);
        QFETCH(bool, viaTemplate);
        TestShop shop;
        ScriptedPrompt prompt;
        seedTodaysSales(shop.db());
        // Comes before the setups below, since two of them remove or overwrite a file that this
        // call puts there.
        AccountSet::installDefaultFiles();
        if (setup == u"missing"_s)
            QVERIFY(QFile::remove(ProgramFolder::file(u"PrintFormat/bb_xsd.frf"_s)));
        if (setup == u"no row"_s)
            shop.db().exec(u"DELETE FROM gg_dj WHERE DM = ?"_s, {u"bb_xsd"_s});
        if (setup == u"broken"_s) {
            // The file is closed at the end of this block, which writes its buffer to disk before
            // the window comes to read the template.
            QFile f(ProgramFolder::file(u"PrintFormat/bb_xsd.frf"_s));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{ not a template");
        }
        // All three fallback setups log the same warning, which names the window by its caption.
        // The template print must not log it, so nothing is announced for that case.
        if (!viaTemplate)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"销售出库单查询 as a plain table"_s));
        Tbbxsd window;
        window.summarise();
        // Zero pages and nothing found fail the checks below, so these values also reveal that no
        // preview appeared.
        int pages = 0;
        bool found = false;
        whenModal([&](QWidget *w) {
            if (auto *preview = qobject_cast<ReportPreview *>(w)) {
                pages = preview->pageCount();
                found = preview->findNext(u"李四"_s);
            }
            w->close();
        });
        // Returns after the handler above has closed the preview, so pages and found are filled in
        // by the time they are compared.
        const auto path = window.printList();
        QCOMPARE(path,
                 viaTemplate ? ReportOutput::PrintPath::Template : ReportOutput::PrintPath::Table);
        // The table print keeps the grid's widths, so a wide list continues on a further page.
        if (viaTemplate)
            QCOMPARE(pages, 1);
        else
            QVERIFY(pages >= 1);
        // 李四 is the customer of S2 alone. Finding the name shows that the rows themselves reached
        // the preview, by either path, and not just a heading.
        QVERIFY(found);
        // A preview closed without printing says nothing; the table print asks nothing; a broken
        // template says so, and that the list prints as a table instead.
        if (setup == u"broken"_s) {
            QCOMPARE(prompt.messages().size(), 1);
            QVERIFY(prompt.lastText().startsWith(u"打印格式文件已损坏："_s));
            QVERIFY(prompt.lastText().contains(u"表格"_s));
        } else {
            QCOMPARE(prompt.texts(), QStringList{});
        }
    }

    void doubleClickOpensTheDocumentUnderTheRights_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("sales window denied") << false;
    }
    void doubleClickOpensTheDocumentUnderTheRights() {
        QFETCH(bool, allowed);
        TestShop shop;
        ScriptedPrompt prompt;
        seedTodaysSales(shop.db());
        // The column and the code of the right are taken from the entry, so the test follows the
        // rights table if they change there. A right string is "QX-" followed by codes, each ended
        // by a comma; the denied row gets one without the sales code.
        const RightEntry *sales = Rights::forAction(u"YW_XSD"_s);
        QVERIFY(sales);
        // The query by the run of 本菜单其他; the sales window by its code.
        signInWithRights(shop,
                         {{4, u"QX-"_s + Rights::otherReportsRun()},
                          {sales->column, allowed ? u"QX-"_s + sales->code + u',' : u"QX-99,"_s}});
        // The form is built after the sign-in because it works with the current session, and the
        // menu rights are applied before a window is opened through it.
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.ApplyMenuRights();
        form.show();
        auto *query = qobject_cast<ReportListWindow *>(form.openChild(u"BB_XSDCX"_s));
        QVERIFY(query);
        query->summarise();
        // Rows count from 0, so row 1 is the second sale. The check guards the step after it: with
        // another order, a wrong document number would look like a fault in opening.
        QCOMPARE(query->rowSet()->value(1, u"ID"_s).toString(), u"S2"_s);
        query->openDocument(1);
        QWidget *document = form.child(u"YW_XSD"_s);
        // Without the right, no window may be left behind; an empty sales window would fail here
        // as well.
        QCOMPARE(document != nullptr, allowed);
        if (allowed)
            QCOMPARE(document->findChild<QLineEdit *>(u"Edit_id"_s)->text(), u"S2"_s);
    }

    // A receipt line opens the receipt with its own number, not the sale it settles.
    void receiptLineOpensTheReceipt() {
        TestShop shop;
        ScriptedPrompt prompt;
        // Stands in for the receipt window: a number box is all the line window writes to.
        WindowCatalog::addChild(u"YW_SKD"_s, [](QWidget *parent) {
            // The form passed in as parent owns the window, and the window owns its number box, so
            // nothing has to be deleted here.
            auto *w = new QWidget(parent);
            (new QLineEdit(w))->setObjectName(u"Edit_id"_s);
            return w;
        });
        const QDate today = QDate::currentDate();
        insertDocument(shop.db(), u"skd_zb"_s, u"K1"_s, today, u"T"_s, {{u"SS"_s, 8.0}});
        // The line holds two document numbers: K1 in ID for the receipt and S1 in DJ_ID for the
        // sale. They differ so that the final check can tell which one was handed on.
        insertRow(shop.db(), u"skd_mx"_s,
                  {{u"ID"_s, u"K1"_s},
                   {u"DJLX"_s, u"销售出库单"_s},
                   {u"DJ_ID"_s, u"S1"_s},
                   {u"BCSK"_s, 8.0}});
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.show();
        auto *lines = qobject_cast<ReportListWindow *>(form.openChild(u"BB_SKDMXCX"_s));
        QVERIFY(lines);
        lines->summarise();
        QCOMPARE(lines->rowSet()->rowCount(), 1);
        lines->openDocument(0);
        QWidget *receipt = form.child(u"YW_SKD"_s);
        QVERIFY(receipt);
        QCOMPARE(receipt->findChild<QLineEdit *>(u"Edit_id"_s)->text(), u"K1"_s);
    }

    // Code 10 opens the cost column CBJJ and code 11 the value column KCJE. All four combinations
    // are run, because neither right may bring the other column with it.
    void stockDetailShowsCostAndValueByRights_data() {
        QTest::addColumn<QString>("qx5");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("value");
        QTest::newRow("neither") << u""_s << false << false;
        QTest::newRow("10 only") << u"QX-10,"_s << true << false;
        QTest::newRow("11 only") << u"QX-11,"_s << false << true;
        QTest::newRow("both") << u"QX-10,11,"_s << true << true;
    }
    void stockDetailShowsCostAndValueByRights() {
        QFETCH(QString, qx5);
        QFETCH(bool, cost);
        QFETCH(bool, value);
        TestShop shop;
        ScriptedPrompt prompt;
        // The rights go into column 5 before the window is built; the window has already listed
        // its rows by the time the constructor returns.
        signInWithRights(shop, {{5, qx5}});
        insertRow(shop.db(), u"bm_sp"_s,
                  {{u"BM"_s, u"A1"_s},
                   {u"MC"_s, u"可乐"_s},
                   {u"LB"_s, u"01"_s},
                   {u"DW"_s, u"瓶"_s},
                   {u"JJ"_s, 1.0},
                   {u"KCSL"_s, 2.0},
                   {u"CBJJ"_s, 1.25},
                   {u"KCJE"_s, 2.5}});
        TKC_KCDTB window;
        QCOMPARE(window.rowSet()->rowCount(), 1);
        // Counts a column as not shown both when the row set lacks it and when the grid hides it.
        // The checks further down separate the two cases.
        const auto shown = [&](const QString &field) {
            const int c = window.rowSet()->fieldIndex(field);
            return c >= 0 && !window.grid()->isColumnHidden(c);
        };
        QCOMPARE(shown(u"CBJJ"_s), cost);
        QCOMPARE(shown(u"KCJE"_s), value);
        // DW and JJ stay hidden whatever the rights are, yet the report data below still delivers
        // them.
        QVERIFY(!shown(u"DW"_s) && !shown(u"JJ"_s));
        // For a withheld KCJE the column must be missing from the source that printing reads, and
        // the footer must not give its sum away either.
        QCOMPARE(window.grid()->tableSource().indexOfField(u"KCJE"_s) >= 0, value);
        QCOMPARE(window.grid()->footerText(u"KCJE"_s) == u"2.50"_s, value);
        // What a template edited with 设计 can print over the list: a column withheld for want
        // of a right is not there at all; one hidden only for display is.
        ReportData data;
        // Takes the grid's own source, the same one a print of the list works from.
        data.setMaster(window.grid()->tableSource());
        QCOMPARE(data.masterColumn(u"CBJJ"_s) >= 0, cost);
        QCOMPARE(data.masterColumn(u"KCJE"_s) >= 0, value);
        QCOMPARE(data.value(0, u"JJ"_s).toDouble(), 1.0);
        QCOMPARE(data.value(0, u"DW"_s).toString(), u"瓶"_s);
        QCOMPARE(data.value(0, u"KCSL"_s).toDouble(), 2.0);
    }

    // The export takes the filtered rows and the columns the operator may see.
    void stockDetailExportsWhatIsShown() {
        TestShop shop;
        ScriptedPrompt prompt;
        ScriptedFiles files;
        // Grants the cost but not the stock value, so that one exported label depends on a right
        // held and another on a right withheld.
        signInWithRights(shop, {{5, u"QX-10,"_s}});
        insertRow(shop.db(), u"bm_sp"_s,
                  {{u"BM"_s, u"A1"_s},
                   {u"MC"_s, u"可乐"_s},
                   {u"LB"_s, u"01"_s},
                   {u"KCSL"_s, 2.0},
                   {u"CBJJ"_s, 1.25},
                   {u"KCJE"_s, 2.5}});
        insertRow(shop.db(), u"bm_sp"_s,
                  {{u"BM"_s, u"A2"_s}, {u"MC"_s, u"面包"_s}, {u"LB"_s, u"01"_s}, {u"KCSL"_s, 1.0}});
        TKC_KCDTB window;
        window.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"可乐"_s);
        const QString path = QDir(shop.folder()).filePath(u"库存.xls"_s);
        // The answer for the file dialog has to be waiting before the click, which asks for the
        // path.
        files.answer(path);
        window.findChild<QToolButton *>(u"SpeedButton4"_s)->click();
        QCOMPARE(prompt.texts(), QStringList{u"导出成功！"_s});
        QCOMPARE(files.requests().size(), 1);
        // The last part of the suggested folder is the caption of the window, so each list gets an
        // export folder of its own.
        QCOMPARE(files.requests().first().directory.section(u'/', -1), u"库存明细表"_s);

        const void *h = nullptr;
        QCOMPARE(freexl_open(QFile::encodeName(path).constData(), &h), FREEXL_OK);
        unsigned int rows = 0;
        unsigned short columns = 0;
        QCOMPARE(freexl_select_active_worksheet(h, 0), FREEXL_OK);
        QCOMPARE(freexl_worksheet_dimensions(h, &rows, &columns), FREEXL_OK);
        QStringList labels;
        for (unsigned short c = 0; c < columns; ++c) {
            // Row 0 is the title, so the labels are in row 1. A cell value is a union: text_value
            // may be read only for text cells, hence the exclusion of empty and numeric ones.
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, 1, c, &v) == FREEXL_OK && v.type != FREEXL_CELL_NULL &&
                v.type != FREEXL_CELL_INT && v.type != FREEXL_CELL_DOUBLE)
                labels << QString::fromUtf8(v.value.text_value);
        }
        freexl_close(h);
        QCOMPARE(rows, 3u);  // title, labels, the one article the filter keeps
        // One label for each case: allowed by right 10, withheld for want of 11, and hidden for
        // display only. The last is left out of the export although a print template can use it.
        QVERIFY(labels.contains(u"成本均价"_s));
        QVERIFY(!labels.contains(u"库存金额"_s));
        QVERIFY(!labels.contains(u"单位"_s));
    }

    // The footer describes the listed articles, however they were listed; the filter leaves it.
    void stockDetailFooters() {
        TestShop shop;
        ScriptedPrompt prompt;
        signInWithRights(shop, {{5, u"QX-10,11,"_s}});  // the stock value and its footer show
        insertRow(shop.db(), u"bm_splb"_s, {{u"BM"_s, u"01"_s}, {u"MC"_s, u"食品"_s}});
        // Codes are padded to two digits, so i = 7 gives A07, the only 可乐 among the 25. The sums
        // are 25 × 2 = 50 and 25 × 3.5 = 87.50.
        for (int i = 1; i <= 25; ++i)
            insertRow(shop.db(), u"bm_sp"_s,
                      {{u"BM"_s, u"A%1"_s.arg(i, 2, 10, QChar(u'0'))},
                       {u"MC"_s, i == 7 ? u"可乐"_s : u"面包"_s},
                       {u"LB"_s, u"01"_s},
                       {u"KCSL"_s, 2.0},
                       {u"KCJE"_s, 3.5}});
        // B01 has no stock and a category without a row in bm_splb. It stays out of the first list
        // and raises the count from 25 to 26 once CheckBox1 is clicked.
        insertRow(shop.db(), u"bm_sp"_s,
                  {{u"BM"_s, u"B01"_s}, {u"LB"_s, u"02"_s}, {u"KCSL"_s, 0.0}});
        TKC_KCDTB window;
        DataGrid *grid = window.grid();
        QCOMPARE(grid->footerText(u"BM"_s), u"合计:(25条)"_s);
        QCOMPARE(grid->footerText(u"KCSL"_s), u"50"_s);
        QCOMPARE(grid->footerText(u"KCJE"_s), u"87.50"_s);
        // Category 01 holds the same 25 articles, so listing through the tree must give the same
        // footer as the list on opening.
        QVERIFY(window.tree()->selectKey(u"01"_s));
        QCOMPARE(grid->footerText(u"BM"_s), u"合计:(25条)"_s);
        window.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"可乐"_s);
        QCOMPARE(window.rowSet()->rowCount(), 1);
        QCOMPARE(grid->footerText(u"KCSL"_s), u"50"_s);
        // The filter is cleared first, because B01 has no name and 可乐 would keep it from the 26
        // rows expected below.
        window.findChild<QLineEdit *>(u"Edit1"_s)->clear();
        window.findChild<QCheckBox *>(u"CheckBox1"_s)->click();
        QCOMPARE(window.rowSet()->rowCount(), 26);
        QCOMPARE(grid->footerText(u"BM"_s), u"合计:(26条)"_s);
    }

    void profitWindowShowsDetailOnRequest() {
        TestShop shop;
        ScriptedPrompt prompt;
        const QDate today = QDate::currentDate();
        insertDocument(shop.db(), u"xsd_zb"_s, u"S1"_s, today, u"T"_s,
                       {{u"ZJE"_s, 500.0},
                        {u"SK"_s, 450.0},
                        {u"SS"_s, 450.0},
                        {u"QK"_s, 50.0},
                        {u"ZML"_s, 120.0}});
        insertDocument(shop.db(), u"skd_zb"_s, u"K1"_s, today, u"T"_s,
                       {{u"SS"_s, 0.0}, {u"CS"_s, 60.0}});
        Tbblr window;
        // A child counts as visible only when its window is shown; without this the two group
        // boxes would look hidden for the wrong reason.
        window.show();
        auto *out = window.findChild<QGroupBox *>(u"GroupBox1"_s);
        auto *in = window.findChild<QGroupBox *>(u"GroupBox2"_s);
        QVERIFY(out && in && !out->isVisible() && !in->isVisible());
        window.findChild<QToolButton *>(u"SpeedButton1"_s)->click();
        // The amounts on the documents all differ in kind: 120.00 is ZML, 450.00 the sum received
        // and not the total of 500.00, and 60.00 is CS of the receipt, whose own SS is 0.
        QCOMPARE(window.figure(22)->text(), u"120.00"_s);
        QCOMPARE(window.figure(20)->text(), u"450.00"_s);
        QCOMPARE(window.figure(27)->text(), u"60.00"_s);
        QCOMPARE(window.figure(1)->text(), u"0.00"_s);
        window.findChild<QCheckBox *>(u"CheckBox1"_s)->click();
        // Before the box is ticked both groups must be hidden, and afterwards both visible; the
        // figures were there to be read either way.
        QTRY_VERIFY(out->isVisible() && in->isVisible());
        QVERIFY(prompt.messages().isEmpty());
    }

    void cashDayWindowComputesOnOpening() {
        TestShop shop;
        ScriptedPrompt prompt;
        const QDate today = QDate::currentDate();
        insertDocument(shop.db(), u"xsd_zb"_s, u"S1"_s, today, u"T"_s,
                       {{u"SK"_s, 100.0}, {u"SS"_s, 100.0}});
        insertDocument(shop.db(), u"zcd_zb"_s, u"Z1"_s, today, {}, {{u"JE"_s, 30.0}});
        // The figures are read straight after construction with no button pressed, so both
        // documents have to be in the database before this line.
        Tbbrb window;
        QCOMPARE(window.figure(3)->text(), u"100.00"_s);
        QCOMPARE(window.figure(8)->text(), u"30.00"_s);
        QCOMPARE(window.figure(1)->text(), u"0.00"_s);
        // The balance follows from the other figures: 0.00 + 100.00 received − 30.00 spent =
        // 70.00.
        QCOMPARE(window.figure(9)->text(), u"70.00"_s);
    }
};

// The test class is declared in a .cpp file, so the moc output is included after it; without that
// its meta-object would be missing at link time.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_ReportWindows)
#include "tst_ReportWindows.moc"
