/*
 * Runs the report queries against small seeded shops and compares the rows and sums they give with
 * figures worked out by hand. Each test makes its own local TestShop and stores its documents
 * there before it asks for a report. The list tests turn a filter into a statement, read it back
 * through listed() and check the footer with the matching totals(), so rows and sums are held to
 * the same selection. The paged line list goes through a RowSetModel instead, and the profit and
 * cash tests read numbered boxes from a computed figures object.
 */
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "reports/ListReports.h"
#include "reports/ProfitReport.h"
#include "reports/ReportFixture.h"
#include "reports/StockDetail.h"
#include "support/TestShop.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// QTest::addColumn and QFETCH carry their values by metatype, so both enums are declared as such.
// The macro specialises a Qt template and therefore has to stand outside the namespaces, with the
// qualified names.
Q_DECLARE_METATYPE(qimora::ApprovalFilter)
Q_DECLARE_METATYPE(qimora::DebtFilter)

namespace {

// Both ends belong to the range. The paged test also counts on its length: kFrom plus 30 days is
// kTo, so day offsets 0 to 30 are inside and kTo plus one day is the first date outside.
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

// The name has to be one that listReportMember() knows. The assertion stops a debug build at an
// unknown name, before the pointer is dereferenced.
const ListReportMember &member(const QString &className) {
    const ListReportMember *m = listReportMember(className);
    Q_ASSERT(m);
    return *m;
}

// The IDs (and the approval texts) a statement lists, in its order.
QStringList listed(Database &db, const ListStatement &s, const QString &field = u"ID"_s) {
    QStringList out;
    // A statement flagged this way is never sent to the database: the flag alone stands for an
    // empty result, and its SQL is not looked at.
    if (s.matchesNothing)
        return out;
    QSqlQuery q = db.query(s.sql, s.values);
    // Rows are appended as they arrive, so a comparison with an expected list checks the order
    // too, not just the set of documents.
    while (q.next())
        out << q.value(field).toString();
    return out;
}

}  // namespace

// The widget-free report queries: what the document lists, line lists, stock detail, profit and
// cash reports list and sum, on both engines.
class tst_ReportQueries : public QObject {
    Q_OBJECT

    // Sales dated around the range: before it, on both ends, inside, after it.
    static void seedSales(Database &db) {
        // The amounts are chosen so that a wrong boundary shows in the sum. The range holds 10.5 +
        // 20.25 + 30 = 60.75; letting S0 in would make it 61.75, letting S4 in 1060.75.
        insertDocument(db, u"xsd_zb"_s, u"S0"_s, kFrom.addDays(-1), u"T"_s,
                       {{u"ZJE"_s, 1.0}, {u"QK"_s, 0.0}});
        insertDocument(db, u"xsd_zb"_s, u"S1"_s, kFrom, u"F"_s,
                       {{u"ZJE"_s, 10.5}, {u"QK"_s, 10.0}, {u"KHMC"_s, u"张三"_s}});
        // The one document with an empty approval mark, and the only one inside the range that
        // owes nothing. It separates "not marked T" from "marked F" in the filter rows.
        insertDocument(db, u"xsd_zb"_s, u"S2"_s, kFrom.addDays(9), u""_s,
                       {{u"ZJE"_s, 20.25}, {u"QK"_s, 0.0}});
        insertDocument(db, u"xsd_zb"_s, u"S3"_s, kTo, u"T"_s, {{u"ZJE"_s, 30.0}, {u"QK"_s, 5.0}});
        insertDocument(db, u"xsd_zb"_s, u"S4"_s, kTo.addDays(1), u"T"_s,
                       {{u"ZJE"_s, 1000.0}, {u"QK"_s, 0.0}});
    }

private Q_SLOTS:
    // Each row names the documents of seedSales() that must remain. Within the range S1 is F and
    // owes 10, S2 has an empty mark and owes 0, S3 is T and owes 5.
    void documentListFilters_data() {
        QTest::addColumn<ApprovalFilter>("approval");
        QTest::addColumn<DebtFilter>("debt");
        QTest::addColumn<QStringList>("ids");
        const auto A = ApprovalFilter::All;
        QTest::newRow("both range ends included")
            << A << DebtFilter::All << QStringList{u"S1"_s, u"S2"_s, u"S3"_s};
        // A document with an empty mark is not approved, but "未审核" asks for the mark "F".
        QTest::newRow("未审核 lists F, not an empty mark")
            << ApprovalFilter::Unapproved << DebtFilter::All << QStringList{u"S1"_s};
        QTest::newRow("已审核") << ApprovalFilter::Approved << DebtFilter::All
                                << QStringList{u"S3"_s};
        // The two filters narrow each other: S1 and S3 owe, but only S3 is approved as well, so S1
        // must drop out.
        QTest::newRow("欠款单据 with 已审核")
            << ApprovalFilter::Approved << DebtFilter::Owing << QStringList{u"S3"_s};
        QTest::newRow("欠款单据") << A << DebtFilter::Owing << QStringList{u"S1"_s, u"S3"_s};
        QTest::newRow("未欠款单据") << A << DebtFilter::Settled << QStringList{u"S2"_s};
    }
    void documentListFilters() {
        QFETCH(ApprovalFilter, approval);
        QFETCH(DebtFilter, debt);
        QFETCH(QStringList, ids);
        TestShop shop;
        seedSales(shop.db());
        const ListFilter filter{kFrom, kTo, approval, debt};
        // The statement is run as built and the IDs are compared in order, so the rows must also
        // come by ascending date: S1, S2, S3.
        QCOMPARE(listed(shop.db(), ListReports::rows(member(u"Tbbxsd"_s), filter)), ids);
    }

