#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "documents/framework/PaymentEntry.h"
#include "documents/printing/ReceiptPrinter.h"
#include "documents/purchasing/Tthd.h"
#include "documents/sales/Txsd.h"
#include "documents/sales/Txtd.h"
#include "masterdata/Txzkh.h"
#include "ui/DataGrid.h"

#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::ScriptedPrompt;
using qimora::test::TestShop;

namespace {

// Keeps what would have gone to the receipt printer.
QByteArray g_sent;
// Needed beside g_sent, which keeps the latest bytes alone and could not show that a receipt went
// out twice.
int g_sends = 0;
// The factory hands out a new object for each request and gives up ownership of it, so the
// captured data lives in the globals, where a test can still read it after the transport is gone.
class CapturedTransport final : public ReceiptTransport {
public:
    // Reports success and leaves the error text untouched, so the code under test takes its normal
    // path after printing.
    bool send(const QByteArray &bytes, QString *) override {
        g_sent = bytes;
        ++g_sends;
        return true;
    }
};

}  // namespace

// The windows take no database argument, so m_shop has to exist before one is constructed. Tests
// keep their windows as locals, which ends them before cleanup() drops the prompt and the shop.
class tst_SalesWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Records the messages instead of showing them. Without it a message box would wait for a
    // person and the test would hang.
    std::unique_ptr<ScriptedPrompt> m_prompt;
    Database &db() { return m_shop->db(); }

    // Adds one article with figures chosen to tell sources apart: sj2 is one below lsj, and jj
    // (3.5 by default) differs from cbjj, so a result shows which price or cost was used. Callers
    // keep kcje = kcsl x cbjj, as in 10 x 4 = 40 for article A.
    void article(const QString &bm, const QString &mc, const QString &txm, double lsj, double kcsl,
                 double kcje, double cbjj, double jj = 3.5) {
        db().exec(
            u"insert into bm_sp (bm, mc, txm, jp, lsj, sj2, jj, kcsl, kcje, cbjj) "
            "values (?,?,?,?,?,?,?,?,?,?)"_s,
            {bm, mc, txm, bm.toLower(), lsj, lsj - 1, jj, kcsl, kcje, cbjj});
    }
    // Reads a single figure straight from the database, independent of what a window shows. A NULL
    // converts to 0.0 here, so a comparison with 0.0 does not tell NULL from zero.
    double number(const QString &sql, const QVariantList &values = {}) {
        return db().scalar(sql, values).toDouble();
    }
    template <typename W>
    QString text(W &w, const QString &name) {
        auto *e = w.template findChild<QLineEdit *>(name);
        return e ? e->text() : u"<none>"_s;
    }
    // Tests that follow the keyboard focus need this: Qt delivers focus to widgets of the active
    // window, so the helper waits until activation has really happened.
    template <typename W>
    void show(W &w) {
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    // Looks for QAbstractButton so that push buttons, tool buttons and bit buttons are found
    // alike. click() does nothing on a disabled button, so a wrongly disabled one shows up in the
    // check that follows, not here.
    template <typename W>
    void click(W &w, const QString &name) {
        auto *b = w.template findChild<QAbstractButton *>(name);
        QVERIFY2(b, qPrintable(name));
        b->click();
    }
    // Leaves a box as the operator does (its exit handler runs).
    static void leave(QWidget *box) {
        // Sending the event directly runs the exit handler even when the window was never shown
        // and the box never had the focus. The focus itself does not move.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    // Puts the whole code into the quick selection box and presses Return there, as a bar code
    // scanner ends its input. The key goes to the box itself, so this works without showing the
    // window.
    template <typename W>
    void scan(W &w, const QString &code) {
        auto *quick = w.template findChild<QLineEdit *>(u"TXMXZ"_s);
        quick->setText(code);
        QTest::keyClick(quick, Qt::Key_Return);
    }
    // Call this before building a window: the tick boxes already reflect the file when the
    // constructor returns. The preview flag yl is set to true on each call, which lets a later F
    // be traced to a window that wrote it.
    void printSettings(bool printOnApprove, bool receipt) {
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setFlag(u"xsd"_s, u"skdy"_s, printOnApprove);
        ini.setFlag(u"xsd"_s, u"gdxp"_s, receipt);
        ini.setFlag(u"xsd"_s, u"yl"_s, true);
        QVERIFY(ini.save());
    }

    // A receipt layout of our own: customer, a rule, one line per article, totals.
    static void writeReceiptLayout() {
        // QFile::open() does not create missing folders, so the folder has to be made first.
        QDir(ProgramFolder::path()).mkpath(u"PrintFormat"_s);
        QFile layout(ReceiptPrinter::layoutPath());
        QVERIFY(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The number after a field is its width in GBK bytes, where a Chinese character takes two.
        // 可乐 takes 4 of its 10, so 6 blanks follow, then the quantity right-aligned in 4 and the
        // amount right-aligned in 8.
        layout.write(
            u"[Title]\nCount=2\nT0=[khmc]\nT1=----\n[Data]\nCount=1\n"
            "D0=[spmc,10][sl,4][je,8]\n[Footer]\nCount=2\nF0=合计[zje,8]\n"
            "F1=实收[ss,8]\n"_s.toUtf8());
    }

private Q_SLOTS:
    // QtTest runs this before each test function and again for each row of a data-driven one. The
    // shop comes first because the inserts below go through it.
    void init() {
        m_shop = std::make_unique<TestShop>();
        m_prompt = std::make_unique<ScriptedPrompt>();
        // Replaces the real printer before a window can ask for a transport.
        ReceiptTransport::setFactory(
            [](const QString &) { return std::make_unique<CapturedTransport>(); });
        // The globals outlive a single test, so a receipt from the previous one would otherwise
        // still count.
        g_sent.clear();
        g_sends = 0;
        db().exec(u"insert into bm_kh (bm, mc) values ('K0', '散客')"_s);
        // K1 is the customer with terms: price type 售价二, discount 0.88, balance 50 and debt 20. K0
        // above has none of these, so a test can tell which of the two is in force.
        db().exec(
            u"insert into bm_kh (bm, mc, jg, zk, zhye, zhqk) "
            "values ('K1', '张三', '售价二', 0.88, 50, 20)"_s);
        db().exec(u"insert into bm_ghs (bm, mc, ljje, zhqk) values ('G1', '供货商', 500, 200)"_s);
        // Makes K0 and G1 the parties a new document starts with. The points setting xjf is 10,
        // which the points tests rely on.
        db().exec(
            u"update bm_gsxx set mr_kh='K0', mr_khmc='散客', mr_ghs='G1', "
            "mr_ghsmc='供货商', xjf=10"_s);
        // Stock value equals quantity times cbjj for each article: 10 x 4 = 40, 3 x 2 = 6, and 0
        // for Z, which is out of stock on purpose.
        article(u"A"_s, u"可乐"_s, u"6901000000011"_s, 10, 10, 40, 4);
        article(u"B"_s, u"薯片"_s, u"6901000000028"_s, 5.5, 3, 6, 2);
        article(u"Z"_s, u"缺货"_s, u"6901000000035"_s, 8, 0, 0, 0);
        // Printing is off unless a test turns it on, so an ordinary approval produces no receipt.
        printSettings(false, false);
        // The right to cancel approvals (the administrator has it only through qx5 too).
        db().exec(u"update bm_yg set qx5='12' where bm='000'"_s);
    }
    // QtTest calls this after a failed test too, so the factory and the prompt do not leak into
    // the next one. The shop goes last.
    void cleanup() {
        ReceiptTransport::setFactory(nullptr);
        m_prompt.reset();
        m_shop.reset();
    }

    void newSaleTakesTheDefaultCustomerButNotItsPriceLevel() {
        // Changed before the window is used, because the new sale fills in its customer from
        // bm_gsxx.
        db().exec(u"update bm_gsxx set mr_kh='K1', mr_khmc='张三'"_s);
        Txsd w;
        click(w, u"SpeedButton2"_s);
        QCOMPARE(text(w, u"KHBM"_s), u"K1"_s);
        QCOMPARE(text(w, u"KHMC"_s), u"张三"_s);
        QCOMPARE(text(w, u"E_zhye"_s), u"50.00"_s);
        QCOMPARE(text(w, u"E_zhqk"_s), u"20.00"_s);
        // The default customer brings name, balance, debt and discount along, but the price level
        // in the next check stays at 0 until a code is typed.
        QCOMPARE(w.customerDiscount(), 0.88);
        QCOMPARE(w.findChild<QComboBox *>(u"ComboBox1"_s)->currentText(), u"0"_s);
        QCOMPARE(text(w, u"JBR"_s), u"<none>"_s);  // a drop-down, not a box
        QCOMPARE(text(w, u"zdr"_s), u"系统管理员"_s);
        QCOMPARE(w.documentNumber().size(), 16);
        // Every header column is there for the print templates, the untyped cash too.
        for (const QString &c : w.kind().headerColumns)
            QVERIFY2(w.header().contains(c), qPrintable(c));
        // Cash nobody typed is NULL and not 0, which keeps "not entered" apart from "paid
        // nothing".
        QVERIFY(w.header().value(u"SS"_s).isNull());

        // Typing the code takes the level from the price type: 售价二 is level 2.
        auto *khbm = w.findChild<QLineEdit *>(u"KHBM"_s);
        khbm->setText(u"K1"_s);
        leave(khbm);
        QCOMPARE(w.findChild<QComboBox *>(u"ComboBox1"_s)->currentText(), u"2"_s);
        scan(w, u"6901000000011"_s);
        QCOMPARE(w.lines()->rowCount(), 1);
        // Level 2 reads sj2, which article() set to 10 - 1 = 9. With the discount, 9 x 0.88 gives
        // the price 7.92.
        QCOMPARE(w.lines()->value(0, u"ZQDJ"_s).toDouble(), 9.0);  // sj2
        QCOMPARE(w.lines()->value(0, u"ZK"_s).toDouble(), 0.88);
        QCOMPARE(w.lines()->value(0, u"DJ"_s).toDouble(), 7.92);
        QVERIFY(m_prompt->texts().isEmpty());
    }

    // A refused code must not leave the previous customer standing: K0 and its name, filled in by
    // the new sale, both disappear, and so the sale cannot be saved under the wrong customer.
    void unknownCustomerCodeIsRefusedAndEmptied() {
        Txsd w;
        click(w, u"SpeedButton2"_s);
        auto *khbm = w.findChild<QLineEdit *>(u"KHBM"_s);
        khbm->setText(u"nobody"_s);
        leave(khbm);
        QCOMPARE(m_prompt->lastText(), u"您所输入的编码不存在！"_s);
        QCOMPARE(m_prompt->last().caption, Prompt::appTitle());
        QCOMPARE(text(w, u"KHBM"_s), QString());
        QCOMPARE(text(w, u"KHMC"_s), QString());
        // Saving now fails the customer check.
        m_prompt->clear();
        // The prompt was emptied first, so the message checked next can only come from this save.
        click(w, u"SpeedButton1"_s);
        QCOMPARE(m_prompt->lastText(), u"请输入客户编码和姓名!"_s);
    }

    void customerPickIsLookedUpAfterTheList() {
        Txsd w;
        click(w, u"SpeedButton2"_s);
        show(w);
        // The customer list with the tag "TXSD" writes code and name; the terms follow.
        Txzkh list;
        list.setCallerTag(u"TXSD"_s);
        // The list holds no reference to the sale window; the caller tag is the link between them,
        // so the sale has to be open before the pick is delivered.
        QVERIFY(list.deliver({{u"bm"_s, u"K1"_s}, {u"mc"_s, u"张三"_s}}));
        QCOMPARE(text(w, u"KHBM"_s), u"K1"_s);
        QCOMPARE(text(w, u"KHMC"_s), u"张三"_s);
        QCOMPARE(text(w, u"E_zhqk"_s), u"20.00"_s);
        QCOMPARE(w.customerDiscount(), 0.88);
        // "..." then looks the code in the box up, whatever the list did: level 2 from 售价二.
        auto *level = w.findChild<QComboBox *>(u"ComboBox1"_s);
        // Set back to 0 so that the 2 found afterwards can only come from the lookup behind the
        // button.
        level->setCurrentIndex(0);
        click(w, u"khxz"_s);
        QCOMPARE(level->currentText(), u"2"_s);
        QVERIFY(m_prompt->texts().isEmpty());
        // An empty box after the list is an unknown code.
        w.findChild<QLineEdit *>(u"KHBM"_s)->clear();
        click(w, u"khxz"_s);
        QCOMPARE(m_prompt->lastText(), u"您所输入的编码不存在！"_s);
        // Marks the sale as having nothing left to save before the window goes away.
        w.setModified(false);
    }

    // The counter: scan, scan, Enter, the cash, Enter, Enter, keyboard only.
    void counterFlowIsKeyboardOnly() {
        writeReceiptLayout();
        // Written before the window is constructed, because both flags are read from the file.
        printSettings(true, true);  // print the receipt on approval
        Txsd w;
        show(w);
        click(w, u"SpeedButton2"_s);
        QCOMPARE(QApplication::focusWidget(), w.findChild<QWidget *>(u"KHBM"_s));
        // Return on the untouched K0 accepts the default customer and moves on to the quick
        // selection.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto *quick = w.findChild<QLineEdit *>(u"TXMXZ"_s);
        QCOMPARE(QApplication::focusWidget(), quick);

        QTest::keyClicks(quick, u"6901000000011"_s);
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), quick);
        // The box has to be empty after a scan, or the next bar code would be appended to the last
        // one.
        QCOMPARE(quick->text(), QString());
        QTest::keyClicks(quick, u"6901000000028"_s);
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), quick);
        QCOMPARE(w.lines()->rowCount(), 2);
        // 10.00 for A plus 5.50 for B. No cash has been entered yet, so the whole amount is still
        // open in WF.
        QCOMPARE(text(w, u"YS"_s), u"15.50"_s);
        QCOMPARE(text(w, u"WF"_s), u"15.50"_s);
        QCOMPARE(text(w, u"JF"_s), u"0"_s);  // the walk-in customer earns no points

        QTest::keyClick(quick, Qt::Key_Return);  // empty box: on to the cash
        auto *cash = w.findChild<QLineEdit *>(u"SS"_s);
        QCOMPARE(QApplication::focusWidget(), cash);
        QCOMPARE(cash->text(), u"15.50"_s);
        // Lets queued events run before typing. The 20 then replaces the proposed 15.50 instead of
        // being added to it, as the next check shows.
        QApplication::processEvents();
        QTest::keyClicks(cash, u"20"_s);
        QCOMPARE(cash->text(), u"20"_s);
        // 20.00 handed over for 15.50 leaves 4.50 change and nothing open.
        QCOMPARE(text(w, u"ZL"_s), u"4.50"_s);
        QCOMPARE(text(w, u"WF"_s), u"0.00"_s);
        QTest::keyClick(cash, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.findChild<QWidget *>(u"BitBtn_sh"_s));
        // The amount kept is the cash less the change, 20.00 - 4.50, so the drawer is not credited
        // with the full note.
        QCOMPARE(text(w, u"SK"_s), u"15.50"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        // The sale is booked first; its receipt follows in the till's receipt job, silently.
        QCOMPARE(m_prompt->texts().join(u'|'), u"审核通过成功！"_s);
        // The job runs after the approval has returned, so the test has to keep the event loop
        // turning until it ends. Reading g_sends earlier could still find 0.
        QTRY_VERIFY(!w.receiptJobRunning());
        QCOMPARE(g_sends, 1);
        const QString id = w.documentNumber();
        QSqlQuery h =
            db().query(u"select sh, zje, ss, zl, sk, qk, jf, zsl from xsd_zb where id=?"_s, {id});
        // The stored row must repeat the boxes: total 15.5, cash 20, change 4.5, kept 15.5, no
        // debt, no points, and two pieces in zsl.
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), u"T"_s);
        QCOMPARE(h.value(1).toDouble(), 15.5);
        QCOMPARE(h.value(2).toDouble(), 20.0);
        QCOMPARE(h.value(3).toDouble(), 4.5);
        QCOMPARE(h.value(4).toDouble(), 15.5);
        QCOMPARE(h.value(5).toDouble(), 0.0);
        QCOMPARE(h.value(6).toDouble(), 0.0);
        QCOMPARE(h.value(7).toDouble(), 2.0);
        // The quick selection's cost is cbjj: A leaves at 4, B at 2.
        QCOMPARE(number(u"select kcsl from bm_sp where bm='A'"_s), 9.0);
        // 40 - 4 = 36. Had the cost been jj, 3.5 would have left and 36.5 remained.
        QCOMPARE(number(u"select kcje from bm_sp where bm='A'"_s), 36.0);
        QCOMPARE(number(u"select kcje from bm_sp where bm='B'"_s), 4.0);
        // Spending is counted for the walk-in customer as well, although the points in the next
        // check stay at 0.
        QCOMPARE(number(u"select ljxf from bm_kh where bm='K0'"_s), 15.5);
        QCOMPARE(number(u"select zjf from bm_kh where bm='K0'"_s), 0.0);
        // Approved: the cash, the customer and the lines are locked.
        QVERIFY(!cash->isEnabled());
        QVERIFY(!quick->isEnabled());
        QVERIFY(!w.findChild<QWidget *>(u"KHBM"_s)->isEnabled());
        QVERIFY(!w.findChild<QWidget *>(u"BitBtn_sh"_s)->isEnabled());
        QVERIFY(w.findChild<QWidget *>(u"BitBtn_fsh"_s)->isEnabled());
        // The points box is the exception to the lock, because points may still be changed after
        // approval.
        QVERIFY(w.findChild<QWidget *>(u"JF"_s)->isEnabled());
        w.setModified(false);
    }

    // Cancelling has to work from the points now stored with the sale. Taking back the 5 first
    // booked would leave the customer with 5 that were never earned.
    void pointsChangedAfterApprovalAreWhatUnapprovalTakesBack() {
        db().exec(u"insert into bm_kh (bm, mc) values ('K2', '会员')"_s);  // a member earns them
        Txsd w;
        click(w, u"SpeedButton2"_s);
        // Goes through the document and not through the box, so no exit handler or focus is
        // involved.
        QVERIFY(w.document()->enterPartyCode(u"K2"_s).ok);
        for (int i = 0; i < 5; ++i)
            scan(w, u"6901000000011"_s);  // 50.00: 4.6 -> 5 points
        click(w, u"BitBtn_sh"_s);
        QCOMPARE(m_prompt->lastText(), u"审核通过成功！"_s);
        QCOMPARE(number(u"select zjf from bm_kh where bm='K2'"_s), 5.0);
        // Approved: the points and their buttons stay editable, and saving is allowed.
        auto *doubled = w.findChild<QPushButton *>(u"Button1"_s);
        QVERIFY(doubled->isEnabled());
        doubled->click();
        click(w, u"SpeedButton1"_s);
        QCOMPARE(m_prompt->lastText(), u"保存成功！"_s);
        // Doubled from 5 to 10 and stored, although the sale is already approved.
        QCOMPARE(number(u"select jf from xsd_zb where id=?"_s, {w.documentNumber()}), 10.0);
        // The customer gets the doubled points at once; cancelling takes all of them back.
        QCOMPARE(number(u"select zjf from bm_kh where bm='K2'"_s), 10.0);
        click(w, u"BitBtn_fsh"_s);
        QCOMPARE(m_prompt->lastText(), u"取消审核成功！"_s);
        // 5 at approval and 5 more at saving make 10, and the cancellation removes the full 10.
        QCOMPARE(number(u"select zjf from bm_kh where bm='K2'"_s), 0.0);
        QCOMPARE(number(u"select kcsl from bm_sp where bm='A'"_s), 10.0);
    }

    void printSettingsAreSharedWithTheSalesReturn() {
        printSettings(true, false);
        // The windows delete themselves on close, so both are created with new, and neither is
        // touched after its close().
        auto *ret = new Txtd;
        ret->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(false);
        ret->close();  // writes yl and skdy
        // Built after the return was closed, because a window reads the shared settings while it
        // is constructed.
        auto *sale = new Txsd;
        QVERIFY(!sale->findChild<QCheckBox *>(u"CheckBox1"_s)->isChecked());
        QVERIFY(sale->findChild<QCheckBox *>(u"CheckBox2"_s)->isChecked());
        writeReceiptLayout();
        // click() also emits clicked(), which setChecked() does not, so this acts as the operator
        // does. The layout was written beforehand, since a window without that file unticks the
        // box.
        sale->findChild<QCheckBox *>(u"CheckBox_XP"_s)->click();
        QVERIFY(sale->findChild<QCheckBox *>(u"CheckBox_XP"_s)->isChecked());
        sale->close();  // writes gdxp too
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        // Flags are stored as the letters T and F. printSettings() wrote yl as T, so the F here
        // came from the return window.
        QCOMPARE(ini.value(u"xsd"_s, u"yl"_s), u"F"_s);
        QCOMPARE(ini.value(u"xsd"_s, u"gdxp"_s), u"T"_s);
    }

    void cashBoxRefusesText() {
        Txsd w;
        click(w, u"SpeedButton2"_s);
        auto *cash = w.findChild<QLineEdit *>(u"SS"_s);
        cash->clear();
        // Real key events are needed: a validator filters typed keys but not text set with
        // setText(). The letters are dropped one by one, and 12.5 remains.
        QTest::keyClicks(cash, u"1a2.5b"_s);
        QCOMPARE(cash->text(), u"12.5"_s);
    }

    void pointsButtonsDoubleAndTheNextLineRecomputes() {
        db().exec(u"insert into bm_kh (bm, mc) values ('K2', '会员')"_s);  // a member earns them
        Txsd w;
        click(w, u"SpeedButton2"_s);
        QVERIFY(w.document()->enterPartyCode(u"K2"_s).ok);
        auto *doubled = w.findChild<QPushButton *>(u"Button1"_s);
        auto *halved = w.findChild<QPushButton *>(u"Button2"_s);
        // With no lines there are no points, so there is nothing to double or halve yet.
        QVERIFY(!doubled->isEnabled());
        QVERIFY(!halved->isEnabled());
        for (int i = 0; i < 10; ++i)
            scan(w, u"6901000000011"_s);  // 100.00: 9.6 -> 10 points
        QCOMPARE(text(w, u"JF"_s), u"10"_s);
        QVERIFY(doubled->isEnabled());
        // Each click works on the value shown: 10, 20, 40, and then 20 after halving.
        doubled->click();
        doubled->click();
        QCOMPARE(text(w, u"JF"_s), u"40"_s);
        halved->click();
        QCOMPARE(text(w, u"JF"_s), u"20"_s);
        // A new line computes the points again from the total and discards the manual 20. That
        // gives 11, not 20 plus the points of one more article.
        scan(w, u"6901000000011"_s);  // 110.00: 10.6 -> 11
        QCOMPARE(text(w, u"JF"_s), u"11"_s);
        w.setModified(false);
    }

    void pointsRateZeroEarnsNothing() {
        db().exec(u"update bm_gsxx set xjf=0"_s);
        Txsd w;
        click(w, u"SpeedButton2"_s);
        scan(w, u"6901000000011"_s);
        QCOMPARE(text(w, u"JF"_s), u"0"_s);
        QCOMPARE(text(w, u"YS"_s), u"10.00"_s);
        w.setModified(false);
    }

    void cashEntryFillsTheDueAndSplits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("kept");
        // An empty string means the proposed 95.00 is left as it is. In each row the amount kept
        // equals the cash less the change: 95 - 0, 100 - 5, 50 - 0.
        QTest::newRow("kept as proposed") << QString() << u"0.00"_s << u"0.00"_s << u"95.00"_s;
        QTest::newRow("100") << u"100"_s << u"5.00"_s << u"0.00"_s << u"95.00"_s;
        QTest::newRow("50") << u"50"_s << u"0.00"_s << u"45.00"_s << u"50.00"_s;
    }
    void cashEntryFillsTheDueAndSplits() {
        QFETCH(QString, typed);
        QFETCH(QString, change);
        QFETCH(QString, open);
        QFETCH(QString, kept);
        // 95 is a price that both a larger note (100) and a smaller one (50) miss, so change and
        // open amount can each be provoked.
        db().exec(u"update bm_sp set lsj=95 where bm='A'"_s);
        Txsd w;
        show(w);
        click(w, u"SpeedButton2"_s);
        scan(w, u"6901000000011"_s);
        auto *cash = w.findChild<QLineEdit *>(u"SS"_s);
        QCOMPARE(cash->text(), QString());
        // Gaining the focus fills in the due amount, and a few lines up the box was still empty.
        // The window was shown and activated because a focus event would not arrive otherwise.
        cash->setFocus();
        QCOMPARE(cash->text(), u"95.00"_s);
        QCOMPARE(text(w, u"ZL"_s), u"0.00"_s);
        QCOMPARE(text(w, u"WF"_s), u"0.00"_s);
        if (!typed.isEmpty())
            cash->setText(typed);
        // Moving the focus to another widget ends the cash entry, so the figures are checked in
        // their final state.
        w.findChild<QWidget *>(u"DBMemo1"_s)->setFocus();
        QCOMPARE(text(w, u"ZL"_s), change);
        QCOMPARE(text(w, u"WF"_s), open);
        QCOMPARE(text(w, u"SK"_s), kept);
        w.setModified(false);
    }

    void receiptOfATwoLineSale() {
        writeReceiptLayout();
        printSettings(false, true);

        Txsd w;
        QVERIFY(w.findChild<QCheckBox *>(u"CheckBox_XP"_s)->isChecked());
        click(w, u"SpeedButton2"_s);
        scan(w, u"6901000000011"_s);
        scan(w, u"6901000000028"_s);
        // Raises B to two pieces, 2 x 5.50 = 11.00, which makes the total 21.00. The model is
        // changed directly here, so linePosted() is called by hand to bring the window up to date.
        w.lines()->setData(w.lines()->index(1, w.lines()->fieldIndex(u"SL"_s)), 2.0);
        w.linePosted();
        w.findChild<QLineEdit *>(u"SS"_s)->setText(u"50"_s);
        click(w, u"SpeedButton6"_s);
        // Said once the receipt job has sent it.
        QTRY_COMPARE(m_prompt->lastText(), u"打印成功"_s);

        // The whole byte stream is compared. The GBK lines, each ended by CR LF, stand between a
        // two-byte opening and a two-byte closing sequence.
        QByteArray expected("\x1c\x26");
        for (const QString &line :
             {u"散客"_s, u"----"_s, u"可乐         1   10.00"_s, u"薯片         2   11.00"_s,
              u"合计   21.00"_s, u"实收   50.00"_s})
            expected += Gbk::encode(line) + "\r\n";
        expected += "\x1c\x2e";
        QCOMPARE(g_sent, expected);
        // Printing saved the sale.
        QCOMPARE(number(u"select zje from xsd_zb where id=?"_s, {w.documentNumber()}), 21.0);
    }

    void missingReceiptLayoutUnticksTheReceiptFormat() {
        // A layout left in the program folder would defeat the test. remove() merely returns false
        // when there is no file.
        QFile::remove(ReceiptPrinter::layoutPath());
        printSettings(false, true);
        Txsd w;
        // The check for the file happens during construction: the setting asks for the receipt
        // format, yet the box is already unticked and the message already given.
        QVERIFY(!w.findChild<QCheckBox *>(u"CheckBox_XP"_s)->isChecked());
        QCOMPARE(m_prompt->lastText(),
                 u"打印格式文件"_s + ReceiptPrinter::layoutPath() + u"不存在！"_s);
        QCOMPARE(m_prompt->last().caption, u"提示："_s);
    }

    // Stock 0 is offered by the sales return only.
    void quickSelectionOffersStockZeroPerKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // The sale and the purchase return refuse the same article in different words, so each row
        // carries its own text. An empty message means the article is accepted.
        QTest::newRow("sale") << u"xsd"_s << u"您输入的商品不存在！"_s;
        QTest::newRow("sales return") << u"xtd"_s << QString();
        QTest::newRow("purchase return") << u"thd"_s << u"您输入的编码不存！"_s;
    }
    void quickSelectionOffersStockZeroPerKind() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        std::unique_ptr<LineDocumentWindow> w;
        if (kind == u"xsd")
            w = std::make_unique<Txsd>();
        else if (kind == u"xtd")
            w = std::make_unique<Txtd>();
        else
            w = std::make_unique<Tthd>();
        // The smart pointer owns the window. If closing it deleted it too, it would be destroyed
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        click(*w, u"SpeedButton2"_s);
        scan(*w, u"6901000000035"_s);
        QCOMPARE(w->lines()->rowCount(), message.isEmpty() ? 1 : 0);
        // For the sales return this expects an empty text, which means nothing was prompted.
        QCOMPARE(m_prompt->lastText(), message);
        // Typing the code into the grid still takes the article.
        const int row = w->newLine();
        // The row number comes from newLine() because the sales return already holds the scanned
        // line in row 0, while the other two kinds start empty. Entering a code in a line is not
        // subject to the stock filter.
        w->setLineArticle(row, u"Z"_s);
        QCOMPARE(w->lines()->value(row, u"SPMC"_s).toString(), u"缺货"_s);
        w->setModified(false);
    }

    // 新增 fills in the walk-in customer with KHBM focused and its text selected: a scan typed
    // there at once goes on to the quick selection and the customer stays; a customer's code
    // still changes the customer, and a code that is neither still says so.
    void scanRightAfterNewKeepsTheCustomer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("customer");  // KHBM afterwards
        QTest::addColumn<QString>("article");   // SPMC of the one line, empty: no line
        QTest::addColumn<QString>("message");
        QTest::newRow("sale, bar code")
            << u"xsd"_s << u"6901000000011"_s << u"K0"_s << u"可乐"_s << QString();
        // The lower-case b still finds article B, as no customer has that code.
        QTest::newRow("sale, article code")
            << u"xsd"_s << u"b"_s << u"K0"_s << u"薯片"_s << QString();
        // A customer code wins: K1 replaces K0 and no line is added.
        QTest::newRow("sale, customer") << u"xsd"_s << u"K1"_s << u"K1"_s << QString() << QString();
        // When neither a customer nor an article matches, the box is emptied and K0 is not
        // restored, so the operator has to choose again.
        QTest::newRow("sale, unknown")
            << u"xsd"_s << u"nobody"_s << QString() << QString() << u"您所输入的编码不存在！"_s;
        QTest::newRow("sales return, bar code")
            << u"xtd"_s << u"6901000000028"_s << u"K0"_s << u"薯片"_s << QString();
        QTest::newRow("sales return, unknown")
            << u"xtd"_s << u"nobody"_s << QString() << QString() << u"您所输入的编码不存在！"_s;
    }
    void scanRightAfterNewKeepsTheCustomer() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, customer);
        QFETCH(QString, article);
        QFETCH(QString, message);
        std::unique_ptr<LineDocumentWindow> w;
        if (kind == u"xsd")
            w = std::make_unique<Txsd>();
        else
            w = std::make_unique<Txtd>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1024, 768);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        click(*w, u"SpeedButton2"_s);
        auto *khbm = w->findChild<QLineEdit *>(u"KHBM"_s);
        auto *quick = w->findChild<QLineEdit *>(u"TXMXZ"_s);
        // Asks the window for its own focus widget. Unlike QApplication::focusWidget(), this holds
        // even if another window is active, so the test needs the window exposed but not
        // activated.
        QTRY_COMPARE(w->focusWidget(), khbm);
        // The selection is what makes this work: the first key replaces K0. Without it, b would
        // turn the text into K0b.
        QCOMPARE(khbm->selectedText(), u"K0"_s);
        QTest::keyClicks(khbm, typed);
        QTest::keyClick(khbm, Qt::Key_Return);
        leave(khbm);  // as the focus leaving the box does, whichever window is active
        // The line may arrive through the event loop, so the count is retried and not read once.
        QTRY_COMPARE(w->lines()->rowCount(), article.isEmpty() ? 0 : 1);
        if (!article.isEmpty()) {
            QCOMPARE(w->lines()->value(0, u"SPMC"_s).toString(), article);
            QTRY_COMPARE(w->focusWidget(), quick);
            QCOMPARE(quick->text(), QString());
        }
        QCOMPARE(text(*w, u"KHBM"_s), customer);
        QCOMPARE(text(*w, u"KHMC"_s), customer == u"K0"   ? u"散客"_s
                                      : customer == u"K1" ? u"张三"_s
                                                          : QString());
        // Compares the complete list of messages. The exit handler may run for the Return and
        // again for leave(), and a message given twice would fail here.
        QCOMPARE(m_prompt->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        w->setModified(false);
    }

    // A read that fails is no "not found": it says why, and the lines and the customer stay.
    void failedReadSaysSoAndChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");  // the table that cannot be read
        QTest::addColumn<QString>("path");
        QTest::newRow("till scan") << u"xsd"_s << u"bm_sp"_s << u"scan"_s;
        QTest::newRow("quick selection") << u"xtd"_s << u"bm_sp"_s << u"scan"_s;
        QTest::newRow("line code, sale") << u"xsd"_s << u"bm_sp"_s << u"line"_s;
        QTest::newRow("line code, sales return") << u"xtd"_s << u"bm_sp"_s << u"line"_s;
        // With bm_kh gone, the customer lookup itself fails. The next row removes bm_sp instead:
        // the customer lookup works and finds nothing, and the article lookup that follows is the
        // one to fail.
        QTest::newRow("scan into KHBM") << u"xsd"_s << u"bm_kh"_s << u"party"_s;
        QTest::newRow("scan into KHBM, sales return") << u"xtd"_s << u"bm_sp"_s << u"party"_s;
        QTest::newRow("customer picked") << u"xsd"_s << u"bm_kh"_s << u"pick"_s;
        QTest::newRow("customer picked, sales return") << u"xtd"_s << u"bm_kh"_s << u"pick"_s;
    }
    void failedReadSaysSoAndChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, path);
        std::unique_ptr<LineDocumentWindow> w;
        if (kind == u"xsd")
            w = std::make_unique<Txsd>();
        else
            w = std::make_unique<Txtd>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        click(*w, u"SpeedButton2"_s);
        scan(*w, u"6901000000011"_s);
        QCOMPARE(w->lines()->rowCount(), 1);
        QVERIFY(m_prompt->texts().isEmpty());

        // Renaming the table makes reads of it fail while its rows survive, and it works the same
        // way on both database engines.
        db().exec(u"alter table "_s + table + u" rename to away"_s);
        // The warning is expected and not just tolerated: QtTest fails the test if no matching
        // message is logged. The pattern covers the wordings of the different paths.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"快捷选择|读取商品|客户"_s));
        auto *khbm = w->findChild<QLineEdit *>(u"KHBM"_s);
        if (path == u"scan") {
            scan(*w, u"6901000000028"_s);
        } else if (path == u"line") {
            RowSetModel *lines = w->lines();
            // Writes the code through the model with the edit role, as a grid editor does. The
            // line already holds A, so a half-finished change to B would be visible.
            lines->setData(lines->index(0, lines->fieldIndex(u"SPBM"_s)), u"B"_s, Qt::EditRole);
        } else if (path == u"pick") {
            w->receivePartyPick(u"K1"_s, u"张三"_s);
        } else {
            // An article's bar code in the customer box passes through both lookups, customer
            // first and article second.
            khbm->setText(u"6901000000028"_s);
            leave(khbm);
        }
        QTRY_VERIFY(!m_prompt->texts().isEmpty());
        db().exec(u"alter table away rename to "_s + table);
        // The fixed part is 6 characters long including the line break, so a size above 6 proves
        // that a reason follows it.
        QVERIFY2(
            m_prompt->lastText().startsWith(u"读取失败！\n"_s) && m_prompt->lastText().size() > 6,
            qPrintable(m_prompt->lastText()));
        QCOMPARE(m_prompt->texts().size(), 1);
        QCOMPARE(w->lines()->rowCount(), 1);
        // Code and name must both still belong to A; a failed lookup may not leave B's code beside
        // A's name.
        QCOMPARE(w->lines()->value(0, u"SPBM"_s).toString(), u"A"_s);
        QCOMPARE(w->lines()->value(0, u"SPMC"_s).toString(), u"可乐"_s);
        QCOMPARE(text(*w, u"KHBM"_s), u"K0"_s);
        QCOMPARE(text(*w, u"KHMC"_s), u"散客"_s);
        w->setModified(false);
    }

    void salesReturnPaysOutWithoutChange() {
        Txtd w;
        // A return pays money out, so it has no change box, and it also lacks the balance box, the
        // points button and the receipt tick box of the sale.
        QVERIFY(!w.findChild<QWidget *>(u"ZL"_s));
        QVERIFY(!w.findChild<QWidget *>(u"E_zhye"_s));
        QVERIFY(!w.findChild<QWidget *>(u"Button1"_s));
        QVERIFY(!w.findChild<QWidget *>(u"CheckBox_XP"_s));
        show(w);
        click(w, u"SpeedButton2"_s);
        QCOMPARE(text(w, u"KHMC"_s), u"散客"_s);
        scan(w, u"6901000000011"_s);
        scan(w, u"6901000000011"_s);
        QCOMPARE(text(w, u"YS"_s), u"20.00"_s);
        // Goods come back at cbjj, 4.00, and not at jj, which is 3.50. The stock value checked
        // below depends on this.
        QCOMPARE(w.lines()->value(0, u"JJ"_s).toDouble(), 4.0);
        auto *paid = w.findChild<QLineEdit *>(u"SS"_s);
        paid->setFocus();
        QCOMPARE(paid->text(), u"20.00"_s);
        paid->setText(u"30"_s);
        // Paying out 30 for 20 leaves 0.00 open and not -10.00: the open amount does not go below
        // zero.
        QCOMPARE(text(w, u"WF"_s), u"0.00"_s);
        paid->setText(u"15"_s);
        QCOMPARE(text(w, u"WF"_s), u"5.00"_s);
        click(w, u"BitBtn_sh"_s);
        QCOMPARE(m_prompt->lastText(), u"审核通过成功！"_s);
        QSqlQuery h =
            db().query(u"select sf, qk, jf, sh from xtd_zb where id=?"_s, {w.documentNumber()});
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toDouble(), 15.0);
        QCOMPARE(h.value(1).toDouble(), 5.0);
        QCOMPARE(h.value(2).toDouble(), 0.0);  // the walk-in customer has no points to give back
        QCOMPARE(h.value(3).toString(), u"T"_s);
        // Two pieces at 4.00 back into 10 / 40; points, spending and debt taken back.
        QCOMPARE(number(u"select kcsl from bm_sp where bm='A'"_s), 12.0);
        QCOMPARE(number(u"select kcje from bm_sp where bm='A'"_s), 48.0);
        QCOMPARE(number(u"select zjf from bm_kh where bm='K0'"_s), 0.0);
        // Spending falls by the full value of the goods, 20, and not by the 15 paid out.
        QCOMPARE(number(u"select ljxf from bm_kh where bm='K0'"_s), -20.0);
        // The 5.00 not paid out lowers the customer's debt. K0 owed nothing, so the figure goes
        // below zero and the shop owes the customer.
        QCOMPARE(number(u"select zhqk from bm_kh where bm='K0'"_s), -5.0);

        click(w, u"BitBtn_fsh"_s);
        QCOMPARE(m_prompt->lastText(), u"取消审核成功！"_s);
        QCOMPARE(number(u"select kcsl from bm_sp where bm='A'"_s), 10.0);
        QCOMPARE(number(u"select zjf from bm_kh where bm='K0'"_s), 0.0);
        QCOMPARE(number(u"select zhqk from bm_kh where bm='K0'"_s), 0.0);
    }

    void purchaseReturnRoundsThePriceInTheAmount() {
        // 10 pieces at 12.80 make the stock value 128. The price has to have a fraction for the
        // rounding to show.
        db().exec(u"update bm_sp set jj=12.8, kcje=128, cbjj=12.8 where bm='A'"_s);
        Tthd w;
        show(w);
        click(w, u"SpeedButton2"_s);
        QCOMPARE(text(w, u"KHBM"_s), u"G1"_s);
        QVERIFY(QApplication::focusWidget() != w.findChild<QWidget *>(u"KHBM"_s));
        scan(w, u"6901000000011"_s);
        QCOMPARE(w.lines()->value(0, u"DJ"_s).toDouble(), 12.8);
        // The unit price is rounded first and multiplied afterwards. Three pieces below therefore
        // give 3 x 13 = 39, whereas rounding the product 3 x 12.8 = 38.4 would give 38.
        QCOMPARE(w.lines()->value(0, u"JE"_s).toDouble(), 13.0);
        w.lines()->setData(w.lines()->index(0, w.lines()->fieldIndex(u"SL"_s)), 3.0);
        w.linePosted();
        QCOMPARE(w.lines()->value(0, u"JE"_s).toDouble(), 39.0);
        QCOMPARE(text(w, u"YS"_s), u"39.00"_s);
        // findChild() matches names case-sensitively: the box is "ss" here and "SS" in the sale
        // and the sales return.
        auto *received = w.findChild<QLineEdit *>(u"ss"_s);
        QVERIFY(received);
        received->setFocus();
        QCOMPARE(received->text(), u"39.00"_s);
        received->setText(u"9"_s);
        // 39.00 less the 9.00 received. These 30.00 come off the debt to the supplier on approval,
        // 200 - 30 = 170.
        QCOMPARE(text(w, u"WF"_s), u"30.00"_s);
        click(w, u"BitBtn_sh"_s);
        QCOMPARE(m_prompt->lastText(), u"审核通过成功！"_s);
        // The stock value falls by 3 x 12.80, the supplier by the rounded 39.00.
        QCOMPARE(number(u"select kcsl from bm_sp where bm='A'"_s), 7.0);
        // 128 - 38.4 = 89.6. Stock is valued at the exact cost, while the supplier's total falls
        // by the rounded amount, 500 - 39 = 461.
        QCOMPARE(number(u"select kcje from bm_sp where bm='A'"_s), 89.6);
        QCOMPARE(number(u"select ljje from bm_ghs where bm='G1'"_s), 461.0);
        QCOMPARE(number(u"select zhqk from bm_ghs where bm='G1'"_s), 170.0);
        QVERIFY(!received->isEnabled());

        click(w, u"BitBtn_fsh"_s);
        QCOMPARE(m_prompt->lastText(), u"取消审核成功！"_s);
        QCOMPARE(number(u"select kcje from bm_sp where bm='A'"_s), 128.0);
        QCOMPARE(number(u"select ljje from bm_ghs where bm='G1'"_s), 500.0);
        QCOMPARE(number(u"select zhqk from bm_ghs where bm='G1'"_s), 200.0);
    }

    void purchaseReturnFailureHasOneMessage() {
        // PostgreSQL needs a function behind a trigger, while SQLite takes the statement in the
        // trigger body. Both refuse updates of bm_ghs, which makes the approval fail at the
        // supplier.
        if (TestShop::usesPostgres()) {
            db().exec(
                u"create function refuse() returns trigger language plpgsql as "
                "'begin raise exception ''refused''; end'"_s);
            db().exec(
                u"create trigger refuse before update on bm_ghs for each row "
                "execute function refuse()"_s);
        } else {
            db().exec(
                u"create trigger refuse before update on bm_ghs "
                "begin select raise(abort, 'refused'); end"_s);
        }
        Tthd w;
        click(w, u"SpeedButton2"_s);
        scan(w, u"6901000000011"_s);
        click(w, u"BitBtn_sh"_s);
        // The operator sees this fixed text, and the trigger's own word "refused" does not appear
        // in it.
        QCOMPARE(m_prompt->lastText(), u"审核通过失败！"_s);
        QVERIFY(w.findChild<QWidget *>(u"BitBtn_sh"_s)->isEnabled());
        // The stock is still 10, so nothing of the failed approval has stayed behind.
        QCOMPARE(number(u"select kcsl from bm_sp where bm='A'"_s), 10.0);
        // The row exists with the mark F: the document was saved, only its approval did not go
        // through, and it can be tried again.
        QCOMPARE(
            db().scalar(u"select sh from thd_zb where id=?"_s, {w.documentNumber()}).toString(),
            u"F"_s);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included
// below, after the class is complete.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_SalesWindows)
#include "tst_SalesWindows.moc"
