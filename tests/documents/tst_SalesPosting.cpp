/*
 * Approves and un-approves sales, sales returns and purchase returns and checks what that does to
 * article stock, customer and supplier figures. Several tests write their rows straight to the
 * database and run ApprovalRunner; the tests on points work through LineDocument, where the header
 * is edited and saved. Each test and data row gets a fresh TestShop from init(), so they share no
 * rows. Un-approval has to bring the figures back to where they stood.
 */
#include "core/DocumentKinds.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/LineDocument.h"
#include "documents/sales/CustomerTerms.h"
#include "documents/sales/SalesPoints.h"

#include "support/TestShop.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::TestShop;

namespace {

struct Line {
    QString article;
    double sl;
    double price;  // JJ on the sales kinds, DJ on the purchase return
};

// Quantity on hand, its total value and the average cost derived from them: 34 / 8 = 4.25.
struct Stock {
    double kcsl, kcje, cbjj;
};

}  // namespace

Q_DECLARE_METATYPE(QList<Line>)

class tst_SalesPosting : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Valid only between init() and cleanup(); outside them there is no shop to dereference.
    Database &db() { return m_shop->db(); }

    // Stores the average cost as passed, without working it out from quantity and value, so a test
    // can start with a stale one.
    void article(const QString &bm, double kcsl, double kcje, double cbjj = 0) {
        db().exec(u"insert into bm_sp (bm, mc, kcsl, kcje, cbjj, jj, lsj) values (?,?,?,?,?,?,?)"_s,
                  {bm, u"商品"_s + bm, kcsl, kcje, cbjj, 3.0, 5.0});
    }
    // An unknown article gives -1 three times, so a mistyped code fails the comparison and does
    // not pass for empty stock.
    Stock stock(const QString &bm) {
        QSqlQuery q = db().query(u"select kcsl, kcje, cbjj from bm_sp where bm=?"_s, {bm});
        if (!q.next())
            return {-1, -1, -1};
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    }
    // Returns zjf, syjf, ljxf, zhqk and zhye in this order, which the expected lists repeat. An
    // unknown customer gives an empty list, which does not equal five zeros; a null column reads
    // as 0.
    QList<double> customer(const QString &bm) {
        QSqlQuery q =
            db().query(u"select zjf, syjf, ljxf, zhqk, zhye from bm_kh where bm=?"_s, {bm});
        if (!q.next())
            return {};
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                q.value(3).toDouble(), q.value(4).toDouble()};
    }
    QList<double> supplier(const QString &bm) {
        QSqlQuery q = db().query(u"select ljje, zhqk from bm_ghs where bm=?"_s, {bm});
        if (!q.next())
            return {};
        return {q.value(0).toDouble(), q.value(1).toDouble()};
    }
    // A customer sale (xsd) or return (xtd) with its header figures and lines.
    void salesDocument(const QString &table, const QString &id, const QString &khbm, double zje,
                       double qk, double jf, const QList<Line> &lines) {
        // The table name is joined into the text because SQL cannot bind it as a parameter. The
        // document starts unapproved with sh 'F', and the header figures are stored as passed,
        // without being matched against the lines.
        db().exec(u"insert into "_s + table +
                      u"_zb (id, khbm, khmc, zje, qk, jf, sh) "
                      "values (?,?,?,?,?,?,'F')"_s,
                  {id, khbm, u"客户"_s, zje, qk, jf});
        for (const Line &l : lines)
            db().exec(u"insert into "_s + table +
                          u"_mx (id, spbm, sl, jj, dj, je) "
                          "values (?,?,?,?,?,?)"_s,
                      {id, l.article, l.sl, l.price, 5.0, 5.0 * l.sl});
    }
    // Approves (or un-approves) the stored document through the approval runner.
    void post(const QString &kind, const QString &id, bool approving = true) {
        ApprovalRunner runner(db(), DocumentKinds::get(kind));
        const ApprovalRunner::Result r = approving ? runner.approve(id) : runner.unapprove(id);
        // A failure here leaves only this helper: the test is marked as failed, but the caller
        // goes on with its next line.
        QVERIFY2(r.ok(), qPrintable(r.error));
    }