    void documentListShowsApprovalTextAndTotals() {
        TestShop shop;
        seedSales(shop.db());
        const ListReportMember &m = member(u"Tbbxsd"_s);
        const ListFilter filter{kFrom, kTo};
        // The SH column comes back as display text, not as the stored mark. S2 with its empty mark
        // reads 未审核 like S1, although the 未审核 filter would not list it.
        QCOMPARE(listed(shop.db(), ListReports::rows(m, filter), u"SH"_s),
                 (QStringList{u"未审核"_s, u"未审核"_s, u"已审核"_s}));
        // The footer is computed separately from the rows and has to cover the same three
        // documents: ZJE 10.5 + 20.25 + 30 = 60.75 and QK 10 + 0 + 5 = 15.
        const ListTotals t = ListReports::totals(shop.db(), m, filter);
        QCOMPARE(t.rows, 3);
        QCOMPARE(t.sums.value(u"ZJE"_s), 60.75);
        QCOMPARE(t.sums.value(u"QK"_s), 15.0);
        QCOMPARE(ListReports::countText(t.rows), u"合计:(3条)"_s);
    }

    void startAfterEndListsNothing() {
        TestShop shop;
        seedSales(shop.db());
        for (const ListReportMember *m : {&member(u"Tbbxsd"_s), &member(u"Tbbxsdmx"_s)}) {
            // With the ends swapped a date would have to be on or after 31 March and on or before
            // 1 March. None is, so S1 to S3 must vanish from the list and from the footer, and the
            // ends must not be put back in order silently.
            const ListFilter reversed{kTo, kFrom};
            QVERIFY(listed(shop.db(), ListReports::rows(*m, reversed)).isEmpty());
            QCOMPARE(ListReports::totals(shop.db(), *m, reversed).rows, 0);
        }
    }

    // The stock-take has no debt column: the debt filter lists nothing and raises nothing.
    void debtFilterOnStockTakesListsNothing() {
        TestShop shop;
        insertDocument(shop.db(), u"pdd_zb"_s, u"P1"_s, kFrom, u"T"_s, {{u"ZJE"_s, 3.0}});
        const ListReportMember &m = member(u"Tbbpdd"_s);
        // Without a debt filter P1 is listed, which shows that the empty results below come from
        // the debt filter and not from the date or the approval mark.
        QCOMPARE(listed(shop.db(), ListReports::rows(m, {kFrom, kTo})), QStringList{u"P1"_s});
        for (DebtFilter debt : {DebtFilter::Owing, DebtFilter::Settled}) {
            const ListFilter filter{kFrom, kTo, ApprovalFilter::All, debt};
            // The flag is set while the statement is built, so no SQL naming a debt column gets
            // run. The totals have to come to the same answer by themselves: zero rows and no
            // database error.
            QVERIFY(ListReports::rows(m, filter).matchesNothing);
            QCOMPARE(ListReports::totals(shop.db(), m, filter).rows, 0);
        }
    }

