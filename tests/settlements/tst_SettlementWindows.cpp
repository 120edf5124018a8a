/*
 * Drives the settlement windows end to end and checks both what they show and what ends up in the
 * database. Each test builds a TestShop, seeds it, creates Main on top of it and opens a window by
 * its menu action name. Input goes through the static helpers, which find controls by object name,
 * and results are read back from control texts, the last prompt and the tables. The order matters:
 * the rows must exist before a window lists them, and the shop must be declared before Main so
 * that the database outlives the windows.
 */
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "documents/framework/DocumentStore.h"
#include "documents/settlements/SettlementRowWindow.h"
#include "documents/settlements/Tfkd.h"
#include "documents/settlements/Tskd.h"
#include "settlements/SettlementFixture.h"
#include "support/ScriptedPrompt.h"
#include "ui/DataGrid.h"
#include "ui/GridPickList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// The receipt, payment, recharge, points, income and expense windows, offscreen, opened from the
// main window's menu entries and filled through the shared pick lists, as the operator uses them.
class tst_SettlementWindows : public QObject {
    Q_OBJECT

    template <class T>
    static T *child(QWidget *w, const QString &name) {
        // The lookup is recursive and compares object names with their case, so Edit_id and
        // Edit_ID are two different controls.
        T *c = w->findChild<T *>(name);
        // A missing control aborts the whole run instead of failing one check, which is why
        // callers may use the returned pointer untested.
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }

    // Looking for QAbstractButton covers push buttons, tool buttons and check boxes alike. click()
    // does nothing on a disabled button, so a wrongly locked control shows up in the checks that
    // follow, and on a check box it toggles the state.
    static void click(QWidget *w, const QString &name) { child<QAbstractButton>(w, name)->click(); }

    // Returns the text as displayed, so amounts are compared together with their formatting, for
    // example "50.00" and not 50.
    static QString text(QWidget *w, const QString &name) {
        return child<QLineEdit>(w, name)->text();
    }

    // Opens the pick list of the "..." button and picks the row whose text matches filter.
    static void pick(QWidget *w, const QString &button, const QString &tag, const QString &filter) {
        // The handler has to be in place before the click, because a modal dialog keeps click()
        // from returning until it is closed. The tag tells which window asked for the list. An
        // empty filter leaves the list unfiltered, so row 0 is then simply the first row offered.
        whenModal([tag, filter](QWidget *dialog) {
            auto *list = qobject_cast<GridPickList *>(dialog);
            QVERIFY(list);
            QCOMPARE(list->callerTag(), tag);
            list->filterBox()->setText(filter);
            list->grid()->setCurrentRow(0);
            QVERIFY(list->pickCurrent());
        });
        click(w, button);
    }

    // Sends the focus-out event directly, so the result does not depend on the offscreen window
    // being active. sendEvent delivers synchronously: whatever the box does on leaving, such as
    // looking up a code or formatting an amount, is done when this returns.
    static void leave(QLineEdit *box) {
        box->setFocus();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }

    // Text as typed: set (keyClicks types only Latin-1), then its last character keyed in.
    static void typeIn(QLineEdit *box, const QString &text) {
        // The text must not be empty and must end in a Latin-1 character. setText alone does not
        // emit textEdited; the final key press does, so the box sees an edit by the user. For
        // "1,2x" the box is set to "1,2" and then receives the key x.
        box->setText(text.chopped(1));
        box->end(false);
        QTest::keyClicks(box, text.right(1));
    }

    // The figures belong together: K1's 60 is the open 100 of sale s1 less the 40 of return t1,
    // and G1's 500 is the open part of receipt r1. K1 also has a balance of 50 and 500 points, of
    // which the tests spend parts. K2 and G2 have no documents. The sz flag separates the items:
    // the expense window offers the one stored with true, the income window the one with false.
    static void seed(Database &db) {
        addCustomer(db, u"K1"_s, 60, 50, 500, 100);
        addCustomer(db, u"K2"_s);
        addPartyDocument(db, "xsd", u"s1"_s, u"K1"_s, 300, 200, 100);
        addPartyDocument(db, "xtd", u"t1"_s, u"K1"_s, 40, 0, 40);
        addSupplier(db, u"G1"_s, u"供货商一"_s, 600, 500);
        addSupplier(db, u"G2"_s, u"供货商二"_s);
        addPartyDocument(db, "rkd", u"r1"_s, u"G1"_s, 600, 100, 500);
        db.exec(u"insert into bm_xm (bm,mc,sz) values ('01','房租',?),('02','废品收入',?)"_s,
                {true, false});
    }

