/*
 * Drives the purchase windows through their named controls and compares what they show with what
 * the database then holds. Most tests open a fresh TestShop, fill it with seed(), put a
 * ScriptedPrompt in place to collect and answer messages, and then create the window, so the
 * window is destroyed before the prompt and the shop it works with. The expected figures all
 * follow from the opening stock and balances in seed(), so changing a number there changes results
 * across the tests. Modal dialogs block their opener, so their steps are handed to whenModal()
 * before the click or key that opens them.
 */
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/DocumentStore.h"
#include "documents/framework/TXZSP.h"
#include "documents/framework/Txspx.h"
#include "documents/purchasing/Tpdd.h"
#include "documents/purchasing/Trkd.h"
#include "documents/purchasing/Tthd.h"
#include "support/ScriptedPrompt.h"
#include "ui/CategoryTree.h"
#include "ui/DataGrid.h"
#include "ui/GridPickList.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// The purchase receipt, purchase return and stock-take windows, offscreen, as the operator uses
// them.
class tst_PurchaseWindows : public QObject {
    Q_OBJECT

    template <class T>
    static T *child(QWidget *w, const QString &name) {
        // Both the type and the object name must match, so asking for the right name with the
        // wrong widget class ends in the qFatal below as well.
        T *c = w->findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        // qFatal ends the process, so callers can use the result without a null check.
        return c;
    }

    // Accepts push buttons, tool buttons and check boxes alike through their common base. Qt
    // ignores click() on a disabled button, so a test has to check the effect of the click and not
    // just that it went through.
    static void click(QWidget *w, const QString &name) {
        if (auto *b = w->findChild<QAbstractButton *>(name))
            b->click();
        else
            qFatal("no button %s", qPrintable(name));
    }

    // Opening state behind the expected figures. A1 costs 5 and has 10 in stock worth 40, an
    // average of 4; A2 and B1 have no stock. PG and PGG share a prefix so that one short text
    // finds two articles, while XJ finds one. Supplier G1 starts with 100 in ljje and 10 in zhqk.
    static void seed(Database &db) {
        addArticle(db, u"A1"_s, u"苹果"_s, 5, 10, 40, u"6901"_s, u"PG"_s);
        addArticle(db, u"A2"_s, u"苹果干"_s, 3, 0, 0, u"6902"_s, u"PGG"_s);
        addArticle(db, u"B1"_s, u"香蕉"_s, 2, 0, 0, u"7001"_s, u"XJ"_s);
        addSupplier(db, u"G1"_s, u"供货商一"_s, 100, 10);
        // Makes G1 the default supplier, which is why a new receipt already shows a supplier
        // before anything is typed.
        db.exec(u"update bm_gsxx set mr_ghs='G1', mr_ghsmc='供货商一'"_s);
    }

    // Types a value into a line cell as the operator does (through the model's edit path).
    static void edit(LineDocumentWindow &w, int row, const QString &field, const QVariant &v) {
        // A failed QVERIFY in a helper returns from the helper alone: the test is marked as
        // failed, but its caller carries on.
        RowSetModel *m = w.lines();
        QVERIFY(m->setData(m->index(row, m->fieldIndex(field)), v, Qt::EditRole));
    }