    // Lines of approved documents dated in the range only; a settlement line lists under the
    // receipt's own number.
    void lineListsTakeApprovedDocumentsOfTheRange() {
        TestShop shop;
        Database &db = shop.db();
        // A is approved on the last day of the range, U lies inside but is not approved, O is
        // approved one day too late. Only the lines of A may count.
        insertDocument(db, u"xsd_zb"_s, u"A"_s, kTo, u"T"_s);
        insertDocument(db, u"xsd_zb"_s, u"U"_s, kFrom, u"F"_s);
        insertDocument(db, u"xsd_zb"_s, u"O"_s, kTo.addDays(1), u"T"_s);
        const auto line = [&](const QString &id, const QString &code, double sl, double je) {
            insertRow(db, u"xsd_mx"_s,
                      {{u"ID"_s, id}, {u"SPBM"_s, code}, {u"SL"_s, sl}, {u"JE"_s, je}});
        };
        // The lines of A give SL 2 + 1 = 3 and JE 5.5 + 3 = 8.5. The lines of U and O carry much
        // larger figures, so either one slipping in would change both sums and the row count of 2.
        line(u"A"_s, u"P1"_s, 2, 5.5);
        line(u"A"_s, u"P2"_s, 1, 3.0);
        line(u"U"_s, u"P1"_s, 7, 70.0);
        line(u"O"_s, u"P1"_s, 9, 90.0);
        const ListReportMember &m = member(u"Tbbxsdmx"_s);
        QStringList codes = listed(db, ListReports::rows(m, {kFrom, kTo}), u"SPBM"_s);
        codes.sort();  // lines come in the order the database returns them
        QCOMPARE(codes, (QStringList{u"P1"_s, u"P2"_s}));
        const ListTotals t = ListReports::totals(db, m, {kFrom, kTo});
        QCOMPARE(t.rows, 2);
        QCOMPARE(t.sums.value(u"SL"_s), 3.0);
        QCOMPARE(t.sums.value(u"JE"_s), 8.5);

        insertDocument(db, u"skd_zb"_s, u"K1"_s, kFrom, u"T"_s, {{u"SS"_s, 8.5}});
        // The settlement line carries two numbers, K1 as its own ID and A as the sale it settles.
        // The list must show K1 in the ID column.
        insertRow(db, u"skd_mx"_s,
                  {{u"ID"_s, u"K1"_s},
                   {u"DJLX"_s, u"销售出库单"_s},
                   {u"DJ_ID"_s, u"A"_s},
                   {u"BCSK"_s, 8.5}});
        QCOMPARE(listed(db, ListReports::rows(member(u"Tbbskdmx"_s), {kFrom, kTo})),
                 QStringList{u"K1"_s});
    }

