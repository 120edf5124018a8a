/*
 * Drives the master-data windows without the main menu: lists are edited through their row set,
 * grid and navigator, buttons are clicked by object name, and the outcome is read from the
 * database and the prompts. One shop serves the whole class, and the basic tables are filled
 * afresh before every test, so row numbers and counts in the tests rest on that seed. Company
 * data, document lines and the session are not part of it, so tests that change them put them back
 * or set them up themselves. Scripted prompts and file dialogs take their answers before the click
 * that opens them.
 */
#include "app/Tform1.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "documents/DocumentFixture.h"
#include "masterdata/TBMXM.h"
#include "masterdata/TBM_GHS.h"
#include "masterdata/TBM_GSXX.h"
#include "masterdata/TBM_KH.h"
#include "masterdata/TBM_SPLB.h"
#include "masterdata/TBM_YG.h"
#include "masterdata/TFormSP.h"
#include "masterdata/TSRTX.h"
#include "masterdata/Txz_xm.h"
#include "masterdata/Txzghs.h"
#include "masterdata/Txzkh.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"
#include "ui/CategoryTree.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::dropFailure;
using qimora::test::failUpdatesOf;
using qimora::test::ScriptedFiles;
using qimora::test::ScriptedPrompt;
using qimora::test::TestShop;

using Factory = std::function<MasterListWindow *()>;
// Lets QTest keep a factory in a data column and QFETCH read it back. The columns hold factories
// instead of windows so that a window is built only when its row runs, after the seed.
Q_DECLARE_METATYPE(Factory)
using PickFactory = std::function<GridPickList *()>;
Q_DECLARE_METATYPE(PickFactory)

namespace {
const QString kDuplicate = u"编码存在重复无法保存，请删除重复后重试"_s;

// Reads the model as it stands, so a filter that hides rows shortens the list, and the order is
// the one shown.
QStringList listed(const RowSetModel *m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->value(r, u"bm"_s).toString();
    return out;
}

// QVERIFY2 leaves a function with a bare return, so this helper has to be void. An absent button
// is reported under its name instead of being dereferenced.
void click(QWidget *window, const QString &name) {
    auto *b = window->findChild<QAbstractButton *>(name);
    QVERIFY2(b, qPrintable(name));
    b->click();
}
}  // namespace

class MasterdataWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> shop;
    Database &db() { return shop->db(); }
    // The argument is pasted in after "from", so a caller may add a condition, as in "bm_sp where
    // bm='C1'". It takes literals written in the tests only.
    int count(const QString &table) {
        return db().scalar(u"select count(*) from "_s + table).toInt();
    }

    // Sets the starting rows that the numbers below depend on: 3 categories, 5 articles, 2
    // customers, 2 suppliers, 2 items, and employee 001 beside the administrator 000, who is kept.
    // A change here shifts expected counts and row indexes throughout the class.
    void seed() {
        for (const QString &t : {u"bm_sp"_s, u"bm_splb"_s, u"bm_kh"_s, u"bm_ghs"_s, u"bm_xm"_s})
            db().exec(u"delete from "_s + t);
        db().exec(u"delete from bm_yg where bm<>'000'"_s);
        db().exec(
            u"insert into bm_splb (bm, mc) values ('01','食品'),('0101','面'),('02','饮料')"_s);
        // D1 has a null category and E1 an empty one. Both must stay out of the goods window, so
        // its root shows 3 of the 5 articles.
        db().exec(
            u"insert into bm_sp (bm, mc, jp, lb) values ('A1','方便面','FBM','01'),"
            u"('B1','挂面ab','GM','0101'),('C1','可乐','KL','02'),('D1','无类','WL',null),"
            u"('E1','空类','KL2','')"_s);
        db().exec(
            u"insert into bm_kh (bm, mc, jp, dh, jg, zk) values "
            u"('K1','张三','ZS','13800001111','售价二',0.9),"
            u"('K2','李四','LS','02088886666','原价',1)"_s);
        db().exec(
            u"insert into bm_ghs (bm, mc, dh) values ('G01','华联','1301'),('G2','联01','99')"_s);
        // sz is bound as a boolean: true makes X1 an expense, false makes X2 an income item.
        db().exec(u"insert into bm_xm (bm, mc, sz) values ('X1','房租',?),('X2','废品',?)"_s,
                  {true, false});
        db().exec(u"insert into bm_yg (bm, mc, dlmc, mm) values ('001','王五','ww','secret')"_s);
    }

