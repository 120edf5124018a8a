/*
 * Tests documents that consist of one header row, first through the document object alone and then
 * through a small window built on the shared base. Each test creates its own shop and, where
 * needed, the customer K1, runs the document through its life cycle, and checks both the returned
 * outcome and the figures in the database. Results are read back through a second document or a
 * DocumentStore where it matters that they were really stored. A document number has to be
 * remembered before approval, because a successful approval empties the document.
 */
#include "core/DocumentKinds.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/SingleRowDocument.h"
#include "documents/framework/SingleRowDocumentWindow.h"
#include "support/ScriptedPrompt.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

namespace {

// A recharge screen as a kind builds it on the window base: customer code and amount.
class RechargeWindow final : public SingleRowDocumentWindow {
public:
    // build() is called here and not in the base constructor, because a virtual call made there
    // would not reach the addFields() below.
    RechargeWindow() : SingleRowDocumentWindow(u"czd"_s) { build(); }

protected:
    // Uses two grid rows, starting at the one passed in. The object names are how the test finds
    // the boxes, while bindHeader() ties each box to a header column, KH or JE.
    void addFields(QGridLayout *grid, int row) override {
        auto *code = new QLineEdit(this);
        code->setObjectName(u"KHBM"_s);
        auto *amount = new QLineEdit(this);
        amount->setObjectName(u"SRD_JE"_s);
        grid->addWidget(code, row, 1);
        grid->addWidget(amount, row + 1, 1);
        bindHeader(u"KH"_s, code, false, true);
        bindHeader(u"JE"_s, amount, true, true);
    }
};

}  // namespace

// The single-row documents without a window: new, load, save, delete, approve and cancel of the
// recharge, the points redemption and the income and expense documents.
class tst_SingleRowDocument : public QObject {
    Q_OBJECT

    static void addCustomer(Database &db, const QString &bm, double zhye, double syjf,
                            double dxjf) {
        // zjf starts at 0 so that an approval touching the total points by mistake would show.
        db.exec(u"insert into bm_kh (bm,mc,zhye,syjf,dxjf,zjf) values (?,?,?,?,?,0)"_s,
                {bm, u"客户"_s + bm, zhye, syjf, dxjf});
    }

