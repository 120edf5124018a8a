// The reports' kept sums per day (hz_zb, hz_mx, hz_sp) against the documents they sum, after
// every kind's approval and cancellation, a settlement, a date changed while approved and an
// upgrade. QIMORA_DUAL_ENGINE
#include "core/DocumentKinds.h"
#include "data/ReportSums.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/DocumentStore.h"
#include "documents/settlements/OpenDocuments.h"
#include "documents/settlements/SettlementApproval.h"
#include "reports/ListReports.h"
#include "reports/ProfitReport.h"

#include "support/TestShop.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::TestShop;

namespace {

// The documents are dated from this day on by offsets, so tests can place them on the same day or
// on different ones.
const QDate kDay(2024, 3, 5);

// Every row of the kept tables without its all-zero rows, keyed by its key columns.
QMap<QString, QList<double>> keptRows(Database &db) {
    QMap<QString, QList<double>> out;
    for (const QString &table : {u"hz_zb"_s, u"hz_mx"_s, u"hz_sp"_s}) {
        // The columns come from the schema definition, so a figure added to one of these tables is
        // compared without a change here.
        const TableDef *def = Schema::table(table);
        QSqlQuery q = db.query(u"SELECT * FROM "_s + table);
        while (q.next()) {
            // The three tables share one map, so the table's name leads the key, followed by the
            // key columns in the definition's order. Dates are written in ISO form, which gives
            // both engines the same text.
            QString key = table;
            QList<double> figures;
            bool any = false;
            for (const ColumnDef &c : def->columns) {
                const QVariant v = q.value(c.name);
                if (def->compositeKey.contains(c.name)) {
                    key += u'|' + (c.type == ColumnType::Date ? v.toDate().toString(Qt::ISODate)
                                                              : v.toString());
                } else {
                    figures << v.toDouble();
                    // Amounts added and later taken off again can leave a tiny remainder, so
                    // anything up to 1e-9 counts as zero.
                    any = any || qAbs(v.toDouble()) > 1e-9;
                }
            }
            // A row whose figures have all gone back to zero says the same as no row at all.
            // Leaving it out lets sums emptied by a cancellation equal sums that were never made.
            if (any)
                out.insert(key, figures);
        }
    }
    return out;
}

}  // namespace