private Q_SLOTS:
    void initTestCase() { shop = std::make_unique<TestShop>(); }
    // QtTest calls this before every test function and again before every data row, so no row sees
    // what the one before it stored.
    void init() { seed(); }
    void cleanupTestCase() { shop.reset(); }

    void duplicateCodesAreRefusedAndNothingOfTheBatchIsWritten_data() {
        QTest::addColumn<Factory>("create");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("storedAfter");  // rows of the table after the refused save
        // Held lists: neither new row is stored.
        QTest::newRow("customers")
            << Factory([] { return new TBM_KH; }) << u"bm_kh"_s << u"N1"_s << 2;
        QTest::newRow("suppliers")
            << Factory([] { return new TBM_GHS; }) << u"bm_ghs"_s << u"N1"_s << 2;
        QTest::newRow("items") << Factory([] { return new TBMXM; }) << u"bm_xm"_s << u"N1"_s << 2;
        // Lists written as rows are posted: the first row went in when the cursor left it.
        QTest::newRow("categories")
            << Factory([] { return new TBM_SPLB; }) << u"bm_splb"_s << u"N1"_s << 4;
        QTest::newRow("employees")
            << Factory([] { return new TBM_YG; }) << u"bm_yg"_s << u"N1"_s << 3;
        QTest::newRow("goods") << Factory([] { return new TFormSP; }) << u"bm_sp"_s << u"N1"_s << 6;
    }
    void duplicateCodesAreRefusedAndNothingOfTheBatchIsWritten() {
        QFETCH(Factory, create);
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(int, storedAfter);
        ScriptedPrompt prompt;
        std::unique_ptr<MasterListWindow> w(create());
        w->show();
        int r = w->grid()->appendRow();
        w->rowSet()->setData(w->rowSet()->index(r, 0), code);
        w->rowSet()->setData(w->rowSet()->index(r, 1), u"甲"_s);
        // Appending the second row moves the cursor off the first. In the lists that write as rows
        // are posted, this is the moment the first N1 is stored.
        r = w->grid()->appendRow();
        w->rowSet()->setData(w->rowSet()->index(r, 0), code);
        // Drops whatever was said while the rows were typed, so lastText below can come only from
        // Save.
        prompt.clear();
        click(w.get(), u"SpeedButton1"_s);
        QCOMPARE(prompt.lastText(), kDuplicate);  // the engine's text only in the log
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        QCOMPARE(prompt.last().caption, u"提示"_s);
        QCOMPARE(count(table), storedAfter);
        QVERIFY(w->isModified());
        if (table != u"bm_splb"_s) {  // the category list closes without a question
            // Yes to the closing question: the refused save says so and the window stays open
            // with the operator's rows.
            prompt.clear();
            // The answer is queued first, because close() asks its question and takes the answer
            // before it returns.
            prompt.answer(QMessageBox::Yes);
            QVERIFY(!w->close());
            QVERIFY(w->isVisible());
            QCOMPARE(prompt.lastText(), kDuplicate);
        }
        // The operator's rows are all still there: deleting the duplicate lets Save through.
        w->grid()->setCurrentRow(r);
        w->navigator()->remove();
        click(w.get(), u"SpeedButton1"_s);
        QCOMPARE(prompt.lastText(), u"保存成功！"_s);
        QCOMPARE(db().scalar(u"select mc from "_s + table + u" where bm=?"_s, {code}).toString(),
                 u"甲"_s);
        QVERIFY(!w->isModified());
    }

    // Any other refusal of Save is no duplicate: it says that saving failed, then why.
    void saveRefusedForAnotherReasonSaysWhy() {
        ScriptedPrompt prompt;
        // From here until dropFailure the database refuses inserts into bm_kh, so N1 fails
        // although its code is free.
        failUpdatesOf(db(), u"bm_kh"_s, u"INSERT"_s);
        TBM_KH w;
        w.show();
        const int r = w.grid()->appendRow();
        w.rowSet()->setData(w.rowSet()->index(r, 0), u"N1"_s);
        prompt.clear();
        click(&w, u"SpeedButton1"_s);
        // Lifted before the checks, because a failed check leaves the function at once and the
        // refusal would then spill over into later tests.
        dropFailure(db(), u"bm_kh"_s, u"INSERT"_s);
        QVERIFY2(prompt.lastText().startsWith(u"保存失败！\n"_s), qPrintable(prompt.lastText()));
        // The prefix with its line break is 6 characters long, so a longer text means that a
        // reason follows it.
        QVERIFY(prompt.lastText().size() > 6);
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        QCOMPARE(count(u"bm_kh"_s), 2);
        QVERIFY(w.isModified());
    }

    void goodsListTheSelectedCategoryByPrefix() {
        ScriptedPrompt prompt;
        TFormSP w;
        QCOMPARE(w.windowTitle(), u"商品资料"_s);
        // Categories hang side by side under the root: child 0 is 01, child 1 is 0101. The nesting
        // shows only in the code, not in the tree.
        QCOMPARE(w.tree()->topLevelItem(0)->child(1)->text(0), u"0101.面"_s);
        // The root lists every article with a category, none without.
        QCOMPARE(listed(w.rowSet()), (QStringList{u"A1"_s, u"B1"_s, u"C1"_s}));
        QCOMPARE(w.countBox()->text(), u"3"_s);
        // Selecting 01 takes categories that begin with 01, hence A1 (01) and B1 (0101), but not
        // C1 (02).
        w.tree()->selectKey(u"01"_s);
        QCOMPARE(listed(w.rowSet()), (QStringList{u"A1"_s, u"B1"_s}));
        QCOMPARE(w.countBox()->text(), u"2"_s);
        // The filter narrows the loaded rows, the count stays.
        w.filterBox()->setText(u"AB"_s);
        QCOMPARE(listed(w.rowSet()), QStringList{u"B1"_s});
        QCOMPARE(w.countBox()->text(), u"2"_s);
        w.filterBox()->clear();
        QCOMPARE(w.rowSet()->rowCount(), 2);
        QVERIFY(prompt.messages().isEmpty());
    }

    // A category written in 商品类别 reaches the open goods window's tree, whose selection and
    // list stay as they were.
    void categoryWrittenReachesTheOpenGoodsTree() {
        ScriptedPrompt prompt;
        TFormSP goods;
        // A category other than the root is chosen, so that a tree rebuilt without restoring its
        // selection would be noticed.
        goods.tree()->selectKey(u"01"_s);
        const QStringList before = listed(goods.rowSet());
        TBM_SPLB categories;
        categories.show();
        categories.navigator()->insert();
        RowSetModel *m = categories.rowSet();
        // The navigator puts the new row at the end, so it is the last index.
        const int r = m->rowCount() - 1;
        m->setValue(r, u"BM"_s, u"09"_s);
        m->setValue(r, u"MC"_s, u"日用品"_s);
        click(&categories, u"SpeedButton1"_s);
        // The goods window has been open all along and nothing here refreshes it; the new key must
        // have come from the save in the other window.
        QVERIFY(goods.tree()->keys().contains(u"09"_s));
        QCOMPARE(goods.tree()->currentKey(), u"01"_s);
        QCOMPARE(listed(goods.rowSet()), before);
    }

    void newGoodsRowTakesTheCategoryOrAsksForOne() {
        ScriptedPrompt prompt;
        TFormSP w;
        w.show();
        // The tree is still on its root, which gives a new article no category to take.
        w.grid()->appendRow();
        QCOMPARE(prompt.lastText(), u"请选择类别！"_s);
        QVERIFY(!w.isModified());
        w.tree()->selectKey(u"02"_s);
        prompt.clear();
        const int r = w.grid()->appendRow();
        QVERIFY(prompt.messages().isEmpty());
        QCOMPARE(w.rowSet()->value(r, u"lb"_s).toString(), u"02"_s);
        QVERIFY(w.isModified());
        // Column 0 is the code. Without it the row could not be found again in the queries below.
        w.rowSet()->setData(w.rowSet()->index(r, 0), u"N9"_s);
        click(&w, u"SpeedButton1"_s);
        QCOMPARE(db().scalar(u"select lb from bm_sp where bm='N9'"_s).toString(), u"02"_s);
        // The stock columns start at 0 for the approvals to add to.
        QCOMPARE(db().scalar(u"select kcsl from bm_sp where bm='N9'"_s).toDouble(), 0.0);
    }

    // A row the database refused is never dropped by a reload: choosing another category says
    // why and stays on the category with the row as typed, until the code is mended.
    void refusedGoodsRowKeepsTheListUntilMended() {
        ScriptedPrompt prompt;
        TFormSP w;
        w.show();
        w.tree()->selectKey(u"01"_s);
        const int r = w.grid()->appendRow();
        // C1 is not among the rows loaded for 01, so the list cannot see the clash by itself. Only
        // the database refuses it.
        w.rowSet()->setData(w.rowSet()->index(r, 0), u"C1"_s);  // 可乐's code, under 02
        w.rowSet()->setData(w.rowSet()->index(r, 1), u"新面"_s);
        prompt.clear();
        w.tree()->selectKey(u"02"_s);
        QCOMPARE(prompt.lastText(), RowSetModel::duplicateKeyText());
        // The old selection may come back a turn of the event loop later, so the check polls
        // instead of looking once.
        QTRY_COMPARE(w.tree()->currentKey(), u"01"_s);
        QCOMPARE(w.categoryKey(), u"01"_s);
        // The C1 listed here is the typed row, not 可乐, as its name on the next line shows.
        QCOMPARE(listed(w.rowSet()), (QStringList{u"A1"_s, u"B1"_s, u"C1"_s}));
        QCOMPARE(w.rowSet()->value(r, u"mc"_s).toString(), u"新面"_s);

        w.rowSet()->setData(w.rowSet()->index(r, 0), u"N9"_s);
        prompt.clear();
        // Changing the category writes the pending row before loading the next list. N9 is now
        // free, so it is stored, and 02 then shows C1 alone.
        w.tree()->selectKey(u"02"_s);
        QVERIFY(prompt.messages().isEmpty());
        QCOMPARE(listed(w.rowSet()), QStringList{u"C1"_s});
        // The row keeps category 01, where it was typed, although 02 was selected when it was
        // written.
        QCOMPARE(db().scalar(u"select lb from bm_sp where bm='N9'"_s).toString(), u"01"_s);
    }

    // The birthday list writes a changed customer when the row is left; one the database
    // refuses keeps the search and the closing waiting until it is mended.
    void refusedBirthdayRowWaitsForTheOperator() {
        ScriptedPrompt prompt;
        db().exec(u"update bm_kh set sr=? where bm='K1'"_s, {QDate(1990, 12, 31)});
        TSRTX w;
        w.show();
        w.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"2"_s);
        // 2 days from 12-30 cover 12-30 and 12-31, so K1, set to 12-31 above, is the only hit.
        w.search(QDate(2026, 12, 30));
        QCOMPARE(listed(w.rowSet()), QStringList{u"K1"_s});
        // K2 is the code of 李四, so writing this row breaks the key. Nothing is said yet; the next
        // search tries to write it first.
        w.rowSet()->setData(w.rowSet()->index(0, 0), u"K2"_s);
        prompt.clear();
        w.search(QDate(2026, 12, 30));
        QCOMPARE(prompt.lastText(), RowSetModel::duplicateKeyText());
        QCOMPARE(w.rowSet()->value(0, u"bm"_s).toString(), u"K2"_s);
        // Closing also has to write the row first. It is still refused, so the window must stay
        // with its one row.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(w.rowSet()->rowCount(), 1);

        w.rowSet()->setData(w.rowSet()->index(0, 0), u"K3"_s);
        QVERIFY(w.close());
        QCOMPARE(w.rowSet()->rowCount(), 0);
        // K3 bears the name of the former K1: the row was renamed in place.
        QCOMPARE(db().scalar(u"select mc from bm_kh where bm='K3'"_s).toString(), u"张三"_s);
    }

    void goodsDeleteIsRefusedForArticlesOnReceiptsSalesOrStockTakes() {
        ScriptedPrompt prompt;
        // The code A1 stands on a receipt and on a sale. The refusal names the receipt, the first
        // kind in the lookup's order.
        db().exec(u"insert into rkd_mx (id, spbm) values ('2026010100000001','A1')"_s);
        db().exec(u"insert into xsd_mx (id, spbm) values ('2026010100000001','A1')"_s);
        db().exec(u"insert into thd_mx (id, spbm) values ('2026010100000001','C1')"_s);
        TFormSP w;
        w.show();
        w.grid()->setCurrentRow(0);
        w.navigator()->remove();
        QCOMPARE(prompt.lastText(), u"当前商品在入库单使用过，无法删除！"_s);
        QCOMPARE(prompt.last().caption, u"提示："_s);
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        // The refused row stays in the list: A1, B1 and C1.
        QCOMPARE(w.rowSet()->rowCount(), 3);
        w.grid()->setCurrentRow(2);  // C1: only on a purchase return
        prompt.clear();
        w.navigator()->remove();
        QVERIFY(prompt.messages().isEmpty());
        // No Save was clicked, so the removal itself must have deleted the row from the table.
        QCOMPARE(count(u"bm_sp where bm='C1'"_s), 0);  // deleted at once
        // The seed does not empty the line tables. Rows left here would make later tests find A1
        // in use.
        db().exec(u"delete from rkd_mx"_s);
        db().exec(u"delete from xsd_mx"_s);
        db().exec(u"delete from thd_mx"_s);
    }

    // The code of an article on receipt, sales or stock-take lines stays as the lines name it;
    // other cells of the row, and the code of an article used nowhere, can be changed.
    void goodsCodeUsedOnLinesStaysAsTheLinesNameIt() {
        ScriptedPrompt prompt;
        db().exec(u"insert into xsd_mx (id, spbm) values ('2026010100000001','A1')"_s);
        TFormSP w;
        w.show();
        RowSetModel *m = w.rowSet();
        // Finds the column by field name, so the test does not depend on the column order. Names
        // match in either case, BM here and bm elsewhere.
        const auto edit = [m](int row, const QString &field, const QString &value) {
            return m->setData(m->index(row, m->fieldIndex(field)), value, Qt::EditRole);
        };
        edit(0, u"BM"_s, u"A9"_s);
        QCOMPARE(prompt.lastText(), u"当前商品在销售单使用过，无法修改编码！"_s);
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        // The typed A9 is thrown away at the edit itself, before any attempt to write the row.
        QCOMPARE(m->value(0, u"BM"_s).toString(), u"A1"_s);
        edit(0, u"MC"_s, u"方便面（大）"_s);
        w.grid()->setCurrentRow(1);  // leaving the row writes it
        // The name goes through although the code of the same row is locked, so the refusal
        // applies to the one cell and not to the row.
        QTRY_COMPARE(db().scalar(u"select mc from bm_sp where bm='A1'"_s).toString(),
                     u"方便面（大）"_s);
        prompt.clear();
        QCOMPARE(m->value(1, u"BM"_s).toString(), u"B1"_s);
        // B1 is on no line, so its code may change. Leaving the row then writes it, just as with
        // the name above.
        edit(1, u"BM"_s, u"B9"_s);
        QVERIFY(prompt.messages().isEmpty());
        w.grid()->setCurrentRow(0);
        QTRY_COMPARE(count(u"bm_sp where bm='B9'"_s), 1);
        db().exec(u"delete from xsd_mx"_s);
    }

    void exportAndPrintButtonsOutputTheListedRows() {
        ScriptedPrompt prompt;
        ScriptedFiles files;
        TFormSP w;
        w.show();
        w.filterBox()->setText(u"可乐"_s);
        const QString path = shop->file(u"goods.xlsx"_s);
        // Both the path and the chosen file type are queued here, since the export asks for them
        // during the click.
        files.answer(path, u"Excel 工作簿 (*.xlsx)"_s);
        click(&w, u"SpeedButton4"_s);
        QCOMPARE(files.requests().last().directory, u"商品资料"_s);  // the caption is the name
        QCOMPARE(prompt.lastText(), u"导出成功！"_s);
        QVERIFY(QFileInfo(path).size() > 0);
        // The table print opens its preview over the listed rows.
        bool previewed = false;
        // Set up before the click, because the preview is modal and holds the click until it is
        // closed. The flag shows that it opened at all.
        test::whenModal([&previewed](QWidget *preview) {
            previewed = true;
            preview->close();
        });
        click(&w, u"SpeedButton3"_s);
        QVERIFY(previewed);
    }

    void filtersLookIntoTheirListsColumns_data() {
        QTest::addColumn<Factory>("create");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const Factory goods = [] { return new TFormSP; };
        const Factory customers = [] { return new TBM_KH; };
        const Factory suppliers = [] { return new TBM_GHS; };
        const Factory items = [] { return new TBMXM; };
        QTest::newRow("goods by short spelling") << goods << u"fbm"_s << QStringList{u"A1"_s};
        QTest::newRow("goods by code") << goods << u"c1"_s << QStringList{u"C1"_s};
        QTest::newRow("customers by telephone") << customers << u"8888"_s << QStringList{u"K2"_s};
        QTest::newRow("customers by short spelling")
            << customers << u"zs"_s << QStringList{u"K1"_s};
        // G01 matches by its code and G2 by its name 联01, so one text reaches both columns.
        QTest::newRow("suppliers by code or name")
            << suppliers << u"01"_s << QStringList{u"G01"_s, u"G2"_s};
        // 99 is in the telephone of G2, a column this filter leaves out, so nothing is listed.
        QTest::newRow("suppliers not by telephone") << suppliers << u"99"_s << QStringList{};
        QTest::newRow("items by name") << items << u"房"_s << QStringList{u"X1"_s};
    }
    void filtersLookIntoTheirListsColumns() {
        QFETCH(Factory, create);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        std::unique_ptr<MasterListWindow> w(create());
        // Not every list has a count box, hence the null test here and again below. Where there is
        // one, filtering must not change its number.
        const QString countBefore = w->countBox() ? w->countBox()->text() : QString();
        w->filterBox()->setText(text);
        QCOMPARE(listed(w->rowSet()), expected);
        if (w->countBox())
            QCOMPARE(w->countBox()->text(), countBefore);
    }

    void pickListFiltersLookIntoTheirColumns_data() {
        QTest::addColumn<PickFactory>("create");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const PickFactory customers = [] { return new Txzkh; };
        const PickFactory suppliers = [] { return new Txzghs; };
        // 13 occurs only in the telephone of K1, which the customer list searches. For suppliers
        // the same text finds nothing, although G01 has the telephone 1301.
        QTest::newRow("customers 13") << customers << u"13"_s << QStringList{u"K1"_s};
        QTest::newRow("customers by short spelling")
            << customers << u"ls"_s << QStringList{u"K2"_s};
        QTest::newRow("suppliers 01") << suppliers << u"01"_s << QStringList{u"G01"_s, u"G2"_s};
        QTest::newRow("suppliers not by telephone") << suppliers << u"13"_s << QStringList{};
    }
    void pickListFiltersLookIntoTheirColumns() {
        QFETCH(PickFactory, create);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        std::unique_ptr<GridPickList> list(create());
        // Loads the rows without opening the dialog, so the filter has something to work on.
        list->reload();
        list->filterBox()->setText(text);
        QCOMPARE(listed(list->rowSet()), expected);
    }

    void changedCustomerCodeResetsPriceLevelAndDiscount() {
        ScriptedPrompt prompt;
        TBM_KH w;
        w.show();
        QCOMPARE(w.countBox()->text(), u"2"_s);
        RowSetModel *m = w.rowSet();
        QCOMPARE(m->value(0, u"jg"_s).toString(), u"售价二"_s);
        // Entering a new code puts the price level back from 售价二 to 原价 and the discount from 0.9
        // to 1. Both change in the row at once, before any save.
        m->setData(m->index(0, m->fieldIndex(u"bm"_s)), u"K1X"_s);
        QCOMPARE(m->value(0, u"jg"_s).toString(), u"原价"_s);
        QCOMPARE(m->value(0, u"zk"_s).toDouble(), 1.0);
        // The new row has index 2, after the two seeded customers. The box still says 2 until Save
        // has stored it.
        w.navigator()->insert();  // the count follows only a successful save
        QCOMPARE(m->value(2, u"zjf"_s).toDouble(), 0.0);  // shown as the database stores it
        QVERIFY(!m->value(2, u"zjf"_s).isNull());
        m->setData(m->index(2, 0), u"K3"_s);
        QCOMPARE(w.countBox()->text(), u"2"_s);
        click(&w, u"SpeedButton1"_s);
        QCOMPARE(w.countBox()->text(), u"3"_s);
        QCOMPARE(db().scalar(u"select jg from bm_kh where bm='K1X'"_s).toString(), u"原价"_s);
        // K3 was given no price level by the test, so 原价 must come from the defaults of a new row.
        QCOMPARE(db().scalar(u"select jg from bm_kh where bm='K3'"_s).toString(), u"原价"_s);
    }

    void closingAsksAndNoDropsTheChanges() {
        ScriptedPrompt prompt;
        auto *w = new TBM_KH;
        w->show();
        w->navigator()->insert();
        w->rowSet()->setData(w->rowSet()->index(2, 0), u"K9"_s);
        // Cancel keeps the window and its rows. The same unsaved K9 is then used for the No
        // answer.
        prompt.answer(QMessageBox::Cancel);
        QVERIFY(!w->close());
        QCOMPARE(prompt.lastText(), u"当前还没有保存，是否现在保存？"_s);
        QCOMPARE(prompt.last().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        prompt.answer(QMessageBox::No);
        QVERIFY(w->close());
        // Still the 2 seeded customers: K9 was dropped with the window.
        QCOMPARE(count(u"bm_kh"_s), 2);
        delete w;
        // Yes saves without a message.
        w = new TBM_KH;
        w->show();
        w->navigator()->insert();
        w->rowSet()->setData(w->rowSet()->index(2, 0), u"K9"_s);
        prompt.clear();
        prompt.answer(QMessageBox::Yes);
        QVERIFY(w->close());
        // The one message is the question itself; a save made while closing adds no success text.
        QCOMPARE(prompt.messages().size(), 1);
        QCOMPARE(count(u"bm_kh"_s), 3);
        delete w;
    }

    void shortSpellingsAreRegeneratedForTheListedRowsOnly() {
        ScriptedPrompt prompt;
        // With the spellings emptied, a value found later can only have come from the button.
        db().exec(u"update bm_kh set jp=null"_s);
        TBM_KH w;
        w.show();
        w.filterBox()->setText(u"K2"_s);
        prompt.answer(QMessageBox::Yes);
        click(&w, u"SpeedButton2"_s);
        QCOMPARE(prompt.last().text, u"您确定要重新生成简拼吗？"_s);
        // No is the default, so a stray Enter on the question overwrites nothing.
        QCOMPARE(prompt.last().defaultButton, QMessageBox::No);
        QCOMPARE(w.rowSet()->value(0, u"jp"_s).toString(), u"LS"_s);
        QVERIFY(w.isModified());
        // Clearing the filter brings K1 back to row 0. Its spelling is still null, so the button
        // worked on the filtered rows, not on the whole table.
        w.filterBox()->clear();
        QVERIFY(w.rowSet()->value(0, u"jp"_s).isNull());  // K1 was not listed
        // An empty list asks nothing.
        w.filterBox()->setText(u"nobody"_s);
        prompt.clear();
        click(&w, u"SpeedButton2"_s);
        QVERIFY(prompt.messages().isEmpty());
    }

    // A goods list writes the new spellings at once; refused, it says what failed, then why.
    void refusedShortSpellingsSayWhatFailed() {
        ScriptedPrompt prompt;
        TFormSP w;
        w.show();
        // The refusal must already be in force at the click, because this list writes to the table
        // straight away. It is lifted again before the checks.
        failUpdatesOf(db(), u"bm_sp"_s);
        prompt.answer(QMessageBox::Yes);
        click(&w, u"SpeedButton2"_s);
        dropFailure(db(), u"bm_sp"_s);
        QVERIFY2(prompt.lastText().startsWith(u"当前行未能保存！\n"_s),
                 qPrintable(prompt.lastText()));
        QVERIFY(w.rowSet()->hasChanges());  // the spellings stay for Save
    }

    void employeesHideTheAdministratorAndThePassword() {
        TBM_YG w;
        // The table also holds 000, which the seed keeps. Only 001 may be listed.
        QCOMPARE(listed(w.rowSet()), QStringList{u"001"_s});
        QVERIFY(w.grid()->isColumnHidden(w.rowSet()->fieldIndex(u"mm"_s)));
        QVERIFY(w.navigator()->button(DBNavigator::First)->isHidden());
        // Saving a changed name must leave the password as stored. The hidden column is part of
        // the row set, so a save that wrote it back altered or empty would show here.
        w.rowSet()->setValue(0, u"mc"_s, u"王六"_s);
        QVERIFY(w.save(true));
        QCOMPARE(db().scalar(u"select mm from bm_yg where bm='001'"_s).toString(), u"secret"_s);
    }

    // The signed-in employee is not deleted; another one is, at once.
    void theSignedInEmployeeIsNotDeleted() {
        ScriptedPrompt prompt;
        db().exec(u"insert into bm_yg (bm, mc, dlmc) values ('002','赵六','zl')"_s);
        // The session belongs to the whole process, so the signed-in operator is noted here and
        // signed in again at the end for the tests that follow.
        const QString code = Session::current().operatorCode();
        const QString name = Session::current().operatorName();
        const QString login = Session::current().loginName();
        // 001 becomes the operator, which makes row 0 the protected one and leaves 002 free to
        // delete.
        Session::current().signIn(u"001"_s, u"王五"_s, u"ww"_s);
        TBM_YG w;
        w.show();
        w.grid()->setCurrentRow(0);
        w.navigator()->remove();
        QCOMPARE(prompt.lastText(), u"不能删除当前登录的员工！"_s);
        QCOMPARE(prompt.last().icon, QMessageBox::Warning);
        QCOMPARE(count(u"bm_yg where bm='001'"_s), 1);
        prompt.clear();
        w.grid()->setCurrentRow(0);
        QCOMPARE(w.rowSet()->value(0, u"bm"_s).toString(), u"001"_s);
        w.grid()->setCurrentRow(1);
        w.navigator()->remove();
        QVERIFY(prompt.messages().isEmpty());
        QCOMPARE(count(u"bm_yg where bm='002'"_s), 0);
        Session::current().signIn(code, name, login);
    }

    void newItemIsAnExpenseItem() {
        ScriptedPrompt prompt;
        TBMXM w;
        const int r = w.grid()->appendRow();
        // The new row starts with sz true, the value of expense items, without anything being
        // typed.
        QCOMPARE(w.rowSet()->value(r, u"sz"_s).toBool(), true);
        w.rowSet()->setData(w.rowSet()->index(r, 0), u"X3"_s);
        click(&w, u"SpeedButton1"_s);
        // Success is told under the application's title, whereas the refused save above uses the
        // caption 提示.
        QCOMPARE(prompt.last().caption, Prompt::appTitle());  // a plain message
        QCOMPARE(
            db().scalar(u"select count(*) from bm_xm where bm='X3' and sz=?"_s, {true}).toInt(), 1);
    }

    void itemSelectionListsIncomeOrExpenseByCaller() {
        Txz_xm list;
        list.setCallerTag(u"srd"_s);
        // openFor returns only after its dialog has closed, so the callback that dismisses it must
        // be waiting beforehand. It serves one dialog, hence the second one below.
        test::whenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        list.openFor(u"srd"_s);
        // "srd" brings the rows with sz false, here X2, and "zcd" those with sz true, here X1. The
        // same list object is refilled on each opening.
        QCOMPARE(listed(list.rowSet()), QStringList{u"X2"_s});
        test::whenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        list.openFor(u"zcd"_s);
        QCOMPARE(listed(list.rowSet()), QStringList{u"X1"_s});
    }

    void birthdayWindowSearchesAndChecksTheDayCount() {
        ScriptedPrompt prompt;
        db().exec(u"update bm_kh set sr=? where bm='K1'"_s, {QDate(1990, 12, 31)});
        db().exec(u"update bm_kh set sr=? where bm='K2'"_s, {QDate(1992, 1, 2)});
        TSRTX w;
        auto *days = w.findChild<QLineEdit *>(u"Edit1"_s);
        // 5 days from 12-30 run to 01-03, so K1 on 12-31 and K2 on 01-02 are both found, across
        // the year end.
        days->setText(u"5"_s);
        w.search(QDate(2026, 12, 30));
        QCOMPARE(listed(w.rowSet()), (QStringList{u"K1"_s, u"K2"_s}));
        QCOMPARE(w.findChild<QLineEdit *>(u"Edit2"_s)->text(), u"2"_s);
        QVERIFY(prompt.messages().isEmpty());
        // Setting the text is enough to trigger the check. A number out of range and a text that
        // is no number get different messages, but both put the box back to 1.
        days->setText(u"101"_s);
        QCOMPARE(prompt.lastText(), u"输入天数有误！\n请输入1至100之间的整数！"_s);
        QCOMPARE(days->text(), u"1"_s);
        days->setText(u"x"_s);
        QCOMPARE(prompt.lastText(), u"请输入1至100之间的整数！"_s);
        QCOMPARE(days->text(), u"1"_s);
        // 3 is valid and differs from the default, so the 1 found after closing must have been put
        // back by the closing.
        days->setText(u"3"_s);
        w.show();
        w.close();  // hides, empties the list, day count back to 1
        QCOMPARE(w.rowSet()->rowCount(), 0);
        QCOMPARE(days->text(), u"1"_s);
    }

    void companyWindowChecksThePointsRate_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("messages");
        QTest::newRow("10001") << u"10001"_s << u"1"_s << 1;
        // A refused rate turns into 1, while 0 and 10000 are the allowed ends and stay as typed.
        QTest::newRow("letters") << u"abc"_s << u"1"_s << 1;
        QTest::newRow("0") << u"0"_s << u"0"_s << 0;
        QTest::newRow("10000") << u"10000"_s << u"10000"_s << 0;
    }
    void companyWindowChecksThePointsRate() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, messages);
        ScriptedPrompt prompt;
        TBM_GSXX w;
        auto *xjf = w.findChild<QLineEdit *>(u"XJF"_s);
        xjf->setText(typed);
        // The check is called directly, so the test needs no change of focus.
        w.checkPointsRate();
        QCOMPARE(xjf->text(), after);
        QCOMPARE(int(prompt.messages().size()), messages);
        if (messages)
            QCOMPARE(prompt.lastText(), u"“消费多少元积一分”请输入0至10000之间的整数！"_s);
    }

    // Closing: the header names the shop; a picture named that does not load is said, no
    // picture at all is no fault.
    void closingTheCompanyWindowKeepsTheShopsName_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a picture that does not load")
            << u"missing.jpg"_s << QStringList{u"背景图片路径不正确  "_s};
        QTest::newRow("no picture") << QString() << QStringList();
        // Blanks alone count as no picture, so closing says nothing, as with the empty value.
        QTest::newRow("blank") << u"  "_s << QStringList();
    }
    void closingTheCompanyWindowKeepsTheShopsName() {
        QFETCH(QString, picture);
        QFETCH(QStringList, messages);
        ScriptedPrompt prompt;
        shop->signIn(u"000"_s, u"系统管理员"_s, u"sa"_s);
        shop->db().exec(u"update bm_gsxx set GSMC=?, LOG=?"_s, {u"一号店"_s, picture});
        // The main form exists before the window closes, as its label is where the shop's name is
        // read afterwards.
        Tform1 form(Tform1::SignInMode::CurrentSession);
        {
            // The block destroys the window before the label and the messages are examined.
            TBM_GSXX w;
            w.show();
            w.close();
        }
        QCOMPARE(form.findChild<QLabel *>(u"Label1"_s)->text(), u"一号店"_s);
        QCOMPARE(prompt.texts(), messages);
        // The seed leaves bm_gsxx alone, so the name and the empty picture are put back here for
        // later tests.
        shop->db().exec(u"update bm_gsxx set GSMC=?, LOG=?"_s, {u"超市管理系统"_s, QString()});
    }

    // 重设密码 only for an operator holding 权限设置, and only within his own rights.
    void resetPasswordStaysWithinTheOperatorsRights_data() {
        QTest::addColumn<QString>("operatorQx1");
        QTest::addColumn<bool>("reset");
        // The two cases differ only in the 17 within qx1, so that entry alone decides whether the
        // reset is allowed.
        QTest::newRow("without 权限设置") << u"QX-16,"_s << false;
        QTest::newRow("with 权限设置") << u"QX-16,17,"_s << true;
    }
    void resetPasswordStaysWithinTheOperatorsRights() {
        QFETCH(QString, operatorQx1);
        QFETCH(bool, reset);
        ScriptedPrompt prompt;
        prompt.answer(QMessageBox::Yes);
        db().exec(u"insert into bm_yg (bm, mc, dlmc, qx1, qx2) values ('002','赵六','zl',?,?)"_s,
                  {operatorQx1, u"QX-11,"_s});
        // 001 gets the same qx2 as the operator 002 and so holds nothing there that 002 lacks. The
        // outcome then hangs on qx1 alone.
        db().exec(u"update bm_yg set qx2=? where bm='001'"_s, {u"QX-11,"_s});
        const QString code = Session::current().operatorCode();
        const QString name = Session::current().operatorName();
        const QString login = Session::current().loginName();
        // Signed in before the window is created, so the window works with the rights of 002 from
        // the start.
        Session::current().signIn(u"002"_s, u"赵六"_s, u"zl"_s);
        {
            TBM_YG w;
            w.show();
            w.grid()->setCurrentRow(0);
            QCOMPARE(w.rowSet()->value(0, u"bm"_s).toString(), u"001"_s);
            click(&w, u"SpeedButton_MM"_s);
        }
        Session::current().signIn(code, name, login);
        const QString stored = db().scalar(u"select mm from bm_yg where bm='001'"_s).toString();
        // The check is only that the stored value changed or stayed. What a reset writes is left
        // open here.
        QCOMPARE(stored != u"secret"_s, reset);
        QCOMPARE(prompt.last().icon == QMessageBox::Warning, !reset);
    }

    void pickListsWriteIntoTheCompanyWindow() {
        ScriptedPrompt prompt;
        // Both lists must be alive while the buttons are clicked. They are not handed to the
        // window, which has to find them itself.
        Txzkh customers;
        Txzghs suppliers;
        TBM_GSXX w;
        w.show();
        test::whenModal([](QWidget *dialog) {
            auto *grid = dialog->findChild<DataGrid *>(u"DBGridEh1"_s);
            grid->setCurrentRow(1);
            QTest::keyClick(grid, Qt::Key_Return);  // Enter picks
        });
        click(&w, u"BitBtn4"_s);
        QCOMPARE(w.findChild<QLineEdit *>(u"MR_KH"_s)->text(), u"K2"_s);
        QCOMPARE(w.findChild<QLineEdit *>(u"KHMC"_s)->text(), u"李四"_s);
        test::whenModal([](QWidget *dialog) {
            auto *box = dialog->findChild<QLineEdit *>(u"Edit1"_s);
            // The filter leaves G2 as the only row, so "+" typed in the box can pick nothing else
            // and is not taken as filter text.
            box->setText(u"G2"_s);
            QTest::keyClick(box, Qt::Key_Plus);  // "+" picks too
        });
        click(&w, u"BitBtn3"_s);
        QCOMPARE(w.findChild<QLineEdit *>(u"MR_GHS"_s)->text(), u"G2"_s);
        QCOMPARE(w.findChild<QLineEdit *>(u"GHSMC"_s)->text(), u"联01"_s);
        // Esc leaves the boxes as they were.
        test::whenModal([](QWidget *dialog) {
            QTest::keyClick(dialog->findChild<DataGrid *>(u"DBGridEh1"_s), Qt::Key_Escape);
        });
        click(&w, u"BitBtn4"_s);
        QCOMPARE(w.findChild<QLineEdit *>(u"MR_KH"_s)->text(), u"K2"_s);
        QVERIFY(prompt.messages().isEmpty());
    }

    void enterWalksTheCompanyWindowPastItsButtons() {
        ScriptedPrompt prompt;
        TBM_GSXX w;
        w.show();
        // The expected path, by object name. The pick buttons are stops on the way, so Enter must
        // move past them without opening a list.
        const QStringList order{u"GSMC"_s,    u"DH"_s,    u"DZ"_s,      u"MR_GHS"_s,
                                u"BitBtn3"_s, u"GHSMC"_s, u"MR_KH"_s,   u"BitBtn4"_s,
                                u"KHMC"_s,    u"Edit1"_s, u"Image1"_s,  u"Edit2"_s,
                                u"Image2"_s,  u"XJF"_s,   u"BitBtn1"_s, u"BitBtn2"_s};
        w.findChild<QWidget *>(order.first())->setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The key goes to the widget that holds the focus within this window, which also works
            // when the test window is not the active one.
            QTest::keyClick(w.focusWidget(), Qt::Key_Return);
            QCOMPARE(w.focusWidget()->objectName(), order.at(i));
        }
        QVERIFY(prompt.messages().isEmpty());  // Enter on " 保 存" moved on, it did not save
    }

    void companyWindowSavesTheBoxes() {
        ScriptedPrompt prompt;
        ScriptedFiles files;
        // The table has no row when the window opens, so Save has to create it, and the count of 1
        // below shows that it made exactly one.
        db().exec(u"delete from bm_gsxx"_s);
        TBM_GSXX w;
        w.findChild<QLineEdit *>(u"GSMC"_s)->setText(u"好又多"_s);
        w.findChild<QLineEdit *>(u"XJF"_s)->setText(u"20"_s);
        files.answer(shop->file(u"pictures/bg.jpg"_s));
        click(&w, u"Image1"_s);
        // The picture was chosen by its full path, but the box keeps only the file name.
        QCOMPARE(w.findChild<QLineEdit *>(u"Edit1"_s)->text(), u"bg.jpg"_s);
        QCOMPARE(files.requests().last().caption, u"背景图文件"_s);
        // It opens in the program folder, where its hint says the picture is to come from.
        QCOMPARE(QDir(files.requests().last().directory).canonicalPath(),
                 QDir(shop->folder()).canonicalPath());
        files.answer(u"/srv/backup"_s);
        click(&w, u"Image2"_s);
        QCOMPARE(files.requests().last().caption, u"请指定存放位置"_s);
        // The chosen folder is shown in the platform's form with a closing separator, ready for a
        // file name to be joined on.
        QCOMPARE(w.findChild<QLineEdit *>(u"Edit2"_s)->text(),
                 QDir::toNativeSeparators(u"/srv/backup"_s) + QDir::separator());
        // An unknown customer code is refused on leaving the box.
        w.findChild<QLineEdit *>(u"MR_KH"_s)->setText(u"NOPE"_s);
        // Called directly in place of moving the focus away. The unknown code is cleared, so the
        // Save that follows does not store it.
        w.checkCustomerCode();
        QCOMPARE(prompt.lastText(), u"您所输入的编码不存在！"_s);
        QVERIFY(w.findChild<QLineEdit *>(u"MR_KH"_s)->text().isEmpty());
        click(&w, u"BitBtn1"_s);
        QCOMPARE(prompt.lastText(), u"保存成功！    "_s);
        QCOMPARE(count(u"bm_gsxx"_s), 1);
        QCOMPARE(db().scalar(u"select gsmc from bm_gsxx"_s).toString(), u"好又多"_s);
        QCOMPARE(db().scalar(u"select xjf from bm_gsxx"_s).toInt(), 20);
        // Closing with a picture that is not there says so.
        prompt.clear();
        // The window was never shown before this; it is shown now so that close() runs its full
        // course and looks for bg.jpg.
        w.show();
        w.close();
        QCOMPARE(prompt.lastText(), u"背景图片路径不正确  "_s);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(MasterdataWindowsTest)
#include "tst_MasterdataWindows.moc"
