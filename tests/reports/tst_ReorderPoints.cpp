/*
 * Checks the rules behind reordering by calling ReorderPoints directly, without windows. A test
 * puts articles with chosen stock, minimum and maximum into a fresh shop, then compares the list,
 * the count and the shortfalls, which must agree on who is below the minimum. The receipt tests
 * follow those shortfalls into the header and lines of a purchase receipt. Dates are passed in and
 * not taken from the clock, so document numbers and reminder days come out the same on every run.
 */
#include "core/DocumentKinds.h"
#include "core/Settings.h"
#include "data/SchemaUpgrade.h"
#include "documents/framework/DocumentNumber.h"
#include "reports/ReorderPoints.h"
#include "reports/ReportFixture.h"
#include "support/TestShop.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

namespace {

// Fixes the receipt's date, its number and the reminder's days; other dates here are counted from
// it.
const QDate kDay(2024, 3, 5);

// An article with its stock and reorder points; a null QVariant leaves the column empty.
void addArticle(Database &db, const QString &code, double stock, const QVariant &minimum,
                const QVariant &maximum, const QVariant &price = 2.5,
                const QString &category = u"01"_s) {
    // The name and the barcode are derived from the code (A1 gives 商品A1 and 69A1), so a receipt
    // line can be checked for having copied the right article.
    insertRow(db, u"bm_sp"_s,
              {{u"BM"_s, code},
               {u"MC"_s, u"商品"_s + code},
               {u"TXM"_s, u"69"_s + code},
               {u"DW"_s, u"瓶"_s},
               {u"KCSL"_s, stock},
               {u"ZDKC"_s, minimum},
               {u"ZGKC"_s, maximum},
               {u"JJ"_s, price},
               {u"LB"_s, category}});
}

// Runs the statement with its values bound, as a window would, and keeps the order of the rows, so
// the sorting is tested too.
QStringList listedCodes(Database &db, const ListStatement &s) {
    QStringList out;
    QSqlQuery q = db.query(s.sql, s.values);
    while (q.next())
        out << q.value(u"BM"_s).toString();
    return out;
}

// A table name cannot be bound as a value, so it is joined into the text; the callers here pass
// fixed names.
int count(Database &db, const QString &table) {
    return db.scalar(u"SELECT COUNT(*) FROM "_s + table).toInt();
}

}  // namespace