// Each test stores documents through DocumentStore, approves or cancels them through the real
// approval classes and then calls verifyKeptSums(), which sets the sums updated step by step
// against sums made in one go. A change to how approvals update the sums therefore has to agree
// with ReportSums::rebuild().
class tst_ReportSums : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Valid between init() and cleanup() only, since the shop is made anew for each test and each
    // data row.
    Database &db() { return m_shop->db(); }

    // The kept sums equal those made afresh from the documents (made inside a transaction that
    // is rolled back, so the kept ones stay as the approvals left them).
    void verifyKeptSums(const char *when) {
        const QMap<QString, QList<double>> kept = keptRows(db());
        QMap<QString, QList<double>> made;
        {
            // Never committed, so leaving the block undoes the rebuild. The new rows must be read
            // before that, while the transaction is still open.
            Transaction tx(db());
            ReportSums::rebuild(db());
            made = keptRows(db());
        }
        QCOMPARE(keptRows(db()), kept);  // rolled back
        // Keys from both sides are checked, so a row that only one side has is found as well. A
        // key on both sides is merely compared twice.
        const QStringList keys = QStringList(kept.keys()) + QStringList(made.keys());
        for (const QString &key : keys) {
            // A key missing on one side gives an empty list, so the sizes differ and the check
            // fails. The message then shows 0 for the side that lacks the row.
            const QList<double> a = kept.value(key), b = made.value(key);
            bool same = a.size() == b.size();
            // The tolerance allows for rounding, as one side was reached by adding and subtracting
            // and the other by summing afresh.
            for (qsizetype i = 0; same && i < a.size(); ++i)
                same = qAbs(a.at(i) - b.at(i)) < 1e-6;
            QVERIFY2(
                same,
                qPrintable(u"%1: %2 kept, from the documents "_s.arg(QLatin1StringView(when), key) +
                           QString::number(a.size()) + u"/"_s + QString::number(b.size())));
        }
    }

    // A goods document of the kind with two lines of A and one of B, saved, not approved.
    void goodsDocument(const QString &code, const QString &id, const QDate &day, double owing) {
        const DocumentKind &k = DocumentKinds::get(code);
        // The kind's party table decides who the document is for: customer K1, or else supplier
        // G1. Both are stored by init().
        const bool customer = k.partyTable == u"bm_kh"_s;
        // One header serves all four goods kinds, so the paid amount stands under both SS and SF;
        // owing 20.5 leaves 40 paid. ZJE 60.5 and ZML 12.25 differ on purpose from the line totals
        // of 60 and 15, so header sums and line sums cannot be mistaken for each other.
        QVariantMap h{{u"ID"_s, id},
                      {u"RQ"_s, day},
                      {k.partyCodeColumn, customer ? u"K1"_s : u"G1"_s},
                      {k.partyNameColumn, u"名称"_s},
                      {u"ZSL"_s, 6.0},
                      {u"ZJE"_s, 60.5},
                      {u"SK"_s, 50.0},
                      {u"ZL"_s, 0.0},
                      {u"SS"_s, 60.5 - owing},
                      {u"SF"_s, 60.5 - owing},
                      {u"QK"_s, owing},
                      {u"ZML"_s, 12.25},
                      {u"JF"_s, 0.0}};
        QList<QVariantMap> lines;
        // Article A comes twice, so sums per article have to merge its lines: 1 + 2 = 3 of A
        // beside 3 of B.
        for (const auto &[spbm, sl] : {std::pair{u"A"_s, 1.0}, {u"A"_s, 2.0}, {u"B"_s, 3.0}})
            lines << QVariantMap{{u"SPBM"_s, spbm},   {u"SPMC"_s, spbm},    {u"SL"_s, sl},
                                 {u"DJ"_s, 10.0},     {u"JE"_s, sl * 10.0}, {u"JJ"_s, 7.5},
                                 {u"ML"_s, sl * 2.5}, {u"ZK"_s, 1.0},       {u"ZQDJ"_s, 10.0}};
        DocumentStore(db(), k).save(h, lines);
    }
    // Passing false cancels the approval instead. The runner's own error text becomes the failure
    // message. Settlements do not come through here; their test uses SettlementApproval.
    void approve(const QString &code, const QString &id, bool approving = true) {
        ApprovalRunner runner(db(), DocumentKinds::get(code));
        const ApprovalRunner::Result r = approving ? runner.approve(id) : runner.unapprove(id);
        QVERIFY2(r.ok(), qPrintable(r.error));
    }

