// 生成 of the stock-take without its window: each article becomes a line holding its own values,
// texts of every script and missing ones included. QIMORA_DUAL_ENGINE
#include "data/RowSetModel.h"
#include "documents/purchasing/StockTakeGeneration.h"

#include "support/TestShop.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::TestShop;

class tst_StockTakeGeneration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // C3, with a stock of 0, is what separates the two rows. D4 has a stock of -2.5 and is
    // expected in both, so "in stock" means any stock other than zero, negative included.
    void linesCopyEachArticleInCodeOrder_data() {
        QTest::addColumn<bool>("withZeroStock");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("in stock") << false << QStringList{u"A1"_s, u"B2"_s, u"D4"_s};
        QTest::newRow("with zero stock")
            << true << QStringList{u"A1"_s, u"B2"_s, u"C3"_s, u"D4"_s};
    }

    void linesCopyEachArticleInCodeOrder() {
        QFETCH(bool, withZeroStock);
        QFETCH(QStringList, codes);
        TestShop shop;
        // The articles go in as D4, B2, C3, A1, so the expected order A1, B2, C3, D4 cannot come
        // from the order of insertion.
        Database &db = shop.db();
        // code, name, bar code, model, unit, maker, stock, stock value
        const QList<QVariantList> articles{
            {u"D4"_s, u"Coke 330ml"_s, u"6901234567892"_s, u"X-1"_s, u"can"_s, u"Acme"_s, -2.5,
             -7.25},
            {u"B2"_s, u"康师傅红烧牛肉面"_s, u"6920152400012"_s, u"120g"_s, u"袋"_s,
             u"天津顶益食品有限公司"_s, 12.0, 30.6},
            {u"C3"_s, u"雪饼"_s, QVariant(), QVariant(), QVariant(), QVariant(), 0.0, 0.0},
            {u"A1"_s, u"Café 咖啡"_s, u"123"_s, QVariant(), u"瓶"_s, QVariant(), 3.0, 12.0},
        };
        // The order inside each list is fixed: indexes 0 to 5 are texts, 6 is the stock and 7 its
        // value. The checks below read the same indexes.
        for (const QVariantList &a : articles)
            db.exec(u"INSERT INTO bm_sp (BM, MC, TXM, XH, DW, SCCJ, KCSL, KCJE) "
                    u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    a);

        using C = RowSetColumn;
        RowSetModel lines;
        lines.setColumns({C::text(u"ID"_s, {}), C::text(u"SPBM"_s, {}), C::text(u"SPMC"_s, {}),
                          C::text(u"TXM"_s, {}), C::text(u"XH"_s, {}), C::text(u"DW"_s, {}),
                          C::text(u"SCCJ"_s, {}), C::number(u"SL"_s, {}), C::number(u"XSL"_s, {}),
                          C::number(u"YKSL"_s, {}), C::number(u"JE"_s, {}),
                          C::number(u"XJE"_s, {}), C::number(u"YKJE"_s, {})});
        const int kept = lines.appendRow();  // a line already there stays first
        // Z9 sorts after every article code, so sorting the whole list, and not just the new
        // lines, would move this line away from row 0.
        lines.setValue(kept, u"SPBM"_s, u"Z9"_s);

        const QString number = u"2026122200100001"_s;
        // The return value counts the added lines only: 3 for "in stock", while the model then has
        // 4 rows.
        QCOMPARE(StockTakeGeneration::appendLines(db, lines, number, withZeroStock),
                 int(codes.size()));
        QCOMPARE(lines.rowCount(), int(codes.size()) + 1);
        QCOMPARE(lines.value(0, u"SPBM"_s).toString(), u"Z9"_s);
        for (int i = 0; i < codes.size(); ++i) {
            const int row = i + 1;
            // The dereference needs a match, so a code added to the data rows must also exist
            // among the articles.
            const QVariantList a =
                *std::find_if(articles.begin(), articles.end(),
                              [&](const QVariantList &x) { return x.at(0) == codes.at(i); });
            QCOMPARE(lines.value(row, u"ID"_s).toString(), number);
            const QStringList texts{u"SPBM"_s, u"SPMC"_s, u"TXM"_s, u"XH"_s, u"DW"_s, u"SCCJ"_s};
            for (int t = 0; t < texts.size(); ++t) {
                const QVariant got = lines.value(row, texts.at(t));
                // Null is compared apart from the text because a null and an empty value both read
                // as an empty string. The missing bar code of C3 has to stay null.
                QCOMPARE(got.isNull(), a.at(t).isNull());
                QCOMPARE(got.toString(), a.at(t).toString());
            }
            // Both quantities start from the stock, so D4 has -2.5 in SL and in XSL until someone
            // changes the line.
            for (const QString &f : {u"SL"_s, u"XSL"_s})
                QCOMPARE(lines.value(row, f).toDouble(), a.at(6).toDouble());
            for (const QString &f : {u"JE"_s, u"XJE"_s})
                QCOMPARE(lines.value(row, f).toDouble(), a.at(7).toDouble());
            // A null would also read as 0.0, so the check for null comes first: the differences
            // must be real zeros.
            for (const QString &f : {u"YKSL"_s, u"YKJE"_s}) {
                QVERIFY(!lines.value(row, f).isNull());
                QCOMPARE(lines.value(row, f).toDouble(), 0.0);
            }
            QCOMPARE(lines.rowState(row), RowSetModel::Inserted);
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// after the class.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_StockTakeGeneration)
#include "tst_StockTakeGeneration.moc"