private Q_SLOTS:
    // K1 has a discount and a price type of his own, K2 has neither, and G1 starts above zero so
    // that a purchase return has something to lower.
    void init() {
        m_shop = std::make_unique<TestShop>();
        db().exec(u"insert into bm_kh (bm, mc, zk, jg) values ('K1', '张三', 0.88, '售价二')"_s);
        db().exec(u"insert into bm_kh (bm, mc) values ('K2', '李四')"_s);
        db().exec(u"insert into bm_ghs (bm, mc, ljje, zhqk) values ('G1', '供货商', 500, 200)"_s);
    }
    void cleanup() { m_shop.reset(); }

    void saleTakesStockAtTheLineCostAndRecomputesTheAverage_data() {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<double>("kcsl");
        QTest::addColumn<double>("kcje");
        QTest::addColumn<double>("cbjj");
        // 2 x 3.00 out of 10 / 40.
        QTest::newRow("one line") << QList<Line>{{u"A"_s, 2, 3.0}} << 8.0 << 34.0 << 4.25;
        // Both lines have to count: 10 - 1 - 1 = 8 and 40 - 3 - 3 = 34. Taking just one of them
        // would leave 9 and 37.
        QTest::newRow("two lines of one article")
            << QList<Line>{{u"A"_s, 1, 3.0}, {u"A"_s, 1, 3.0}} << 8.0 << 34.0 << 4.25;
        // More than the stock: negative stock, the cost divided by it.
        QTest::newRow("more than the stock")
            << QList<Line>{{u"A"_s, 12, 3.0}} << -2.0 << 4.0 << -2.0;
    }
    // The value falls by quantity times the line's jj, not by the average cost: 2 x 3.00 turns 40
    // into 34, where the average of 4 would give 32. With 12 sold, 10 - 12 = -2 and 40 - 36 = 4,
    // so the cost becomes 4 / -2 = -2.
    void saleTakesStockAtTheLineCostAndRecomputesTheAverage() {
        QFETCH(QList<Line>, lines);
        QFETCH(double, kcsl);
        QFETCH(double, kcje);
        QFETCH(double, cbjj);
        article(u"A"_s, 10, 40, 4);
        article(u"B"_s, 3, 10, 9.99);  // not on the sale: its stale cost stays
        salesDocument(u"xsd"_s, u"S1"_s, u"K1"_s, 10, 0, 1, lines);
        post(u"xsd"_s, u"S1"_s);
        const Stock s = stock(u"A"_s);
        QCOMPARE(s.kcsl, kcsl);
        QCOMPARE(s.kcje, kcje);
        QCOMPARE(s.cbjj, cbjj);
        // B's value and quantity would give 3.33, so 9.99 shows that the recomputation leaves
        // articles outside the document alone.
        QCOMPARE(stock(u"B"_s).cbjj, 9.99);

        post(u"xsd"_s, u"S1"_s, false);
        const Stock back = stock(u"A"_s);
        QCOMPARE(back.kcsl, 10.0);
        QCOMPARE(back.kcje, 40.0);
        QCOMPARE(back.cbjj, 4.0);  // recomputed from the restored stock
    }

    // 5 x 3.90 = 19.50 leaves 0.50 of value on a quantity of 0. Nothing can be divided by that, so
    // the average cost takes the remaining value itself.
    void sellingTheWholeStockKeepsTheRestValueAsCost() {
        article(u"A"_s, 5, 20, 4);
        salesDocument(u"xsd"_s, u"S1"_s, u"K1"_s, 25, 0, 2, {{u"A"_s, 5, 3.90}});
        post(u"xsd"_s, u"S1"_s);
        const Stock s = stock(u"A"_s);
        QCOMPARE(s.kcsl, 0.0);
        QCOMPARE(s.kcje, 0.5);
        QCOMPARE(s.cbjj, 0.5);
    }

    void saleRaisesPointsSpendingAndDebtAndUnapprovalLowersThem() {
        article(u"A"_s, 100, 400, 4);
        salesDocument(u"xsd"_s, u"S1"_s, u"K1"_s, 300, 100, 12, {{u"A"_s, 60, 4}});
        // Another customer and another document stay as they are.
        salesDocument(u"xsd"_s, u"S2"_s, u"K2"_s, 50, 50, 5, {{u"A"_s, 10, 4}});
        post(u"xsd"_s, u"S1"_s);
        // Points go up by 12 in both columns, spending by the 300 of the sale and debt by the 100
        // left open; zhye stays.
        QCOMPARE(customer(u"K1"_s), (QList<double>{12, 12, 300, 100, 0}));
        QCOMPARE(customer(u"K2"_s), (QList<double>{0, 0, 0, 0, 0}));
        QCOMPARE(stock(u"A"_s).kcsl, 40.0);
        post(u"xsd"_s, u"S1"_s, false);
        QCOMPARE(customer(u"K1"_s), (QList<double>{0, 0, 0, 0, 0}));
        QCOMPARE(stock(u"A"_s).kcsl, 100.0);
        QCOMPARE(stock(u"A"_s).kcje, 400.0);
    }

    // The points stay editable while approved: doubling them after the sale gives the customer
    // the change at once, and cancelling, which takes back the points then stored, leaves him
    // as he was.
    void pointsChangedAfterApprovalReachTheCustomer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("sign");  // of the points on the customer
        QTest::newRow("sale") << u"xsd"_s << 1.0;
        QTest::newRow("return") << u"xtd"_s << -1.0;
    }
    // Both points columns start above zero and move with sign: a sale takes zjf from 100 to 112
    // and, after the change to 24, to 124; a return goes to 88 and then 76. So save() has to apply
    // just the difference between the old and the new points.
    void pointsChangedAfterApprovalReachTheCustomer() {
        QFETCH(QString, kind);
        QFETCH(double, sign);
        article(u"A"_s, 100, 400, 4);
        db().exec(u"update bm_kh set zjf=100, syjf=80 where bm='K1'"_s);
        db().exec(u"update bm_yg set qx5='12' where bm='000'"_s);
        salesDocument(kind, u"S1"_s, u"K1"_s, 300, 0, 12, {{u"A"_s, 60, 4}});
        const QList<double> before = customer(u"K1"_s);
        LineDocument doc(db(), DocumentKinds::get(kind));
        QVERIFY(doc.load(u"S1"_s).ok);
        QCOMPARE(doc.approve().text, u"审核通过成功！"_s);
        QCOMPARE(customer(u"K1"_s).mid(0, 2), (QList<double>{100 + sign * 12, 80 + sign * 12}));
        doc.setHeaderValue(u"JF"_s, 24.0);  // 双倍积分
        QVERIFY(doc.save().ok);
        QCOMPARE(customer(u"K1"_s).mid(0, 2), (QList<double>{100 + sign * 24, 80 + sign * 24}));
        QVERIFY(doc.save().ok);  // saved again unchanged: nothing more
        QCOMPARE(customer(u"K1"_s).mid(0, 2), (QList<double>{100 + sign * 24, 80 + sign * 24}));
        QCOMPARE(doc.unapprove(u"系统管理员"_s).text, u"取消审核成功！"_s);
        QCOMPARE(customer(u"K1"_s), before);
    }

    // The mirror image of a sale: 8 + 2 = 10 and 34 + 2 x 3.00 = 40, so the average is 4 again,
    // while points and spending fall by 9 and 95.
    void returnPutsStockBackAndTakesBackPoints() {
        article(u"A"_s, 8, 34, 4.25);
        article(u"B"_s, 3, 10, 9.99);  // not on the return
        salesDocument(u"xtd"_s, u"R1"_s, u"K1"_s, 95, 0, 9, {{u"A"_s, 2, 3.0}});
        post(u"xtd"_s, u"R1"_s);
        const Stock s = stock(u"A"_s);
        QCOMPARE(s.kcsl, 10.0);
        QCOMPARE(s.kcje, 40.0);
        QCOMPARE(s.cbjj, 4.0);
        QCOMPARE(stock(u"B"_s).cbjj, 9.99);
        // Points may become negative; the debt stays as the return left nothing open.
        QCOMPARE(customer(u"K1"_s), (QList<double>{-9, -9, -95, 0, 0}));

        post(u"xtd"_s, u"R1"_s, false);
        QCOMPARE(stock(u"A"_s).kcsl, 8.0);
        QCOMPARE(stock(u"A"_s).kcje, 34.0);
        QCOMPARE(stock(u"A"_s).cbjj, 4.25);
        QCOMPARE(customer(u"K1"_s), (QList<double>{0, 0, 0, 0, 0}));
    }

    void purchaseReturnTakesStockAtTheUnroundedPrice() {
        // 3 x 12.80: the line amount 39.00 (12.80 rounded to 13), the stock value 38.40.
        article(u"A"_s, 10, 128, 12.8);
        db().exec(
            u"insert into thd_zb (id, ghsbm, ghsmc, zje, ss, qk, sh) "
            "values ('T1', 'G1', '供货商', 39, 9, 30, 'F')"_s);
        db().exec(u"insert into thd_mx (id, spbm, sl, dj, je) values ('T1', 'A', 3, 12.8, 39)"_s);
        post(u"thd"_s, u"T1"_s);
        const Stock s = stock(u"A"_s);
        QCOMPARE(s.kcsl, 7.0);
        // 128 - 3 x 12.80 = 89.60, and 89.60 / 7 is 12.80 again. Using the rounded 39 would leave
        // 89.00 and shift the average.
        QCOMPARE(s.kcje, 89.6);
        QCOMPARE(s.cbjj, 12.8);
        // The supplier's figures follow the header: 500 - 39 = 461 and 200 - 30 = 170.
        QCOMPARE(supplier(u"G1"_s), (QList<double>{461, 170}));

        post(u"thd"_s, u"T1"_s, false);
        QCOMPARE(stock(u"A"_s).kcsl, 10.0);
        QCOMPARE(stock(u"A"_s).kcje, 128.0);
        QCOMPARE(supplier(u"G1"_s), (QList<double>{500, 200}));
    }

    // A trigger makes updates of the customer table fail, so the approval breaks off after earlier
    // statements have run. Their effects must then be undone together, and the number of the
    // failing statement must reach the message.
    void failingStatementIsNumberedAndRollsEverythingBack() {
        article(u"A"_s, 10, 40, 4);
        salesDocument(u"xsd"_s, u"S1"_s, u"K1"_s, 300, 100, 12, {{u"A"_s, 2, 3.0}});
        // PostgreSQL needs a function behind the trigger; SQLite raises the error in the trigger
        // body.
        if (TestShop::usesPostgres()) {
            db().exec(
                u"create function refuse() returns trigger language plpgsql as "
                "'begin raise exception ''refused''; end'"_s);
            db().exec(
                u"create trigger refuse before update on bm_kh for each row "
                "execute function refuse()"_s);
        } else {
            db().exec(
                u"create trigger refuse before update on bm_kh "
                "begin select raise(abort, 'refused'); end"_s);
        }
        // Called directly, as post() would count the refusal as a failed test.
        ApprovalRunner runner(db(), DocumentKinds::get(u"xsd"_s));
        const ApprovalRunner::Result r = runner.approve(u"S1"_s);
        QCOMPARE(r.status, ApprovalRunner::Result::Failed);
        QCOMPARE(r.statement, 4);
        QVERIFY(r.error.contains(u"refused"_s));
        QCOMPARE(runner.failureText(true, r), u"审核通过失败！4"_s);
        // Statements 1 to 3 are taken back with the mark.
        QCOMPARE(db().scalar(u"select sh from xsd_zb where id='S1'"_s).toString(), u"F"_s);
        QCOMPARE(stock(u"A"_s).kcsl, 10.0);
        QCOMPARE(stock(u"A"_s).kcje, 40.0);
        QCOMPARE(customer(u"K1"_s), (QList<double>{0, 0, 0, 0, 0}));
    }

    // The walk-in customer filled in by 新增 is nobody's account: his sales earn no points,
    // whichever customer the lines were entered for first.
    void walkInCustomerEarnsNoPoints_data() {
        QTest::addColumn<QString>("before");  // customer entered before the lines ("" none, "*"
        QTest::addColumn<QString>("after");   // the walk-in one), and after them
        QTest::addColumn<double>("points");
        QTest::newRow("walk-in customer of 新增") << QString() << QString() << 0.0;
        QTest::newRow("a member") << u"K2"_s << QString() << 9.0;
        QTest::newRow("walk-in customer, then a member") << QString() << u"K2"_s << 9.0;
        QTest::newRow("a member, then the walk-in customer") << u"K2"_s << u"*"_s << 0.0;
    }
    // The customer in the header at the end decides the points: 95.00 at a rate of 10 gives 9 for
    // K2 and none for the walk-in customer. Entering a customer after the lines has to work them
    // out anew in both directions.
    void walkInCustomerEarnsNoPoints() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(double, points);
        db().exec(u"update bm_gsxx set xjf=10"_s);
        const QString walkIn = db().scalar(u"select mr_kh from bm_gsxx"_s).toString();
        QVERIFY(!walkIn.isEmpty());
        article(u"A"_s, 100, 300, 3);
        LineDocument doc(db(), DocumentKinds::get(u"xsd"_s));
        QVERIFY(doc.newDocument().ok);
        QCOMPARE(doc.headerValue(u"KHBM"_s).toString(), walkIn);
        // An empty code skips the step, and "*" stands for the walk-in customer, whose code is
        // read from the database at run time.
        const auto enter = [&](const QString &code) {
            if (!code.isEmpty())
                QVERIFY(doc.enterPartyCode(code == u"*" ? walkIn : code).ok);
        };
        enter(before);
        const int row = doc.newLine();
        QVERIFY(doc.setLineArticle(row, u"A"_s).ok);
        doc.lines()->setValue(row, u"SL"_s, 19.0);  // 19 at 5.00: 95.00, 9 points at 10 a point
        doc.recomputeLine(row, u"SL"_s);
        doc.postLines();
        enter(after);
        QCOMPARE(doc.headerNumber(u"ZJE"_s), 95.0);
        QCOMPARE(doc.headerNumber(u"JF"_s), points);
        QCOMPARE(doc.approve().text, u"审核通过成功！"_s);
        const QString customer = doc.headerValue(u"KHBM"_s).toString();
        QCOMPARE(db().scalar(u"select zjf from bm_kh where bm=?"_s, {customer}).toDouble(), points);
    }

    // K2 was stored without a discount and gets the neutral factor 1.0. A code is matched as plain
    // text, quotes included, so the last one looked up finds no row.
    void customerTermsAndPointsRateComeFromTheirRows() {
        const CustomerTerms k1 = CustomerTerms::load(db(), u"K1"_s);
        QVERIFY(k1.found);
        QCOMPARE(k1.name, u"张三"_s);
        QCOMPARE(k1.discount, 0.88);
        QCOMPARE(k1.priceType, u"售价二"_s);
        const CustomerTerms k2 = CustomerTerms::load(db(), u"K2"_s);
        QVERIFY(k2.found);
        QCOMPARE(k2.discount, 1.0);  // no discount of his own
        QCOMPARE(k2.balance, 0.0);
        QVERIFY(!CustomerTerms::load(db(), u"nobody"_s).found);
        QVERIFY(!CustomerTerms::load(db(), u"' or '1'='1"_s).found);

        db().exec(u"update bm_gsxx set xjf=10"_s);
        QCOMPARE(SalesPoints::rate(db()), 10.0);
        // A null rate reads as 0, and earned() then gives no points instead of dividing by it.
        db().exec(u"update bm_gsxx set xjf=null"_s);
        QCOMPARE(SalesPoints::rate(db()), 0.0);
        QCOMPARE(SalesPoints::earned(95, SalesPoints::rate(db())), 0.0);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_SalesPosting)
#include "tst_SalesPosting.moc"
