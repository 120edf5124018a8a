/*
 * Drives the goods window, the stock detail, the main window and the overview report through their
 * widgets and checks both what they show and what they store. Each test makes its own TestShop and
 * fills its tables before the window is built, because the lists, buttons and figures are checked
 * as soon as the window stands. A ScriptedPrompt collects the messages, so a test can also require
 * that nothing was said. Windows that depend on the menu or open one another go through Tform1,
 * which finds them by menu name; the others are constructed directly.
 */
#include "data/Rights.h"
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "core/Settings.h"
#include "data/RowSetModel.h"
#include "masterdata/TFormSP.h"
#include "reports/ReportFixture.h"
#include "reports/TKC_KCDTB.h"
#include "reports/Tjygk.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"
#include "ui/DataGrid.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFileInfo>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

namespace {

// Two articles below their minimum (one of them in category 02) and one well stocked.
void seedReorderPoints(Database &db) {
    // Two suppliers, so that reorderOpensTheNewReceipt can pick the second one and tell a real
    // choice from the combo box's first entry.
    insertRow(db, u"bm_ghs"_s, {{u"BM"_s, u"G1"_s}, {u"MC"_s, u"供货商一"_s}});
    insertRow(db, u"bm_ghs"_s, {{u"BM"_s, u"G2"_s}, {u"MC"_s, u"供货商二"_s}});
    // Minimum 5 and maximum 10 are the same for each article, so the stock alone decides who is
    // below.
    const auto article = [&](const QString &code, const QString &category, double stock) {
        insertRow(db, u"bm_sp"_s,
                  {{u"BM"_s, code},
                   {u"MC"_s, u"商品"_s + code},
                   {u"LB"_s, category},
                   {u"KCSL"_s, stock},
                   {u"ZDKC"_s, 5.0},
                   {u"ZGKC"_s, 10.0},
                   {u"JJ"_s, 2.0}});
    };
    article(u"A1"_s, u"01"_s, 1);
    // Stock 0 is what tells the two lists apart: the plain stock list leaves A2 out, the list
    // below the minimum has to show it.
    article(u"A2"_s, u"02"_s, 0);
    article(u"A3"_s, u"01"_s, 8);
}

// Codes in row order, so a comparison with the result checks the sorting as well as the selection.
QStringList listedCodes(const RowSetModel *model) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->value(r, u"BM"_s).toString();
    return out;
}

}  // namespace