private Q_SLOTS:
    // QtTest calls this before each test function and each data row. The stock of 100 at a cost of
    // 7.5 makes the 750 and is ample for the few pieces that the documents move.
    void init() {
        m_shop = std::make_unique<TestShop>();
        db().exec(u"insert into bm_kh (bm, mc) values ('K1', '张三')"_s);
        db().exec(u"insert into bm_ghs (bm, mc) values ('G1', '供货商')"_s);
        for (const QString &a : {u"A"_s, u"B"_s})
            db().exec(
                u"insert into bm_sp (bm, mc, kcsl, kcje, cbjj) values (?, ?, 100, 750, 7.5)"_s,
                {a, a});
    }
    void cleanup() { m_shop.reset(); }

    void goodsApprovalsAndCancellationsKeepTheSums_data() {
        QTest::addColumn<QString>("code");
        for (const char *code : {"xsd", "xtd", "rkd", "thd"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void goodsApprovalsAndCancellationsKeepTheSums() {
        QFETCH(QString, code);
        // D1 and D2 share a day, so the second approval has to add to sums already there. D2 also
        // owes, and D3 falls on the next day.
        goodsDocument(code, u"D1"_s, kDay, 0);
        goodsDocument(code, u"D2"_s, kDay, 20.5);  // still owing
        goodsDocument(code, u"D3"_s, kDay.addDays(1), 0);
        approve(code, u"D1"_s);
        verifyKeptSums("first approved");
        approve(code, u"D2"_s);
        approve(code, u"D3"_s);
        verifyKeptSums("three approved");
        // Shows that the approvals did leave rows behind; two empty maps would also have compared
        // equal.
        QVERIFY(keptRows(db()).size() > 3);
        // Cancelling D2 must take off its own share only and leave what D1 added to the same day.
        approve(code, u"D2"_s, false);
        verifyKeptSums("one cancelled");
        approve(code, u"D1"_s, false);
        approve(code, u"D3"_s, false);
        verifyKeptSums("all cancelled");
        QVERIFY(keptRows(db()).isEmpty());
    }

    // A receipt or payment lowers the open amounts of the documents it settles: the kept sums of
    // their days follow, and go back with the cancellation.
    void settlementsMoveTheOpenAmountsOfTheSettledDays_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("settled");
        QTest::newRow("receipt") << u"skd"_s << QStringList{u"xsd"_s, u"xtd"_s};
        QTest::newRow("payment") << u"fkd"_s << QStringList{u"rkd"_s, u"thd"_s};
    }
    void settlementsMoveTheOpenAmountsOfTheSettledDays() {
        QFETCH(QString, code);
        QFETCH(QStringList, settled);
        int n = 0;
        for (const QString &s : settled) {
            for (int d = 0; d < 2; ++d) {
                // The counter runs on across both kinds, which gives xsd1, xsd2, xtd3 and xtd4 for
                // the receipt. Each kind has one owing document on each of two days.
                const QString id = s + QString::number(++n);
                goodsDocument(s, id, kDay.addDays(d), 20.5);
                approve(s, id);
            }
        }
        verifyKeptSums("settled documents approved");
        const DocumentKind &k = DocumentKinds::get(code);
        const bool customer = k.partyTable == u"bm_kh"_s;
        const QString party = customer ? u"K1"_s : u"G1"_s;
        const QList<QVariantMap> lines = OpenDocuments::list(db(), k, party);
        // Two kinds on two days: all four documents must be offered, or the settlement below would
        // leave some of them owing.
        QCOMPARE(lines.size(), 4);
        // The settlement is dated three days after kDay, apart from the documents it settles, so
        // its approval has to change the sums of days other than its own. It pays the full open
        // total.
        QVariantMap h{{u"ID"_s, u"P1"_s},
                      {u"RQ"_s, kDay.addDays(3)},
                      {k.partyCodeColumn, party},
                      {k.partyNameColumn, u"名称"_s},
                      {u"SS"_s, OpenDocuments::settledTotal(lines)},
                      {u"CS"_s, 0.0}};
        DocumentStore(db(), k).save(h, lines);
        SettlementApproval approval(db(), k);
        QVERIFY(approval.approve(u"P1"_s).ok());
        verifyKeptSums("settlement approved");
        // Nothing owes any more: the owing rows of the settled days are empty.
        QCOMPARE(db().scalar(u"SELECT COUNT(*) FROM hz_zb WHERE QF = 1 AND DJS <> 0"_s).toInt(), 0);
        QVERIFY(approval.unapprove(u"P1"_s).ok());
        verifyKeptSums("settlement cancelled");
        // With the cancellation the documents owe again. DJS is tested rather than the mere
        // presence of rows, because emptied rows may stay in the table.
        QVERIFY(db().scalar(u"SELECT COUNT(*) FROM hz_zb WHERE QF = 1 AND DJS <> 0"_s).toInt() > 0);
    }

    // The date stays editable while approved: the document's sums move to the new day.
    void aDateChangedWhileApprovedMovesTheSums() {
        goodsDocument(u"xsd"_s, u"D1"_s, kDay, 5);
        approve(u"xsd"_s, u"D1"_s);
        // The save passes the number, the new date and the mark T, with no lines, so the sums have
        // to move although no approval or cancellation is run.
        QVariantMap h{{u"ID"_s, u"D1"_s}, {u"RQ"_s, kDay.addDays(9)}, {u"SH"_s, u"T"_s}};
        DocumentStore(db(), DocumentKinds::get(u"xsd"_s)).save(h, {});
        QCOMPARE(db().scalar(u"SELECT RQ FROM xsd_zb WHERE ID = 'D1'"_s).toDate(), kDay.addDays(9));
        verifyKeptSums("date changed");
        // Box 5 finds the whole 60.5 on the new day, and nothing may be left on the old one, or
        // the sale would count twice in a range covering both.
        const ProfitFigures f = ProfitReport::compute(db(), kDay.addDays(9), kDay.addDays(9));
        QCOMPARE(f[5], 60.5);
        QCOMPARE(ProfitReport::compute(db(), kDay, kDay)[5], 0.0);
    }

    // The reports read the kept sums; the unapproved documents of a document list are read from
    // the documents, and the debt filter splits the kept sums as it splits the documents.
    void documentListTotalsJoinKeptAndUnapproved_data() {
        // The filters travel as int and are cast back when the ListFilter is built, so these enums
        // need no metatype here.
        QTest::addColumn<int>("approval");
        QTest::addColumn<int>("debt");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("qk");
        // D1 is approved and settled, D2 is approved and owes 20.5, D3 is unapproved and owes 7.
        // Together they owe 27.5, of which 20.5 comes from the approved ones.
        QTest::newRow("all") << int(ApprovalFilter::All) << int(DebtFilter::All) << 3 << 27.5;
        QTest::newRow("approved") << int(ApprovalFilter::Approved) << int(DebtFilter::All) << 2
                                  << 20.5;
        QTest::newRow("unapproved")
            << int(ApprovalFilter::Unapproved) << int(DebtFilter::All) << 1 << 7.0;
        QTest::newRow("owing") << int(ApprovalFilter::All) << int(DebtFilter::Owing) << 2 << 27.5;
        QTest::newRow("approved, settled")
            << int(ApprovalFilter::Approved) << int(DebtFilter::Settled) << 1 << 0.0;
    }
    void documentListTotalsJoinKeptAndUnapproved() {
        QFETCH(int, approval);
        QFETCH(int, debt);
        QFETCH(int, rows);
        QFETCH(double, qk);
        goodsDocument(u"xsd"_s, u"D1"_s, kDay, 0);
        goodsDocument(u"xsd"_s, u"D2"_s, kDay, 20.5);
        goodsDocument(u"xsd"_s, u"D3"_s, kDay, 7);
        approve(u"xsd"_s, u"D1"_s);
        approve(u"xsd"_s, u"D2"_s);
        const ListFilter filter{kDay, kDay, ApprovalFilter(approval), DebtFilter(debt)};
        const ListTotals t = ListReports::totals(db(), *listReportMember(u"Tbbxsd"_s), filter);
        QCOMPARE(t.rows, rows);
        QCOMPARE(t.sums.value(u"QK"_s), qk);
        const ListTotals lines =
            ListReports::totals(db(), *listReportMember(u"Tbbxsdmx"_s), filter);
        // The line list takes approved documents whatever the two filters say, so each data row
        // expects the same: three lines each of D1 and D2, with SL 6 + 6 = 12.
        QCOMPARE(lines.rows, 6);
        QCOMPARE(lines.sums.value(u"SL"_s), 12.0);
    }

    // An account set of the version before the kept sums gets them from its documents.
    void upgradeMakesTheSumsOfTheStoredDocuments() {
        goodsDocument(u"xsd"_s, u"D1"_s, kDay, 3);
        approve(u"xsd"_s, u"D1"_s);
        // Taken while the sums are as the approval left them. It must not be empty, or the
        // comparison after the upgrade would prove nothing.
        const QMap<QString, QList<double>> kept = keptRows(db());
        QVERIFY(!kept.isEmpty());
        for (const QString &t : {u"hz_zb"_s, u"hz_mx"_s, u"hz_sp"_s})
            db().exec(u"DROP TABLE "_s + t);
        // Dropping the tables and setting the version back to 5 imitates the older account set.
        // Both are needed: the version makes the upgrade run, and the missing tables make it
        // create and fill them from the stored documents.
        db().exec(
            u"UPDATE %1 SET value = ? WHERE name = ?"_s.arg(QLatin1StringView(Schema::metaTable)),
            {u"5"_s, u"version"_s});
        QVERIFY(SchemaUpgrade::needed(db()));
        SchemaUpgrade::run(db());
        QCOMPARE(keptRows(db()), kept);
        QVERIFY(!SchemaUpgrade::needed(db()));
    }
};

// The macro supplies the program's main(). The moc file follows because the Q_OBJECT class is
// defined in this source file and not in a header.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_ReportSums)
#include "tst_ReportSums.moc"
