/*
 * Pins down the arithmetic of document lines on plain QVariantMap rows, with no database or
 * window. A line is first filled from an article's columns, then a test stores an edited value in
 * it and calls apply() with that field's name, which recomputes the values depending on it. The
 * line rule passed to both steps decides which columns take part and how they are rounded. The
 * remaining tests cover the rounding helpers, the open amount, price levels and the table of
 * document kinds.
 */
#include "core/DocumentKinds.h"
#include "core/LineArithmetic.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
namespace LA = qimora::LineArithmetic;

class tst_LineArithmetic : public QObject {
    Q_OBJECT

    static QVariantMap article() {
        // The figures are picked to tell sources apart: the prices differ from each other, CBJJ is
        // zero so that the fallback to JJ shows, and KCJE 60 is not 12 * 2.5, so a stock amount
        // worked out from the purchase price would be noticed.
        return {{u"BM"_s, u"A1"_s}, {u"MC"_s, u"苹果"_s}, {u"TXM"_s, u"690"_s}, {u"XH"_s, u"X"_s},
                {u"DW"_s, u"个"_s}, {u"SCCJ"_s, u"厂"_s}, {u"JJ"_s, 2.5},       {u"CBJJ"_s, 0.0},
                {u"LSJ"_s, 10.0},   {u"SJ2"_s, 7.0},      {u"KCSL"_s, 12.0},    {u"KCJE"_s, 60.0}};
    }

private Q_SLOTS:
    // The first two rows are exact ties, since 0.125 and 0.375 have exact binary forms. Scaled by
    // 100 they are 12.5 and 37.5, which go to the even neighbours 12 and 38; rounding halves up
    // would give 0.13 for the first.
    void roundingIsTiesToEvenAfterScaling_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.25 x 0.5 -> 0.12") << 0.25 << 0.5 << 0.12;
        QTest::newRow("0.75 x 0.5 -> 0.38") << 0.75 << 0.5 << 0.38;
        QTest::newRow("3.33 x 0.75 -> 2.50") << 3.33 << 0.75 << 2.50;
        QTest::newRow("10 x 0.88 -> 8.80") << 10.0 << 0.88 << 8.80;
    }
    void roundingIsTiesToEvenAfterScaling() {
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, expected);
        QCOMPARE(LA::round2(price * discount), expected);
    }

    void wholeNumberRoundingOfThePurchaseReturn() {
        QCOMPARE(LA::roundWhole(2.5), 2.0);
        QCOMPARE(LA::roundWhole(3.5), 4.0);
        // The price is rounded before it is multiplied: 12.8 becomes 13, and 3 * 13 is 39.
        // Rounding the product 38.4 instead would give 38.
        QVariantMap line{{u"SL"_s, 3.0}, {u"DJ"_s, 12.8}};
        LA::apply(LineRule::PurchaseReturn, u"DJ"_s, line);
        QCOMPARE(line.value(u"JE"_s).toDouble(), 39.0);
    }

    void salesLineFromArticleAndQuantityChange() {
        QVariantMap line;
        // The context holds the document number copied to ID, the price level and the customer's
        // discount, in that order. Level 0 takes LSJ, so 10.0 * 0.88 gives 8.8.
        LA::LineContext ctx{u"2024030500000001"_s, 0, 0.88};
        LA::fillFromArticle(LineRule::Sales, article(), ctx, LA::FillSource::CodeEntry, line);
        QCOMPARE(line.value(u"ZQDJ"_s).toDouble(), 10.0);
        QCOMPARE(line.value(u"DJ"_s).toDouble(), 8.8);
        QCOMPARE(line.value(u"JE"_s).toDouble(), 8.8);
        QCOMPARE(line.value(u"JJ"_s).toDouble(), 2.5);  // cbjj 0: jj when typed
        QCOMPARE(line.value(u"ID"_s).toString(), u"2024030500000001"_s);
        // apply() reads the new value from the line, so it must be inserted before the call. The
        // margin ML is then 26.4 - 3 * 2.5 = 18.9.
        line.insert(u"SL"_s, 3.0);
        LA::apply(LineRule::Sales, u"SL"_s, line);
        QCOMPARE(LA::footerTotal(line.value(u"JE"_s).toDouble()), 26.4);
        QCOMPARE(line.value(u"ML"_s).toDouble(), line.value(u"JE"_s).toDouble() - 3 * 2.5);

        QVariantMap quick;
        LA::fillFromArticle(LineRule::Sales, article(), {u"x"_s, 2, 1.0},
                            LA::FillSource::QuickSelection, quick);
        QCOMPARE(quick.value(u"JJ"_s).toDouble(), 0.0);    // quick selection: cbjj alone
        QCOMPARE(quick.value(u"ZQDJ"_s).toDouble(), 7.0);  // level 2: sj2
    }

    // Recalculation runs one way only, from price to amount to margin. A typed price leaves the
    // discount ZK alone, and a typed amount leaves the price DJ alone, even where they no longer
    // agree.
    void typedValuesNeverComputeBackwards() {
        QVariantMap line{
            {u"ZQDJ"_s, 10.0}, {u"SL"_s, 3.0}, {u"ZK"_s, 1.0}, {u"JJ"_s, 2.0}, {u"DJ"_s, 7.777}};
        LA::apply(LineRule::Sales, u"DJ"_s, line);
        // The line keeps the unrounded 3 * 7.777 = 23.331; rounding to two places happens in
        // footerTotal().
        QCOMPARE(LA::footerTotal(line.value(u"JE"_s).toDouble()), 23.33);
        QVERIFY(qAbs(line.value(u"JE"_s).toDouble() - 23.331) < 1e-9);
        QCOMPARE(line.value(u"ZK"_s).toDouble(), 1.0);
        line.insert(u"JE"_s, 50.0);
        const QStringList set = LA::apply(LineRule::Sales, u"JE"_s, line);
        // The returned list names the fields apply() set. Here that is just the margin, 50 - 3 *
        // 2.0 = 44.
        QCOMPARE(set, QStringList{u"ML"_s});
        QCOMPARE(line.value(u"DJ"_s).toDouble(), 7.777);
        QCOMPARE(line.value(u"ML"_s).toDouble(), 44.0);
        // A field that no calculation depends on, such as BZ, sets nothing and returns an empty
        // list.
        QVERIFY(LA::apply(LineRule::Sales, u"BZ"_s, line).isEmpty());
    }

    // The amount is 2 * 4.5 = 9, and the margin takes off the cost of both pieces: 9 - 2 * 3 = 3.
    void salesReturnMarginOfATypedPrice() {
        QVariantMap line{{u"SL"_s, 2.0}, {u"JJ"_s, 3.0}, {u"DJ"_s, 4.5}};
        LA::apply(LineRule::SalesReturn, u"DJ"_s, line);
        QCOMPARE(line.value(u"JE"_s).toDouble(), 9.0);
        QCOMPARE(line.value(u"ML"_s).toDouble(), 3.0);
    }

    void receiptAndStockTakeLines() {
        QVariantMap line;
        // Only the number is given, and the other context members keep their defaults. The
        // quantity starts at 1 and the price comes from JJ, not from a sales price.
        LA::fillFromArticle(LineRule::Receipt, article(), {u"n"_s}, LA::FillSource::CodeEntry,
                            line);
        QCOMPARE(line.value(u"SL"_s).toDouble(), 1.0);
        QCOMPARE(line.value(u"DJ"_s).toDouble(), 2.5);
        QCOMPARE(line.value(u"JE"_s).toDouble(), 2.5);
        line.insert(u"SL"_s, 4.0);
        LA::apply(LineRule::Receipt, u"SL"_s, line);
        QCOMPARE(line.value(u"JE"_s).toDouble(), 10.0);

        QVariantMap ret;
        LA::fillFromArticle(LineRule::PurchaseReturn, article(), {u"n"_s},
                            LA::FillSource::CodeEntry, ret);
        QCOMPARE(ret.value(u"JE"_s).toDouble(), 2.0);  // rounded purchase price

        QVariantMap take;
        LA::fillFromArticle(LineRule::StockTake, article(), {u"n"_s}, LA::FillSource::CodeEntry,
                            take);
        // A stock-take line starts with the counted figures XSL and XJE equal to the stock on
        // record, so an untouched line shows no difference.
        QCOMPARE(take.value(u"SL"_s).toDouble(), 12.0);
        QCOMPARE(take.value(u"XSL"_s).toDouble(), 12.0);
        QCOMPARE(take.value(u"XJE"_s).toDouble(), 60.0);
        take.insert(u"XSL"_s, 10.0);
        LA::apply(LineRule::StockTake, u"XSL"_s, take);
        // Differences are counted minus recorded: 10 - 12 = -2. Changing the quantity leaves the
        // amount XJE alone; its own difference, 50 - 60 = -10, follows when the amount is edited.
        QCOMPARE(take.value(u"YKSL"_s).toDouble(), -2.0);
        QCOMPARE(take.value(u"XJE"_s).toDouble(), 60.0);
        take.insert(u"XJE"_s, 50.0);
        LA::apply(LineRule::StockTake, u"XJE"_s, take);
        QCOMPARE(take.value(u"YKJE"_s).toDouble(), -10.0);
    }

    // Paying 80 on 50 leaves 0 open rather than -30, and a missing payment leaves the whole amount
    // open.
    void openAmountNeverBelowZero() {
        QCOMPARE(LA::openAmount(50, 20.0), 30.0);
        QCOMPARE(LA::openAmount(50, 80.0), 0.0);
        QCOMPARE(LA::openAmount(50, std::nullopt), 50.0);
    }

    // Level 0 is the retail column lsj and level n is sjn. A price type that names no numbered
    // level yields -1, so check for that before using the result as a level.
    void priceLevels() {
        QCOMPARE(LA::priceColumn(0), u"lsj"_s);
        QCOMPARE(LA::priceColumn(5), u"sj5"_s);
        QCOMPARE(LA::levelOfPriceType(u"售价二"_s), 2);
        QCOMPARE(LA::levelOfPriceType(u"会员价"_s), -1);
    }

    // Spot checks on the table: adding a kind means raising the count here. czd prints under the
    // code of srd, and find() returns null for an unknown code.
    void kindsTableHasElevenKinds() {
        QCOMPARE(DocumentKinds::all().size(), 11);
        const DocumentKind &rkd = DocumentKinds::get(u"rkd"_s);
        QCOMPARE(rkd.headerTable, u"rkd_zb"_s);
        QCOMPARE(rkd.partyPickTag, u"TXSD"_s);
        QVERIFY(rkd.numberedFailures);
        QVERIFY(!DocumentKinds::get(u"thd"_s).numberedFailures);
        QCOMPARE(DocumentKinds::get(u"czd"_s).printCode, u"srd"_s);
        QVERIFY(DocumentKinds::get(u"xsd"_s).stockedGoodsOnly);
        QCOMPARE(DocumentKinds::get(u"xsd"_s).quickNotFoundText, u"您输入的商品不存在！"_s);
        QVERIFY(!DocumentKinds::get(u"srd"_s).hasApproval);
        QVERIFY(DocumentKinds::find(u"zzz"_s) == nullptr);
    }
};

// No widgets are created, so the guiless main is enough and the test runs without a display.
QTEST_GUILESS_MAIN(tst_LineArithmetic)
#include "tst_LineArithmetic.moc"