    // A line list read in pages of documents on a server lists every line once, in order of the
    // documents' date and number and each document's lines as stored, with the footer's totals;
    // documents without lines (the first three days, more than a first page) end nothing.
    void lineListReadInPagesListsEveryLineInOrder() {
        TestShop shop;
        Database &db = shop.db();
        QStringList expected;
        const int documents = 1250;  // three pages of documents
        // Guards the premise of the test: if the page sizes grow past 1250 documents in the first
        // two reads, a third page is no longer needed and the document count here has to be
        // raised.
        QVERIFY(documents > RowSetReader::kFirstGroups + RowSetReader::kGroups);
        {
            // All the inserts share one transaction, which spares a commit for each of the many
            // rows. It has to be committed before the block ends, since an uncommitted Transaction
            // is rolled back.
            Transaction tx(db);
            const auto header = [&](const QString &id, const QDate &rq, const QString &sh) {
                db.exec(u"INSERT INTO xsd_zb (ID, RQ, SH) VALUES (?, ?, ?)"_s, {id, rq, sh});
            };
            const auto line = [&](const QString &id, const QString &code, double je) {
                db.exec(u"INSERT INTO xsd_mx (ID, SPBM, SL, JE) VALUES (?, ?, 1, ?)"_s,
                        {id, code, je});
            };
            // Stored latest day first, so neither the order of storing nor that of the numbers
            // alone is the list's order; a day's numbers ascending, their lines in code order
            // descending.
            for (int day = 30; day >= 0; --day) {
                // Stepping by 31 puts number i on day i % 31, so each document is stored once.
                // Days 0 to 9 get 41 documents and the others 40, which leaves 3 x 41 = 123
                // documents without lines at the start of the list.
                for (int i = day; i < documents; i += 31) {
                    const QString id = u"D%1"_s.arg(i, 5, 10, QChar(u'0'));
                    header(id, kFrom.addDays(day), u"T"_s);
                    // A document gets i % 3 lines, written from the highest code down. D00005 gets
                    // P2 with 5.5 and then P1 with 5.25; D00036, also on day 5, gets none, so
                    // empty documents occur between filled ones too.
                    for (int n = day < 3 ? 0 : i % 3; n > 0; --n)
                        line(id, u"P%1"_s.arg(n), i + n / 4.0);
                }
            }
            // U1 is unapproved inside the range and O1 is approved the day after it. Neither goes
            // into the expected list, and a line of either would add 1000 to JE.
            header(u"U1"_s, kFrom, u"F"_s);
            line(u"U1"_s, u"P9"_s, 1000);
            header(u"O1"_s, kTo.addDays(1), u"T"_s);
            line(u"O1"_s, u"P9"_s, 1000);
            tx.commit();
            // The same loops with the days ascending give the list's order: date, then number,
            // then the lines as they were stored, P2 before P1.
            for (int day = 0; day <= 30; ++day)
                for (int i = day; i < documents; i += 31)
                    for (int n = day < 3 ? 0 : i % 3; n > 0; --n)
                        expected << u"D%1/P%2"_s.arg(i, 5, 10, QChar(u'0')).arg(n);
        }
        // The headers and lines went in by plain INSERT, so the kept sums per day have to be made
        // from them before the totals below are asked for.
        ReportSums::rebuild(db);

        const ListReportMember &m = member(u"Tbbxsdmx"_s);
        RowSetModel model;
        model.setColumns(m.rowSetColumns());
        model.setIncrementalLoading(true);
        model.loadGrouped(db, ListReports::lineRows(m, {kFrom, kTo}));
        // With incremental loading rowCount() covers just the rows read so far, so the remaining
        // pages are fetched before the rows are compared.
        model.fetchAll();
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r)
            shown << model.value(r, u"ID"_s).toString() + u'/' + model.value(r, u"SPBM"_s).toString();
        QCOMPARE(shown, expected);
        const ListTotals t = ListReports::totals(db, m, {kFrom, kTo});
        QCOMPARE(t.rows, int(expected.size()));
        // Each JE is a whole number plus a quarter, a half or nothing, which a double holds
        // exactly, so the model and the database reach the same sum in whatever order they add.
        // Each line has SL 1, so the SL sum equals the number of lines.
        QCOMPARE(t.sums.value(u"JE"_s), model.sum(u"JE"_s));
        QCOMPARE(t.sums.value(u"SL"_s), double(expected.size()));

