/*
 * Checks the arithmetic and the all-or-nothing behaviour of approving documents by running them
 * against a real database. Each test builds its own TestShop, and the posting tests seed article
 * and supplier rows, write a document through DocumentStore, then let ApprovalRunner approve or
 * unapprove it by id. Nothing is passed between store and runner except the database, so the
 * results are read back from the tables bm_sp and bm_ghs and from the document's approval mark.
 * Order matters: a document must be saved before approval and approved before it can be cancelled.
 */
#include "core/DocumentKinds.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/DocumentStore.h"
#include "documents/framework/Posting.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

using Lines = QList<QPair<double, double>>;  // (quantity, price) of lines of article A1

// Approving and cancelling purchase receipts and stock-takes: what each posts, and that a failure
// anywhere leaves every table as it was.
class tst_PurchasePosting : public QObject {
    Q_OBJECT

    static const DocumentKind &rkd() { return DocumentKinds::get(u"rkd"_s); }
    static const DocumentKind &pdd() { return DocumentKinds::get(u"pdd"_s); }

    // Saves an unapproved receipt for supplier G1. The header totals are summed from the same
    // lines that are stored, so header and lines agree. QK is the unpaid rest and stops at 0:
    // lines {{10, 5}} with 20 paid give ZJE 50 and QK 30, while {{2, 5}} with 15 paid gives QK 0,
    // not -5.
    static void saveReceipt(Database &db, const QString &id, const Lines &lines, double paid,
                            const QString &article = u"A1"_s) {
        QList<QVariantMap> rows;
        double total = 0;
        double quantity = 0;
        for (const auto &l : lines) {
            rows << QVariantMap{{u"SPBM"_s, article},
                                {u"SL"_s, l.first},
                                {u"DJ"_s, l.second},
                                {u"JE"_s, l.first * l.second}};
            total += l.first * l.second;
            quantity += l.first;
        }
        DocumentStore(db, rkd()).save({{u"ID"_s, id},
                                       {u"GHSBM"_s, u"G1"_s},
                                       {u"GHSMC"_s, u"供货商"_s},
                                       {u"ZSL"_s, quantity},
                                       {u"ZJE"_s, total},
                                       {u"SF"_s, paid},
                                       {u"QK"_s, std::max(0.0, total - paid)}},
                                      rows);
    }

    // The header carries nothing but its ID; all figures of a stock-take sit on its lines.
    static void saveStockTake(Database &db, const QString &id, const QList<QVariantMap> &lines) {
        DocumentStore(db, pdd()).save({{u"ID"_s, id}}, lines);
    }

