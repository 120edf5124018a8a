/*
 * Posts settlement documents into a database built by TestShop and reads the tables back to check
 * each movement. A typical test seeds parties and goods documents with the fixture, stores a
 * receipt or payment through saveSettlement, and takes a snapshot. It then approves or cancels
 * through SettlementApproval, or through the document classes the windows use. Listed lines carry
 * the sign: a sale or purchase is settled by a positive BCSK, a return by a negative one, while
 * the goods tables keep both as positive QK and HK. The order matters: list and save first,
 * disturb the data next, approve last.
 */
#include "documents/framework/DocumentStore.h"
#include "documents/framework/LineDocument.h"
#include "documents/settlements/MemberAccountDocument.h"
#include "documents/settlements/OpenDocuments.h"
#include "documents/settlements/SettlementApproval.h"
#include "documents/settlements/SettlementDocument.h"
#include "settlements/SettlementFixture.h"

#include <QtTest>

#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

using Settle = QHash<QString, double>;

// Receipts and payments against open documents, recharges and points redemptions: what each
// lists and posts, that cancelling gives every figure back, and that no till settles an open
// amount twice.
class tst_SettlementPosting : public QObject {
    Q_OBJECT

    static QStringList touchedTables() {
        // The tables whose contents the tests compare before and after. A posting that writes to a
        // further table has to be added here, or the restore checks cannot notice what it leaves
        // behind. Of the line tables, just those of receipts and payments are included; the goods
        // documents are stored by the fixture without lines.
        return {u"bm_kh"_s,  u"bm_ghs"_s, u"xsd_zb"_s, u"xtd_zb"_s, u"rkd_zb"_s,
                u"thd_zb"_s, u"skd_zb"_s, u"skd_mx"_s, u"fkd_zb"_s, u"fkd_mx"_s,
                u"czd_zb"_s, u"djf_zb"_s, u"srd_zb"_s, u"zcd_zb"_s};
    }