// The stock detail's reorder list and reorder, the reminder at sign-in, and 经营概况 as the main
// window opens them.
class tst_ReorderAndOverviewWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test. The main window opens BB_KCMX, YW_RKD and
    // BB_JYGK by name, so the windows have to be registered by then.
    void initTestCase() {
        registerDocumentWindows();
        registerReportWindows();
    }

    // The reorder points are edited in 商品资料 and written by its Save.
    void goodsWindowEditsTheReorderPoints() {
        TestShop shop;
        ScriptedPrompt prompt;
        seedReorderPoints(shop.db());
        TFormSP goods;
        RowSetModel *rows = goods.rowSet();
        // Makes sure that row 0 is A1, the article whose record is read back below.
        QCOMPARE(rows->value(0, u"BM"_s).toString(), u"A1"_s);
        QVERIFY(rows->setValue(0, u"ZDKC"_s, 2.5));
        // A null value clears the maximum. It has to arrive as NULL and not as 0, since an empty
        // maximum means "fill up to the minimum".
        QVERIFY(rows->setValue(0, u"ZGKC"_s, QVariant()));
        QVERIFY(goods.save(true));
        // Asks the database and not the row set, which would show the edits even if nothing had
        // been written.
        QSqlQuery q = shop.db().query(u"SELECT ZDKC, ZGKC FROM bm_sp WHERE BM = ?"_s, {u"A1"_s});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 2.5);
        QVERIFY(q.value(1).isNull());
        QVERIFY(prompt.messages().isEmpty());
    }

    // One window goes through four states: plain list, below the minimum, below the minimum within
    // a category, and back to the plain list.
    void stockDetailListsTheArticlesBelowTheirMinimum() {
        TestShop shop;
        ScriptedPrompt prompt;
        seedReorderPoints(shop.db());
        TKC_KCDTB window;
        auto *below = window.findChild<QCheckBox *>(u"CheckBox2"_s);
        QVERIFY(below);
        QCOMPARE(below->text(), u"只显示低于最低库存的商品"_s);
        QCOMPARE(listedCodes(window.rowSet()), (QStringList{u"A1"_s, u"A3"_s}));  // stock <> 0
        // The footer counts the rows listed, here A1 and A3, not the three articles in the table.
        QCOMPARE(window.grid()->footerText(u"BM"_s), u"合计:(2条)"_s);
        // Ticking the box replaces the stock condition and does not add to it: A2 with stock 0
        // comes in, and A3 leaves because 8 is not below 5.
        below->click();
        QCOMPARE(listedCodes(window.rowSet()), (QStringList{u"A1"_s, u"A2"_s}));
        // The category narrows the list while the box stays ticked; A1 is below its minimum too
        // but belongs to 01.
        window.listCategory(u"02"_s);
        QCOMPARE(listedCodes(window.rowSet()), QStringList{u"A2"_s});
        // Unticking returns to the whole stock list. The category chosen before no longer applies,
        // as A1 and A3 are both in 01.
        below->click();
        QCOMPARE(listedCodes(window.rowSet()), (QStringList{u"A1"_s, u"A3"_s}));
        QVERIFY(prompt.messages().isEmpty());
    }

    // 生成进货单 asks for the supplier and opens the new receipt in 采购入库单 by its menu entry.
    void reorderOpensTheNewReceipt() {
        TestShop shop;
        ScriptedPrompt prompt;
        seedReorderPoints(shop.db());
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.show();
        auto *detail = qobject_cast<TKC_KCDTB *>(form.openChild(u"BB_KCMX"_s));
        QVERIFY(detail);
        // Has to be set up before makePurchaseReceipt, which does not return until its supplier
        // dialog is closed. The handler picks index 1, the supplier G2, and accepts.
        whenModal([](QWidget *dialog) {
            auto *combo = dialog->findChild<QComboBox *>();
            combo->setCurrentIndex(1);
            qobject_cast<QDialog *>(dialog)->accept();
        });
        const QString id = detail->makePurchaseReceipt();
        QVERIFY(!id.isEmpty());
        QCOMPARE(shop.db().scalar(u"SELECT GHSBM FROM rkd_zb WHERE ID = ?"_s, {id}).toString(),
                 u"G2"_s);
        // The test never opens YW_RKD itself, so finding it here shows that the reorder did, and
        // the number in it must be the one returned.
        QWidget *receipt = form.child(u"YW_RKD"_s);
        QVERIFY(receipt);
        QCOMPARE(receipt->findChild<QLineEdit *>(u"Edit_id"_s)->text(), id);
        // The supplier's name is waited for, as it may be filled in after the window has opened.
        QTRY_COMPARE(receipt->findChild<QLineEdit *>(u"KHMC"_s)->text(), u"供货商二"_s);
    }

    // Right 40 in the third rights string governs the reorder button. Other codes do not enable
    // it, and an empty string grants nothing.
    void reorderFollowsItsRight_data() {
        QTest::addColumn<QString>("qx3");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("granted") << u"QX-40,"_s << true;
        QTest::newRow("purchases only") << u"QX-10,"_s << false;
        QTest::newRow("empty string: nothing") << u""_s << false;
    }
    void reorderFollowsItsRight() {
        QFETCH(QString, qx3);
        QFETCH(bool, enabled);
        TestShop shop;
        ScriptedPrompt prompt;
        // Signs in before the window is built, because the button's state is checked right after
        // construction.
        signInWithRights(shop, {{3, qx3}});
        TKC_KCDTB window;
        auto *button = window.findChild<QToolButton *>(u"SpeedButton6"_s);
        QVERIFY(button);
        QCOMPARE(button->isEnabled(), enabled);
        // The permission window's boxes write and read the codes.
        const RightStrings written = Rights::build({u"C3_10"_s, u"C4_5"_s});
        // Box C3_10 stands for code 40 in string 3 and box C4_5 for code 33 in string 4, the same
        // codes that the rights tests here grant by hand.
        QVERIFY(written[3].contains(u"40,"_s));
        QVERIFY(written[4].contains(u"33,"_s));
        QVERIFY(Rights::boxTicked(u"C3_10"_s, written));
        // C4_4 was not passed to build, so it must read as unticked although its string holds
        // another code.
        QVERIFY(!Rights::boxTicked(u"C4_4"_s, written));
    }

    // Signs in twice on the same day against the same data. Each sign-in has its own block, so the
    // first window and its messages are gone before the second begins.
    void signInTellsOfArticlesBelowTheirMinimumOnceADay() {
        TestShop shop;
        seedReorderPoints(shop.db());
        const QString text = u"有2种商品低于最低库存，请及时补货！"_s;
        {
            ScriptedPrompt prompt;
            Tform1 form(Tform1::SignInMode::CurrentSession);
            form.show();
            // Waits for the text, since the reminder may come only after the window is shown. It
            // names 2 articles: A1 with 1 and A2 with 0, both under 5.
            QTRY_VERIFY(prompt.saw(text));
        }
        {
            ScriptedPrompt prompt;
            Tform1 form(Tform1::SignInMode::CurrentSession);
            form.show();
            QVERIFY(!prompt.saw(text));
        }
        // The day of the last reminder is kept in the settings, which is how the second window
        // knows that today's has been given.
        QCOMPARE(Settings().reorderReminderDay(), QDate::currentDate());
    }

    // Code 33 in the fourth rights string opens the overview. The second row grants 14 to 32, so a
    // right to the neighbouring reports must not be enough.
    void overviewOpensFromTheMenuUnderItsRight_data() {
        QTest::addColumn<QString>("qx4");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("granted") << u"QX-33,"_s << true;
        QTest::newRow("other reports only") << u"QX-14,15,16,17,18,19,20,21,22,23,24,25,26,27,"
                                               "28,29,30,31,32"_s
                                            << false;
    }
    void overviewOpensFromTheMenuUnderItsRight() {
        QFETCH(QString, qx4);
        QFETCH(bool, allowed);
        TestShop shop;
        ScriptedPrompt prompt;
        signInWithRights(shop, {{4, qx4}});
        Tform1 form(Tform1::SignInMode::CurrentSession);
        // The menu takes its state from the rights of the operator signed in above, so this has to
        // follow signInWithRights.
        form.ApplyMenuRights();
        form.show();
        QAction *entry = form.action(u"BB_JYGK"_s);
        QVERIFY(entry);
        QCOMPARE(entry->text(), u"经营概况"_s);
        // The entry must come after BB in the menu's order. A missing entry fails here as well,
        // because its index of -1 cannot be greater than that of BB.
        QVERIFY(form.menuNames().indexOf(u"BB_JYGK"_s) > form.menuNames().indexOf(u"BB"_s));
        entry->trigger();
        QWidget *w = form.child(u"BB_JYGK"_s);
        // The entry is triggered with and without the right; without it no window may exist, and
        // the checks below would have nothing to look at.
        QCOMPARE(w != nullptr, allowed);
        if (!allowed)
            return;
        QCOMPARE(w->windowTitle(), u"经营概况"_s);
        // Small enough for the main window's area on a 1024×768 screen (about 928×630).
        QVERIFY2(
            w->minimumSizeHint().width() <= 900 && w->minimumSizeHint().height() <= 600,
            qPrintable(
                u"%1×%2"_s.arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));
    }

    // The last 30 days by default, with today's sale in the comparison and the chart; saved as
    // PNG and PDF; Enter moves from date to date.
    void overviewShowsAndSaves() {
        TestShop shop;
        ScriptedPrompt prompt;
        ScriptedFiles files;
        const QDate today = QDate::currentDate();
        // A header without lines is enough here, because the comparison and the daily chart are
        // built from the document totals: 88.50 sales less 20.00 margin gives a cost of 68.50.
        insertDocument(shop.db(), u"xsd_zb"_s, u"S1"_s, today, u"T"_s,
                       {{u"ZJE"_s, 88.5}, {u"ZML"_s, 20.0}});
        Tjygk window;
        window.resize(1000, 760);
        window.show();
        auto *from = window.findChild<QDateEdit *>(u"DateTimePicker1"_s);
        auto *to = window.findChild<QDateEdit *>(u"DateTimePicker2"_s);
        // Both ends count, so 29 days back makes 30 days; the chart must then have 30 points, with
        // today at index 29.
        QCOMPARE(from->date(), today.addDays(-29));
        QCOMPARE(to->date(), today);
        auto *compare = window.findChild<QTableWidget *>(u"TableCompare"_s);
        QCOMPARE(compare->item(0, 0)->text(), u"88.50"_s);
        QCOMPARE(compare->item(1, 0)->text(), u"68.50"_s);
        QCOMPARE(compare->item(2, 0)->text(), u"20.00"_s);
        QCOMPARE(compare->item(0, 1)->text(), u"0.00"_s);
        auto *days = window.findChild<QChartView *>(u"ChartDays"_s);
        QCOMPARE(days->chart()->series().size(), 3);
        auto *sales = qobject_cast<QLineSeries *>(days->chart()->series().first());
        QCOMPARE(sales->count(), 30);
        QCOMPARE(sales->at(29).y(), 88.5);

        from->setFocus();
        // The key press goes to the widget directly, but the move to the next date can only be
        // seen once the first one really has the focus.
        QTRY_VERIFY(from->hasFocus());
        QTest::keyClick(from, Qt::Key_Return);
        QTRY_VERIFY(to->hasFocus());

        const QString png = shop.file(u"概况.png"_s);
        // Given without an extension: choosing the PDF filter must add ".pdf", which is why the
        // file is opened under that name below.
        const QString pdf = shop.file(u"概况"_s);
        // Each answer is laid ready before saveAs asks for a file name.
        files.answer(png);
        window.saveAs();
        files.answer(pdf, u"PDF 文件 (*.pdf)"_s);
        window.saveAs();
        QImage picture(png);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() > 500);
        QFile written(pdf + u".pdf"_s);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A PDF file starts with these five bytes, so this tells a real PDF from a picture saved
        // under the wrong name.
        QVERIFY(written.read(5) == "%PDF-");
        QCOMPARE(prompt.texts(), (QStringList{u"保存成功！"_s, u"保存成功！"_s}));

        // A range that ends before it starts is refused and leaves the figures shown.
        prompt.clear();
        // Tomorrow as the start against today as the end is the smallest range that runs
        // backwards.
        from->setDate(today.addDays(1));
        window.query();
        QCOMPARE(prompt.texts(), QStringList{u"起始日期不能晚于截止日期！"_s});
        QCOMPARE(compare->item(0, 0)->text(), u"88.50"_s);
    }

    // The best sellers on a 1024×768 screen: every name beside its bar, whole up to 12
    // characters, a longer one elided with its full name as tool tip; no axis label is cut.
    void overviewBestSellersShowTheirNames() {
        TestShop shop;
        ScriptedPrompt prompt;
        signInWithRights(shop, {{4, u"QX-33,"_s}});
        const QDate today = QDate::currentDate();
        // The four cases are a name of 15 characters, one mixing Chinese and Latin, one of exactly
        // 12, and a short one. The remaining six articles get a name made from their code.
        const QStringList names{u"农夫山泉天然饮用水550毫升装"_s, u"可口可乐零度无糖330ml"_s,
                                u"十二个字的商品名称正好十二"_s.left(12), u"面包"_s};
        for (int i = 0; i < 10; ++i) {
            const QString code = u"A%1"_s.arg(i, 2, 10, QChar(u'0'));
            const QString name = i < names.size() ? names.at(i) : u"商品"_s + code;
            insertRow(shop.db(), u"bm_sp"_s, {{u"BM"_s, code}, {u"MC"_s, name}});
            // Amounts fall by 1000 per article, so the rank follows i, and six digits before the
            // point put the axis labels to the test. The ten lines add up to the header's total:
            // 1234567.80 - 45000 = 1189567.80.
            insertRow(shop.db(), u"xsd_mx"_s,
                      {{u"ID"_s, u"S1"_s},
                       {u"SPBM"_s, code},
                       {u"SPMC"_s, name},
                       {u"SL"_s, 1.0},
                       {u"JE"_s, 123456.78 - i * 1000},
                       {u"ML"_s, 1.0}});
        }
        insertDocument(shop.db(), u"xsd_zb"_s, u"S1"_s, today, u"T"_s,
                       {{u"ZJE"_s, 1189567.8}, {u"ZML"_s, 10.0}});
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.ApplyMenuRights();
        form.resize(1024, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.action(u"BB_JYGK"_s)->trigger();
        QWidget *w = form.child(u"BB_JYGK"_s);
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        auto *articles = w->findChild<QChartView *>(u"ChartArticles"_s);
        auto *axis =
            qobject_cast<QBarCategoryAxis *>(articles->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        QStringList shown = axis->categories();
        QCOMPARE(shown.size(), 10);
        // The axis counts from the bottom, so rank r stands at index 10 - r: the third at 7, the
        // fourth at 6. The longest name keeps 11 characters and the ellipsis takes the place of
        // the twelfth.
        QCOMPARE(shown.last(), u"1. 农夫山泉天然饮用水55…"_s);  // the best seller on top
        QCOMPARE(shown.at(7), u"3. 十二个字的商品名称正好十"_s);
        QCOMPARE(shown.at(6), u"4. 面包"_s);
        // Each name has at least its line beside its bar.
        QTRY_VERIFY(articles->chart()->plotArea().height() / 10 >=
                    QFontMetrics(axis->labelsFont()).height());
        // Goes through both directions of all three charts and waits each time, since the labels
        // are fitted during layout. The chart's name is printed on failure.
        for (const char *name : {"ChartDays", "ChartArticles", "ChartCategories"}) {
            const QChart *chart = w->findChild<QChartView *>(QString::fromLatin1(name))->chart();
            for (const QAbstractAxis *a : chart->axes())
                QTRY_VERIFY2(!a->labelsTruncated(), name);
        }
        auto *series = qobject_cast<QHorizontalBarSeries *>(articles->chart()->series().value(0));
        QVERIFY(series);
        // Sends the hover signal by hand instead of moving the mouse. Index 9 is the top bar,
        // whose tool tip must show the name that its label cuts short.
        Q_EMIT series->barSets().first()->hovered(true, 9);
        QTRY_COMPARE(QToolTip::text(), names.first());
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_ReorderAndOverviewWindows)
#include "tst_ReorderAndOverviewWindows.moc"
