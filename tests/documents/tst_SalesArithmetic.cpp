/*
 * Checks the arithmetic at the till without a database: how cash splits into change and open debt,
 * what entering the cash box fills in, and how many points a sale earns. The functions are called
 * directly, and the result of one is passed to the next where they build on each other.
 */
#include "documents/sales/SalesPayment.h"
#include "documents/sales/SalesPoints.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

// Lets the test data hold an optional column, so that an empty cash box differs from one with 0 in
// it.
Q_DECLARE_METATYPE(std::optional<double>)

class tst_SalesArithmetic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paymentSplitGivesChangeOrDebt_data() {
        QTest::addColumn<double>("due");
        QTest::addColumn<std::optional<double>>("cash");
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("kept");
        QTest::newRow("95 paid with 100")
            << 95.0 << std::optional<double>(100) << 5.0 << 0.0 << 95.0;
        QTest::newRow("95 paid with 50")
            << 95.0 << std::optional<double>(50) << 0.0 << 45.0 << 50.0;
        QTest::newRow("paid exactly") << 95.0 << std::optional<double>(95) << 0.0 << 0.0 << 95.0;
        QTest::newRow("cash box empty") << 95.0 << std::optional<double>() << 0.0 << 95.0 << 0.0;
        QTest::newRow("cents stay cents")
            << 95.1 << std::optional<double>(100) << 4.9 << 0.0 << 95.1;
    }
    // QCOMPARE allows doubles a small relative error, so 100 - 95.1 matches 4.9, but an expected
    // 0.0 has to be met exactly. The cash kept is cash less change: 100 - 5 = 95.
    void paymentSplitGivesChangeOrDebt() {
        QFETCH(double, due);
        QFETCH(std::optional<double>, cash);
        QFETCH(double, change);
        QFETCH(double, open);
        QFETCH(double, kept);
        const PaymentSplit s = SalesPayment::split(due, cash);
        QCOMPARE(s.change, change);
        QCOMPARE(s.open, open);
        QCOMPARE(SalesPayment::kept(cash, s.change), kept);
    }

    void enteringTheCashBoxFillsItWithTheAmountDue() {
        // An empty box of a sale of 95.00 takes 95.00: nothing open, no change.
        const std::optional<double> cash = SalesPayment::onEnter(95.0, std::nullopt);
        QCOMPARE(cash, std::optional<double>(95.0));
        const PaymentSplit s = SalesPayment::split(95.0, cash);
        QCOMPARE(s.change, 0.0);
        QCOMPARE(s.open, 0.0);
        // A typed amount stays; with nothing due the box shows 0.
        QCOMPARE(SalesPayment::onEnter(95.0, 20.0), std::optional<double>(20.0));
        QCOMPARE(SalesPayment::onEnter(std::nullopt, std::nullopt), std::optional<double>(0.0));
        // Without change the cash kept is the cash.
        QCOMPARE(SalesPayment::kept(50.0, std::nullopt), 50.0);
    }

    // The rows fit due / rate - 0.4, rounded to the nearest whole number with ties to the even
    // one: 95 at 10 gives 9.1 and so 9, 99 gives 9.5 and so 10, 109 gives 10.5 and also 10. A rate
    // of 0 must give 0 instead of a division.
    void pointsRoundWithTiesToEven_data() {
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("points");
        QTest::newRow("95 -> 9.1") << 95.0 << 10.0 << 9.0;
        QTest::newRow("99 -> 9.5 tie up to even") << 99.0 << 10.0 << 10.0;
        QTest::newRow("109 -> 10.5 tie down to even") << 109.0 << 10.0 << 10.0;
        QTest::newRow("4 -> 0") << 4.0 << 10.0 << 0.0;
        QTest::newRow("300 at 1 yuan") << 300.0 << 1.0 << 300.0;
        QTest::newRow("rate 0 earns nothing") << 95.0 << 0.0 << 0.0;
        QTest::newRow("negative sale") << -95.0 << 10.0 << -10.0;
    }
    void pointsRoundWithTiesToEven() {
        QFETCH(double, due);
        QFETCH(double, rate);
        QFETCH(double, points);
        QCOMPARE(SalesPoints::earned(due, rate), points);
    }

    // 95 at 10 earns 9 points: doubled to 18 and again to 36, while halving the 18 returns to 9.
    void doublePointsTwiceIsFourTimes() {
        const double jf = SalesPoints::earned(95.0, 10.0);
        QCOMPARE(SalesPoints::doubled(SalesPoints::doubled(jf)), 36.0);
        QCOMPARE(SalesPoints::halved(SalesPoints::doubled(jf)), jf);
    }
};

QTEST_GUILESS_MAIN(tst_SalesArithmetic)
#include "tst_SalesArithmetic.moc"