    // The prompt is declared before the window, so it exists when the window is built and is
    // destroyed after it. A question asked while the window goes away still finds it.
    struct Main {
        ScriptedPrompt prompt;
        std::unique_ptr<Tform1> window;
        Main() {
            window = std::make_unique<Tform1>(Tform1::SignInMode::CurrentSession);
            window->createLongLivedWindows();
        }
        // Gives null when the opened window is not a T, so a test that asks for a specific class
        // also checks which class the action opens.
        template <class T = QWidget>
        T *open(const QString &action) {
            return qobject_cast<T *>(window->openChild(action));
        }
    };

private Q_SLOTS:
    // QtTest runs this once before the first test. The registrations must precede any
    // Main::open().
    void initTestCase() {
        registerDocumentWindows();
        registerMasterdataWindows();
    }

    // Follows one receipt through listing, approval, refused deletion, reloading and cancelling,
    // and checks that cancelling restores the figures from before the approval.
    void receiptFromPickToApprovedAndBack() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        Main main;
        auto *w = main.open<Tskd>(u"YW_SKD"_s);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"收款单"_s);
        click(w, u"SpeedButton2"_s);
        QVERIFY(text(w, u"KHBM"_s).isEmpty());  // no default customer
        pick(w, u"khxz"_s, u"TSKD"_s, u"K1"_s);
        QCOMPARE(text(w, u"KHMC"_s), u"客户K1"_s);
        QCOMPARE(text(w, u"TYE"_s), u"50.00"_s);
        QCOMPARE(w->lines()->rowCount(), 2);
        // The return counts against the customer, so its 40 is listed as -40 and the proposed
        // total is 100 - 40 = 60.
        QCOMPARE(w->lines()->value(1, u"QK"_s).toDouble(), -40.0);
        QCOMPARE(text(w, u"SS"_s), u"60.00"_s);
        RowSetModel *m = w->lines();
        // The edit goes through the model with EditRole, as a grid editor would make it. The total
        // follows at once: 70 - 40 = 30.
        QVERIFY(m->setData(m->index(0, m->fieldIndex(u"BCSK"_s)), 70, Qt::EditRole));
        QCOMPARE(text(w, u"SS"_s), u"30.00"_s);
        leave(child<QLineEdit>(w, u"KHBM"_s));  // walking past the code keeps what was typed
        QCOMPARE(m->value(0, u"BCSK"_s).toDouble(), 70.0);
        QVERIFY(m->column(m->fieldIndex(u"QK"_s)).readOnly);
        // Ticking the box moves the whole 30 from the cash figure SS to CS, which the approval
        // then takes from the customer's balance.
        click(w, u"CheckBox3"_s);
        QCOMPARE(text(w, u"SS"_s), u"0.00"_s);
        QCOMPARE(text(w, u"CS"_s), u"30.00"_s);

        child<QCheckBox>(w, u"CheckBox2"_s)->setChecked(false);
        click(w, u"BitBtn_sh"_s);
        QCOMPARE(main.prompt.lastText(), u"审核通过成功！"_s);
        // Of the 100 open on s1, 70 were settled, which leaves 30. The balance paid the 30 in CS,
        // so it drops from 50 to 20.
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s1"_s), 30.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 20.0);
        QVERIFY(!w->grid()->isEnabled());
        QVERIFY(!child<QLineEdit>(w, u"KHBM"_s)->isEnabled());
        QVERIFY(!child<QCheckBox>(w, u"CheckBox3"_s)->isEnabled());
        click(w, u"SpeedButton3"_s);
        QCOMPARE(main.prompt.lastText(), u"当前单据已“收款确认”不能删除！"_s);

        // Loading the stored receipt shows its stored lines only.
        const QString id = w->documentNumber();
        // Emptying the number first makes the next call a change from no document to the stored
        // one. s1 still has 30 open at this point, so a load that also listed open documents could
        // show more than the two stored lines.
        w->setDocumentNumber(QString());
        w->setDocumentNumber(id);
        QCOMPARE(w->lines()->rowCount(), 2);
        click(w, u"BitBtn_fsh"_s);  // the administrator lacks 12 in qx5
        QCOMPARE(main.prompt.lastText(), u"您没有权限取消审核，请联系管理员！"_s);
        // The right is granted while the window stays open, and the same button then works. The
        // permission therefore has to be read at the click and not kept from sign-in.
        db.exec(u"update bm_yg set qx5='QX-12,' where bm='000'"_s);
        click(w, u"BitBtn_fsh"_s);
        QCOMPARE(main.prompt.lastText(), u"取消审核成功！"_s);
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s1"_s), 100.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 50.0);
        QVERIFY(w->grid()->isEnabled());
        // Windows with unsaved changes ask before closing, so the flag is cleared before Main is
        // torn down.
        w->setModified(false);
    }

    // An unknown code is reported and cleared, while a known customer with nothing open is
    // accepted with an empty list. Saving such a receipt is refused and must leave no header
    // behind.
    void receiptChecksAndTypedCodes() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        Main main;
        auto *w = main.open<Tskd>(u"YW_SKD"_s);
        click(w, u"SpeedButton2"_s);
        auto *code = child<QLineEdit>(w, u"KHBM"_s);
        code->setText(u"K9"_s);
        leave(code);
        QCOMPARE(main.prompt.lastText(), u"您所输入的编码不存在！"_s);
        QVERIFY(code->text().isEmpty());
        code->setText(u"K2"_s);  // a customer without open documents
        leave(code);
        QCOMPARE(w->lines()->rowCount(), 0);
        click(w, u"SpeedButton1"_s);
        QCOMPARE(main.prompt.lastText(), u"请先选择单据！"_s);
        QVERIFY(!DocumentStore(db, kind("skd")).header(w->documentNumber()));
        w->setModified(false);
    }

    // A customer's balance that cannot be read says why, and its box shows no figure.
    void balanceThatCannotBeReadSaysWhy_data() {
        // Each row names a window, the button that starts a new document there and the bm_kh
        // column behind its TYE box. The button differs: the receipt starts with SpeedButton2, the
        // single-row windows with SpeedButton1.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("newButton");
        QTest::addColumn<QString>("column");
        QTest::newRow("receipt") << u"YW_SKD"_s << u"SpeedButton2"_s << u"zhye"_s;
        QTest::newRow("recharge") << u"N3"_s << u"SpeedButton1"_s << u"zhye"_s;
        QTest::newRow("points redemption") << u"N5"_s << u"SpeedButton1"_s << u"syjf"_s;
    }
    void balanceThatCannotBeReadSaysWhy() {
        QFETCH(QString, action);
        QFETCH(QString, newButton);
        QFETCH(QString, column);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        Main main;
        QWidget *w = main.open(action);
        QVERIFY(w);
        click(w, newButton);
        // Renaming the column makes only the balance query fail; the customer's name stays
        // readable. An identifier cannot be bound as a parameter, so it is joined into the
        // statement.
        db.exec(u"alter table bm_kh rename column "_s + column + u" to away"_s);
        auto *code = child<QLineEdit>(w, u"KHBM"_s);
        code->setText(u"K1"_s);
        leave(code);
        // The column gets its name back before the checks, because a failing check returns from
        // the test at once and would skip this.
        db.exec(u"alter table bm_kh rename column away to "_s + column);
        QCOMPARE(text(w, u"KHMC"_s), u"客户K1"_s);
        const QString said = main.prompt.lastText();
        QVERIFY2(said.startsWith(u"读取失败！\n"_s) && said.contains(column), qPrintable(said));
        // The box stays empty and does not show 0.00, which would read as a real balance of zero.
        QVERIFY(text(w, u"TYE"_s).isEmpty());
        // The two window families keep the modified flag in different places: line documents on
        // the window, single-row ones on the document it holds.
        if (auto *line = qobject_cast<LineDocumentWindow *>(w))
            line->setModified(false);
        else if (auto *row = qobject_cast<SingleRowDocumentWindow *>(w))
            row->document()->setModified(false);
    }

    // A payment lists while it has no lines; another supplier chosen later changes the header
    // only, and its approval is refused rather than settling G1's receipt against G2.
    void paymentListsOnlyWhileEmpty() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        Main main;
        auto *w = main.open<Tfkd>(u"YW_FKD"_s);
        QVERIFY(w);
        click(w, u"SpeedButton2"_s);
        pick(w, u"khxz"_s, u"TFKD"_s, u"供货商一"_s);
        QCOMPARE(w->lines()->rowCount(), 1);
        QCOMPARE(text(w, u"SS"_s), u"500.00"_s);
        // The line of r1 from the first supplier stays although the header now says G2. This
        // mismatch is what the approval has to detect.
        pick(w, u"khxz"_s, u"TFKD"_s, u"供货商二"_s);
        QCOMPARE(text(w, u"KHBM"_s), u"G2"_s);
        QCOMPARE(w->lines()->rowCount(), 1);
        child<QCheckBox>(w, u"CheckBox2"_s)->setChecked(false);
        click(w, u"BitBtn_sh"_s);
        QVERIFY(main.prompt.lastText().contains(u"r1"_s));
        // A refusal must post nothing: r1 still owes 500, G2 still owes 0, and the approve button
        // stays usable.
        QCOMPARE(figure(db, u"rkd_zb"_s, u"qk"_s, u"r1"_s), 500.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G2"_s).toDouble(), 0.0);
        QVERIFY(child<QPushButton>(w, u"BitBtn_sh"_s)->isEnabled());
        w->setModified(false);
    }

    // Takes one recharge through approval, reloading, cancelling and deletion. The balance goes
    // from 50 to 250 with the amount of 200 and back to 50.
    void rechargeWindow() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        Main main;
        auto *w = main.open<SettlementRowWindow>(u"N3"_s);
        QVERIFY(w);
        // Several actions open a SettlementRowWindow, so the cast alone does not tell which one
        // this is. The class name from the meta object includes the namespace.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), u"qimora::TCZD"_s);
        QVERIFY(!child<QPushButton>(w, u"BitBtn1"_s)->isEnabled());
        QVERIFY(child<QToolButton>(w, u"SpeedButton5"_s)->isHidden());
        click(w, u"SpeedButton1"_s);
        // Kept because the approval empties the form, and the number is needed afterwards to load
        // the document again.
        const QString id = text(w, u"Edit_ID"_s);
        QCOMPARE(id.size(), 16);
        pick(w, u"xmxz"_s, u"TCZD"_s, u"K1"_s);
        QCOMPARE(text(w, u"KHBM"_s), u"K1"_s);
        QCOMPARE(text(w, u"TYE"_s), u"50.00"_s);
        // Approving without an amount must stop before anything is posted, hence the unchanged
        // balance.
        click(w, u"BitBtn1"_s);
        QCOMPARE(main.prompt.lastText(), u"请输入充值金额！"_s);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 50.0);
        child<QLineEdit>(w, u"SRD_JE"_s)->setText(u"200"_s);
        click(w, u"BitBtn1"_s);
        QCOMPARE(main.prompt.lastText(), u"审核成功！"_s);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 250.0);
        QVERIFY(text(w, u"Edit_ID"_s).isEmpty());
        QVERIFY(text(w, u"KHBM"_s).isEmpty());

        child<QLineEdit>(w, u"Edit_ID"_s)->setText(id);  // loading shows the code only
        QCOMPARE(text(w, u"KHBM"_s), u"K1"_s);
        QVERIFY(text(w, u"KHMC"_s).isEmpty());
        QVERIFY(child<QPushButton>(w, u"BitBtn2"_s)->isEnabled());
        QVERIFY(!child<QPushButton>(w, u"BitBtn1"_s)->isEnabled());
        // What was posted stays what is stored until the approval is cancelled.
        const QStringList locked{u"KHBM"_s, u"xmxz"_s, u"SRD_JE"_s};
        for (const QString &name : locked)
            QVERIFY2(!child<QWidget>(w, name)->isEnabled(), qPrintable(name));
        click(w, u"BitBtn2"_s);
        QCOMPARE(main.prompt.lastText(), u"取消审核成功！"_s);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 50.0);
        for (const QString &name : locked)
            QVERIFY2(child<QWidget>(w, name)->isEnabled(), qPrintable(name));
        // Deletion comes after the cancelling, when the recharge no longer counts in the balance.
        click(w, u"SpeedButton6"_s);
        QCOMPARE(main.prompt.lastText(), u"删除成功!"_s);
        QVERIFY(!DocumentStore(db, kind("czd")).header(id));
    }

    // Here TYE shows points from syjf instead of money. Redeeming 300 of 500 leaves 200, and the
    // redeemed total dxjf rises from 100 to 400.
    void pointsWindowShowsRemainingPoints() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        Main main;
        auto *w = main.open<SettlementRowWindow>(u"N5"_s);
        click(w, u"SpeedButton1"_s);
        auto *code = child<QLineEdit>(w, u"KHBM"_s);
        code->setText(u"K9"_s);
        leave(code);
        QCOMPARE(main.prompt.lastText(), u"您所输入的编码不存在！"_s);
        QVERIFY(code->text().isEmpty());
        QVERIFY(text(w, u"KHMC"_s).isEmpty());
        // The typed k1 is also replaced by the stored spelling K1.
        code->setText(u"k1"_s);  // codes compare without case
        leave(code);
        QCOMPARE(code->text(), u"K1"_s);
        QCOMPARE(text(w, u"KHMC"_s), u"客户K1"_s);
        QCOMPARE(text(w, u"TYE"_s), u"500.00"_s);
        child<QLineEdit>(w, u"SRD_JE"_s)->setText(u"300"_s);
        click(w, u"BitBtn1"_s);
        QCOMPARE(main.prompt.lastText(), u"审核成功！"_s);
        QCOMPARE(field(db, u"bm_kh"_s, u"syjf"_s, u"K1"_s).toDouble(), 200.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"dxjf"_s, u"K1"_s).toDouble(), 400.0);
        // Ctrl with the keypad 0 runs the main window's stock detail entry.
        QSignalSpy stockDetail(main.window->action(u"BB_KCMX"_s), &QAction::triggered);
        // The key goes to the remark box, so the shortcut must work while a text field has the
        // input. The keypad modifier is what distinguishes this 0 from the one in the top row.
        QTest::keyClick(child<QLineEdit>(w, u"DBMemo1"_s), Qt::Key_0,
                        Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(stockDetail.count(), 1);
    }

    // Covers the checks on saving, the reading and colouring of amounts, and the switch from one
    // stored expense to another.
    void expenseWindow() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        Main main;
        auto *w = main.open<SettlementRowWindow>(u"YW_ZCD"_s);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"费用支出单"_s);
        click(w, u"SpeedButton1"_s);
        const QString id = text(w, u"Edit_ID"_s);
        click(w, u"SpeedButton2"_s);
        QCOMPARE(main.prompt.lastText(), u"请输入项目名称!"_s);
        QVERIFY(!DocumentStore(db, kind("zcd")).header(id));
        pick(w, u"xmxz"_s, u"zcd"_s, QString());  // expense items only
        QCOMPARE(text(w, u"ZCD_XM"_s), u"房租"_s);
        auto *amount = child<QLineEdit>(w, u"ZCD_JE"_s);
        // Negative amounts are allowed and are shown in red once the box is left.
        amount->setText(u"-50"_s);
        leave(amount);
        QCOMPARE(amount->palette().color(QPalette::Text), QColor(Qt::red));
        click(w, u"SpeedButton2"_s);
        QCOMPARE(main.prompt.lastText(), u"保存成功！"_s);
        QCOMPARE(main.prompt.last().icon, QMessageBox::NoIcon);
        QCOMPARE(figure(db, u"zcd_zb"_s, u"je"_s, id), -50.0);
        // Typed with a Chinese IME: full-width digits and comma.
        typeIn(amount, u"－１，２０0"_s);
        // Leaving the box turns the full-width minus, digits and comma into plain text: the typed
        // value reads as -1,200 and is shown as -1200.00.
        leave(amount);
        QCOMPARE(amount->text(), u"-1200.00"_s);
        QCOMPARE(amount->palette().color(QPalette::Text), QColor(Qt::red));
        click(w, u"SpeedButton2"_s);
        QCOMPARE(main.prompt.lastText(), u"保存成功！"_s);
        QCOMPARE(figure(db, u"zcd_zb"_s, u"je"_s, id), -1200.0);
        // Text that is no number must make the save fail and leave the stored -1200 alone, neither
        // cutting it to 12 nor storing 0.
        typeIn(amount, u"1,2x"_s);
        leave(amount);
        click(w, u"SpeedButton2"_s);
        QVERIFY2(main.prompt.lastText().startsWith(u"保存失败！"_s),
                 qPrintable(main.prompt.lastText()));
        QCOMPARE(figure(db, u"zcd_zb"_s, u"je"_s, id), -1200.0);
        amount->setText(u"20"_s);
        click(w, u"SpeedButton2"_s);
        // Writes a second expense past the window, so that loading it below tests the window's
        // reading of a document it did not create.
        DocumentStore(db, kind("zcd"))
            .save({{u"ID"_s, u"z2"_s}, {u"XM"_s, u"房租"_s}, {u"JE"_s, 20.0}}, {});
        child<QLineEdit>(w, u"Edit_ID"_s)->setText(u"z2"_s);
        QCOMPARE(amount->text(), u"20.00"_s);
        // The box showed a negative amount in red earlier, so this checks that the colour does not
        // stick to a positive one.
        QVERIFY(amount->palette().color(QPalette::Text) != QColor(Qt::red));
        click(w, u"SpeedButton6"_s);
        QCOMPARE(main.prompt.lastText(), u"删除成功!"_s);
        QVERIFY(!DocumentStore(db, kind("zcd")).header(u"z2"_s));
    }

    // A stored document opened by its number and only walked through closes without asking;
    // once something is changed it asks.
    void storedDocumentClosesWithoutAsking_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("boxes");  // left one after the other, as Enter walks
        QTest::newRow("sale") << u"YW_XSD"_s << u"s9"_s << QStringList{u"KHBM"_s, u"DBMemo1"_s};
        QTest::newRow("purchase receipt")
            << u"YW_RKD"_s << u"r9"_s << QStringList{u"KHBM"_s, u"DBMemo1"_s};
        QTest::newRow("receipt") << u"YW_SKD"_s << u"k1"_s << QStringList{u"KHBM"_s, u"DBMemo1"_s};
        QTest::newRow("recharge") << u"N3"_s << u"c1"_s
                                  << QStringList{u"KHBM"_s, u"SRD_JE"_s, u"DBMemo1"_s};
    }
    void storedDocumentClosesWithoutAsking() {
        QFETCH(QString, action);
        QFETCH(QString, number);
        QFETCH(QStringList, boxes);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        addArticle(db, u"A1"_s, u"商品"_s, 3.0, 10, 30);
        // One unit of A1 at 10.0, shared by the sale and the purchase receipt; it matches the ZJE
        // of 10.0 in both headers.
        const QList<QVariantMap> line{
            {{u"SPBM"_s, u"A1"_s}, {u"SL"_s, 1.0}, {u"DJ"_s, 10.0}, {u"JE"_s, 10.0}}};
        DocumentStore(db, kind("xsd"))
            .save({{u"ID"_s, u"s9"_s},
                   {u"KHBM"_s, u"K1"_s},
                   {u"KHMC"_s, u"客户K1"_s},
                   {u"ZJE"_s, 10.0},
                   {u"SS"_s, 10.0},
                   {u"SK"_s, 10.0},
                   {u"BZ"_s, u"原样"_s}},
                  line);
        DocumentStore(db, kind("rkd"))
            .save({{u"ID"_s, u"r9"_s},
                   {u"GHSBM"_s, u"G1"_s},
                   {u"GHSMC"_s, u"供货商一"_s},
                   {u"ZJE"_s, 10.0},
                   {u"BZ"_s, u"原样"_s}},
                  line);
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s);
        // The remark is added by a separate update because the call above passes none. All four
        // documents carry the same remark, which later proves that the load worked.
        db.exec(u"update skd_zb set bz='原样' where id='k1'"_s);
        DocumentStore(db, kind("czd"))
            .save({{u"ID"_s, u"c1"_s}, {u"KH"_s, u"K1"_s}, {u"JE"_s, 200.0}, {u"BZ"_s, u"原样"_s}},
                  {});
        Main main;
        QWidget *w = main.open(action);
        QVERIFY(w);
        // The windows spell this name in two ways. The first lookup uses findChild directly
        // because child() would abort the run on a miss.
        QLineEdit *numberBox = w->findChild<QLineEdit *>(u"Edit_id"_s);
        if (!numberBox)
            numberBox = child<QLineEdit>(w, u"Edit_ID"_s);
        numberBox->setText(number);
        QCOMPARE(child<QLineEdit>(w, u"DBMemo1"_s)->text(), u"原样"_s);
        for (const QString &box : boxes)
            leave(child<QLineEdit>(w, box));
        // close() returns false when the window refuses. Together with the empty message list this
        // shows that walking through the boxes, including the customer code, changed nothing.
        QVERIFY(w->close());
        QVERIFY2(main.prompt.messages().isEmpty(), qPrintable(main.prompt.lastText()));

        // The second round needs a freshly opened window, so the pointers to it and its number box
        // are fetched again.
        w = main.open(action);
        QVERIFY(w);
        numberBox = w->findChild<QLineEdit *>(u"Edit_id"_s);
        if (!numberBox)
            numberBox = child<QLineEdit>(w, u"Edit_ID"_s);
        numberBox->setText(number);
        auto *remark = child<QLineEdit>(w, u"DBMemo1"_s);
        remark->setText(u"改了"_s);
        leave(remark);
        // The answer is set before close(), because the question is asked inside that call. No
        // discards the change and still lets the window close.
        main.prompt.answer(QMessageBox::No);
        QVERIFY(w->close());
        QCOMPARE(main.prompt.lastText(), u"当前还没有保存，是否现在保存？"_s);
    }

    void incomeItemsAndClosePrompt() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        Main main;
        auto *w = main.open<SettlementRowWindow>(u"YW_SRD"_s);
        click(w, u"SpeedButton1"_s);
        const QString id = text(w, u"Edit_ID"_s);
        pick(w, u"xmxz"_s, u"srd"_s, QString());
        QCOMPARE(text(w, u"SRD_XM"_s), u"废品收入"_s);
        auto *remark = child<QLineEdit>(w, u"DBMemo1"_s);
        remark->setText(u"纸箱"_s);
        leave(remark);
        QVERIFY(w->isModified());
        // Yes must save first and then close.
        main.prompt.answer(QMessageBox::Yes);
        QVERIFY(w->close());
        // The question is looked for as the first message, since saving may add a message of its
        // own after it.
        QCOMPARE(main.prompt.messages().first().text, u"当前还没有保存，是否现在保存？"_s);
        // The window is closed by now, so the saved remark is read from the table using the number
        // kept earlier.
        QCOMPARE(db.scalar(u"select bz from srd_zb where id=?"_s, {id}).toString(), u"纸箱"_s);
    }
};

// Supplies the program's entry point for the test class. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source file and not in a header.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_SettlementWindows)
#include "tst_SettlementWindows.moc"