    // A customer K1 owing 60: a sale of 300 open 100 and a return open 40.
    static void customerWithSaleAndReturn(Database &db) {
        // The balance of 60 is the sum of K1's approved open documents: 100 from s1 less 40 from
        // t1. The 90 of s3 is left out because that sale is not approved. The expected balances in
        // the tests rest on this sum, so changing an amount below means changing this figure too.
        addCustomer(db, u"K1"_s, 60, 50);
        // K2 is the control customer: its balance of 500 matches the open sale s4, and a posting
        // for K1 must leave both alone.
        addCustomer(db, u"K2"_s, 500, 0);
        addPartyDocument(db, "xsd", u"s1"_s, u"K1"_s, 300, 200, 100);
        // A return is stored with a positive open amount of 40. It becomes -40 when OpenDocuments
        // lists it for settlement.
        addPartyDocument(db, "xtd", u"t1"_s, u"K1"_s, 40, 0, 40);
        // Approved but with nothing open, so it must be missing from the listing; s3 and s4 test
        // the other two conditions, approval and party, one at a time.
        addPartyDocument(db, "xsd", u"s2"_s, u"K1"_s, 80, 80, 0);         // settled
        addPartyDocument(db, "xsd", u"s3"_s, u"K1"_s, 90, 0, 90, false);  // not approved
        addPartyDocument(db, "xsd", u"s4"_s, u"K2"_s, 500, 0, 500);       // another customer
    }

private Q_SLOTS:
    // Qt Test runs the function of the same name without _data once for each row added here. The
    // column names and types have to match the QFETCH calls there, since they are looked up at run
    // time and not by the compiler.
    void listsApprovedOpenDocumentsOfTheParty_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("party");
        // type, number, SS, QK per listed line
        QTest::addColumn<QStringList>("expected");
        // For s1, 300 in total with 200 paid gives 200|100. For t1, nothing was paid and the open
        // 40 turns negative, giving 0|-40. The order is part of the expectation as well: sales
        // come before returns.
        QTest::newRow("customer: sale and return, return negative")
            << u"skd"_s << u"K1"_s
            << QStringList{u"销售出库单|s1|200|100"_s, u"销售退货单|t1|0|-40"_s};
        // K9 is not even in the customer table, so the listing has to come back empty rather than
        // fail for an unknown party.
        QTest::newRow("customer without open documents") << u"skd"_s << u"K9"_s << QStringList{};
        // The supplier side follows the same sign rule: r1 is 600 with 100 paid, hence 100|500,
        // and p1 is 200 with 50 received, hence 50|-150. The fully paid r2 and the unapproved p2
        // must not appear.
        QTest::newRow("supplier: receipt and return of 200 with 50 received")
            << u"fkd"_s << u"G1"_s
            << QStringList{u"采购入库单|r1|100|500"_s, u"采购退货单|p1|50|-150"_s};
    }
    void listsApprovedOpenDocumentsOfTheParty() {
        QFETCH(QString, code);
        QFETCH(QString, party);
        QFETCH(QStringList, expected);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        // The balance of 350 is the open 500 of r1 less the open 150 of p1, the same relation as
        // for the customer.
        addSupplier(db, u"G1"_s, u"供货商"_s, 0, 350);
        addPartyDocument(db, "rkd", u"r1"_s, u"G1"_s, 600, 100, 500);
        addPartyDocument(db, "thd", u"p1"_s, u"G1"_s, 200, 50, 150);
        addPartyDocument(db, "rkd", u"r2"_s, u"G1"_s, 10, 10, 0);
        addPartyDocument(db, "thd", u"p2"_s, u"G1"_s, 20, 0, 20, false);
        const QList<QVariantMap> lines = OpenDocuments::list(db, DocumentKinds::get(code), party);
        QStringList got;
        for (const QVariantMap &l : lines) {
            // The four values are joined into one text so that a single comparison covers content,
            // order and number of lines. QString::number prints whole doubles without decimals,
            // which is why the expected rows read 100 and not 100.00.
            got << QStringList{l[u"DJLX"_s].toString(), l[u"DJ_ID"_s].toString(),
                               QString::number(l[u"SS"_s].toDouble()),
                               QString::number(l[u"QK"_s].toDouble())}
                       .join(u'|');
            // A fresh listing proposes to settle each document in full: BCSK starts equal to QK,
            // sign included. saveSettlement relies on this when a test passes no amounts of its
            // own.
            QCOMPARE(l[u"BCSK"_s].toDouble(), l[u"QK"_s].toDouble());
            QCOMPARE(l[u"RQ"_s].toDate(), QDate(2024, 3, 5));
            QCOMPARE(l[u"BZ"_s].toString(), u"备注"_s + l[u"DJ_ID"_s].toString());
        }
        QCOMPARE(got, expected);
    }

    // Every kind of this module through save, approve, cancel and delete: afterwards every table
    // it touches is as it was before the document was made.
    void eachKindLeavesEveryTableAsItWas_data() {
        // The six codes take three different routes below: skd and fkd have lines, czd and djf are
        // approved as a single row, and srd and zcd have no approval at all.
        QTest::addColumn<QString>("code");
        for (const char *code : {"skd", "fkd", "czd", "djf", "srd", "zcd"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void eachKindLeavesEveryTableAsItWas() {
        QFETCH(QString, code);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        addSupplier(db, u"G1"_s, u"供货商"_s, 600, 350);
        addPartyDocument(db, "rkd", u"r1"_s, u"G1"_s, 600, 100, 500);
        addPartyDocument(db, "thd", u"p1"_s, u"G1"_s, 200, 50, 150);
        const DocumentKind &k = DocumentKinds::get(code);
        // Taken before the document is stored, so the final comparison covers its own rows as well
        // as the balances and open amounts it moved.
        const QStringList before = snapshot(db, touchedTables());
        const QString id = u"2024030600000001"_s;
        SettlementApproval approval(db, k);
        // Documents with lines must be stored first, because their approval is given just the
        // number and reads the lines from the database. The others hand the whole row to approve,
        // which stores it in the same step.
        if (k.hasLines()) {
            saveSettlement(db, qPrintable(code), id, code == u"skd" ? u"K1"_s : u"G1"_s);
            QVERIFY(approval.approve(id).ok());
            // Without this check a posting that did nothing at all would also pass the comparison
            // at the end.
            QVERIFY(snapshot(db, touchedTables()) != before);
            QVERIFY(approval.unapprove(id).ok());
        } else {
            QVariantMap row{{u"ID"_s, id}, {u"RQ"_s, QDate(2024, 3, 6)}, {u"BZ"_s, u"备注"_s}};
            if (k.hasApproval) {
                // Recharge and redemption keep their amount in different columns, JE and BCJF.
                // With 120 the recharge takes K1's zhye from 50 to 170 and the cancellation takes
                // it back to 50.
                row.insert(u"KH"_s, u"K1"_s);
                row.insert(code == u"djf" ? u"BCJF"_s : u"JE"_s, 120.0);
                QVERIFY(approval.approve(row).ok());
                QVERIFY(approval.unapprove(row).ok());
            } else {
                row.insert(u"XM"_s, u"房租"_s);
                // A negative amount is accepted for these kinds and must be read back with its
                // sign.
                row.insert(u"JE"_s, -50.0);
                DocumentStore(db, k).save(row, {}, true);
                QCOMPARE(figure(db, k.headerTable, u"je"_s, id), -50.0);
            }
        }
        // Cancelling leaves the document itself stored, so the tables must still differ from the
        // start at this point. Deleting its rows is what closes the remaining gap.
        QVERIFY(snapshot(db, touchedTables()) != before);
        QCOMPARE(DocumentStore(db, k).remove(id), DocumentStore::DeleteResult::Deleted);
        QCOMPARE(snapshot(db, touchedTables()), before);
    }

    void receiptApprovalSettlesAndCancelRestores_data() {
        QTest::addColumn<Settle>("bcsk");
        QTest::addColumn<bool>("storedValue");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("saleQk");
        QTest::addColumn<double>("saleHk");
        QTest::addColumn<double>("returnQk");
        QTest::addColumn<double>("returnHk");
        QTest::addColumn<double>("zhqk");
        QTest::addColumn<double>("zhye");
        // The base case: lines of 100 and -40 total 60. The sale goes from QK 100 to 0 with HK
        // 100, the return from QK 40 to 0 with HK 40, and the balance from 60 to 0. Paid in cash,
        // zhye stays at 50.
        QTest::newRow("100 and -40 in cash")
            << Settle{} << false << 60.0 << 0.0 << 100.0 << 0.0 << 40.0 << 0.0 << 50.0;
        // With 70 instead of 100 the total is 70 - 40 = 30. The sale stays open by 30, and the
        // balance of 60 falls by 30 to the same figure, because the return is settled in full.
        QTest::newRow("sale lowered to 70") << Settle{{u"s1"_s, 70}} << false << 30.0 << 30.0
                                            << 70.0 << 0.0 << 40.0 << 30.0 << 50.0;
        // The same 60 is taken from the stored value, so zhye goes from 50 to -10. Approval does
        // not refuse a receipt for lack of stored value, and the negative balance is the expected
        // result.
        QTest::newRow("out of stored value")
            << Settle{} << true << 60.0 << 0.0 << 100.0 << 0.0 << 40.0 << 0.0 << -10.0;
        // Settling 150 of an open 100 is allowed: the total is 110, the sale's QK becomes -50, and
        // the customer's balance becomes 60 - 110 = -50. Open amounts are therefore not bounded by
        // zero.
        QTest::newRow("more than open") << Settle{{u"s1"_s, 150}} << false << 110.0 << -50.0
                                        << 150.0 << 0.0 << 40.0 << -50.0 << 50.0;
        // A return settled by -15 adds 15 to its HK and leaves 25 of its 40 open. The total is 100
        // - 15 = 85, so the balance ends at 60 - 85 = -25, which is the return's open amount as a
        // credit.
        QTest::newRow("part of the return") << Settle{{u"t1"_s, -15}} << false << 85.0 << 0.0
                                            << 100.0 << 25.0 << 15.0 << -25.0 << 50.0;
    }
    void receiptApprovalSettlesAndCancelRestores() {
        // QFETCH is a macro, and the comma in QHash<QString, double> would split its argument in
        // two. The alias Settle keeps the type usable here.
        QFETCH(Settle, bcsk);
        QFETCH(bool, storedValue);
        QFETCH(double, total);
        QFETCH(double, saleQk);
        QFETCH(double, saleHk);
        QFETCH(double, returnQk);
        QFETCH(double, returnHk);
        QFETCH(double, zhqk);
        QFETCH(double, zhye);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        const QList<QVariantMap> lines =
            saveSettlement(db, "skd", u"k1"_s, u"K1"_s, bcsk, storedValue);
        QCOMPARE(OpenDocuments::settledTotal(lines), total);
        // Taken after the receipt is stored but before it is approved, so the cancellation has to
        // restore the receipt's own rows too, down to the approval mark.
        const QStringList before = snapshot(db, touchedTables());
        SettlementApproval approval(db, kind("skd"));
        const SettlementApproval::Result r = approval.approve(u"k1"_s);
        QVERIFY2(r.ok(), qPrintable(r.message + r.error));
        // QCOMPARE compares doubles with a relative tolerance, which leaves no slack when the
        // expected value is 0. A settled amount therefore has to reach exactly zero, not a
        // rounding remainder near it.
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s1"_s), saleQk);
        QCOMPARE(figure(db, u"xsd_zb"_s, u"hk"_s, u"s1"_s), saleHk);
        QCOMPARE(figure(db, u"xtd_zb"_s, u"qk"_s, u"t1"_s), returnQk);
        QCOMPARE(figure(db, u"xtd_zb"_s, u"hk"_s, u"t1"_s), returnHk);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhqk"_s, u"K1"_s).toDouble(), zhqk);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), zhye);
        // Nothing of another customer, and nothing not listed, moved.
        QCOMPARE(field(db, u"bm_kh"_s, u"zhqk"_s, u"K2"_s).toDouble(), 500.0);
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s4"_s), 500.0);
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s3"_s), 90.0);
        QCOMPARE(DocumentStore(db, kind("skd")).approvalMark(u"k1"_s), u"T"_s);

        QVERIFY(approval.unapprove(u"k1"_s).ok());
        QStringList after = snapshot(db, touchedTables());
        QCOMPARE(DocumentStore(db, kind("skd")).approvalMark(u"k1"_s), u"F"_s);
        QCOMPARE(after, before);
    }

    void returnSettledInTwoPayments() {
        TestShop shop;
        Database &db = shop.db();
        // The balance is negative because the supplier owes for returned goods: 200 less the 50
        // already received leaves -150.
        addSupplier(db, u"G1"_s, u"供货商"_s, 0, -150);
        addPartyDocument(db, "thd", u"p1"_s, u"G1"_s, 200, 50, 150);
        // Settling -100 of the -150 moves QK from 150 to 50 and HK from 0 to 100. The balance
        // rises by the same 100, from -150 to -50.
        saveSettlement(db, "fkd", u"f1"_s, u"G1"_s, {{u"p1"_s, -100}});
        SettlementApproval approval(db, kind("fkd"));
        QVERIFY(approval.approve(u"f1"_s).ok());
        QCOMPARE(figure(db, u"thd_zb"_s, u"qk"_s, u"p1"_s), 50.0);
        QCOMPARE(figure(db, u"thd_zb"_s, u"hk"_s, u"p1"_s), 100.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), -50.0);
        // Listing again after the first approval must offer what is left, -50, and not the
        // original -150. Approving it adds to HK instead of replacing it: 100 + 50 = 150, with QK
        // and the balance at 0.
        const QList<QVariantMap> second = saveSettlement(db, "fkd", u"f2"_s, u"G1"_s);
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0][u"QK"_s].toDouble(), -50.0);
        QVERIFY(approval.approve(u"f2"_s).ok());
        QCOMPARE(figure(db, u"thd_zb"_s, u"qk"_s, u"p1"_s), 0.0);
        QCOMPARE(figure(db, u"thd_zb"_s, u"hk"_s, u"p1"_s), 150.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 0.0);
        // A document whose open amount has reached zero drops out of the listing, so a third
        // payment would find nothing to settle.
        QVERIFY(OpenDocuments::list(db, kind("fkd"), u"G1"_s).isEmpty());
    }

    void paymentOfAReceiptAndItsCancellation() {
        TestShop shop;
        Database &db = shop.db();
        addSupplier(db, u"G1"_s, u"供货商"_s, 600, 500);
        addPartyDocument(db, "rkd", u"r1"_s, u"G1"_s, 600, 100, 500);
        const QList<QVariantMap> lines = saveSettlement(db, "fkd", u"f1"_s, u"G1"_s);
        QCOMPARE(OpenDocuments::settledTotal(lines), 500.0);
        SettlementApproval approval(db, kind("fkd"));
        QVERIFY(approval.approve(u"f1"_s).ok());
        QCOMPARE(figure(db, u"rkd_zb"_s, u"qk"_s, u"r1"_s), 0.0);
        QCOMPARE(figure(db, u"rkd_zb"_s, u"hk"_s, u"r1"_s), 500.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 0.0);
        // The payment lowers zhqk, from 500 to 0, but leaves ljje at the 600 the supplier started
        // with; paying a debt is not a purchase.
        QCOMPARE(field(db, u"bm_ghs"_s, u"ljje"_s, u"G1"_s).toDouble(), 600.0);
        QVERIFY(approval.unapprove(u"f1"_s).ok());
        QCOMPARE(figure(db, u"rkd_zb"_s, u"qk"_s, u"r1"_s), 500.0);
        QCOMPARE(figure(db, u"rkd_zb"_s, u"hk"_s, u"r1"_s), 0.0);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 500.0);
    }

    // A receipt paid, its document's approval cancelled, then the payment cancelled: the
    // document is open again by the whole amount, so approving it again books the whole debt
    // (the payment's cancellation used to leave the unapproved document settled, and the debt
    // it had paid was lost).
    void paymentCancelledWhileItsDocumentIsUnapproved() {
        // The figures to follow are QK, HK and the balance. They start at 500, 0, 500; the payment
        // makes them 0, 500, 0; un-approving r1 with nothing open changes none of them; cancelling
        // the payment gives 500, 0, 0; approving r1 again gives 500, 0, 500.
        TestShop shop;
        Database &db = shop.db();
        addSupplier(db, u"G1"_s, u"供货商"_s, 600, 500);
        addPartyDocument(db, "rkd", u"r1"_s, u"G1"_s, 600, 100, 500);
        saveSettlement(db, "fkd", u"f1"_s, u"G1"_s);
        SettlementApproval approval(db, kind("fkd"));
        QVERIFY(approval.approve(u"f1"_s).ok());
        // The receipt's approval cancelled, as its posting does it for the supplier.
        const auto setApproved = [&db](bool approved) {
            // Stands in for the goods posting, which would need stock and lines. It books the open
            // amount stored at this moment, so the result depends on the payment's cancellation
            // having put QK right beforehand.
            const double open = figure(db, u"rkd_zb"_s, u"qk"_s, u"r1"_s);
            db.exec(u"update rkd_zb set sh=? where id='r1'"_s, {approved ? u"T"_s : u"F"_s});
            db.exec(u"update bm_ghs set zhqk=zhqk+? where bm='G1'"_s, {approved ? open : -open});
        };
        setApproved(false);
        QVERIFY(approval.unapprove(u"f1"_s).ok());
        QCOMPARE(figure(db, u"rkd_zb"_s, u"qk"_s, u"r1"_s), 500.0);
        QCOMPARE(figure(db, u"rkd_zb"_s, u"hk"_s, u"r1"_s), 0.0);
        // The balance stays at 0 although 500 is open again, because an unapproved document
        // carries no debt. If the cancellation added the 500 here, approving r1 again would book
        // it a second time and give 1000.
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 0.0);
        setApproved(true);
        QCOMPARE(field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble(), 500.0);
    }

    // Sequential: a second receipt settles what the first left open, and HK keeps both.
    void twoReceiptsKeepTheSumOfBoth() {
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        // Settles 70 of the sale and nothing of the return, which leaves s1 open by 30 and takes
        // the balance from 60 to -10.
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s, {{u"s1"_s, 70}, {u"t1"_s, 0}});
        SettlementApproval approval(db, kind("skd"));
        QVERIFY(approval.approve(u"k1"_s).ok());
        // This listing holds 30 for s1 and -40 for t1, a receipt with the negative total of -10.
        // Approving it brings the balance from -10 to 0 and the sale's HK from 70 to 100.
        saveSettlement(db, "skd", u"k2"_s, u"K1"_s);
        QVERIFY(approval.approve(u"k2"_s).ok());
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s1"_s), 0.0);
        QCOMPARE(figure(db, u"xsd_zb"_s, u"hk"_s, u"s1"_s), 100.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhqk"_s, u"K1"_s).toDouble(), 0.0);
    }

    // What was listed no longer holds: the approval is refused as a whole, nothing moves.
    void changedDocumentsRefuseTheApproval_data() {
        // The four rows break different conditions of the listing for s1: its open amount, its
        // approval, its existence, and its customer. The last one changes the receipt's header
        // rather than the sale, so s1 no longer belongs to the receipt's party.
        QTest::addColumn<QString>("change");
        QTest::newRow("settled meanwhile") << u"update xsd_zb set qk=30, hk=70 where id='s1'"_s;
        QTest::newRow("un-approved meanwhile") << u"update xsd_zb set sh='F' where id='s1'"_s;
        QTest::newRow("deleted meanwhile") << u"delete from xsd_zb where id='s1'"_s;
        QTest::newRow("another customer in the header")
            << u"update skd_zb set khbm='K2' where id='k1'"_s;
    }
    void changedDocumentsRefuseTheApproval() {
        QFETCH(QString, change);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s);
        db.exec(change);
        // Taken after the disturbing statement, so the comparison measures what the refused
        // approval did and not the change itself.
        const QStringList before = snapshot(db, touchedTables());
        const SettlementApproval::Result r = SettlementApproval(db, kind("skd")).approve(u"k1"_s);
        QCOMPARE(r.status, SettlementApproval::Result::Refused);
        // The refusal has to name the document concerned, both in the list for the program and in
        // the message for the operator.
        QVERIFY(r.stale.contains(u"s1"_s));
        QVERIFY(r.message.contains(u"s1"_s));
        QCOMPARE(snapshot(db, touchedTables()), before);
    }

    // The receipt as a document: approval settles through SettlementApproval, cancelling needs
    // the right and keeps what was edited while approved.
    void receiptDocumentApprovesAndCancels() {
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s);
        SettlementDocument doc(db, kind("skd"));
        QVERIFY(doc.load(u"k1"_s).ok);
        QCOMPARE(doc.approve().text, u"审核通过成功！"_s);
        QVERIFY(doc.isApproved());
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s1"_s), 0.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhqk"_s, u"K1"_s).toDouble(), 0.0);

        // The same document object is refused here and accepted below after QX-12 is put into the
        // operator's qx5. The right is thus read from the database when cancelling, not remembered
        // from an earlier step.
        const QString op = shop.session().operatorName();
        QCOMPARE(doc.unapprove(op).text, u"您没有权限取消审核，请联系管理员！"_s);
        QCOMPARE(DocumentStore(db, kind("skd")).approvalMark(u"k1"_s), u"T"_s);
        db.exec(u"update bm_yg set qx5='QX-12,' where bm='000'"_s);
        // The remark is edited while the receipt is approved and is not saved separately.
        // Cancelling must write it along with the new mark, which the last check reads straight
        // from the table.
        doc.setHeaderValue(u"BZ"_s, u"改过"_s);
        QCOMPARE(doc.unapprove(op).text, u"取消审核成功！"_s);
        QVERIFY(!doc.isApproved());
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s1"_s), 100.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhqk"_s, u"K1"_s).toDouble(), 60.0);
        QCOMPARE(db.scalar(u"select bz from skd_zb where id='k1'"_s).toString(), u"改过"_s);
    }

    // What the receipt document refuses: nothing is posted and the mark stays.
    void receiptDocumentRefusals_data() {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("printing");
        QTest::addColumn<QString>("text");
        // K3 has no open documents, so the receipt reaches approval without lines. The text column
        // holds a part of the message to look for; for the row below it is just the number s1.
        QTest::newRow("nothing listed") << u"K3"_s << QString() << false << u"请先选择单据！"_s;
        QTest::newRow("settled by another till")
            << u"K1"_s << u"update xsd_zb set qk=30, hk=70 where id='s1'"_s << false << u"s1"_s;
        QTest::newRow("printed without a name")
            << u"K1"_s << u"update skd_zb set khmc='' where id='k1'"_s << true
            << u"请输入客户姓名!"_s;
        // The sign of a line is checked against the kind of document it settles: not below zero
        // for a sale, not above zero for a return. The amounts are written by SQL before loading,
        // so the check meets them at approval and not while they are typed.
        QTest::newRow("a sale settled by a negative amount")
            << u"K1"_s << u"update skd_mx set bcsk=-10 where dj_id='s1'"_s << false
            << u"单据s1的本次收款不能小于零！"_s;
        QTest::newRow("a return settled by a positive amount")
            << u"K1"_s << u"update skd_mx set bcsk=5 where dj_id='t1'"_s << false
            << u"退货单t1的本次收款不能大于零！"_s;
    }
    void receiptDocumentRefusals() {
        QFETCH(QString, party);
        QFETCH(QString, change);
        QFETCH(bool, printing);
        QFETCH(QString, text);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        addCustomer(db, u"K3"_s);
        if (party == u"K1")
            saveSettlement(db, "skd", u"k1"_s, party);
        if (!change.isEmpty())
            db.exec(change);
        const QStringList before = snapshot(db, touchedTables());
        SettlementDocument doc(db, kind("skd"));
        // In the K3 row no receipt k1 has been stored, and loading that number is still expected
        // to report ok. The refusal under test has to come from approve, after the party is set.
        QVERIFY(doc.load(u"k1"_s).ok);
        if (party != u"K1")
            doc.setParty(party, u"客户"_s + party);  // a customer without open documents
        // Printing has its own precondition, a customer name, and a refusal there must leave the
        // receipt unapproved just as a refused approval does.
        const Outcome o = printing ? doc.prepareToPrint() : doc.approve();
        QVERIFY(!o.ok);
        QVERIFY2(o.text.contains(text), qPrintable(o.text));
        QVERIFY(!doc.isApproved());
        QCOMPARE(snapshot(db, touchedTables()), before);
    }

    void secondTillWithTheSameListingIsRefused() {
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        // Both receipts are stored before either is approved, so their lines carry the same open
        // amounts of 100 and -40. Saving reserves nothing; the conflict is settled at approval.
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s);
        saveSettlement(db, "skd", u"k2"_s, u"K1"_s);  // the other till, listed at the same time
        // A second connection to the same database plays the other till, so nothing can be shared
        // through the first connection's state.
        Database other;
        QVERIFY2(other.open(shop.target()), qPrintable(other.lastError()));
        QVERIFY(SettlementApproval(db, kind("skd")).approve(u"k1"_s).ok());
        const SettlementApproval::Result r =
            SettlementApproval(other, kind("skd")).approve(u"k2"_s);
        QCOMPARE(r.status, SettlementApproval::Result::Refused);
        // The refusal reports the stale documents together, sale before return, instead of
        // stopping at the first one.
        QCOMPARE(r.stale, (QStringList{u"s1"_s, u"t1"_s}));
        QCOMPARE(figure(db, u"xsd_zb"_s, u"hk"_s, u"s1"_s), 100.0);
        QCOMPARE(figure(db, u"xtd_zb"_s, u"hk"_s, u"t1"_s), 40.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhqk"_s, u"K1"_s).toDouble(), 0.0);
        QCOMPARE(DocumentStore(db, kind("skd")).approvalMark(u"k2"_s), u"F"_s);
        // Approving the first receipt again is refused as well; nothing posts twice.
        QCOMPARE(SettlementApproval(other, kind("skd")).approve(u"k1"_s).status,
                 SettlementApproval::Result::StateChanged);
    }

    // Two tills at the very same moment (PostgreSQL): the second waits for the first one's lock,
    // then finds the open amount changed and is refused.
    void simultaneousApprovalsSettleOnce() {
        if (!TestShop::usesPostgres())
            QSKIP("row locks are a server matter; SQLite serialises whole transactions");
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s);
        saveSettlement(db, "skd", u"k2"_s, u"K1"_s);
        // The outer transaction holds back the commit: the approval inside it succeeds, but its
        // row locks stay until commit is called further down. That keeps the second till waiting
        // at a known place.
        db.begin();
        QVERIFY(SettlementApproval(db, kind("skd")).approve(u"k1"_s).ok());  // not committed yet
        SettlementApproval::Result second;
        QString openError;
        // The second till opens its connection inside its own thread, because a Qt SQL connection
        // may be used just by the thread that created it.
        std::thread till([&] {
            Database other;
            if (!other.open(shop.target())) {
                openError = other.lastError();
                return;
            }
            second = SettlementApproval(other, kind("skd")).approve(u"k2"_s);
        });
        Database watcher;
        QVERIFY(watcher.open(shop.target()));
        // Polls the server until some session is waiting for a lock, or the thread has reported
        // that it could not connect. Committing before that would let the second approval start
        // after the first had finished, and the test would no longer cover the simultaneous case.
        QTRY_VERIFY_WITH_TIMEOUT(
            watcher.scalar(u"select count(*) from pg_locks where not granted"_s).toInt() > 0 ||
                !openError.isEmpty(),
            30000);
        db.commit();
        // The result and the error text are written by the thread, so it has to end before they
        // are checked.
        till.join();
        QVERIFY2(openError.isEmpty(), qPrintable(openError));
        QCOMPARE(second.status, SettlementApproval::Result::Refused);
        QCOMPARE(figure(db, u"xsd_zb"_s, u"qk"_s, u"s1"_s), 0.0);
        QCOMPARE(figure(db, u"xsd_zb"_s, u"hk"_s, u"s1"_s), 100.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhqk"_s, u"K1"_s).toDouble(), 0.0);
    }

    // What the receipt is paid with follows its stored lines: a header figure written from a
    // stale copy never reaches the customer's balance, and cancelling gives back what was posted.
    void approvalPaysWhatTheStoredLinesSettle_data() {
        QTest::addColumn<bool>("storedValue");
        QTest::addColumn<QString>("stale");
        QTest::addColumn<double>("ss");
        QTest::addColumn<double>("cs");
        QTest::addColumn<double>("zhye");
        // K1 holds 50 of stored value; the listed lines settle 60.
        QTest::newRow("cash, SS written short")
            << false << u"update skd_zb set ss=1, cs=0"_s << 60.0 << 0.0 << 50.0;
        // The CS of 999 still says that stored value pays, but the amount is taken from the lines:
        // 60 is written to CS, and zhye goes from 50 to -10 rather than to -949.
        QTest::newRow("stored value, CS written too high")
            << true << u"update skd_zb set ss=0, cs=999"_s << 0.0 << 60.0 << -10.0;
        // With both figures filled, the non-zero CS decides for stored value. SS is set back to 0
        // and CS to 60, so the sum is not counted in both.
        QTest::newRow("stored value, SS left from paying in cash")
            << true << u"update skd_zb set ss=60, cs=5"_s << 0.0 << 60.0 << -10.0;
    }
    void approvalPaysWhatTheStoredLinesSettle() {
        QFETCH(bool, storedValue);
        QFETCH(QString, stale);
        QFETCH(double, ss);
        QFETCH(double, cs);
        QFETCH(double, zhye);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s, {}, storedValue);
        db.exec(stale);
        SettlementApproval approval(db, kind("skd"));
        QVERIFY(approval.approve(u"k1"_s).ok());
        // The approval also corrects the stored header, so a later cancellation and the printed
        // receipt work from the amount that was really posted.
        QCOMPARE(figure(db, u"skd_zb"_s, u"ss"_s, u"k1"_s), ss);
        QCOMPARE(figure(db, u"skd_zb"_s, u"cs"_s, u"k1"_s), cs);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), zhye);
        QVERIFY(approval.unapprove(u"k1"_s).ok());
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 50.0);
    }

    // The receipt as its window drives it: choosing the customer lists the open documents, the
    // lines' total is SS, or CS while the stored value is used, and a stored receipt keeps its
    // choice; a listing that cannot be read says so and changes nothing.
    void receiptDocumentListsAndSplitsThePayment() {
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        // Reads SS and CS as a pair, so one comparison shows both that the total is right and that
        // the other column was cleared.
        const auto paid = [](const SettlementDocument &d) {
            return QPair<double, double>(d.headerNumber(u"SS"_s), d.headerNumber(u"CS"_s));
        };
        using Paid = QPair<double, double>;
        SettlementDocument doc(db, kind("skd"));
        QVERIFY(doc.newDocument().ok);
        doc.setParty(u"K1"_s, u"客户K1"_s);
        QVERIFY(doc.listOpenDocuments().ok);
        QCOMPARE(doc.lines()->rowCount(), 2);
        // The lines take the number of the new receipt as soon as they are listed, before anything
        // is saved.
        QCOMPARE(doc.lines()->value(0, u"ID"_s).toString(), doc.number());
        QCOMPARE(doc.listedParty(), u"K1"_s);
        QCOMPARE(paid(doc), Paid(60, 0));
        doc.setUsesStoredValue(true);
        QCOMPARE(paid(doc), Paid(0, 60));
        // Changing a line's value does not move the total by itself here; postLines is called to
        // carry it into the header. With 70 and -40 the total becomes 30, and it lands in CS
        // because stored value is in use.
        doc.lines()->setValue(0, u"BCSK"_s, 70.0);
        doc.postLines();
        QCOMPARE(paid(doc), Paid(0, 30));
        QVERIFY(doc.save().ok);

        SettlementDocument again(db, kind("skd"));
        QVERIFY(again.load(doc.number()).ok);
        // The choice is recovered from the stored header, which has 0 in SS and 30 in CS.
        QVERIFY(again.usesStoredValue());
        QCOMPARE(again.listedParty(), u"K1"_s);
        again.setUsesStoredValue(false);
        QCOMPARE(paid(again), Paid(30, 0));

        again.setParty(u"K2"_s, u"客户K2"_s);
        // Taking the returns table away makes the listing fail partway through its sources. The
        // table is renamed back before the checks, since a failing QVERIFY leaves the function at
        // once.
        db.exec(u"alter table xtd_zb rename to xtd_zb_away"_s);
        const Outcome failed = again.listOpenDocuments();
        db.exec(u"alter table xtd_zb_away rename to xtd_zb"_s);
        QVERIFY(!failed.ok);
        QVERIFY2(failed.text.startsWith(u"读取失败！\n"_s), qPrintable(failed.text));
        QCOMPARE(again.lines()->rowCount(), 2);
        QCOMPARE(again.lines()->value(0, u"BCSK"_s).toDouble(), 70.0);
        // The header already names K2, but the lines are still those of K1. listedParty keeps that
        // difference visible, and it may move on just when a listing has succeeded.
        QCOMPARE(again.listedParty(), u"K1"_s);
    }

    // A deadlock with another till (or a busy file) in the middle of an approval runs the whole
    // unit again from its start: the approval succeeds and every figure moves once.
    void approvalRunsAgainAfterATransientFailure_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("approved");
        // K1: zhqk 60, zhye 50, syjf 500
        QTest::newRow("recharge of 200") << u"czd"_s << u"zhye"_s << 250.0;
        // These figures also show that the work was not applied twice: a doubled redemption would
        // leave 500 - 600 = -100 points, and a doubled recharge would give 450 instead of 250.
        QTest::newRow("redemption of 300 points") << u"djf"_s << u"syjf"_s << 200.0;
        QTest::newRow("receipt of 60") << u"skd"_s << u"zhqk"_s << 0.0;
    }
    void approvalRunsAgainAfterATransientFailure() {
        QFETCH(QString, code);
        QFETCH(QString, column);
        QFETCH(double, approved);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        db.exec(u"update bm_kh set syjf=500 where bm='K1'"_s);
        // The temporary byte array lives until the end of the full expression, which is long
        // enough because kind makes a QString of it before returning.
        const DocumentKind &k = kind(code.toLatin1().constData());
        const QString id = u"k1"_s;
        if (code == u"skd")
            saveSettlement(db, "skd", id, u"K1"_s);
        // Armed after the fixture has finished. The update of syjf above touches bm_kh too and
        // would otherwise use up the one failure before the approval begins.
        const std::function<int()> runs = failFirstUpdateTransiently(db, u"bm_kh"_s);
        SettlementApproval approval(db, k);
        const SettlementApproval::Result r =
            code == u"skd" ? approval.approve(id)
                           : approval.approve(QVariantMap{{u"ID"_s, id},
                                                          {u"KH"_s, u"K1"_s},
                                                          {code == u"djf" ? u"BCJF"_s : u"JE"_s,
                                                           code == u"djf" ? 300.0 : 200.0}});
        QVERIFY2(r.ok(), qPrintable(r.message + u' ' + r.error));
        QVERIFY(runs() >= 2);  // the first attempt met the failure
        QCOMPARE(field(db, u"bm_kh"_s, column, u"K1"_s).toDouble(), approved);
        QCOMPARE(DocumentStore(db, k).approvalMark(id), u"T"_s);
    }

    void failingStatementLeavesEverythingUnchanged_data() {
        QTest::addColumn<bool>("approving");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        // Failing at different tables stops the approval at different depths. Whatever had been
        // written before the failing statement has to be rolled back, including the mark and the
        // goods documents.
        QTest::newRow("approve: the returns") << true << u"xtd_zb"_s << u"审核通过失败！"_s;
        QTest::newRow("approve: the customer") << true << u"bm_kh"_s << u"审核通过失败！"_s;
        QTest::newRow("cancel: the customer") << false << u"bm_kh"_s << u"取消审核失败！"_s;
    }
    void failingStatementLeavesEverythingUnchanged() {
        QFETCH(bool, approving);
        QFETCH(QString, table);
        QFETCH(QString, message);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        // Paid out of stored value, so the customer update concerns zhye as well as zhqk and the
        // rollback is checked for both.
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s, {}, true);
        SettlementApproval approval(db, kind("skd"));
        // For the cancel row the approval has to go through first, which is why the failure is
        // installed further down and the snapshot shows the approved state.
        if (!approving)
            QVERIFY(approval.approve(u"k1"_s).ok());
        const QStringList before = snapshot(db, touchedTables());
        failUpdatesOf(db, table);
        const SettlementApproval::Result r =
            approving ? approval.approve(u"k1"_s) : approval.unapprove(u"k1"_s);
        QCOMPARE(r.status, SettlementApproval::Result::Failed);
        QCOMPARE(r.message, message);
        // The message is the fixed text for the operator; the cause reported by the database goes
        // separately into error and must not be lost.
        QVERIFY(!r.error.isEmpty());
        dropFailure(db, table);
        QCOMPARE(snapshot(db, touchedTables()), before);
    }

    void memberAccountApproval_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("approved");
        QTest::addColumn<QString>("otherColumn");
        QTest::addColumn<double>("otherApproved");
        // customer: zhye 50, syjf 500, dxjf 100, zjf 900
        QTest::newRow("recharge 200 onto 50")
            << u"czd"_s << 200.0 << u"zhye"_s << 250.0 << u"syjf"_s << 500.0;
        // Redeeming moves points between two columns: syjf falls from 500 to 200 while dxjf rises
        // from 100 to 400. The total zjf of 900 is not touched by it.
        QTest::newRow("300 points of 500")
            << u"djf"_s << 300.0 << u"syjf"_s << 200.0 << u"dxjf"_s << 400.0;
        // Redeeming more points than remain is accepted: 500 - 650 = -150 and 100 + 650 = 750. Any
        // limit added to the approval would break this expectation.
        QTest::newRow("more points than remain")
            << u"djf"_s << 650.0 << u"syjf"_s << -150.0 << u"dxjf"_s << 750.0;
    }
    void memberAccountApproval() {
        QFETCH(QString, code);
        QFETCH(double, amount);
        QFETCH(QString, column);
        QFETCH(double, approved);
        QFETCH(QString, otherColumn);
        QFETCH(double, otherApproved);
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 0, 50, 500, 100, 900);
        const DocumentKind &k = DocumentKinds::get(code);
        const QVariantMap row{{u"ID"_s, u"c1"_s},
                              {u"RQ"_s, QDate(2024, 3, 6)},
                              {u"KH"_s, u"K1"_s},
                              {code == u"djf" ? u"BCJF"_s : u"JE"_s, amount}};
        const QStringList before = snapshot(db, {u"bm_kh"_s});
        SettlementApproval approval(db, k);
        const SettlementApproval::Result r = approval.approve(row);
        QVERIFY2(r.ok(), qPrintable(r.message + r.error));
        QCOMPARE(DocumentStore(db, k).approvalMark(u"c1"_s), u"T"_s);
        QCOMPARE(field(db, u"bm_kh"_s, column, u"K1"_s).toDouble(), approved);
        QCOMPARE(field(db, u"bm_kh"_s, otherColumn, u"K1"_s).toDouble(), otherApproved);
        QCOMPARE(field(db, u"bm_kh"_s, u"zjf"_s, u"K1"_s).toDouble(), 900.0);
        // Approving the same row twice answers StateChanged and posts nothing more. The same holds
        // for cancelling twice at the end, so a repeated click cannot move the balance again.
        QCOMPARE(approval.approve(row).status, SettlementApproval::Result::StateChanged);
        QVERIFY(approval.unapprove(row).ok());
        QCOMPARE(DocumentStore(db, k).approvalMark(u"c1"_s), u"F"_s);
        // Compares the customers alone, because the cancelled document row stays in its own table.
        QCOMPARE(snapshot(db, {u"bm_kh"_s}), before);
        QCOMPARE(approval.unapprove(row).status, SettlementApproval::Result::StateChanged);
    }

    void memberAccountApprovalRefusesBadInput_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("message");
        // An absent amount and an empty text count as not entered, and the operator is asked for
        // the amount. A typed zero or a negative number counts as entered and gets the other
        // message, that it must be greater than zero.
        QTest::newRow("recharge without an amount")
            << u"czd"_s << QVariant() << u"K1"_s << u"请输入充值金额！"_s;
        QTest::newRow("recharge with an empty amount")
            << u"czd"_s << QVariant(u""_s) << u"K1"_s << u"请输入充值金额！"_s;
        QTest::newRow("redemption without points")
            << u"djf"_s << QVariant() << u"K1"_s << u"请输入兑现积分！"_s;
        QTest::newRow("no customer") << u"czd"_s << QVariant(10.0) << u""_s << u"请输入姓名!"_s;
        QTest::newRow("unknown customer")
            << u"czd"_s << QVariant(10.0) << u"K9"_s << u"您所输入的编码不存在！"_s;
        QTest::newRow("recharge of -100")
            << u"czd"_s << QVariant(-100.0) << u"K1"_s << u"充值金额必须大于零！"_s;
        QTest::newRow("recharge of 0 typed")
            << u"czd"_s << QVariant(u"0.00"_s) << u"K1"_s << u"充值金额必须大于零！"_s;
        QTest::newRow("redemption of -300 points")
            << u"djf"_s << QVariant(-300.0) << u"K1"_s << u"兑现积分必须大于零！"_s;
    }
    void memberAccountApprovalRefusesBadInput() {
        QFETCH(QString, code);
        QFETCH(QVariant, amount);
        QFETCH(QString, customer);
        QFETCH(QString, message);
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 0, 50, 500, 100);
        const QStringList before = snapshot(db, touchedTables());
        const SettlementApproval::Result r =
            SettlementApproval(db, DocumentKinds::get(code))
                .approve(QVariantMap{{u"ID"_s, u"c1"_s},
                                     {u"KH"_s, customer},
                                     {code == u"djf" ? u"BCJF"_s : u"JE"_s, amount}});
        QCOMPARE(r.status, SettlementApproval::Result::Refused);
        QCOMPARE(r.message, message);
        // The list includes czd_zb and djf_zb, so this also proves that a refused row was not
        // stored.
        QCOMPARE(snapshot(db, touchedTables()), before);
    }

    // The customer code in another case and the amount as a Chinese IME types it: the balance
    // moves by the amount typed, on the customer as stored; a text that is no amount is asked
    // for again and changes nothing.
    void memberAccountTakesWhatWasTyped_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("balance");  // zhye after the approval; 50 before
        QTest::addColumn<QString>("message");
        QTest::newRow("code in lower case") << u"k1"_s << u"200"_s << 250.0 << QString();
        // Full-width digits and the full-width point are read as 200.5, so the balance becomes 50
        // + 200.5 = 250.5.
        QTest::newRow("full-width digits") << u"K1"_s << u"２００．５"_s << 250.5 << QString();
        QTest::newRow("thousands") << u"K1"_s << u"1,000"_s << 1050.0 << QString();
        // A comma is accepted as a thousands separator just in its proper place: 1,000 is a
        // thousand, while 1,0 is refused instead of being read as 10 or as 1.0.
        QTest::newRow("not an amount") << u"K1"_s << u"1,0"_s << 50.0 << u"请输入充值金额！"_s;
    }
    void memberAccountTakesWhatWasTyped() {
        QFETCH(QString, customer);
        QFETCH(QString, amount);
        QFETCH(double, balance);
        QFETCH(QString, message);
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 0, 50);
        MemberAccountDocument doc(db, kind("czd"));
        QVERIFY(doc.newDocument().ok);
        // The number is remembered now because a successful approval empties the document.
        const QString id = doc.number();
        doc.setParty(customer);
        doc.setHeaderValue(u"JE"_s, amount);
        const Outcome o = doc.approve();
        // An empty message in the data row stands for success, so one column serves both outcomes.
        QCOMPARE(o.ok, message.isEmpty());
        if (!o.ok)
            QCOMPARE(o.text, message);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), balance);
        if (o.ok) {
            // The row must hold the code as the customer table spells it. Had k1 been stored as
            // typed, a case-sensitive comparison would not find the customer when the approval is
            // cancelled.
            QCOMPARE(DocumentStore(db, kind("czd")).header(id)->value(u"KH"_s).toString(), u"K1"_s);
            MemberAccountDocument again(db, kind("czd"));
            QVERIFY(again.load(id).ok);
            // Cancelling a recharge is called without an operator name and succeeds, unlike
            // cancelling a receipt, which asks for a right.
            QCOMPARE(again.unapprove(QString()).text, u"取消审核成功！"_s);
            QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 50.0);
        }
    }

    // An approved recharge or redemption keeps what it posted: deleting it is refused until its
    // approval is cancelled.
    void approvedMemberAccountIsNotDeleted_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("recharge") << u"czd"_s;
        QTest::newRow("points redemption") << u"djf"_s;
    }
    void approvedMemberAccountIsNotDeleted() {
        QFETCH(QString, code);
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 0, 50, 500, 100);
        const DocumentKind &k = DocumentKinds::get(code);
        MemberAccountDocument doc(db, k);
        QVERIFY(doc.newDocument().ok);
        const QString id = doc.number();
        doc.setParty(u"K1"_s);
        // mainColumn names the amount column of either kind, so the same body serves recharge and
        // redemption.
        doc.setHeaderValue(k.mainColumn, 30.0);
        QVERIFY(doc.approve().ok);
        const QStringList approved = snapshot(db, touchedTables());
        // The approval emptied the document, so it has to be loaded again before deletion can be
        // tried on it.
        QVERIFY(doc.load(id).ok);
        const Outcome refused = doc.remove();
        QVERIFY(!refused.ok);
        QCOMPARE(refused.text, u"当前单据已“收款确认”不能删除！"_s);
        QCOMPARE(snapshot(db, touchedTables()), approved);
        QCOMPARE(doc.unapprove(QString()).text, u"取消审核成功！"_s);
        QCOMPARE(doc.remove().text, u"删除成功!"_s);
        QVERIFY(!DocumentStore(db, k).header(id));
        // Both figures are checked for both kinds: the recharge moved zhye from 50 to 80, the
        // redemption moved syjf from 500 to 470, and the cancellation must have returned them.
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 50.0);
        QCOMPARE(field(db, u"bm_kh"_s, u"syjf"_s, u"K1"_s).toDouble(), 500.0);
    }

    // A document a receipt or payment settled keeps its number and its party while settled:
    // the settlement would otherwise point at nothing, or, cancelled, charge somebody else.
    // Once the settlement is cancelled the document is free again.
    void settledDocumentKeepsNumberAndParty_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("settlement");
        QTest::addColumn<QString>("other");  // the party it is moved to
        QTest::addColumn<QString>("deleteText");
        QTest::addColumn<QString>("moveText");
        // The expected texts name the settlement by kind and number, and the party as customer or
        // supplier. The number k1 is the same for receipts and payments, so the kind in the text
        // shows that the right table was searched.
        QTest::newRow("sale settled by a receipt") << u"xsd"_s << u"s1"_s << u"skd"_s << u"K2"_s
                                                   << u"当前单据已由收款单k1结算，不能删除！"_s
                                                   << u"当前单据已由收款单k1结算，不能更换客户！"_s;
        QTest::newRow("return settled by a receipt")
            << u"xtd"_s << u"t1"_s << u"skd"_s << u"K2"_s
            << u"当前单据已由收款单k1结算，不能删除！"_s
            << u"当前单据已由收款单k1结算，不能更换客户！"_s;
        QTest::newRow("purchase receipt settled by a payment")
            << u"rkd"_s << u"r1"_s << u"fkd"_s << u"G2"_s
            << u"当前单据已由付款单k1结算，不能删除！"_s
            << u"当前单据已由付款单k1结算，不能更换供货商！"_s;
    }
    void settledDocumentKeepsNumberAndParty() {
        QFETCH(QString, code);
        QFETCH(QString, id);
        QFETCH(QString, settlement);
        QFETCH(QString, other);
        QFETCH(QString, deleteText);
        QFETCH(QString, moveText);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        addSupplier(db, u"G1"_s, u"供货商一"_s, 500, 500);
        addSupplier(db, u"G2"_s, u"供货商二"_s);
        addPartyDocument(db, "rkd", u"r1"_s, u"G1"_s, 600, 100, 500);
        const DocumentKind &k = kind(code.toLatin1().constData());
        const QString party = code == u"rkd" ? u"G1"_s : u"K1"_s;
        saveSettlement(db, settlement.toLatin1().constData(), u"k1"_s, party);
        SettlementApproval approval(db, kind(settlement.toLatin1().constData()));
        // The goods document is then marked unapproved by SQL, so that the refusals below come
        // from the settlement and not from the document's own approval.
        QVERIFY(approval.approve(u"k1"_s).ok());
        // Its own approval cancelled (what that posts does not matter here).
        db.exec(u"update "_s + k.headerTable + u" set sh='F' where id=?"_s, {id});
        LineDocument doc(db, k);
        QVERIFY(doc.load(id).ok);
        const Outcome removed = doc.remove();
        QVERIFY(!removed.ok);
        QCOMPARE(removed.text, deleteText);
        QVERIFY(DocumentStore(db, k).header(id));
        // The refused save leaves the new party in the document object while the stored row keeps
        // the old one. The later save of the same object relies on this.
        doc.setParty(other, u"另一个"_s);
        const Outcome moved = doc.save();
        QVERIFY(!moved.ok);
        QCOMPARE(moved.text, moveText);
        QCOMPARE(DocumentStore(db, k).header(id)->value(k.partyCodeColumn).toString(), party);

        QVERIFY(approval.unapprove(u"k1"_s).ok());
        // The same calls that were refused now succeed without reloading, so the check for a
        // settlement looks at the database each time.
        QVERIFY(doc.save().ok);
        QCOMPARE(DocumentStore(db, k).header(id)->value(k.partyCodeColumn).toString(), other);
        QCOMPARE(doc.remove().text, u"删除成功!"_s);
        QVERIFY(!DocumentStore(db, k).header(id));
    }

    // What is typed as 本次收款 is kept in cents, and a line that names no document (the
    // navigator's empty line) is not stored: the lines stored are those the header's total counts.
    void receiptLinesKeepCentsAndNameDocuments_data() {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("kept");
        // Rounding is to two decimals: 12.3456 becomes 12.35, 0.004 becomes 0, and 99.996 carries
        // over to 100.
        QTest::newRow("four decimals") << 12.3456 << 12.35;
        QTest::newRow("less than a cent") << 0.004 << 0.0;
        QTest::newRow("rounded up to a whole") << 99.996 << 100.0;
        QTest::newRow("cents as they are") << 70.25 << 70.25;
    }
    void receiptLinesKeepCentsAndNameDocuments() {
        QFETCH(double, typed);
        QFETCH(double, kept);
        TestShop shop;
        Database &db = shop.db();
        customerWithSaleAndReturn(db);
        saveSettlement(db, "skd", u"k1"_s, u"K1"_s);
        SettlementDocument doc(db, kind("skd"));
        QVERIFY(doc.load(u"k1"_s).ok);
        RowSetModel *m = doc.lines();
        const int bcsk = m->fieldIndex(u"BCSK"_s);
        // The edits below address row 0, so the test first makes sure that this row is the sale
        // and not the return.
        QCOMPARE(m->value(0, u"DJ_ID"_s).toString(), u"s1"_s);
        QVERIFY(m->setData(m->index(0, bcsk), typed, Qt::EditRole));
        QCOMPARE(m->value(0, u"BCSK"_s).toDouble(), kept);
        // The appended line gets an amount of 50 but no DJ_ID. Saving has to drop it from the
        // model as well as from the table, or the receipt would show a line that settles nothing.
        const int empty = m->appendRow();
        doc.lineAppended(empty);
        QVERIFY(m->setData(m->index(empty, bcsk), 50.0, Qt::EditRole));
        QVERIFY(doc.save().ok);
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(db.scalar(u"select count(*) from skd_mx where id='k1'"_s).toInt(), 2);
        QCOMPARE(db.scalar(u"select bcsk from skd_mx where id='k1' and dj_id='s1'"_s).toDouble(),
                 kept);
    }

    // A document left open in a window while a settlement of it was cancelled elsewhere: its
    // open amount comes from what is stored, so approving it books the whole debt (the window's
    // copy still shows the settled part). QK + HK = what the document leaves unpaid, after
    // every step, on two documents of one connection.
    void staleWindowKeepsTheStoredSettlement_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("settlement");
        QTest::addColumn<QString>("party");
        QTest::newRow("sale") << u"xsd"_s << u"skd"_s << u"K1"_s;
        QTest::newRow("purchase receipt") << u"rkd"_s << u"fkd"_s << u"G1"_s;
    }
    void staleWindowKeepsTheStoredSettlement() {
        QFETCH(QString, code);
        QFETCH(QString, settlement);
        QFETCH(QString, party);
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"A1"_s, u"商品"_s, 3.0, 100, 300);
        addCustomer(db, u"K1"_s);
        addSupplier(db, u"G1"_s, u"供货商一"_s);
        // Grants the right to cancel receipts and goods documents, which this test does several
        // times through the document classes.
        db.exec(u"update bm_yg set qx5='QX-12,' where bm='000'"_s);
        const QString op = shop.session().operatorName();
        const DocumentKind &k = kind(code.toLatin1().constData());
        const DocumentKind &s = kind(settlement.toLatin1().constData());
        const QString partyTable = code == u"rkd" ? u"bm_ghs"_s : u"bm_kh"_s;
        // Checks the sum over the goods documents in the database, not just the one under test.
        // QVERIFY2 returns from the lambda alone, so a mismatch is recorded as a failure while the
        // calling test goes on.
        const auto addsUp = [&db] {
            const QStringList wrong = openAmountMismatches(db);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        };

        LineDocument window(db, k);
        QVERIFY(window.newDocument().ok);
        window.setParty(party, u"名称"_s);
        const int row = window.newLine();
        QVERIFY(window.setLineArticle(row, u"A1"_s).ok);
        window.lines()->setValue(row, u"SL"_s, 5.0);
        window.recomputeLine(row, u"SL"_s);
        // Nothing is paid at once, so the whole total is open and QK can be compared with it
        // directly.
        window.setHeaderValue(k.paymentColumn, 0.0);
        window.postLines();
        QVERIFY(window.approve().ok);
        const QString id = window.number();
        const double total = figure(db, k.headerTable, u"zje"_s, id);
        // The settlement below takes 4, so the document has to be worth more than that for a part
        // to stay open.
        QVERIFY(total > 4);
        addsUp();

        saveSettlement(db, settlement.toLatin1().constData(), u"k1"_s, party, {{id, 4.0}});
        QVERIFY(SettlementApproval(db, s).approve(u"k1"_s).ok());
        // Cancelling the goods approval refreshes the window to QK total - 4 and HK 4. From here
        // on the window is not reloaded, and that copy goes stale with the next step.
        QVERIFY(window.unapprove(op).ok);
        QCOMPARE(window.headerNumber(u"QK"_s), total - 4);  // 未结 as the window shows it
        addsUp();

        SettlementDocument elsewhere(db, s);  // another window cancels the settlement
        QVERIFY(elsewhere.load(u"k1"_s).ok);
        QVERIFY(elsewhere.unapprove(op).ok);
        QCOMPARE(figure(db, k.headerTable, u"qk"_s, id), total);
        addsUp();

        // If the window's own figures were written back, QK would return to total - 4 and HK to 4
        // for a settlement that no longer stands, and the party would be charged 4 too little.
        QVERIFY(window.approve().ok);  // the window still holds HK 4
        QCOMPARE(figure(db, k.headerTable, u"qk"_s, id), total);
        QCOMPARE(figure(db, k.headerTable, u"hk"_s, id), 0.0);
        QCOMPARE(window.headerNumber(u"QK"_s), total);
        QCOMPARE(field(db, partyTable, u"zhqk"_s, party).toDouble(), total);
        addsUp();
        QVERIFY(window.unapprove(op).ok);
        // The debt booked by the second approval is taken back in full, so the rounds of
        // approving, settling and cancelling leave nothing on the party's balance.
        QCOMPARE(field(db, partyTable, u"zhqk"_s, party).toDouble(), 0.0);
        addsUp();
    }

    // One operator recharging on two tills at once: both recharges get the same number; the
    // second takes the next instead of writing over (or being refused as) the first.
    void rechargesOnTwoTillsKeepBoth() {
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 0, 50);
        MemberAccountDocument first(db, kind("czd"));
        MemberAccountDocument second(db, kind("czd"));
        QVERIFY(first.newDocument().ok);
        QVERIFY(second.newDocument().ok);
        const QString id = first.number();
        // Neither document is stored yet, so both are offered the same number. The clash arises
        // when the second one is written.
        QCOMPARE(second.number(), id);
        first.setParty(u"K1"_s);
        first.setHeaderValue(u"JE"_s, 200.0);
        second.setParty(u"K1"_s);
        second.setHeaderValue(u"JE"_s, 300.0);
        QVERIFY(first.save().ok);  // saved, not yet approved
        // The second finds its number taken by the saved row of 200 and moves to the next. It is
        // approved first, so the balance goes from 50 to 350, and then to 550 with the first.
        QCOMPARE(second.approve().text, u"审核成功！"_s);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 350.0);
        QCOMPARE(first.approve().text, u"审核成功！"_s);
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 550.0);
        DocumentStore store(db, kind("czd"));
        // The row under the original number must still hold 200; the count after it proves that
        // the 300 was stored once, as an approved row of its own.
        QCOMPARE(store.header(id)->value(u"JE"_s).toDouble(), 200.0);
        QCOMPARE(db.scalar(u"select count(*) from czd_zb where sh='T' and je=300"_s).toInt(), 1);
    }

    // Through the document the window uses: the row, its approval and the balance are one unit.
    void rechargeDocumentApprovesAsOneUnit() {
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 0, 50);
        MemberAccountDocument doc(db, kind("czd"));
        QVERIFY(doc.newDocument().ok);
        const QString id = doc.number();
        doc.setParty(u"K1"_s);
        // A refusal for missing input leaves the document filled in, so the amount can be added
        // and the approval tried again on the same object.
        QCOMPARE(doc.approve().text, u"请输入充值金额！"_s);
        doc.setHeaderValue(u"JE"_s, 200.0);
        failUpdatesOf(db, u"bm_kh"_s);
        const Outcome failed = doc.approve();
        QVERIFY(!failed.ok);
        QCOMPARE(failed.text, u"审核失败！"_s);
        // The failing balance update takes the newly inserted row with it. A row left behind would
        // occupy the number and stand as a recharge that never reached the customer.
        QVERIFY(!DocumentStore(db, kind("czd")).header(id));  // not even the row
        dropFailure(db, u"bm_kh"_s);
        // The retry uses the same object without typing anything again, so a failed approval must
        // keep the entered data and the number; the mark is later found under id.
        const Outcome done = doc.approve();
        QCOMPARE(done.text, u"审核成功！"_s);
        QVERIFY(!doc.isLoaded());  // the screen empties
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 250.0);
        QCOMPARE(DocumentStore(db, kind("czd")).approvalMark(id), u"T"_s);
    }

    // The same failure one layer down: the row is handed straight to SettlementApproval, which
    // must undo its own insert without help from the document class.
    void failingBalanceUpdateLeavesTheRechargeUnapproved() {
        TestShop shop;
        Database &db = shop.db();
        addCustomer(db, u"K1"_s, 0, 50);
        failUpdatesOf(db, u"bm_kh"_s);
        const SettlementApproval::Result r =
            SettlementApproval(db, kind("czd"))
                .approve(QVariantMap{{u"ID"_s, u"c1"_s}, {u"KH"_s, u"K1"_s}, {u"JE"_s, 200.0}});
        QCOMPARE(r.status, SettlementApproval::Result::Failed);
        QCOMPARE(r.message, u"审核失败！"_s);
        dropFailure(db, u"bm_kh"_s);
        QVERIFY(!DocumentStore(db, kind("czd")).header(u"c1"_s));
        QCOMPARE(field(db, u"bm_kh"_s, u"zhye"_s, u"K1"_s).toDouble(), 50.0);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included after it for the meta-object to be defined.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_SettlementPosting)
#include "tst_SettlementPosting.moc"