    // Typing into a grid cell: the first character opens the editor, the rest and Enter go to it.
    static void type(DataGrid *grid, const QString &text) {
        // Needs a non-empty text whose first character exists in Latin-1. The editor appears in
        // response to this key, so it can be looked up only afterwards.
        QTest::keyClick(grid, text.at(0).toLatin1());
        // The window's focus child: the application's is empty until the window is activated.
        QWidget *editor = grid->window()->focusWidget();
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Replaces whatever the box holds and sends Enter straight to it. The key does not depend on
    // focus, so this also works on a window that has not been shown.
    static void quick(LineDocumentWindow &w, const QString &text) {
        auto *box = child<QLineEdit>(&w, u"TXMXZ"_s);
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }

private Q_SLOTS:
    // Follows one receipt through new, payment, save, approval, cancelled approval and deletion.
    // Each stage starts from the state the previous one left, so steps cannot be moved or dropped
    // without recalculating the later figures.
    void receiptFromNewToApprovedAndBack() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd w;
        w.show();
        click(&w, u"SpeedButton2"_s);
        const QString id = w.documentNumber();
        // The number has 16 characters, and the first document in a fresh shop ends in an
        // eight-digit 1.
        QCOMPARE(id.size(), 16);
        QVERIFY(id.endsWith(u"00000001"_s));
        QCOMPARE(child<QLineEdit>(&w, u"KHBM"_s)->text(), u"G1"_s);
        QCOMPARE(child<QLineEdit>(&w, u"KHMC"_s)->text(), u"供货商一"_s);
        QCOMPARE(child<QLineEdit>(&w, u"zdr"_s)->text(), u"系统管理员"_s);

        quick(w, u"6901"_s);  // one match: a new line, box emptied
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(w.lines()->value(0, u"SPBM"_s).toString(), u"A1"_s);
        QCOMPARE(w.lines()->value(0, u"DJ"_s).toDouble(), 5.0);
        QVERIFY(child<QLineEdit>(&w, u"TXMXZ"_s)->text().isEmpty());
        // 10 pieces at 5 make 50. Nothing is paid yet, so the open amount equals the total.
        edit(w, 0, u"SL"_s, 10);
        QCOMPARE(w.lines()->value(0, u"JE"_s).toDouble(), 50.0);
        QCOMPARE(child<QLineEdit>(&w, u"YS"_s)->text(), u"50.00"_s);
        QCOMPARE(child<QLineEdit>(&w, u"WF"_s)->text(), u"50.00"_s);

        w.enterPayment();  // entering the empty payment box proposes the total
        QCOMPARE(child<QLineEdit>(&w, u"SF"_s)->text(), u"50.00"_s);
        QCOMPARE(child<QLineEdit>(&w, u"WF"_s)->text(), u"0.00"_s);
        // The open amount follows each change of the text, before the box is left: 50 - 29.5 =
        // 20.50, while the box itself still reads 29.5.
        child<QLineEdit>(&w, u"SF"_s)->setText(u"29.5"_s);
        QCOMPARE(child<QLineEdit>(&w, u"WF"_s)->text(), u"20.50"_s);
        // A typed amount gets its two decimals once the box is left.
        Q_EMIT child<QLineEdit>(&w, u"SF"_s)->editingFinished();
        QCOMPARE(child<QLineEdit>(&w, u"SF"_s)->text(), u"29.50"_s);
        // The figures after approval rest on this last payment: 30 paid of 50 leaves 20 open.
        child<QLineEdit>(&w, u"SF"_s)->setText(u"30"_s);
        QCOMPARE(child<QLineEdit>(&w, u"WF"_s)->text(), u"20.00"_s);

        click(&w, u"SpeedButton1"_s);
        QCOMPARE(prompt.lastText(), u"保存成功！"_s);
        QCOMPARE(prompt.last().icon, QMessageBox::NoIcon);
        QVERIFY(!w.isModified());

        prompt.clear();
        child<QCheckBox>(&w, u"CheckBox2"_s)->setChecked(false);  // no print before approving
        click(&w, u"BitBtn_sh"_s);
        QCOMPARE(prompt.texts(), QStringList{u"审核通过成功！"_s});
        // Stock goes from 10 to 10 + 10 = 20 and its value from 40 to 40 + 50 = 90, so the average
        // cost becomes 90 / 20 = 4.5.
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 20.0);
        QCOMPARE(stock(db, u"A1"_s, u"cbjj"_s), 4.5);
        // The balance owed grows by the open part alone, 10 + (50 - 30) = 30, while the running
        // total grows by the whole receipt, 100 + 50 = 150.
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 30.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble(), 150.0);
        // Approval locks the document: the inputs are disabled, and cancelling the approval
        // becomes possible in place of approving.
        QVERIFY(!child<QPushButton>(&w, u"BitBtn_sh"_s)->isEnabled());
        QVERIFY(child<QPushButton>(&w, u"BitBtn_fsh"_s)->isEnabled());
        QVERIFY(!w.grid()->isEnabled());
        QVERIFY(!child<QLineEdit>(&w, u"TXMXZ"_s)->isEnabled());
        QVERIFY(!child<QLineEdit>(&w, u"SF"_s)->isEnabled());
        QVERIFY(!child<QLineEdit>(&w, u"KHBM"_s)->isEnabled());

        // The delete button still reacts on an approved receipt, but it answers with a refusal.
        click(&w, u"SpeedButton3"_s);
        QCOMPARE(prompt.lastText(), u"当前单据已“收款确认”不能删除！"_s);
        QCOMPARE(prompt.last().caption, Prompt::appTitle());

        click(&w, u"BitBtn_fsh"_s);  // the administrator lacks 12 in qx5
        QCOMPARE(prompt.lastText(), u"您没有权限取消审核，请联系管理员！"_s);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 20.0);
        // Grants the missing right while the window stays open. The next click succeeds in the
        // same window, so the right is looked up at the time of the click and not when the window
        // is created.
        db.exec(u"update bm_yg set qx5='QX-12,' where bm='000'"_s);
        click(&w, u"BitBtn_fsh"_s);
        QCOMPARE(prompt.lastText(), u"取消审核成功！"_s);
        // Cancelling reverses both postings, 20 - 10 = 10 in stock and 30 - 20 = 10 owed, and
        // unlocks the grid.
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 10.0);
        QVERIFY(w.grid()->isEnabled());

        prompt.clear();
        click(&w, u"SpeedButton3"_s);  // not approved: deleted at once, no question
        QCOMPARE(prompt.texts(), QStringList{u"删除成功!"_s});
        // Header and lines are both gone from the database, and the window no longer holds a
        // number.
        QVERIFY(!DocumentStore(db, w.kind()).header(id));
        QVERIFY(DocumentStore(db, w.kind()).lines(id).isEmpty());
        QVERIFY(w.documentNumber().isEmpty());
    }

    // One operator on two tills: both new receipts get the same number; the second save takes
    // the next one instead of writing over the first receipt.
    void secondTillSavingUnderATakenNumberTakesTheNext() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd first;
        Trkd second;
        // Both numbers are handed out before either receipt is saved, which is what makes them
        // collide.
        click(&first, u"SpeedButton2"_s);
        click(&second, u"SpeedButton2"_s);
        const QString id = first.documentNumber();
        QCOMPARE(second.documentNumber(), id);
        quick(first, u"6901"_s);
        quick(second, u"7001"_s);
        click(&first, u"SpeedButton1"_s);
        click(&second, u"SpeedButton1"_s);
        // The second operator sees an ordinary success message although the number changed. The
        // extra parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(prompt.texts(), (QStringList{u"保存成功！"_s, u"保存成功！"_s}));
        const QString next = second.documentNumber();
        // Compares text, which gives the numeric order because the numbers are zero-padded to one
        // length.
        QVERIFY(next > id);
        QCOMPARE(child<QLineEdit>(&second, u"Edit_id"_s)->text(), next);
        // Reads the stored receipts back through a separate store, so the checks do not rely on
        // what either window shows.
        DocumentStore store(db, first.kind());
        QCOMPARE(store.lines(id).size(), 1);
        QCOMPARE(store.lines(id).first().value(u"SPBM"_s).toString(), u"A1"_s);
        QCOMPARE(store.lines(next).size(), 1);
        QCOMPARE(store.lines(next).first().value(u"SPBM"_s).toString(), u"B1"_s);
        QCOMPARE(second.lines()->rowCount(), 1);  // the window keeps its lines
        click(&second, u"SpeedButton1"_s);        // and saves under its new number from now on
        QCOMPARE(store.lines(id).first().value(u"SPBM"_s).toString(), u"A1"_s);
    }

    // Two tills show one receipt; the first approves it, the second changes a quantity and
    // saves: it is told nothing of its change was stored and shows the receipt as approved.
    void secondTillSavingAReceiptApprovedMeanwhileIsTold() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd first;
        Trkd second;
        click(&first, u"SpeedButton2"_s);
        quick(first, u"6901"_s);
        click(&first, u"SpeedButton1"_s);
        // Setting the number box loads that document, so both windows now show the same unapproved
        // receipt.
        child<QLineEdit>(&second, u"Edit_id"_s)->setText(first.documentNumber());
        QCOMPARE(second.lines()->rowCount(), 1);
        child<QCheckBox>(&first, u"CheckBox2"_s)->setChecked(false);
        click(&first, u"BitBtn_sh"_s);
        QCOMPARE(prompt.lastText(), u"审核通过成功！"_s);
        // The quick selection enters a quantity of 1, so the stock goes from 10 to 11.
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 11.0);

        // The second window still takes input because it has not noticed the approval; the
        // conflict comes to light at its save.
        edit(second, 0, u"SL"_s, 5);
        click(&second, u"SpeedButton1"_s);
        QVERIFY2(prompt.lastText().startsWith(u"保存失败！\n"_s), qPrintable(prompt.lastText()));
        QVERIFY(!second.grid()->isEnabled());
        QVERIFY(!child<QPushButton>(&second, u"BitBtn_sh"_s)->isEnabled());
        QVERIFY(child<QPushButton>(&second, u"BitBtn_fsh"_s)->isEnabled());
        // The refused save reloads the receipt: the typed 5 is gone and the stored 1 is back. The
        // stored line and the stock of 11 below confirm that nothing was written.
        QCOMPARE(second.lines()->value(0, u"SL"_s).toDouble(), 1.0);
        QCOMPARE(DocumentStore(db, first.kind())
                     .lines(first.documentNumber())
                     .first()
                     .value(u"SL"_s)
                     .toDouble(),
                 1.0);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 11.0);
    }

    // Walks through the refusals in the order an operator might meet them, repairing the receipt
    // in between so that each message has a single cause.
    void checksAndLookupMessages() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd w;
        w.show();
        click(&w, u"SpeedButton2"_s);
        // The default supplier is already filled in, so the missing goods are what this save
        // complains about.
        click(&w, u"SpeedButton1"_s);
        QCOMPARE(prompt.lastText(), u"请先选择商品！"_s);
        QCOMPARE(prompt.last().icon, QMessageBox::Information);

        auto *code = child<QLineEdit>(&w, u"KHBM"_s);
        code->setFocus();
        code->setText(u"ZZ"_s);
        // The code is looked up when the box is left, not while its text changes. Sending the
        // event directly triggers that without relying on real window focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(code, &out);
        QCOMPARE(prompt.lastText(), u"您所输入的编码不存在！"_s);
        QVERIFY(code->text().isEmpty());
        QVERIFY(child<QLineEdit>(&w, u"KHMC"_s)->text().isEmpty());
        // The receipt has no lines either, yet the supplier message appears, so the supplier is
        // checked before the goods. Approving, below, runs into the same check.
        click(&w, u"SpeedButton1"_s);
        QCOMPARE(prompt.lastText(), u"请输入客户编码和姓名!"_s);
        click(&w, u"BitBtn_sh"_s);
        QCOMPARE(prompt.lastText(), u"请输入客户编码和姓名!"_s);
        // Hands over a supplier the way the pick list does, which puts the receipt back in order
        // for the line checks that follow.
        w.receivePick(u"Txzghs"_s, {{u"bm"_s, u"G1"_s}, {u"mc"_s, u"供货商一"_s}});
        QCOMPARE(code->text(), u"G1"_s);

        // A typed code that is no article removes the line.
        const int row = w.newLine();
        // The line is removed in response to this very edit, and the model still has to report the
        // edit as accepted for the helper's check to hold.
        edit(w, row, u"SPBM"_s, u"NOPE"_s);
        QCOMPARE(prompt.lastText(), u"您输入的编码不存！"_s);
        QCOMPARE(w.lines()->rowCount(), 0);

        // An unknown text adds no line and stays in the box for correction, whereas a match
        // empties the box.
        quick(w, u"zzz"_s);
        QCOMPARE(prompt.lastText(), u"您输入的编码不存！"_s);
        QCOMPARE(child<QLineEdit>(&w, u"TXMXZ"_s)->text(), u"zzz"_s);
        QCOMPARE(w.lines()->rowCount(), 0);

        // PG is found in A1's PG and in A2's PGG. No line is added until one of the two is chosen.
        quick(w, u"PG"_s);  // two matches: the match list
        Txspx *list = Txspx::instance();
        QVERIFY(list->isVisible());
        QCOMPARE(list->rowSet()->rowCount(), 2);
        QCOMPARE(w.lines()->rowCount(), 0);
        // Takes the second row, so the check for A2 below shows that the selected match is used
        // and not just the first.
        list->grid()->setCurrentRow(1);
        QVERIFY(list->chooseCurrent());
        QVERIFY(!list->isVisible());
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(w.lines()->value(0, u"SPBM"_s).toString(), u"A2"_s);
        QVERIFY(child<QLineEdit>(&w, u"TXMXZ"_s)->text().isEmpty());
    }

    // Codes typed into the grid's cell editor: a wrong one is refused once the editor has
    // closed (the line goes, nothing is left half-edited), a right one fills the line.
    void codeTypedIntoTheGridEditor() {
        // Qt's item views warn when asked to close an editor that is not theirs, which can happen
        // if the line goes while its editor is still open. Any warning naming closeEditor fails
        // this test.
        QTest::failOnWarning(QRegularExpression(u"closeEditor"_s));
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        click(&w, u"SpeedButton2"_s);
        DataGrid *grid = w.grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);  // the first line
        QCOMPARE(w.lines()->rowCount(), 1);
        type(grid, u"NOPE"_s);
        // The refusal arrives through the event loop after the key has been handled, so this waits
        // for it instead of checking at once.
        QTRY_COMPARE(w.lines()->rowCount(), 0);
        QCOMPARE(prompt.texts(), QStringList{u"您输入的编码不存！"_s});
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        type(grid, u"A1"_s);
        QTRY_COMPARE(w.lines()->value(0, u"SPMC"_s).toString(), u"苹果"_s);
        QCOMPARE(w.lines()->value(0, u"DJ"_s).toDouble(), 5.0);
        // The count still includes the earlier refusal, so the correct code raised no message of
        // its own.
        QCOMPARE(prompt.texts().size(), 1);
    }

    void goodsListReplacesTheCurrentLine() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd w;
        w.show();
        click(&w, u"SpeedButton2"_s);
        quick(w, u"6901"_s);
        edit(w, 0, u"SL"_s, 4);
        // The current cell decides which line the chosen article goes to. The quantity of 4 set
        // before it makes a full replacement visible.
        w.grid()->setCurrentCell(0, u"SPBM"_s);
        // Collected inside the dialog and compared after it has closed, because a failed check
        // inside the lambda would leave only the lambda and not the test.
        int offered = 0;
        int filtered = 0;
        QWidget *afterFilter = nullptr;
        whenModal([&](QWidget *dialog) {
            auto *list = qobject_cast<TXZSP *>(dialog);
            QVERIFY(list);
            offered = list->rowSet()->rowCount();
            // Keyboard only: filter, Enter on to the list, "+" chooses.
            QTest::keyClicks(list->filterBox(), u"XJ"_s);
            filtered = list->rowSet()->rowCount();
            QTest::keyClick(list->filterBox(), Qt::Key_Return);
            // The list's own focus child: the application's may lag while the window activates.
            afterFilter = list->focusWidget();
            QTest::keyClick(afterFilter ? afterFilter : list, Qt::Key_Plus);
        });
        // Ctrl+Enter on the article code cell presses its "...".
        QTest::keyClick(w.grid(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(offered, 3);  // every article, in stock or not
        QCOMPARE(filtered, 1);
        QCOMPARE(afterFilter, TXZSP::instance()->grid());
        // The line is replaced, not added to: the quantity falls from 4 back to 1, and the amount
        // is 1 x 2 = 2 at B1's price.
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(w.lines()->value(0, u"SPBM"_s).toString(), u"B1"_s);
        QCOMPARE(w.lines()->value(0, u"SL"_s).toDouble(), 1.0);
        QCOMPARE(w.lines()->value(0, u"JE"_s).toDouble(), 2.0);
    }

    // A goods list or match list the engine cannot read says so with the reason and keeps the
    // rows it showed, instead of showing no goods.
    void goodsListThatCannotBeReadSaysWhy_data() {
        QTest::addColumn<bool>("matchList");
        QTest::newRow("goods list") << false;
        QTest::newRow("match list") << true;
    }
    // Runs once for each list. The same read happens before and after the article table is
    // dropped, so the rows from the first read can be compared with those after the second.
    void goodsListThatCannotBeReadSaysWhy() {
        QFETCH(bool, matchList);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        const DocumentKind &rkd = DocumentKinds::get(u"rkd"_s);
        TXZSP goods;
        Txspx matches;
        goods.setKind(rkd);
        const auto read = [&] {
            if (matchList)
                matches.showFor(u"Trkd"_s, rkd, u"PG"_s, nullptr);
            else
                goods.listCategory(CategoryTree::rootKey());
        };
        RowSetModel *rows = matchList ? matches.rowSet() : goods.rowSet();
        read();
        const int shown = rows->rowCount();
        // PG finds two articles, and the root category holds all three.
        QCOMPARE(shown, matchList ? 2 : 3);
        QVERIFY(prompt.messages().isEmpty());
        db.exec(u"DROP TABLE bm_sp"_s);
        read();
        QCOMPARE(rows->rowCount(), shown);
        QCOMPARE(prompt.messages().size(), 1);
        // The fixed part is six characters long, counting the line break, so a longer text means
        // that a reason follows it.
        QVERIFY2(prompt.lastText().startsWith(u"读取失败！\n"_s) && prompt.lastText().size() > 6,
                 qPrintable(prompt.lastText()));
        matches.hide();
    }

    void openedFromTheMainWindowWithTheSupplierPick() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        addSupplier(db, u"G2"_s, u"供货商二"_s);
        ScriptedPrompt prompt;
        // Windows are opened by name further down, so their registration comes before the main
        // window is created and asked for them.
        registerDocumentWindows();
        registerMasterdataWindows();
        Tform1 main(Tform1::SignInMode::CurrentSession);
        main.createLongLivedWindows();
        QVERIFY(main.longLived(u"TXZSP"_s));
        QVERIFY(main.longLived(u"Txspx"_s));
        auto *w = qobject_cast<Trkd *>(main.openChild(u"YW_RKD"_s));
        QVERIFY(w);
        QVERIFY(qobject_cast<Tpdd *>(main.openChild(u"YW_PDD"_s)));
        click(w, u"SpeedButton2"_s);
        // Has to be set up before the click on khxz, which does not return until the pick list is
        // closed.
        whenModal([](QWidget *dialog) {
            auto *list = qobject_cast<GridPickList *>(dialog);
            QVERIFY(list);
            QCOMPARE(list->callerTag(), u"TXSD"_s);
            // Narrows the two suppliers down to G2, so row 0 is the right one whatever the order
            // of the list.
            list->filterBox()->setText(u"二"_s);
            list->grid()->setCurrentRow(0);
            QVERIFY(list->pickCurrent());
        });
        click(w, u"khxz"_s);
        QCOMPARE(child<QLineEdit>(w, u"KHBM"_s)->text(), u"G2"_s);
        QCOMPARE(child<QLineEdit>(w, u"KHMC"_s)->text(), u"供货商二"_s);
        // The receipt is left unsaved on purpose. Clearing the mark keeps the question about
        // saving out of the teardown.
        w->setModified(false);
    }

    void closePromptAfterLoading() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        // Stores the receipt directly, so the window starts from a loaded document without changes
        // of its own.
        DocumentStore(db, DocumentKinds::get(u"rkd"_s))
            .save({{u"ID"_s, u"2024030500000001"_s},
                   {u"GHSBM"_s, u"G1"_s},
                   {u"GHSMC"_s, u"供货商一"_s},
                   {u"BZ"_s, u"原样"_s}},
                  {{{u"SPBM"_s, u"A1"_s}, {u"SL"_s, 2.0}, {u"DJ"_s, 5.0}, {u"JE"_s, 10.0}}});
        ScriptedPrompt prompt;
        {
            auto *w = new Trkd;
            w->show();
            w->setDocumentNumber(u"2024030500000001"_s);
            QCOMPARE(w->lines()->rowCount(), 1);
            QCOMPARE(child<QLineEdit>(w, u"DBMemo1"_s)->text(), u"原样"_s);
            QVERIFY(child<QPushButton>(w, u"BitBtn_sh"_s)->isEnabled());
            child<QLineEdit>(w, u"DBMemo1"_s)->setText(u"改了"_s);
            // The answer is set before close(), which asks its question while it runs. Cancel
            // makes close() return false and keeps the window open.
            prompt.answer(QMessageBox::Cancel);
            QVERIFY(!w->close());
            QCOMPARE(prompt.lastText(), u"当前还没有保存，是否现在保存？"_s);
            QCOMPARE(prompt.last().buttons,
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            QVERIFY(w->isVisible());
            // No closes the window and discards the edit, so the stored remark is still the old
            // text below.
            prompt.answer(QMessageBox::No);
            QVERIFY(w->close());
        }
        QCOMPARE(DocumentStore(db, DocumentKinds::get(u"rkd"_s))
                     .header(u"2024030500000001"_s)
                     ->value(u"BZ"_s)
                     .toString(),
                 u"原样"_s);
    }

    // Keyboard only: Enter walks the controls that take input, past the shown name, maker and
    // totals; Down from the quick selection box goes to the quantity of the last line.
    void enterWalksTheControlsThatTakeInput() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd w;
        w.show();
        // The application has no focus widget until a window is active, and this test reads and
        // uses it directly.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        click(&w, u"SpeedButton2"_s);
        QStringList walk;
        // Notes the named control that has the focus and then presses Enter to move on. An unnamed
        // inner widget counts as its nearest named parent.
        for (int i = 0; i < 4; ++i) {
            QWidget *f = QApplication::focusWidget();
            while (f && f->objectName().isEmpty())
                f = f->parentWidget();  // the drop-down's own edit box
            walk << (f ? f->objectName() : u"-"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(walk.join(u'>'), u"KHBM>JBR>DBMemo1>TXMXZ"_s);
        quick(w, u"6901"_s);
        // The second article makes the last line row 1, so the check below can tell the last line
        // from the first.
        quick(w, u"XJ"_s);
        auto *box = child<QLineEdit>(&w, u"TXMXZ"_s);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.grid());
        QCOMPARE(w.grid()->currentRow(), 1);
        QCOMPARE(w.grid()->currentField(), u"SL"_s);
        auto *paid = child<QLineEdit>(&w, u"SF"_s);
        paid->setFocus();
        QTest::keyClick(paid, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"CheckBox1"_s);
        w.setModified(false);
    }

    // The match list takes the keyboard; choosing with Enter, or Esc, gives it back to the
    // document, whose quick selection box takes the next scan.
    void matchListHandsTheKeyboardBack_data() {
        // Enter adds one line and empties the box; Esc adds none and leaves the typed PG in place.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("left");
        QTest::newRow("Enter chooses") << int(Qt::Key_Return) << 1 << QString();
        QTest::newRow("Esc closes") << int(Qt::Key_Escape) << 0 << u"PG"_s;
    }
    void matchListHandsTheKeyboardBack() {
        QFETCH(int, key);
        QFETCH(int, lines);
        QFETCH(QString, left);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        click(&w, u"SpeedButton2"_s);
        child<QLineEdit>(&w, u"TXMXZ"_s)->setFocus();
        quick(w, u"PG"_s);
        Txspx *list = Txspx::instance();
        QVERIFY(QTest::qWaitForWindowActive(list));
        // Goes to whichever widget has the application's focus, so the test also fails if the
        // match list did not take the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!list->isVisible());
        QCOMPARE(w.lines()->rowCount(), lines);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, u"TXMXZ"_s));
        QCOMPARE(child<QLineEdit>(&w, u"TXMXZ"_s)->text(), left);
        w.setModified(false);
    }

    // Approval is one unit: when the supplier update fails, the stock must stay at 10 instead of
    // the 11 it would reach, and the document must remain unapproved.
    void failingStatementShowsItsNumberAndKeepsTheState() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Trkd w;
        w.show();
        click(&w, u"SpeedButton2"_s);
        quick(w, u"6901"_s);
        // Set up after the receipt has been filled in, so the failure strikes during approval and
        // not while the supplier and article are entered.
        failUpdatesOf(db, u"bm_ghs"_s);
        child<QCheckBox>(&w, u"CheckBox2"_s)->setChecked(false);
        click(&w, u"BitBtn_sh"_s);
        QCOMPARE(prompt.lastText(), u"审核通过失败！4"_s);
        QVERIFY(!w.isApproved());
        QVERIFY(child<QPushButton>(&w, u"BitBtn_sh"_s)->isEnabled());
        QVERIFY(!child<QPushButton>(&w, u"BitBtn_fsh"_s)->isEnabled());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        QCOMPARE(DocumentStore(db, w.kind()).approvalMark(w.documentNumber()), u"F"_s);
    }

    // A document settled by a payment whose approval was cancelled since: typing a payment leaves
    // the settled part settled, so the open amount shown is the one its save would store.
    void typedPaymentKeepsWhatWasSettled_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("paymentBox");
        QTest::newRow("purchase receipt") << u"rkd"_s << u"SF"_s;
        QTest::newRow("purchase return") << u"thd"_s << u"ss"_s;
    }
    // Runs for a receipt and a return, whose payment boxes have different names. What stays open
    // is the total less the settled part less the payment: 600 - 100 - 0 = 500.
    void typedPaymentKeepsWhatWasSettled() {
        QFETCH(QString, code);
        QFETCH(QString, paymentBox);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        // 600 due, 0 paid at once, 100 settled later.
        db.exec(
            u"insert into "_s + code +
                u"_zb (id,rq,ghsbm,ghsmc,zje,qk,hk,sh) values ('d1',?,'G1','供货商一',600,500,100,'F')"_s,
            {QDate(2024, 3, 5)});
        std::unique_ptr<LineDocumentWindow> w;
        if (code == u"rkd")
            w = std::make_unique<Trkd>();
        else
            w = std::make_unique<Tthd>();
        child<QLineEdit>(w.get(), u"Edit_id"_s)->setText(u"d1"_s);
        QCOMPARE(child<QLineEdit>(w.get(), u"WF"_s)->text(), u"500.00"_s);
        auto *box = child<QLineEdit>(w.get(), paymentBox);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        // Entering an empty payment box proposes the total, but a loaded 0 is a real amount and
        // must not be replaced by 600.
        QApplication::sendEvent(box, &in);  // nothing paid at once: 0 stays what was paid
        QCOMPARE(box->text(), u"0.00"_s);
        QCOMPARE(child<QLineEdit>(w.get(), u"WF"_s)->text(), u"500.00"_s);
        box->setText(u"200"_s);
        // 600 - 100 - 200 = 300. Leaving out the settled 100 would give 400.
        QCOMPARE(child<QLineEdit>(w.get(), u"WF"_s)->text(), u"300.00"_s);
        w->setModified(false);
    }

    // Covers a stock-take from generating its lines to cancelling its approval. A1 has 10 in stock
    // worth 40 at the start, and the count sets it to 8 worth 36.
    void stockTakeGenerateCountApprove() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        Tpdd w;
        w.show();
        // Generating lines is possible only while an unapproved document is open: the button is
        // disabled before a new one is started and again after approval.
        QVERIFY(!child<QPushButton>(&w, u"BitBtn2"_s)->isEnabled());
        click(&w, u"SpeedButton2"_s);
        click(&w, u"SpeedButton1"_s);
        QCOMPARE(prompt.lastText(), u"请先选择您要盘点的商品！"_s);
        QCOMPARE(prompt.last().icon, QMessageBox::NoIcon);

        click(&w, u"BitBtn2"_s);  // only articles in stock
        QCOMPARE(w.lines()->rowCount(), 1);
        child<QCheckBox>(&w, u"CheckBox3"_s)->setChecked(true);
        click(&w, u"BitBtn2"_s);  // every article; lines already there stay
        // The first run gave one line for A1 and the second adds all three articles, so 1 + 3 = 4
        // and A1 appears twice.
        QCOMPARE(w.lines()->rowCount(), 4);
        QCOMPARE(w.headerValue(u"ZSL"_s).toDouble(), 0.0);

        edit(w, 0, u"XSL"_s, 8);
        // The difference is counted less booked: 8 - 10 = -2 pieces.
        QCOMPARE(w.lines()->value(0, u"YKSL"_s).toDouble(), -2.0);
        QCOMPARE(w.lines()->value(0, u"XJE"_s).toDouble(), 40.0);
        // The counted amount can be typed over: 36 - 40 = -4. The header sums all lines, and the
        // uncounted ones add 0.
        edit(w, 0, u"XJE"_s, 36);
        QCOMPARE(w.lines()->value(0, u"YKJE"_s).toDouble(), -4.0);
        QCOMPARE(w.headerValue(u"ZSL"_s).toDouble(), -2.0);
        QCOMPARE(w.headerValue(u"ZJE"_s).toDouble(), -4.0);

        prompt.clear();
        child<QCheckBox>(&w, u"CheckBox2"_s)->setChecked(false);
        click(&w, u"BitBtn_sh"_s);  // two lines of A1: the differences add up
        QCOMPARE(prompt.texts(), QStringList{u"审核通过成功！"_s});
        // Differences are posted, not counted totals, so A1's untouched second line adds nothing:
        // 10 - 2 = 8 pieces, 40 - 4 = 36 in value, and 36 / 8 = 4.5 on average.
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 8.0);
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), 36.0);
        QCOMPARE(stock(db, u"A1"_s, u"cbjj"_s), 4.5);
        QVERIFY(!child<QPushButton>(&w, u"BitBtn2"_s)->isEnabled());

        db.exec(u"update bm_yg set qx5='QX-12,' where bm='000'"_s);
        click(&w, u"BitBtn_fsh"_s);
        QCOMPARE(prompt.lastText(), u"取消审核成功！"_s);
        // Cancelling gives the two pieces back and allows lines to be generated again.
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        QVERIFY(child<QPushButton>(&w, u"BitBtn2"_s)->isEnabled());
    }
};

// The test class is declared in a .cpp file, so the generated .moc has to be included after it; Qt
// Test finds the private slots through that meta-object.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_PurchaseWindows)
#include "tst_PurchaseWindows.moc"