    // SL and JE are the book figures, XSL and XJE the counted ones. The differences are counted
    // minus book, so a shortage is negative: 12/60 on the books and 10/50 counted give YKSL -2 and
    // YKJE -10.
    static QVariantMap takeLine(const QString &code, double sl, double je, double xsl, double xje) {
        return {{u"SPBM"_s, code}, {u"SL"_s, sl},         {u"JE"_s, je},        {u"XSL"_s, xsl},
                {u"XJE"_s, xje},   {u"YKSL"_s, xsl - sl}, {u"YKJE"_s, xje - je}};
    }

private Q_SLOTS:
    // Qt Test runs the slot of the same name without _data once per row here. In each row the new
    // amount is the old one plus the sum of quantity times price, and the new cost is amount
    // divided by quantity: 40 + 50 = 90, and 90 / 20 = 4.5.
    void receiptApprovalMovesStock_data() {
        QTest::addColumn<double>("kcsl");
        QTest::addColumn<double>("kcje");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<double>("newKcsl");
        QTest::addColumn<double>("newKcje");
        QTest::addColumn<double>("newCbjj");
        QTest::newRow("10 at 5.00 onto 10/40")
            << 10.0 << 40.0 << Lines{{10, 5}} << 20.0 << 90.0 << 4.5;
        // The quantity lands on exactly 0, where amount / quantity has no value. The amount is -12
        // + 15 = 3, and the expected cost is that amount itself.
        QTest::newRow("negative stock filled up to 0")
            << -3.0 << -12.0 << Lines{{3, 5}} << 0.0 << 3.0 << 3.0;
        // Both lines must reach the one stock row: 2 + 3 = 5 pieces, 6 + 12 = 18 in value, 18 / 5
        // = 3.6. Posting only one of them would leave 2 or 3 pieces.
        QTest::newRow("two lines of one article")
            << 0.0 << 0.0 << Lines{{2, 3}, {3, 4}} << 5.0 << 18.0 << 3.6;
        QTest::newRow("a new article") << 0.0 << 0.0 << Lines{{4, 2.5}} << 4.0 << 10.0 << 2.5;
        // The cost keeps four decimals on both engines: 159.6 / 54 = 2.95555…
        QTest::newRow("24 at 2.90 onto 30/90")
            << 30.0 << 90.0 << Lines{{24, 2.9}} << 54.0 << 159.6 << 2.9556;
    }
    void receiptApprovalMovesStock() {
        QFETCH(double, kcsl);
        QFETCH(double, kcje);
        QFETCH(Lines, lines);
        QFETCH(double, newKcsl);
        QFETCH(double, newKcje);
        QFETCH(double, newCbjj);
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, kcsl, kcje);
        addArticle(db, u"B1"_s, u"别的"_s, 5, 3, 10);
        // 7 deliberately differs from 10 / 3, the cost that B1's own stock would give. If approval
        // recalculated the cost of articles outside the document, the check for 7 below would
        // fail.
        db.exec(u"update bm_sp set cbjj=7 where bm='B1'"_s);
        addSupplier(db, u"G1"_s, u"供货商"_s, 100, 10);
        saveReceipt(db, u"r1"_s, lines, 0);
        const ApprovalRunner::Result r = ApprovalRunner(db, rkd()).approve(u"r1"_s);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), newKcsl);
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), newKcje);
        QCOMPARE(stock(db, u"A1"_s, u"cbjj"_s), newCbjj);
        QCOMPARE(stock(db, u"B1"_s, u"cbjj"_s), 7.0);  // not on the document
        // The supplier's total starts at 100 and must grow by the value of the receipt, which is
        // the same amount the stock gained, so the expectation is derived from the two stock
        // columns.
        QCOMPARE(field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble(), 100 + newKcje - kcje);
        QCOMPARE(DocumentStore(db, rkd()).approvalMark(u"r1"_s), u"T"_s);
    }

    void approveThenCancelRestoresStockAndSupplier() {
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, 10, 40);
        addSupplier(db, u"G1"_s, u"供货商"_s, 100, 10);
        saveReceipt(db, u"r1"_s, {{10, 5}}, 20);  // QK 30
        ApprovalRunner runner(db, rkd());
        QVERIFY(runner.approve(u"r1"_s).ok());
        // The debt grows by the unpaid part only, 10 + 30 = 40, while ljje grows by the full
        // value, 100 + 50 = 150.
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 40.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble(), 150.0);
        QVERIFY(runner.unapprove(u"r1"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), 40.0);
        // The cost has to be worked out again on cancelling, 40 / 10 = 4; keeping the one from the
        // approval would leave 90 / 20 = 4.5.
        QCOMPARE(stock(db, u"A1"_s, u"cbjj"_s), 4.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble(), 100.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 10.0);
        QCOMPARE(DocumentStore(db, rkd()).approvalMark(u"r1"_s), u"F"_s);
    }

    // 69.60 due, 60 paid: the document and the supplier owe exactly 9.60, not 9.59999999999999.
    void debtIsStoredToTheCent() {
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, 0, 0);
        addSupplier(db, u"G1"_s, u"供货商"_s, 0, 0);
        saveReceipt(db, u"r1"_s, {{24, 2.9}}, 60);
        QVERIFY(ApprovalRunner(db, rkd()).approve(u"r1"_s).ok());
        // Compared in SQL: exactly equal, where the test's own compare would allow a remainder.
        QCOMPARE(db.scalar(u"select count(*) from rkd_zb where id='r1' and qk=9.6"_s).toInt(), 1);
        QCOMPARE(db.scalar(u"select count(*) from bm_ghs where zhqk=9.6 and ljje=69.6"_s).toInt(),
                 1);
        // Cancelling must come back to exactly 0 as well; a tiny remainder from adding and
        // subtracting 9.6 or 69.6 would make this count 0.
        QVERIFY(ApprovalRunner(db, rkd()).unapprove(u"r1"_s).ok());
        QCOMPARE(db.scalar(u"select count(*) from bm_ghs where zhqk=0 and ljje=0"_s).toInt(), 1);
    }

    // 10 is due and 15 paid, so QK is stored as 0. The supplier's debt stays at 10 and the extra 5
    // is not credited against it, while ljje still rises by the full 10.
    void overpaymentLeavesTheDebt() {
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, 0, 0);
        addSupplier(db, u"G1"_s, u"供货商"_s, 0, 10);
        saveReceipt(db, u"r1"_s, {{2, 5}}, 15);
        QVERIFY(ApprovalRunner(db, rkd()).approve(u"r1"_s).ok());
        QCOMPARE(field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble(), 10.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 10.0);
    }

    // The statement column is the position of the failing update within the posting, and for this
    // document kind the message ends in that number. The supplier rows are the stronger cases: the
    // stock statement has already run by then, so unchanged stock shows that it was rolled back.
    void failingStatementLeavesEverythingUnchanged_data() {
        QTest::addColumn<bool>("approving");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("approve: stock") << true << u"bm_sp"_s << 1 << u"审核通过失败！1"_s;
        QTest::newRow("approve: supplier") << true << u"bm_ghs"_s << 4 << u"审核通过失败！4"_s;
        QTest::newRow("cancel: stock") << false << u"bm_sp"_s << 1 << u"取消审核失败！1"_s;
        QTest::newRow("cancel: supplier") << false << u"bm_ghs"_s << 2 << u"取消审核失败！2"_s;
    }
    void failingStatementLeavesEverythingUnchanged() {
        QFETCH(bool, approving);
        QFETCH(QString, table);
        QFETCH(int, statement);
        QFETCH(QString, message);
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, 10, 40);
        addSupplier(db, u"G1"_s, u"供货商"_s, 100, 10);
        saveReceipt(db, u"r1"_s, {{10, 5}}, 0);
        ApprovalRunner runner(db, rkd());
        // A cancellation needs an approved document. This has to happen before the figures are
        // noted and before updates are made to fail, so that the noted figures are those just
        // before the failing call.
        if (!approving)
            QVERIFY(runner.approve(u"r1"_s).ok());
        const double kcsl = stock(db, u"A1"_s, u"kcsl"_s);
        const double kcje = stock(db, u"A1"_s, u"kcje"_s);
        const double cbjj = stock(db, u"A1"_s, u"cbjj"_s);
        const double ljje = field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble();
        failUpdatesOf(db, table);
        const ApprovalRunner::Result r =
            approving ? runner.approve(u"r1"_s) : runner.unapprove(u"r1"_s);
        QCOMPARE(r.status, ApprovalRunner::Result::Failed);
        QCOMPARE(r.statement, statement);
        QCOMPARE(runner.failureText(approving, r), message);
        // The mark must roll back with the figures: a failed approval leaves F and a failed
        // cancellation leaves T. Otherwise the retry below would be turned away as already done.
        QCOMPARE(DocumentStore(db, rkd()).approvalMark(u"r1"_s), approving ? u"F"_s : u"T"_s);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), kcsl);
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), kcje);
        QCOMPARE(stock(db, u"A1"_s, u"cbjj"_s), cbjj);
        QCOMPARE(field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble(), ljje);
        // Once the fault is gone the same document posts once.
        dropFailure(db, table);
        // From 10 pieces a repeated approval gives 20; a repeated cancellation goes from 20 back
        // to 10. Anything left over from the failed attempt would show up here as a different
        // quantity.
        QVERIFY(approving ? runner.approve(u"r1"_s).ok() : runner.unapprove(u"r1"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), approving ? 20.0 : 10.0);
    }

    // The result is filled in by hand, since only the text is under test. Statement 3 is set, yet
    // for thd it must not appear in the message, unlike the numbered texts of receipts.
    void unnumberedKindsShowOneMessage() {
        TestShop shop;
        ApprovalRunner thd(shop.db(), DocumentKinds::get(u"thd"_s));
        ApprovalRunner::Result r;
        r.status = ApprovalRunner::Result::Failed;
        r.statement = 3;
        QCOMPARE(thd.failureText(true, r), u"审核通过失败！"_s);
        QCOMPARE(thd.failureText(false, r), u"取消审核失败！"_s);
    }

    void documentApprovedByAnotherTillIsNotPostedTwice() {
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, 10, 40);
        addSupplier(db, u"G1"_s, u"供货商"_s);
        saveReceipt(db, u"r1"_s, {{10, 5}}, 0);
        // Neither runner is told what the other did, so the refusal has to come from the state
        // stored with the document, not from anything a runner remembers. A second posting would
        // take the stock from 20 to 30.
        ApprovalRunner tillA(db, rkd());
        ApprovalRunner tillB(db, rkd());
        QVERIFY(tillA.approve(u"r1"_s).ok());
        // Till B still shows the document as not approved and presses 审核通过.
        QCOMPARE(tillB.approve(u"r1"_s).status, ApprovalRunner::Result::StateChanged);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 20.0);
        QVERIFY(tillA.unapprove(u"r1"_s).ok());
        QCOMPARE(tillB.unapprove(u"r1"_s).status, ApprovalRunner::Result::StateChanged);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        // An id that does not exist is reported the same way as a changed state, not as Failed.
        QCOMPARE(tillB.approve(u"missing"_s).status, ApprovalRunner::Result::StateChanged);
    }

    void stockTakeSetsCountedFiguresAndCancelRestoresBook() {
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, 12, 60);
        addArticle(db, u"A2"_s, u"清零"_s, 5, 4, 8);
        addArticle(db, u"B1"_s, u"不盘"_s, 5, 3, 9);
        saveStockTake(db, u"p1"_s,
                      {takeLine(u"A1"_s, 12, 60, 10, 50), takeLine(u"A2"_s, 4, 8, 0, 0)});
        ApprovalRunner runner(db, pdd());
        QVERIFY(runner.approve(u"p1"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), 50.0);
        QCOMPARE(stock(db, u"A1"_s, u"cbjj"_s), 5.0);
        QCOMPARE(stock(db, u"A2"_s, u"kcsl"_s), 0.0);
        // With a count of 0 the cost becomes 0 too; there is no quantity to divide by.
        QCOMPARE(stock(db, u"A2"_s, u"cbjj"_s), 0.0);
        QCOMPARE(stock(db, u"B1"_s, u"kcsl"_s), 3.0);
        // A sale meanwhile; cancelling puts back the book figures of the lines.
        db.exec(u"update bm_sp set kcsl=8, kcje=40 where bm='A1'"_s);
        QVERIFY(runner.unapprove(u"p1"_s).ok());
        // The result is 12, the book figure, although 8 were in stock. Merely reversing the
        // difference of -2 would have given 10.
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 12.0);
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), 60.0);
        QCOMPARE(stock(db, u"A2"_s, u"kcsl"_s), 4.0);
        QCOMPARE(stock(db, u"A2"_s, u"cbjj"_s), 2.0);
    }

    // The differences of all lines are added to the book figure, which counts once per article: 12
    // + 0 - 3 = 9 and 60 + 0 - 15 = 45. Adding up the counted figures would give 21, and on
    // cancelling, adding up the book figures would give 24 instead of 12.
    void stockTakeWithTwoLinesOfOneArticleFollowsItsTotals() {
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, 12, 60);
        // Generated line (no difference) and the counted line of the same article.
        saveStockTake(db, u"p1"_s,
                      {takeLine(u"A1"_s, 12, 60, 12, 60), takeLine(u"A1"_s, 12, 60, 9, 45)});
        ApprovalRunner runner(db, pdd());
        QVERIFY(runner.approve(u"p1"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 9.0);
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), 45.0);
        QVERIFY(runner.unapprove(u"p1"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 12.0);

        // A counted cell cleared on one of them counts as nothing found, as its difference says.
        QVariantMap cleared = takeLine(u"A1"_s, 12, 60, 0, 0);
        cleared.remove(u"XSL"_s);
        cleared.remove(u"XJE"_s);
        saveStockTake(db, u"p2"_s, {takeLine(u"A1"_s, 12, 60, 15, 75), cleared});
        QVERIFY(runner.approve(u"p2"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 3.0);  // 12 + 3 - 12
        // The amount follows the same sum as the quantity: 60 + 15 - 60 = 15.
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), 15.0);
    }

    // A document without lines is a success, not a failure, and the article that was not counted
    // keeps its stock instead of being set to 0.
    void emptyStockTakeApprovesAndChangesNothing() {
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 5, 12, 60);
        saveStockTake(db, u"p1"_s, {});
        QVERIFY(ApprovalRunner(db, pdd()).approve(u"p1"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 12.0);
        QCOMPARE(stock(db, u"A1"_s, u"kcje"_s), 60.0);
    }

    // The line amount JE is 39, but 3 at 12.80 is 38.40. Stock goes down by quantity times price,
    // 100 - 38.4 = 61.6, while the supplier's figures go down by the document's 39: 100 - 39 = 61
    // and 50 - 39 = 11. The document is saved directly because saveReceipt would derive JE from
    // the price and hide the difference.
    void purchaseReturnPostsTheUnroundedPrice() {
        TestShop shop;
        Database &db = shop.db();
        const DocumentKind &thd = DocumentKinds::get(u"thd"_s);
        addArticle(db, u"A1"_s, u"商品"_s, 5, 10, 100);
        addSupplier(db, u"G1"_s, u"供货商"_s, 100, 50);
        DocumentStore(db, thd).save(
            {{u"ID"_s, u"t1"_s}, {u"GHSBM"_s, u"G1"_s}, {u"ZJE"_s, 39.0}, {u"QK"_s, 39.0}},
            {{{u"SPBM"_s, u"A1"_s}, {u"SL"_s, 3.0}, {u"DJ"_s, 12.8}, {u"JE"_s, 39.0}}});
        QVERIFY(ApprovalRunner(db, thd).approve(u"t1"_s).ok());
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 7.0);
        // 38.4 has no exact binary form, so the amount is compared with a small tolerance.
        QVERIFY(qAbs(stock(db, u"A1"_s, u"kcje"_s) - 61.6) < 1e-9);
        QCOMPARE(field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble(), 61.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 11.0);
    }

    // For receipts the right hangs on entry 12 in the comma-separated list. The last row shows
    // that an empty list refuses, even for the name 系统管理员 that the test asks about.
    void rightToUnapprove_data() {
        QTest::addColumn<QString>("qx5");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("holds 12") << u"QX-10,12,"_s << true;
        QTest::newRow("lacks 12") << u"QX-10,11,"_s << false;
        QTest::newRow("empty: no exception") << QString() << false;
    }
    void rightToUnapprove() {
        QFETCH(QString, qx5);
        QFETCH(bool, allowed);
        TestShop shop;
        // The list is written to the row with bm '000' but the question is asked by name, so both
        // must mean the same row of bm_yg.
        shop.db().exec(u"update bm_yg set qx5=? where bm='000'"_s, {qx5});
        QCOMPARE(ApprovalRunner::mayUnapprove(shop.db(), rkd(), u"系统管理员"_s), allowed);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_PurchasePosting)
#include "tst_PurchasePosting.moc"