// Reorder points of the articles: who is below the minimum, how much a reorder orders at which
// price, the receipt it writes, and the reminder at sign-in; on both engines.
class tst_ReorderPoints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An article is short when its stock is strictly under its minimum. The quantity then fills it
    // up to the larger of minimum and maximum.
    void shortfallFillsUpToTheMaximum_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<double>("ordered");  // 0: not below the minimum, not listed
        const QVariant none;
        // Without a minimum an article is never short, even with nothing in stock and a maximum of
        // 10.
        QTest::newRow("not watched") << 0.0 << none << QVariant(10.0) << 0.0;
        QTest::newRow("at the minimum") << 5.0 << QVariant(5.0) << QVariant(20.0) << 0.0;
        // 20 - 3 = 17: the order goes up to the maximum, not just to the 5 that triggered it.
        QTest::newRow("below, up to the maximum") << 3.0 << QVariant(5.0) << QVariant(20.0) << 17.0;
        QTest::newRow("below, no maximum: up to the minimum")
            << 3.0 << QVariant(5.0) << none << 2.0;
        // A maximum of 2 would leave the article short again, so the minimum wins: 5 - 1 = 4.
        QTest::newRow("maximum under the minimum") << 1.0 << QVariant(5.0) << QVariant(2.0) << 4.0;
        // A minimum of 0 is not the same as none: it catches oversold stock, and the order covers
        // the debt as well, 6 + 2.5 = 8.5.
        QTest::newRow("negative stock, minimum 0") << -2.5 << QVariant(0.0) << QVariant(6.0) << 8.5;
        QTest::newRow("zero stock, minimum 0") << 0.0 << QVariant(0.0) << QVariant(6.0) << 0.0;
        QTest::newRow("fractions") << 0.25 << QVariant(1.5) << QVariant(2.75) << 2.5;
    }
    void shortfallFillsUpToTheMaximum() {
        QFETCH(double, stock);
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, maximum);
        QFETCH(double, ordered);
        TestShop shop;
        addArticle(shop.db(), u"A1"_s, stock, minimum, maximum);
        addArticle(shop.db(), u"A2"_s, 100, 1.0, 10.0);  // well stocked
        // Zero can serve as the mark for "not short", because a short article always orders at
        // least the gap to its minimum, which is more than zero.
        const bool below = ordered > 0;
        QCOMPARE(listedCodes(shop.db(), ReorderPoints::belowMinimum()),
                 below ? QStringList{u"A1"_s} : QStringList{});
        QCOMPARE(ReorderPoints::countBelowMinimum(shop.db()), below ? 1 : 0);
        // The statement, the count and the shortfalls are three ways to the same answer and have
        // to agree.
        const QList<ReorderPoints::Shortfall> lines = ReorderPoints::shortfalls(shop.db());
        QCOMPARE(lines.size(), below ? 1 : 0);
        if (below)
            QCOMPARE(lines.first().quantity, ordered);
    }

    // JJ of the article; without one, the last approved purchase line's price; else nothing.
    void priceIsThePurchasePriceElseTheLastApprovedPurchase() {
        // A1 has its own price, and the 9.0 it was once bought at must not replace it. A2 has none
        // and takes the last approved purchase. A3 was never bought.
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, 0, 1.0, 2.0, 3.25);
        addArticle(db, u"A2"_s, 0, 1.0, 2.0, QVariant());
        addArticle(db, u"A3"_s, 0, 1.0, 2.0, QVariant());
        insertDocument(db, u"rkd_zb"_s, u"2024030100000001"_s, kDay.addDays(-4), u"T"_s);
        insertDocument(db, u"rkd_zb"_s, u"2024030200000001"_s, kDay.addDays(-3), u"T"_s);
        // The latest purchase is not approved, so its 8.0 for A2 must be passed over in favour of
        // 1.75 from the day before.
        insertDocument(db, u"rkd_zb"_s, u"2024030300000001"_s, kDay.addDays(-2), u"F"_s);
        const auto line = [&](const QString &id, const QString &code, double price) {
            insertRow(db, u"rkd_mx"_s, {{u"ID"_s, id}, {u"SPBM"_s, code}, {u"DJ"_s, price}});
        };
        line(u"2024030100000001"_s, u"A1"_s, 9.0);
        line(u"2024030100000001"_s, u"A2"_s, 1.5);
        line(u"2024030200000001"_s, u"A2"_s, 1.75);  // the last approved one
        line(u"2024030300000001"_s, u"A2"_s, 8.0);   // not approved
        const QList<ReorderPoints::Shortfall> lines = ReorderPoints::shortfalls(db);
        // A3 is still listed, at price 0: a missing price does not keep an article off the order.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).price, 3.25);
        QCOMPARE(lines.at(1).price, 1.75);
        QCOMPARE(lines.at(2).price, 0.0);
    }

    // A key selects its category and those whose codes begin with it. An empty key means no
    // restriction, while "%" leaves out articles without a category.
    void categoryNarrowsTheList_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("every article")
            << QString() << QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s};
        QTest::newRow("root: with a category") << u"%"_s << QStringList{u"A1"_s, u"A2"_s, u"A3"_s};
        QTest::newRow("category and its children") << u"01"_s << QStringList{u"A1"_s, u"A2"_s};
        QTest::newRow("a child") << u"0101"_s << QStringList{u"A2"_s};
        // Taken as a LIKE pattern, "0_" would also match 01 and 0101, so the key's own characters
        // have to be matched literally.
        QTest::newRow("_ is no wildcard") << u"0_"_s << QStringList{u"A3"_s};
    }
    void categoryNarrowsTheList() {
        QFETCH(QString, key);
        QFETCH(QStringList, listed);
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, 0, 1.0, 5.0, 1.0, u"01"_s);
        addArticle(db, u"A2"_s, 0, 1.0, 5.0, 1.0, u"0101"_s);
        addArticle(db, u"A3"_s, 0, 1.0, 5.0, 1.0, u"0_"_s);
        addArticle(db, u"A4"_s, 0, 1.0, 5.0, 1.0, u""_s);
        // Shares category 01 but has 9 against a minimum of 1, so a category filter that lost the
        // stock condition would let it through.
        addArticle(db, u"B1"_s, 9, 1.0, 5.0, 1.0, u"01"_s);  // stocked
        QCOMPARE(listedCodes(db, ReorderPoints::belowMinimum(key)), listed);
        QStringList ordered;
        // The order must cover just the articles the list shows for the same key, in the same
        // sequence.
        for (const ReorderPoints::Shortfall &s : ReorderPoints::shortfalls(db, key))
            ordered << s.code;
        QCOMPARE(ordered, listed);
    }

    // One unapproved receipt for the supplier, numbered as the purchase window numbers it.
    void reorderIsOneUnapprovedReceipt() {
        TestShop shop;
        Database &db = shop.db();
        insertRow(db, u"bm_ghs"_s, {{u"BM"_s, u"G1"_s}, {u"MC"_s, u"青岛啤酒厂"_s}});
        addArticle(db, u"A1"_s, 2, 5.0, 10.0, 2.5);   // 8 × 2.5
        addArticle(db, u"A2"_s, 0, 1.0, 3.0, 1.125);  // 3 × 1.125
        addArticle(db, u"A3"_s, 50, 5.0, 10.0, 9.0);  // stocked
        // Taken before the receipt is written, since afterwards the next number would be a
        // different one. That both agree also shows that asking for a number does not use it up.
        const QString expected = DocumentNumber::make(db, DocumentKinds::get(u"rkd"_s), kDay);
        const QString id = ReorderPoints::makePurchaseReceipt(db, u"G1"_s, {}, kDay);
        QCOMPARE(id, expected);
        QSqlQuery h = db.query(
            u"SELECT RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SF, QK, SH FROM rkd_zb WHERE ID = ?"_s,
            {id});
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toDate(), kDay);
        QCOMPARE(h.value(1).toString(), u"G1"_s);
        QCOMPARE(h.value(2).toString(), u"青岛啤酒厂"_s);
        QCOMPARE(h.value(3).toString(), shop.session().operatorName());
        QCOMPARE(h.value(4).toString(), shop.session().operatorName());
        // 8 of A1 and 3 of A2 make 11 pieces, at 20 + 3.375 = 23.375.
        QCOMPARE(h.value(5).toDouble(), 11.0);
        QCOMPARE(h.value(6).toDouble(), 23.375);
        // SF is 0 and QK carries the whole amount.
        QCOMPARE(h.value(7).toDouble(), 0.0);
        QCOMPARE(h.value(8).toDouble(), 23.375);
        QCOMPARE(h.value(9).toString(), u"F"_s);
        QSqlQuery l = db.query(
            u"SELECT SPBM, SPMC, TXM, DW, SL, DJ, JE FROM rkd_mx WHERE ID = ? ORDER BY SPBM"_s,
            {id});
        // Sorted by code, the lines must be A1 and A2 and then end, as A3 with 50 in stock is not
        // ordered.
        QVERIFY(l.next());
        QCOMPARE(l.value(0).toString(), u"A1"_s);
        QCOMPARE(l.value(1).toString(), u"商品A1"_s);
        QCOMPARE(l.value(2).toString(), u"69A1"_s);
        QCOMPARE(l.value(3).toString(), u"瓶"_s);
        QCOMPARE(l.value(4).toDouble(), 8.0);
        QCOMPARE(l.value(5).toDouble(), 2.5);
        QCOMPARE(l.value(6).toDouble(), 20.0);
        QVERIFY(l.next());
        QCOMPARE(l.value(0).toString(), u"A2"_s);
        QCOMPARE(l.value(6).toDouble(), 3.375);
        QVERIFY(!l.next());
        // Nothing is posted: the stock stays as it was until the receipt is approved.
        QCOMPARE(db.scalar(u"SELECT KCSL FROM bm_sp WHERE BM = ?"_s, {u"A1"_s}).toDouble(), 2.0);
        // A second reorder the same day takes the next number.
        const QString second = ReorderPoints::makePurchaseReceipt(db, u"G1"_s, {}, kDay);
        // The numbers share their first 11 characters, and the last five count up by one. The
        // second receipt comes about at all because an unapproved one leaves the stock unchanged,
        // so the same articles are still short.
        QCOMPARE(second.left(11), id.left(11));
        QCOMPARE(second.right(5).toInt(), id.right(5).toInt() + 1);
    }

    // Two different outcomes write nothing: with no article short the call returns an empty
    // number, while an unknown supplier raises DbError.
    void reorderWritesNothingWhenNothingIsWanted_data() {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<bool>("below");
        QTest::addColumn<bool>("throws");
        QTest::newRow("nothing below the minimum") << u"G1"_s << false << false;
        QTest::newRow("unknown supplier") << u"G9"_s << true << true;
        // Joined into the SQL text, this code would make the condition true for every supplier.
        // Bound as a value, it is just a code that nobody has.
        QTest::newRow("supplier code as text, not SQL") << u"G1' OR '1'='1"_s << true << true;
    }
    void reorderWritesNothingWhenNothingIsWanted() {
        QFETCH(QString, supplier);
        QFETCH(bool, below);
        QFETCH(bool, throws);
        TestShop shop;
        Database &db = shop.db();
        insertRow(db, u"bm_ghs"_s, {{u"BM"_s, u"G1"_s}, {u"MC"_s, u"供货商一"_s}});
        addArticle(db, u"A1"_s, below ? 0 : 9, 5.0, 10.0);
        bool thrown = false;
        QString id;
        try {
            // When the call throws, the assignment does not happen and id stays empty, so one
            // check below serves both outcomes.
            id = ReorderPoints::makePurchaseReceipt(db, supplier, {}, kDay);
        } catch (const DbError &) {
            thrown = true;
        }
        QCOMPARE(thrown, throws);
        QVERIFY(id.isEmpty());
        // Both tables are counted, so neither a header without lines nor lines without a header
        // can be left behind.
        QCOMPARE(count(db, u"rkd_zb"_s), 0);
        QCOMPARE(count(db, u"rkd_mx"_s), 0);
    }

    // The count is what a sign-in has to tell, and 0 means silence. With two articles short it is
    // 2, then 0 on the same day, then 2 again on the next.
    void reminderTellsOnceADay_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("below");
        QTest::addColumn<QList<int>>("told");  // sign-ins: kDay, kDay, the next day
        QTest::newRow("on") << true << 2 << QList<int>{2, 0, 2};
        QTest::newRow("off") << false << 2 << QList<int>{0, 0, 0};
        QTest::newRow("none below") << true << 0 << QList<int>{0, 0, 0};
    }
    void reminderTellsOnceADay() {
        QFETCH(bool, on);
        QFETCH(int, below);
        QFETCH(QList<int>, told);
        TestShop shop;
        Database &db = shop.db();
        Settings settings;
        settings.setReorderReminder(on);
        // reminderCount is given only the database and the day, so the switch reaches it through
        // the saved settings.
        QVERIFY(settings.save());
        for (int i = 0; i < 3; ++i)
            addArticle(db, u"A%1"_s.arg(i), i < below ? 0 : 9, 5.0, 10.0);
        const QList<QDate> days{kDay, kDay, kDay.addDays(1)};
        QList<int> counts;
        // The order matters: each call depends on the day the earlier ones left behind.
        for (const QDate &day : days)
            counts << ReorderPoints::reminderCount(db, day);
        QCOMPARE(counts, told);
        QCOMPARE(ReorderPoints::reminderText(2), u"有2种商品低于最低库存，请及时补货！"_s);
    }

    // Account sets made before reorder points get the two columns, empty, on opening.
    void upgradeAddsTheReorderColumns() {
        TestShop shop;
        Database &db = shop.db();
        // Starts with both points filled in. Dropping the columns loses them, which gives a table
        // as it was before the upgrade.
        addArticle(db, u"A1"_s, 3, 5.0, 10.0);
        db.exec(u"ALTER TABLE bm_sp DROP COLUMN ZDKC"_s);
        db.exec(u"ALTER TABLE bm_sp DROP COLUMN ZGKC"_s);
        QVERIFY(SchemaUpgrade::needed(db));
        SchemaUpgrade::run(db);
        // The upgrade must satisfy its own test, or it would be called for again at each opening.
        QVERIFY(!SchemaUpgrade::needed(db));
        QSqlQuery q = db.query(u"SELECT ZDKC, ZGKC, KCSL FROM bm_sp WHERE BM = ?"_s, {u"A1"_s});
        QVERIFY(q.next());
        // The new columns have to be NULL: a 0 would count as a minimum and list the article once
        // its stock went negative.
        QVERIFY(q.value(0).isNull());
        QVERIFY(q.value(1).isNull());
        // The stock of 3 shows that the existing data came through the upgrade.
        QCOMPARE(q.value(2).toDouble(), 3.0);
        QCOMPARE(ReorderPoints::countBelowMinimum(db), 0);
    }
};

// Generates the main function that runs the class on both database engines, so the SQL above has
// to give the same results on each.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_ReorderPoints)
#include "tst_ReorderPoints.moc"
