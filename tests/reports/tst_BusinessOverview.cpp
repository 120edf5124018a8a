#include "reports/BusinessOverview.h"
#include "reports/ProfitReport.h"
#include "reports/ReportFixture.h"
#include "support/TestShop.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

namespace {

const QDate kToday(2024, 3, 20);

// A sale (or a return, on the xtd tables) with its lines: code, quantity, amount, margin.
struct Line {
    QString code;
    double quantity;
    double amount;
    double margin;
};
void addDocument(Database &db, const QString &kind, const QString &id, const QDate &day,
                 const QString &sh, const QList<Line> &lines) {
    double total = 0;
    double margin = 0;
    for (const Line &l : lines) {
        insertRow(db, kind + u"_mx"_s,
                  {{u"ID"_s, id},
                   {u"SPBM"_s, l.code},
                   {u"SPMC"_s, u"商品"_s + l.code},
                   {u"SL"_s, l.quantity},
                   {u"JE"_s, l.amount},
                   {u"ML"_s, l.margin}});
        total += l.amount;
        margin += l.margin;
    }
    insertDocument(db, kind + u"_zb"_s, id, day, sh, {{u"ZJE"_s, total}, {u"ZML"_s, margin}});
}

void seed(Database &db) {
    insertRow(db, u"bm_splb"_s, {{u"BM"_s, u"01"_s}, {u"MC"_s, u"饮料"_s}});
    insertRow(db, u"bm_splb"_s, {{u"BM"_s, u"02"_s}, {u"MC"_s, u"零食"_s}});
    const QStringList categories{u"01"_s, u"01"_s, u"02"_s, u""_s};
    for (int i = 0; i < categories.size(); ++i)
        insertRow(db, u"bm_sp"_s,
                  {{u"BM"_s, u"A%1"_s.arg(i + 1)},
                   {u"MC"_s, u"商品A%1"_s.arg(i + 1)},
                   {u"LB"_s, categories.at(i)}});
    addDocument(db, u"xsd"_s, u"S1"_s, kToday, u"T"_s, {{u"A1"_s, 2, 20, 6}, {u"A2"_s, 1, 5, 1}});
    addDocument(db, u"xsd"_s, u"S2"_s, kToday.addDays(-1), u"T"_s,
                {{u"A3"_s, 4, 40, 10}, {u"A1"_s, 1, 10, 3}});
    addDocument(db, u"xsd"_s, u"S3"_s, kToday.addDays(-7), u"T"_s, {{u"A4"_s, 3, 12.5, 2.5}});
    addDocument(db, u"xsd"_s, u"S4"_s, kToday.addDays(-2), u"F"_s, {{u"A2"_s, 50, 500, 100}});
    addDocument(db, u"xsd"_s, u"S5"_s, kToday.addDays(-40), u"T"_s, {{u"A2"_s, 9, 90, 9}});
    addDocument(db, u"xtd"_s, u"R1"_s, kToday.addDays(-1), u"T"_s, {{u"A3"_s, 3, 30, 7.5}});
    addDocument(db, u"xtd"_s, u"R2"_s, kToday, u"F"_s, {{u"A1"_s, 2, 20, 6}});
    // Other kinds the profit report reads, which are no sales.
    insertDocument(db, u"rkd_zb"_s, u"P1"_s, kToday, u"T"_s, {{u"ZJE"_s, 300.0}});
    insertDocument(db, u"zcd_zb"_s, u"Z1"_s, kToday, QVariant(), {{u"JE"_s, 11.0}});
}

}  // namespace