        // A range without documents lists nothing.
        model.loadGrouped(db, ListReports::lineRows(m, {kTo.addDays(5), kTo.addDays(9)}));
        // The model still held the full list before this load, so a count of zero also shows that
        // loading replaces the earlier rows instead of adding to them.
        model.fetchAll();
        QCOMPARE(model.rowCount(), 0);
    }

    void stockDetailLists_data() {
        QTest::addColumn<QString>("category");  // empty: the box was clicked (every category)
        QTest::addColumn<bool>("showZero");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<double>("kcje");
        // The prefix 01 takes A1, A2 and A3, whose category is 0101. A2 has no stock and is left
        // out, and the amounts give -30 + 50 = 20.
        QTest::newRow("negative stock listed, zero not")
            << u"01"_s << false << QStringList{u"A1"_s, u"A3"_s} << 20.0;
        QTest::newRow("zero listed when ticked")
            << u"01"_s << true << QStringList{u"A1"_s, u"A2"_s, u"A3"_s} << 20.0;
        // The value % takes articles with any category. A5 has an empty one and stays out, so the
        // sum is -30 + 50 + 2 = 22 without its 7.
        QTest::newRow("root: every category, none without")
            << u"%"_s << false << QStringList{u"A1"_s, u"A3"_s, u"A4"_s} << 22.0;
        // Read as a pattern, 0_ would match 01 and 02 as well and list A1 to A4. Only A6 really
        // has a category beginning with these two characters, and it shows because zero stock is
        // asked for.
        QTest::newRow("category code is a prefix, not a pattern")
            << u"0_"_s << true << QStringList{u"A6"_s} << 0.0;
        QTest::newRow("ticking lists every article")
            << QString() << true
            << QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s, u"A5"_s, u"A6"_s} << 29.0;
        QTest::newRow("unticking lists every article in stock")
            << QString() << false << QStringList{u"A1"_s, u"A3"_s, u"A4"_s, u"A5"_s} << 29.0;
    }
    void stockDetailLists() {
        QFETCH(QString, category);
        QFETCH(bool, showZero);
        QFETCH(QStringList, codes);
        QFETCH(double, kcje);
        TestShop shop;
        const auto article = [&](const QString &bm, const QString &lb, double kcsl, double kcje) {
            insertRow(shop.db(), u"bm_sp"_s,
                      {{u"BM"_s, bm}, {u"LB"_s, lb}, {u"KCSL"_s, kcsl}, {u"KCJE"_s, kcje}});
        };
        article(u"A1"_s, u"01"_s, -3, -30);
        article(u"A2"_s, u"01"_s, 0, 0);
        article(u"A3"_s, u"0101"_s, 5, 50);
        article(u"A4"_s, u"02"_s, 2, 2);
        article(u"A5"_s, u""_s, 7, 7);
        article(u"A6"_s, u"0_"_s, 0, 0);
        // A null string, not merely an empty one, selects allRows(), which takes A5 without a
        // category too: -30 + 50 + 2 + 7 = 29.
        const ListStatement s = category.isNull() ? StockDetail::allRows(showZero)
                                                  : StockDetail::categoryRows(category, showZero);
        QCOMPARE(listed(shop.db(), s, u"BM"_s), codes);
        const ListTotals t = StockDetail::totals(shop.db(), s);
        QCOMPARE(t.rows, int(codes.size()));
        QCOMPARE(t.sums.value(u"KCJE"_s), kcje);
    }

    // Every figure of the profit report on a small account set, worked by hand.
    void profitFiguresOfARange() {
        TestShop shop;
        Database &db = shop.db();
        const QDate mid(2024, 3, 15);
        // R1 fills boxes 1 to 3, with 600 paid and 400 owed making up the 1000. R2 is not
        // approved, so its 50 must appear in no box.
        insertDocument(db, u"rkd_zb"_s, u"R1"_s, kFrom, u"T"_s,
                       {{u"ZJE"_s, 1000.0}, {u"SF"_s, 600.0}, {u"QK"_s, 400.0}});
        insertDocument(db, u"rkd_zb"_s, u"R2"_s, kFrom, u"F"_s, {{u"ZJE"_s, 50.0}});
        // A return whose margin is negative makes the profit larger than the sales margin.
        insertDocument(db, u"xtd_zb"_s, u"X1"_s, kTo, u"T"_s,
                       {{u"ZJE"_s, 80.0}, {u"SF"_s, 80.0}, {u"QK"_s, 0.0}, {u"ZML"_s, -5.0}});
        // An expense is stored without an approval mark and still counts, as does the other income
        // I1 below.
        insertDocument(db, u"zcd_zb"_s, u"Z1"_s, mid, {}, {{u"JE"_s, 30.0}, {u"XM"_s, u"房租"_s}});
        insertDocument(db, u"thd_zb"_s, u"T1"_s, mid, u"T"_s,
                       {{u"ZJE"_s, 200.0}, {u"SS"_s, 150.0}, {u"QK"_s, 50.0}});
        // A recharge counts whole, approved or not.
        insertDocument(db, u"czd_zb"_s, u"C1"_s, mid, u"F"_s, {{u"JE"_s, 300.0}});
        insertDocument(db, u"xsd_zb"_s, u"S1"_s, kFrom, u"T"_s,
                       {{u"ZJE"_s, 500.0},
                        {u"SK"_s, 450.0},
                        {u"SS"_s, 450.0},
                        {u"QK"_s, 50.0},
                        {u"ZML"_s, 120.0}});
        // 3.50 paid with 5.00: the shop keeps 3.50, the 1.50 change went back.
        insertDocument(db, u"xsd_zb"_s, u"S4"_s, mid, u"T"_s,
                       {{u"ZJE"_s, 3.5},
                        {u"SK"_s, 3.5},
                        {u"ZL"_s, 1.5},
                        {u"SS"_s, 5.0},
                        {u"QK"_s, 0.0},
                        {u"ZML"_s, 1.0}});
        // S2 is unapproved and S3 is dated a day late. Their figures are unlike the others, so the
        // box that wrongly takes one in can be told from its value.
        insertDocument(db, u"xsd_zb"_s, u"S2"_s, kFrom, u"F"_s,
                       {{u"ZJE"_s, 999.0}, {u"SK"_s, 999.0}, {u"SS"_s, 999.0}, {u"ZML"_s, 999.0}});
        insertDocument(db, u"xsd_zb"_s, u"S3"_s, kTo.addDays(1), u"T"_s,
                       {{u"ZJE"_s, 77.0}, {u"SK"_s, 77.0}, {u"SS"_s, 77.0}, {u"ZML"_s, 7.0}});
        insertDocument(db, u"srd_zb"_s, u"I1"_s, mid, {}, {{u"JE"_s, 40.0}, {u"XM"_s, u"废品"_s}});
        insertDocument(db, u"fkd_zb"_s, u"F1"_s, mid, u"T"_s, {{u"SS"_s, 250.0}});
        // A receipt paid wholly from stored value: deduction, not cash.
        insertDocument(db, u"skd_zb"_s, u"K1"_s, mid, u"T"_s, {{u"SS"_s, 0.0}, {u"CS"_s, 60.0}});
        insertDocument(db, u"skd_zb"_s, u"K2"_s, mid, u"T"_s, {{u"SS"_s, 35.0}, {u"CS"_s, 0.0}});
        insertDocument(db, u"skd_zb"_s, u"K3"_s, mid, u"F"_s, {{u"SS"_s, 9.0}, {u"CS"_s, 9.0}});

        // The sales boxes add S1 and S4: 500 + 3.5 in box 5, 450 + 3.5 in box 8 and 120 + 1 in box
        // 18. Adding the SS of both sales would give 455 in box 8, with the change counted as
        // income.
        const ProfitFigures f = ProfitReport::compute(db, kFrom, kTo);
        const QList<std::pair<int, double>> expected{
            {1, 1000},
            {2, 600},
            {3, 400},
            {12, 80},
            {11, 80},
            {10, 0},
            {17, -5},
            {14, 30},
            {16, 30},
            {4, 200},
            {9, 150},
            {13, 50},
            {23, 300},
            {24, 300},
            {5, 503.5},
            {8, 453.5},
            {15, 50},
            {18, 121},
            {6, 40},
            {7, 40},
            {25, 250},
            {26, 35},
            {27, 60},
            // 200 + 300 + 503.5 + 40 - 1000 - 80 - 30
            {19, -66.5},
            // 150 + 300 + 453.5 + 40 + 35 - 600 - 250 - 80 - 30
            {20, 18.5},
            // 50 + 50 - 400 - 0
            {21, -300},
            // 121 - (-5)
            {22, 126}};
        // qFuzzyCompare works relative to the size of its arguments and is of no use against zero,
        // which box 10 expects; adding 1 to both sides avoids that. The message names the box that
        // differs.
        for (const auto &[box, value] : expected)
            QVERIFY2(qFuzzyCompare(1.0 + f[box], 1.0 + value),
                     qPrintable(u"Edit%1 = %2, expected %3"_s.arg(box).arg(f[box]).arg(value)));
        QCOMPARE(ProfitFigures::format(f[19]), u"-66.50"_s);
        QCOMPARE(ProfitFigures::format(f[20]), u"18.50"_s);
        QCOMPARE(ProfitFigures::format(f[22]), u"126.00"_s);
    }

    void profitOfAnEmptyRangeIsZero() {
        TestShop shop;
        const ProfitFigures f = ProfitReport::compute(shop.db(), kFrom, kTo);
        // The boxes count from 1 up to and including count. Comparing the formatted text means
        // that a missing sum must come out as a plain zero.
        for (int box = 1; box <= ProfitFigures::count; ++box)
            QCOMPARE(ProfitFigures::format(f[box]), u"0.00"_s);
    }

    void cashDayCountsTodaysApprovedDocuments() {
        TestShop shop;
        Database &db = shop.db();
        // Read once, so that the documents and the report are given the same day.
        const QDate today = QDate::currentDate();
        // Dated yesterday, approved today: yesterday's cash.
        insertDocument(db, u"xsd_zb"_s, u"S0"_s, today.addDays(-1), u"T"_s,
                       {{u"SK"_s, 500.0}, {u"SS"_s, 500.0}});
        insertDocument(db, u"xsd_zb"_s, u"S1"_s, today, u"T"_s,
                       {{u"SK"_s, 100.0}, {u"SS"_s, 100.0}});
        insertDocument(db, u"xsd_zb"_s, u"S2"_s, today, u"F"_s, {{u"SK"_s, 80.0}, {u"SS"_s, 80.0}});
        // Paid 5.00 for 3.50: the drawer keeps 3.50.
        insertDocument(db, u"xsd_zb"_s, u"S3"_s, today, u"T"_s,
                       {{u"SK"_s, 3.5}, {u"ZL"_s, 1.5}, {u"SS"_s, 5.0}});
        insertDocument(db, u"zcd_zb"_s, u"Z1"_s, today, {}, {{u"JE"_s, 30.0}});
        insertDocument(db, u"czd_zb"_s, u"C1"_s, today, u"T"_s, {{u"JE"_s, 999.0}});
        // Box 3 takes S1 and S3, 100 + 3.5 = 103.5, and box 9 is that less the expense of 30. The
        // approved recharge of 999 enters neither.
        CashDayFigures f = CashDayReport::compute(db, today);
        QCOMPARE(f[3], 103.5);
        QCOMPARE(f[8], 30.0);
        QCOMPARE(ProfitFigures::format(f[9]), u"73.50"_s);

        // Only the mark changes, and no sums are rebuilt before the next compute. The 80 of S2
        // must still arrive: 103.5 + 80 = 183.5, less 30 gives 153.5.
        db.exec(u"UPDATE xsd_zb SET SH = ? WHERE ID = ?"_s, {u"T"_s, u"S2"_s});
        f = CashDayReport::compute(db, today);
        QCOMPARE(f[3], 183.5);
        QCOMPARE(ProfitFigures::format(f[9]), u"153.50"_s);
    }

    // An account set made before the reports had their print format gets it, once.
    void upgradeAddsThePointsPrintFormat() {
        TestShop shop;
        Database &db = shop.db();
        db.exec(u"DELETE FROM gg_dj WHERE DM = ?"_s, {u"bb_djf"_s});
        for (int round = 0; round < 2; ++round) {
            // Setting the version back makes the upgrade run again. In the first round the format
            // row is missing and gets added; in the second it is already there, and the count must
            // stay at 1.
            db.exec(u"UPDATE %1 SET value = ? WHERE name = ?"_s.arg(
                        QLatin1StringView(Schema::metaTable)),
                    {u"3"_s, u"version"_s});
            QVERIFY(SchemaUpgrade::needed(db));
            SchemaUpgrade::run(db);
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM gg_dj WHERE DM = ?"_s, {u"bb_djf"_s}).toInt(),
                     1);
        }
        QCOMPARE(db.scalar(u"SELECT DZ FROM gg_dj WHERE DM = ?"_s, {u"bb_djf"_s}).toString(),
                 u"bb_djf.frf"_s);
        QVERIFY(!SchemaUpgrade::needed(db));
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_ReportQueries)
#include "tst_ReportQueries.moc"