    // Reads a column of K1, the customer on which these tests book, straight from the database.
    static double customer(Database &db, const QString &column) {
        return field(db, u"bm_kh"_s, column, u"K1"_s).toDouble();
    }

private Q_SLOTS:
    // Approving moves the customer's figures, cancelling moves them back; the screen of the
    // recharge and the redemption empties after approval and shows the state when reloaded.
    void approvalMovesTheCustomerAndCancelTakesItBack_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("amountColumn");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("customerColumn");
        QTest::addColumn<double>("approved");  // the customer's figure after approval
        QTest::addColumn<QString>("otherColumn");
        QTest::addColumn<double>("otherApproved");
        // 50 + 200 = 250 on the balance. The remaining points are listed as the other column to
        // show that a recharge leaves them at 500.
        QTest::newRow("recharge 200 onto 50")
            << u"czd"_s << u"JE"_s << 200.0 << u"zhye"_s << 250.0 << u"syjf"_s << 500.0;
        // Points move from one column to the other: 500 - 300 = 200 remain and 100 + 300 = 400 are
        // redeemed.
        QTest::newRow("redeem 300 of 500 points")
            << u"djf"_s << u"BCJF"_s << 300.0 << u"syjf"_s << 200.0 << u"dxjf"_s << 400.0;
        // Redeeming more than there is goes through: 500 - 650 = -150, and 100 + 650 = 750.
        QTest::newRow("redeem more than remains")
            << u"djf"_s << u"BCJF"_s << 650.0 << u"syjf"_s << -150.0 << u"dxjf"_s << 750.0;
    }
    void approvalMovesTheCustomerAndCancelTakesItBack() {
        QFETCH(QString, kind);
        QFETCH(QString, amountColumn);
        QFETCH(double, amount);
        QFETCH(QString, customerColumn);
        QFETCH(double, approved);
        QFETCH(QString, otherColumn);
        QFETCH(double, otherApproved);
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 50, 500, 100);
        const double before = customer(db, customerColumn);
        const double otherBefore = customer(db, otherColumn);

        SingleRowDocument doc(db, DocumentKinds::get(kind));
        QVERIFY(doc.newDocument().ok);
        // Kept in a variable because number() is empty after the approval, and the reload below
        // needs it.
        const QString id = doc.number();
        QCOMPARE(id.size(), 16);
        // Typed in another case: the stored code is kept.
        QVERIFY(doc.enterCustomerCode(u"k1"_s).ok);
        QCOMPARE(doc.party(), u"K1"_s);
        doc.setHeaderValue(amountColumn, amount);

        const Outcome a = doc.approve();
        // The text is compared before the flag, so a failure prints the actual message and not
        // just "false".
        QCOMPARE(a.text, u"审核成功！"_s);
        QVERIFY(a.ok);
        QCOMPARE(customer(db, customerColumn), approved);
        QCOMPARE(customer(db, otherColumn), otherApproved);
        QCOMPARE(customer(db, u"zjf"_s), 0.0);
        QVERIFY(!doc.isLoaded());
        QVERIFY(doc.number().isEmpty());

        QVERIFY(doc.load(id).ok);
        QVERIFY(doc.isApproved());
        QCOMPARE(doc.party(), u"K1"_s);
        // The second approval must be refused before it books anything; the figure in the next
        // check would otherwise move twice.
        QCOMPARE(doc.approve().text, u"当前单据已审核，不能重复审核！"_s);
        QCOMPARE(customer(db, customerColumn), approved);

        const Outcome u = doc.unapprove(u"员工"_s);
        QCOMPARE(u.text, u"取消审核成功！"_s);
        // Unlike approve(), unapprove() keeps the document loaded, so the operator can go on
        // editing it.
        QVERIFY(doc.isLoaded());
        QVERIFY(!doc.isApproved());
        QCOMPARE(customer(db, customerColumn), before);
        QCOMPARE(customer(db, otherColumn), otherBefore);
    }

    // A failing customer update leaves the row unapproved and the customer untouched.
    void failedApprovalChangesNothing() {
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 50, 0, 0);
        SingleRowDocument doc(db, DocumentKinds::get(u"czd"_s));
        QVERIFY(doc.newDocument().ok);
        doc.setParty(u"K1"_s);
        doc.setHeaderValue(u"JE"_s, 20.0);
        // Set up last, because the trouble should start with the approval and not with the
        // preparations.
        failUpdatesOf(db, u"bm_kh"_s);
        const Outcome a = doc.approve();
        QVERIFY(!a.ok);
        QCOMPARE(a.text, u"审核失败！"_s);
        // After a failure the document stays loaded, whereas a successful approval would have
        // emptied it.
        QVERIFY(doc.isLoaded());
        QVERIFY(!doc.isApproved());
        // Read from the database and not from the document object. The F shows that the row itself
        // was stored but its approval was not.
        QCOMPARE(DocumentStore(db, doc.kind()).approvalMark(doc.number()), u"F"_s);
        QCOMPARE(customer(db, u"zhye"_s), 50.0);
    }

    // Saving checks the party or item, loading tells a stored row from a new one, deleting does
    // not look at the approval and reverses nothing.
    void saveLoadAndDelete_data() {
        // The kinds differ in the column holding the main figure, BCJF for points and JE for the
        // others, and in the message given when the party or item is missing.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("mainColumn");
        QTest::addColumn<QString>("missing");
        QTest::newRow("income") << u"srd"_s << u"房租"_s << u"JE"_s << u"请输入项目名称!"_s;
        QTest::newRow("expense") << u"zcd"_s << u"水电"_s << u"JE"_s << u"请输入项目名称!"_s;
        QTest::newRow("recharge") << u"czd"_s << u"K1"_s << u"JE"_s << u"请输入姓名!"_s;
        QTest::newRow("points") << u"djf"_s << u"K1"_s << u"BCJF"_s << u"请输入姓名!"_s;
    }
    void saveLoadAndDelete() {
        QFETCH(QString, kind);
        QFETCH(QString, party);
        QFETCH(QString, mainColumn);
        QFETCH(QString, missing);
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 50, 500, 0);
        const DocumentKind &k = DocumentKinds::get(kind);
        SingleRowDocument doc(db, k);
        QVERIFY(doc.newDocument().ok);
        QVERIFY(!doc.isModified());
        const QString id = doc.number();
        doc.setHeaderValue(mainColumn, 12.5);
        // 200 characters, so that a remark cut short on the way to the database is noticed when it
        // is read back.
        doc.setHeaderValue(u"BZ"_s, QString(200, u'备'));
        QCOMPARE(doc.saveChecked().text, missing);
        // The refusal comes before anything is written, so no row exists under this number.
        QVERIFY(!DocumentStore(db, k).header(id));
        // Saving on close uses this one text for the four kinds, while saveChecked() words it by
        // kind.
        QCOMPARE(doc.closingSave().text, u"请输入项目名称!"_s);

        doc.setParty(party);
        const Outcome s = doc.saveChecked();
        QCOMPARE(s.text, u"保存成功！"_s);
        QVERIFY(!doc.isModified());

        // A second object on the same number can only get its values from the database, not from
        // what the first one still holds in memory.
        SingleRowDocument again(db, k);
        QVERIFY(again.load(id).ok);
        QVERIFY(again.isStored());
        QCOMPARE(again.party(), party);
        QCOMPARE(again.headerNumber(mainColumn), 12.5);
        QCOMPARE(again.headerValue(u"BZ"_s).toString().size(), 200);

        if (k.hasApproval) {
            QVERIFY(again.approve().ok);
            // Approval emptied the document, so it has to be loaded again before its state can be
            // checked.
            QVERIFY(again.load(id).ok);
            QVERIFY(again.isApproved());
            // What it posted stays with it: cancelled first, then deleted.
            QCOMPARE(again.remove().text, u"当前单据已“收款确认”不能删除！"_s);
            QVERIFY(DocumentStore(db, k).header(id));
            QVERIFY(again.unapprove(QString()).ok);
        }
        // Taken after the cancellation, so the comparison below isolates what the deletion does to
        // the balance, which is nothing.
        const double balance = customer(db, u"zhye"_s);
        const Outcome d = again.remove();
        QCOMPARE(d.text, u"删除成功!"_s);
        QVERIFY(!again.isLoaded());
        QVERIFY(!DocumentStore(db, k).header(id));
        QCOMPARE(customer(db, u"zhye"_s), balance);

        // A number with nothing stored under it starts a new row for today.
        QVERIFY(again.load(id).ok);
        // load() reports success for an unknown number too, so isStored() is the way to tell the
        // two cases apart.
        QVERIFY(!again.isStored());
        QVERIFY(again.party().isEmpty());
        QCOMPARE(again.headerValue(u"RQ"_s).toDate(), QDate::currentDate());
    }

    // The window base runs the life cycle through the document and shows its outcomes.
    void windowBaseBindsTheDocument() {
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 50, 0, 0);
        // Has to exist before the window shows its first message, or a real message box would
        // block the test.
        ScriptedPrompt prompt;
        RechargeWindow w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *approve = w.findChild<QPushButton *>(u"BitBtn1"_s);
        auto *cancel = w.findChild<QPushButton *>(u"BitBtn2"_s);
        // No document is open yet, so there is nothing to approve or cancel.
        QVERIFY(!approve->isEnabled() && !cancel->isEnabled());
        // The window is not shown in this test, so isVisible() would be false for each button.
        // isVisibleTo() tells whether this one is hidden on its own account.
        QVERIFY(!w.findChild<QToolButton *>(u"SpeedButton5"_s)->isVisibleTo(&w));
        w.findChild<QToolButton *>(u"SpeedButton1"_s)->click();
        const QString id = w.documentNumber();
        QCOMPARE(id.size(), 16);
        QVERIFY(approve->isEnabled());
        QTest::keyClicks(w.findChild<QLineEdit *>(u"KHBM"_s), u"K1"_s);
        QTest::keyClicks(w.findChild<QLineEdit *>(u"SRD_JE"_s), u"200"_s);
        approve->click();
        QCOMPARE(prompt.lastText(), u"审核成功！"_s);
        QCOMPARE(customer(db, u"zhye"_s), 250.0);
        // The window follows the document and empties after approval, which is why the number was
        // saved in id.
        QVERIFY(w.documentNumber().isEmpty());
        QVERIFY(w.findChild<QLineEdit *>(u"KHBM"_s)->text().isEmpty());
        QVERIFY(!approve->isEnabled());

        // Setting the number loads the stored row and refills the boxes. The amount typed as 200
        // comes back with two decimals.
        w.setDocumentNumber(id);
        QCOMPARE(w.findChild<QLineEdit *>(u"KHBM"_s)->text(), u"K1"_s);
        QCOMPARE(w.findChild<QLineEdit *>(u"SRD_JE"_s)->text(), u"200.00"_s);
        QVERIFY(cancel->isEnabled() && !approve->isEnabled());
        cancel->click();
        QCOMPARE(prompt.lastText(), u"取消审核成功！"_s);
        QCOMPARE(customer(db, u"zhye"_s), 50.0);
        QVERIFY(approve->isEnabled());

        w.findChild<QToolButton *>(u"SpeedButton1"_s)->click();
        // Nothing was typed into the new document, so it is marked by hand to make closing ask
        // about saving.
        w.document()->setModified(true);
        // The answer has to be queued before close(), which asks its question before it returns.
        prompt.answer(QMessageBox::Yes);
        // Saving is refused because no party was entered, yet the window still closes after saying
        // so.
        QVERIFY(w.close());
        QCOMPARE(prompt.lastText(), u"请输入项目名称!"_s);
    }

    // A row that could not be read is not saved over the stored one.
    void failedLoadRefusesToSave() {
        TestShop shop;
        Database &db = shop.db();
        const DocumentKind &k = DocumentKinds::get(u"srd"_s);
        SingleRowDocument doc(db, k);
        QVERIFY(doc.newDocument().ok);
        doc.setParty(u"房租"_s);
        doc.setHeaderValue(u"JE"_s, 30.0);
        QVERIFY(doc.saveChecked().ok);
        const QString id = doc.number();

        // The stored row survives under the other name, so loading fails with an error instead of
        // finding nothing, which would count as a new document.
        db.exec(u"alter table srd_zb rename to srd_old"_s);
        SingleRowDocument broken(db, k);
        const Outcome l = broken.load(id);
        QVERIFY(!l.ok);
        QVERIFY(l.text.startsWith(u"读取单据失败！\n"_s));
        QVERIFY(broken.loadFailed());
        // With the table back, a save would be possible again. The failed load alone has to
        // prevent it.
        db.exec(u"alter table srd_old rename to srd_zb"_s);
        broken.setParty(u"别的"_s);
        const Outcome s = broken.saveChecked();
        QVERIFY(!s.ok);
        QVERIFY(s.text.startsWith(u"保存失败！\n"_s));
        // The stored item is still 房租, so 别的 did not overwrite it.
        QCOMPARE(DocumentStore(db, k).header(id)->value(u"XM"_s).toString(), u"房租"_s);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_SingleRowDocument)
#include "tst_SingleRowDocument.moc"