// 经营概况: its sales, cost and profit are those of the profit report; its best sellers and its
// comparison of days; on both engines.
class tst_BusinessOverview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresAgreeWithTheProfitReport_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("the default 30 days") << kToday.addDays(-29) << kToday;
        QTest::newRow("one day with a return") << kToday.addDays(-1) << kToday.addDays(-1);
        QTest::newRow("two months") << kToday.addDays(-60) << kToday;
        QTest::newRow("no documents") << kToday.addDays(1) << kToday.addDays(5);
    }
    void figuresAgreeWithTheProfitReport() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        TestShop shop;
        seed(shop.db());
        const ProfitFigures report = ProfitReport::compute(shop.db(), from, to);
        const OverviewFigures f = BusinessOverview::compute(shop.db(), from, to, kToday);
        QCOMPARE(f.total.sales, report[5] - report[12]);
        QCOMPARE(f.total.profit, report[22]);
        QCOMPARE(f.total.cost, f.total.sales - f.total.profit);
        // Every day of the range is there, and the days add up to the range.
        QCOMPARE(f.days.size(), from.daysTo(to) + 1);
        double sales = 0;
        double profit = 0;
        for (const DayResult &d : f.days) {
            const ProfitFigures day = ProfitReport::compute(shop.db(), d.day, d.day);
            QCOMPARE(d.sales, day[5] - day[12]);
            QCOMPARE(d.profit, day[22]);
            sales += d.sales;
            profit += d.profit;
        }
        QCOMPARE(sales, f.total.sales);
        QCOMPARE(profit, f.total.profit);
    }

    void daysBesideEachOther() {
        TestShop shop;
        seed(shop.db());
        const OverviewFigures f =
            BusinessOverview::compute(shop.db(), kToday.addDays(-29), kToday, kToday);
        QCOMPARE(f.today.sales, 25.0);  // the unapproved return does not count
        QCOMPARE(f.today.profit, 7.0);
        QCOMPARE(f.today.cost, 18.0);
        QCOMPARE(f.yesterday.sales, 20.0);  // 50 sold, 30 returned
        QCOMPARE(f.yesterday.profit, 5.5);
        QCOMPARE(f.lastWeek.sales, 12.5);
        QCOMPARE(f.lastWeek.cost, 10.0);
        QCOMPARE(f.total.sales, 57.5);
    }

    // Approved sales less approved returns in the range, highest first; categories by the
    // article's own category, articles without one under 无类别.
    void bestSellersNetOfReturns() {
        TestShop shop;
        seed(shop.db());
        const OverviewFigures f =
            BusinessOverview::compute(shop.db(), kToday.addDays(-29), kToday, kToday);
        QStringList articles;
        for (const BestSeller &b : f.articles)
            articles << u"%1 %2 %3"_s.arg(b.code, b.name).arg(b.amount);
        QCOMPARE(articles, (QStringList{u"A1 商品A1 30"_s, u"A4 商品A4 12.5"_s, u"A3 商品A3 10"_s,
                                        u"A2 商品A2 5"_s}));
        QCOMPARE(f.articles.first().quantity, 3.0);
        QStringList categories;
        for (const BestSeller &b : f.categories)
            categories << u"%1 %2 %3"_s.arg(b.code, b.name).arg(b.amount);
        QCOMPARE(categories, (QStringList{u"01 饮料 35"_s, u" 无类别 12.5"_s, u"02 零食 10"_s}));
    }

    void bestSellersStopAtTen() {
        TestShop shop;
        Database &db = shop.db();
        QList<Line> lines;
        for (int i = 1; i <= 12; ++i)
            lines << Line{u"B%1"_s.arg(i, 2, 10, QChar(u'0')), 1, double(i % 6), 0};
        addDocument(db, u"xsd"_s, u"S1"_s, kToday, u"T"_s, lines);
        const OverviewFigures f = BusinessOverview::compute(db, kToday, kToday, kToday);
        QStringList codes;
        for (const BestSeller &b : f.articles)
            codes << b.code;
        // Equal amounts by code; the two lines of amount 0 (B06, B12) are what is cut.
        QCOMPARE(codes, (QStringList{u"B05"_s, u"B11"_s, u"B04"_s, u"B10"_s, u"B03"_s, u"B09"_s,
                                     u"B02"_s, u"B08"_s, u"B01"_s, u"B07"_s}));
        // Articles not in bm_sp keep the name they were sold under and count as 无类别.
        QCOMPARE(f.articles.first().name, u"商品B05"_s);
        QCOMPARE(f.categories.size(), 1);
        QCOMPARE(f.categories.first().name, u"无类别"_s);
        QCOMPARE(f.categories.first().amount, 30.0);
        QCOMPARE(f.categories.first().quantity, 12.0);
    }

    // A catalogue of some hundreds of articles, sold here and there: each sale counts once in
    // its article's category, wherever the article stands in the catalogue.
    void categoriesOverAWholeCatalogue() {
        TestShop shop;
        Database &db = shop.db();
        const QStringList categoryOf{u"01"_s, u"02"_s, QString()};
        {
            Transaction tx(db);
            for (int i = 1; i <= 300; ++i)
                db.exec(u"INSERT INTO bm_sp (BM, MC, LB) VALUES (?, ?, ?)"_s,
                        {u"C%1"_s.arg(i, 3, 10, QChar(u'0')), u"商品"_s,
                         categoryOf.at(i % 3).isNull() ? QVariant() : QVariant(categoryOf.at(i % 3))});
            tx.commit();
        }
        QList<Line> lines{{u"GONE"_s, 1, 7, 0}};  // no longer in the catalogue: 无类别
        QHash<QString, double> expected{{QString(), 7}};
        for (int i : {1, 63, 64, 65, 128, 129, 200, 299, 300}) {
            lines << Line{u"C%1"_s.arg(i, 3, 10, QChar(u'0')), 1, double(i), 0};
            expected[categoryOf.at(i % 3)] += i;
        }
        addDocument(db, u"xsd"_s, u"S1"_s, kToday, u"T"_s, lines);
        const OverviewFigures f = BusinessOverview::compute(db, kToday, kToday, kToday);
        QHash<QString, double> got;
        for (const BestSeller &b : f.categories)
            got.insert(b.code, b.amount);
        QCOMPARE(got, expected);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_BusinessOverview)
#include "tst_BusinessOverview.moc"
