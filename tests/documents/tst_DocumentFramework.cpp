/*
 * Checks how documents are numbered, saved, reloaded and deleted, and how articles are found for a
 * line. The storage tests save through DocumentStore, read back through the same store or plain
 * SQL, and use ApprovalRunner where the approved state matters. The lookup tests fill bm_sp with a
 * few articles and compare the hits of GoodsLookup by count or by code. Each test that needs a
 * database creates its own TestShop, so the order of the tests does not matter to the stored rows.
 */
#include "core/DocumentKinds.h"
#include "core/FigureText.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/DocumentStore.h"
#include "documents/framework/GoodsLookup.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// Numbering, saving, loading and deleting documents, and the article lookups of line entry.
class tst_DocumentFramework : public QObject {
    Q_OBJECT

    static void signInAs(TestShop &shop, const QString &code, const QString &login) {
        // DocumentNumber goes by the login in the settings, with sa as the fallback when there is
        // no Default.ini, so the login is stored there as well as passed to signIn.
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setValue(u"dl"_s, u"user"_s, login);
        QVERIFY(ini.save());
        shop.signIn(code, u"员工"_s + code, login);
    }

    // Writes a bare header past DocumentStore, enough for the numbering to find. The table name is
    // pasted into the statement, so pass fixed names; the id is bound.
    static void storeHeader(Database &db, const QString &table, const QString &id) {
        db.exec(u"insert into "_s + table + u" (id,sh) values (?,'F')"_s, {id});
    }

    // The figures fit the two lines of the round trip: 1 x 5.5 + 2 x 10 = 25.5, quantity 3, and 20
    // + 5.5 again make 25.5. Tests that save other lines keep these figures, as the store takes
    // ZJE from the header it is given. HK is set to show that the store leaves it out.
    static QVariantMap receiptHeader(const QString &id) {
        return {{u"ID"_s, id},         {u"RQ"_s, QDate(2024, 3, 5)},
                {u"GHSBM"_s, u"G1"_s}, {u"GHSMC"_s, u"供货商一"_s},
                {u"JBR"_s, u"张三"_s}, {u"ZDR"_s, u"张三"_s},
                {u"ZSL"_s, 3.0},       {u"ZJE"_s, 25.5},
                {u"SF"_s, 20.0},       {u"QK"_s, 5.5},
                {u"BZ"_s, u"备注"_s},  {u"SH"_s, u"F"_s},
                {u"HK"_s, 99.0}};
    }

    static QVariantMap receiptLine(const QString &code, double sl, double dj) {
        return {{u"SPBM"_s, code},  {u"SPMC"_s, u"商品"_s + code}, {u"SL"_s, sl}, {u"DJ"_s, dj},
                {u"JE"_s, sl * dj}, {u"BZ"_s, QString()}};
    }

private Q_SLOTS:
    void numbering_data() {
        QTest::addColumn<QStringList>("stored");  // rkd_zb numbers already stored
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("expected");
        // A number is the date in eight digits, the operator's code in three and a sequence in
        // five: 20240305, 001, 00001.
        const QString day = u"20240305"_s;
        QTest::newRow("empty table")
            << QStringList{} << u"rkd"_s << u"001"_s << day + u"00100001"_s;
        // The highest number of this operator counts, 7 + 1 = 8; the 9 belongs to operator 002.
        QTest::newRow("operator 001 with sequence 7")
            << QStringList{day + u"00100006"_s, day + u"00100007"_s, day + u"00200009"_s}
            << u"rkd"_s << u"001"_s << day + u"00100008"_s;
        QTest::newRow("second operator starts his own run")
            << QStringList{day + u"00100007"_s} << u"rkd"_s << u"002"_s << day + u"00200001"_s;
        QTest::newRow("a new day starts again")
            << QStringList{u"2024030400100041"_s} << u"rkd"_s << u"001"_s << day + u"00100001"_s;
        QTest::newRow("another kind on the same day")
            << QStringList{day + u"00100003"_s} << u"pdd"_s << u"001"_s << day + u"00100001"_s;
        QTest::newRow("a number of a later day is not continued")
            << QStringList{u"2024030600100005"_s} << u"rkd"_s << u"001"_s << day + u"00100001"_s;
    }
    void numbering() {
        QFETCH(QStringList, stored);
        QFETCH(QString, kind);
        QFETCH(QString, operatorCode);
        QFETCH(QString, expected);
        TestShop shop;
        Database &db = shop.db();
        // Links the login names to the codes: zhang leads to 001, li to 002. The rows must exist
        // before a number is made, as the code is part of it.
        db.exec(
            u"insert into bm_yg (bm,mc,dlmc) values ('001','张三','zhang'),('002','李四','li')"_s);
        for (const QString &id : stored)
            storeHeader(db, u"rkd_zb"_s, id);
        signInAs(shop, operatorCode, operatorCode == u"001" ? u"zhang"_s : u"li"_s);
        const QDate today(2024, 3, 5);
        const QString number = DocumentNumber::make(db, DocumentKinds::get(kind), today);
        QCOMPARE(number, expected);
        // 新增 twice without saving gives the same number.
        QCOMPARE(DocumentNumber::make(db, DocumentKinds::get(kind), today), expected);
    }

    void numberUsesTheLoginNameOfTheSettings() {
        TestShop shop;
        // No Default.ini: the login "sa" is the administrator 000.
        QCOMPARE(DocumentNumber::make(shop.db(), DocumentKinds::get(u"xsd"_s), QDate(2024, 1, 2)),
                 u"2024010200000001"_s);
        // The sequence is counted as a number and padded to five digits again, so 00099 becomes
        // 00100.
        QCOMPARE(DocumentNumber::next(u"2024010200000099"_s, QDate(2024, 1, 2), u"000"_s),
                 u"2024010200000100"_s);
    }

    void saveAndLoadRoundTrip() {
        TestShop shop;
        const DocumentKind &rkd = DocumentKinds::get(u"rkd"_s);
        DocumentStore store(shop.db(), rkd);
        const QString id = u"2024030500000001"_s;
        store.save(receiptHeader(id), {receiptLine(u"A1"_s, 1, 5.5), receiptLine(u"A2"_s, 2, 10)});
        const auto header = store.header(id);
        QVERIFY(header);
        QCOMPARE(header->value(u"GHSMC"_s).toString(), u"供货商一"_s);
        QCOMPARE(header->value(u"ZJE"_s).toDouble(), 25.5);
        QCOMPARE(header->value(u"RQ"_s).toDate(), QDate(2024, 3, 5));
        QCOMPARE(header->value(u"HK"_s).toDouble(), 0.0);  // settlements' column: never written
        QCOMPARE(store.approvalMark(id), u"F"_s);
        QList<QVariantMap> lines = store.lines(id);
        QCOMPARE(lines.size(), 2);
        // receiptLine sets no ID; the store gives the line the id of its header.
        QCOMPARE(lines.at(1).value(u"ID"_s).toString(), id);
        QCOMPARE(lines.at(1).value(u"JE"_s).toDouble(), 20.0);

        // Saving again replaces the lines; an empty line is not stored.
        QVariantMap changed = receiptHeader(id);
        changed.insert(u"BZ"_s, u"改过"_s);
        // A line that holds nothing but its ID counts as empty, so one of these two is stored, and
        // the earlier A1 and A2 are gone.
        store.save(changed, {receiptLine(u"A3"_s, 7, 1), QVariantMap{{u"ID"_s, id}}});
        lines = store.lines(id);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(u"SPBM"_s).toString(), u"A3"_s);
        QCOMPARE(store.header(id)->value(u"BZ"_s).toString(), u"改过"_s);
        QVERIFY(!store.header(u"2024030500000002"_s));
    }

    void failedSaveWritesNothing() {
        TestShop shop;
        Database &db = shop.db();
        DocumentStore store(db, DocumentKinds::get(u"rkd"_s));
        const QString id = u"2024030500000001"_s;
        store.save(receiptHeader(id), {receiptLine(u"A1"_s, 1, 1)});
        // From here on inserts into rkd_mx fail. The first save must come before this, as it
        // supplies the state that has to survive.
        failUpdatesOf(db, u"rkd_mx"_s, u"INSERT"_s);
        QVariantMap changed = receiptHeader(id);
        changed.insert(u"BZ"_s, u"不该写入"_s);
        // The save fails at its lines, yet the old remark and the old line A1 are still there
        // afterwards: header and lines are written together or not at all.
        QVERIFY_THROWS_EXCEPTION(DbError, store.save(changed, {receiptLine(u"A9"_s, 5, 5)}));
        QCOMPARE(store.header(id)->value(u"BZ"_s).toString(), u"备注"_s);
        QCOMPARE(store.lines(id).size(), 1);
        QCOMPARE(store.lines(id).first().value(u"SPBM"_s).toString(), u"A1"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, store.save(receiptHeader(u"2024030500000002"_s),
                                                     {receiptLine(u"A1"_s, 1, 1)}));
        QVERIFY(!store.header(u"2024030500000002"_s));
    }

    // Figures typed as the staff type them: full-width digits from a Chinese IME, its full
    // stop as the point, thousands with commas.
    void typedFiguresAreRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");  // invalid: no number
        QTest::newRow("plain") << u" 12.5 "_s << QVariant(12.5);
        QTest::newRow("negative") << u"-50"_s << QVariant(-50.0);
        QTest::newRow("full-width digits") << u"１２３．４"_s << QVariant(123.4);
        QTest::newRow("ideographic full stop") << u"８。５"_s << QVariant(8.5);
        QTest::newRow("thousands") << u"1,234,567.89"_s << QVariant(1234567.89);
        QTest::newRow("full-width comma") << u"１，０００"_s << QVariant(1000.0);
        // A comma is accepted as a separator between proper groups of three digits; simply
        // dropping it here would turn 1,5 into 15.
        QTest::newRow("misplaced comma") << u"1,5"_s << QVariant();
        QTest::newRow("letters") << u"12元"_s << QVariant();
        QTest::newRow("point only") << u"."_s << QVariant();
        QTest::newRow("two points") << u"1.2.3"_s << QVariant();
        // Too large for a double, so it would come out as infinity and spoil a sum it enters.
        QTest::newRow("infinite") << u"1e999"_s << QVariant();
    }
    void typedFiguresAreRead() {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const std::optional<double> d = FigureText::parse(text);
        QCOMPARE(d.has_value(), expected.isValid());
        if (d)
            QCOMPARE(*d, expected.toDouble());
    }

    // A text given for a figure is stored as its number or refused: SQLite would keep "1,5x" as
    // text and count it as 1 in every sum.
    void figureColumnsTakeOnlyNumbers() {
        TestShop shop;
        Database &db = shop.db();
        const DocumentKind &srd = DocumentKinds::get(u"srd"_s);
        DocumentStore store(db, srd);
        const QVariantMap income{
            {u"ID"_s, u"s1"_s}, {u"XM"_s, u"房租"_s}, {u"JE"_s, u"１，２００"_s}};
        store.save(income, {});
        // Adding 0 makes the database calculate with the stored value; full-width digits and a
        // separator kept as text would not give 1200.
        QCOMPARE(db.scalar(u"select je+0 from srd_zb where id='s1'"_s).toDouble(), 1200.0);
        QVariantMap wrong = income;
        wrong.insert(u"JE"_s, u"1,2x"_s);
        wrong.insert(u"XM"_s, u"不该写入"_s);
        // Written as try and catch instead of the macro because the message matters too: it must
        // quote the refused text, so that the user can find it.
        try {
            store.save(wrong, {});
            QFAIL("a text that is no number was stored");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(u"1,2x"_s), qPrintable(e.message()));
        }
        QCOMPARE(store.header(u"s1"_s)->value(u"XM"_s).toString(), u"房租"_s);

        DocumentStore receipts(db, DocumentKinds::get(u"rkd"_s));
        QVariantMap line = receiptLine(u"A1"_s, 1, 1);
        // Figures in lines go through the same reading: a full-width 3 is a number, the character
        // 三 is not, and its refusal leaves no header r2 behind.
        line.insert(u"SL"_s, u"３"_s);
        receipts.save(receiptHeader(u"r1"_s), {line});
        QCOMPARE(receipts.lines(u"r1"_s).first().value(u"SL"_s).toDouble(), 3.0);
        line.insert(u"SL"_s, u"三"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, receipts.save(receiptHeader(u"r2"_s), {line}));
        QVERIFY(!receipts.header(u"r2"_s));
    }

    void saveNeverUndoesAnApproval() {
        TestShop shop;
        Database &db = shop.db();
        const DocumentKind &rkd = DocumentKinds::get(u"rkd"_s);
        DocumentStore store(db, rkd);
        const QString id = u"2024030500000001"_s;
        store.save(receiptHeader(id), {receiptLine(u"A1"_s, 1, 1)});
        // Approval sets the stored mark to T, while the header saved again below still carries F.
        // The store therefore has to go by the stored mark, not by the one handed in.
        QVERIFY(ApprovalRunner(db, rkd).approve(id, {}).ok());
        // A screen still showing the old state saves: SH, the figures and lines stay as
        // approved; the remark (editable while approved) is written.
        QVariantMap stale = receiptHeader(id);
        stale.insert(u"ZJE"_s, 1000.0);
        stale.insert(u"BZ"_s, u"审核后改备注"_s);
        store.save(stale, {receiptLine(u"B1"_s, 50, 50)});
        QCOMPARE(store.approvalMark(id), u"T"_s);
        QCOMPARE(store.header(id)->value(u"ZJE"_s).toDouble(), 25.5);
        QCOMPARE(store.header(id)->value(u"BZ"_s).toString(), u"审核后改备注"_s);
        QCOMPARE(store.lines(id).first().value(u"SPBM"_s).toString(), u"A1"_s);
    }

    void deleteRules() {
        TestShop shop;
        Database &db = shop.db();
        const DocumentKind &pdd = DocumentKinds::get(u"pdd"_s);
        DocumentStore store(db, pdd);
        const QVariantMap line{{u"SPBM"_s, u"A1"_s}, {u"SL"_s, 1.0}};
        store.save({{u"ID"_s, u"n1"_s}}, {line});
        // n2 holds the same article twice and both lines count, so the refused delete can be seen
        // to leave the document whole.
        store.save({{u"ID"_s, u"n2"_s}}, {line, line});
        QVERIFY(ApprovalRunner(db, pdd).approve(u"n2"_s, {}).ok());
        QCOMPARE(store.remove(u"n2"_s), DocumentStore::DeleteResult::RefusedApproved);
        QCOMPARE(store.lines(u"n2"_s).size(), 2);
        QCOMPARE(store.remove(u"n1"_s), DocumentStore::DeleteResult::Deleted);
        QVERIFY(!store.header(u"n1"_s));
        QVERIFY(store.lines(u"n1"_s).isEmpty());
        QCOMPARE(store.remove(QString()), DocumentStore::DeleteResult::Empty);

        // An approved recharge keeps its money until it is cancelled, as the line kinds do.
        const DocumentKind &czd = DocumentKinds::get(u"czd"_s);
        DocumentStore recharges(db, czd);
        recharges.save({{u"ID"_s, u"c1"_s}, {u"KH"_s, u"K1"_s}, {u"JE"_s, 10.0}}, {});
        QVERIFY(ApprovalRunner(db, czd).approve(u"c1"_s, {}).ok());
        QCOMPARE(recharges.remove(u"c1"_s), DocumentStore::DeleteResult::RefusedApproved);
        QVERIFY(ApprovalRunner(db, czd).unapprove(u"c1"_s, {}).ok());
        QCOMPARE(recharges.remove(u"c1"_s), DocumentStore::DeleteResult::Deleted);
    }

    void quickSelectionMatches_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("bar code contained") << u"rkd"_s << u"6901"_s << 1;
        QTest::newRow("short spelling, any case") << u"rkd"_s << u"pg"_s << 2;
        // 001 is the code of one article and part of the bar codes 7001001 and 8001 of two more.
        // Each article counts once, though the first also has the text in its bar code 6901001.
        QTest::newRow("code equal but contained elsewhere") << u"rkd"_s << u"001"_s << 3;
        // AB begins with A, but codes are compared whole here, and no bar code or jp contains an
        // A.
        QTest::newRow("code must match whole") << u"rkd"_s << u"A"_s << 0;
        // Both PG and PGG fit, but for xsd the article with stock 0 drops out.
        QTest::newRow("stocked goods only") << u"xsd"_s << u"pg"_s << 1;
        QTest::newRow("negative stock counts as stocked") << u"thd"_s << u"XJ"_s << 1;
        QTest::newRow("nothing") << u"rkd"_s << u"zzz"_s << 0;
        QTest::newRow("percent is a character") << u"rkd"_s << u"%"_s << 0;
        QTest::newRow("underscore is a character") << u"rkd"_s << u"_"_s << 0;
        // As an SQL wildcard the underscore would fit the code X1 and the jp XJ.
        QTest::newRow("underscore is no wildcard") << u"rkd"_s << u"X_"_s << 0;
        // The article is stored with twelve digits as 800000000006; one of the other forms of the
        // scanned code drops the leading 0 and meets it.
        QTest::newRow("UPC-A scanned as EAN-13") << u"rkd"_s << u"0800000000006"_s << 1;
    }
    void quickSelectionMatches() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, count);
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"001"_s, u"苹果"_s, 1, 5, 5, u"6901001"_s, u"PG"_s);
        addArticle(db, u"AB"_s, u"苹果干"_s, 1, 0, 0, u"7001001"_s, u"PGG"_s);
        addArticle(db, u"X1"_s, u"香蕉"_s, 1, -2, 0, u"8001"_s, u"XJ"_s);
        addArticle(db, u"U1"_s, u"进口货"_s, 1, 0, 0, u"800000000006"_s, u"JKH"_s);
        const DocumentKind &k = DocumentKinds::get(kind);
        QCOMPARE(GoodsLookup::count(db, k, text), count);
        QCOMPARE(GoodsLookup::matches(db, k, text).size(), count);
        QVERIFY(GoodsLookup::article(db, u"AB"_s));
        // A typed code finds its article without regard to case, as stored.
        QCOMPARE(GoodsLookup::article(db, u"ab"_s).value_or(QVariantMap()).value(u"bm"_s),
                 QVariant(u"AB"_s));
    }

    void barCodeForms_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("forms");
        // The code as given comes first, then its other forms by rising length among 8, 12, 13 and
        // 14 digits. Zeros in front leave the check digit right, because its weights count from
        // the right end.
        QTest::newRow("UPC-A") << u"123456789012"_s
                               << QStringList{u"123456789012"_s, u"0123456789012"_s,
                                              u"00123456789012"_s};
        // One leading zero can go, which gives twelve digits; a form of eight would need five
        // zeros, and there are just two.
        QTest::newRow("EAN-13 with a leading zero")
            << u"0036000291452"_s
            << QStringList{u"0036000291452"_s, u"036000291452"_s, u"00036000291452"_s};
        QTest::newRow("EAN-8 in every length")
            << u"96385074"_s
            << QStringList{u"96385074"_s, u"000096385074"_s, u"0000096385074"_s,
                           u"00000096385074"_s};
        QTest::newRow("GTIN-14 to EAN-8") << u"00000096385074"_s
                                          << QStringList{u"00000096385074"_s, u"96385074"_s,
                                                         u"000096385074"_s, u"0000096385074"_s};
        // The right check digit is 2. With 3 the text is no valid bar code, so it stays as it is,
        // without forms that could hit another article.
        QTest::newRow("wrong check digit") << u"123456789013"_s
                                           << QStringList{u"123456789013"_s};
        QTest::newRow("other length") << u"1234567"_s << QStringList{u"1234567"_s};
        QTest::newRow("not digits") << u"12345678901A"_s << QStringList{u"12345678901A"_s};
    }
    void barCodeForms() {
        QFETCH(QString, code);
        QFETCH(QStringList, forms);
        QCOMPARE(GoodsLookup::barCodeForms(code), forms);
    }

    // What a scan adds: a code or a bar code in any of its forms by key, else a search.
    void quickMatchAnswersKeysFirst_data() {
        // The codes in found stand in sorted order, as the test sorts its hits before comparing.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("UPC-A sent as EAN-13") << u"rkd"_s << u"0123456789012"_s
                                              << QStringList{u"UP"_s};
        QTest::newRow("EAN-13 sent as UPC-A") << u"rkd"_s << u"036000291452"_s
                                              << QStringList{u"EA"_s};
        QTest::newRow("bar code as stored") << u"rkd"_s << u"123456789012"_s
                                            << QStringList{u"UP"_s};
        QTest::newRow("code in another case") << u"rkd"_s << u"up"_s << QStringList{u"UP"_s};
        // The same text gives three hits in quickSelectionMatches. Here the equal code answers by
        // key, so AB with the bar code 7001001 stays out.
        QTest::newRow("code also inside other bar codes")
            << u"rkd"_s << u"001"_s << QStringList{u"001"_s};
        QTest::newRow("one bar code on two articles")
            << u"rkd"_s << u"6901001"_s << QStringList{u"001"_s, u"D2"_s};
        // The key hits EA, but xsd wants stock and EA has 0; the result is empty rather than an
        // article without stock.
        QTest::newRow("key without stock, nothing else")
            << u"xsd"_s << u"EA"_s << QStringList{};
        QTest::newRow("wrong check digit is no other form")
            << u"rkd"_s << u"0123456789013"_s << QStringList{};
        QTest::newRow("short spelling: several") << u"rkd"_s << u"pg"_s
                                                 << QStringList{u"001"_s, u"AB"_s};
        QTest::newRow("short spelling of an article without stock") << u"xsd"_s << u"pgg"_s
                                                      << QStringList{};
        // Seven digits are no full bar code, so this falls through to the search, which finds them
        // inside 0036000291452.
        QTest::newRow("part of a bar code") << u"rkd"_s << u"0029145"_s
                                            << QStringList{u"EA"_s};
        // 001 is the one article in stock, so a percent sign taken as a wildcard would add it to
        // the sale.
        QTest::newRow("percent with one article in stock") << u"xsd"_s << u"%"_s
                                                           << QStringList{};
    }
    void quickMatchAnswersKeysFirst() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestShop shop;
        Database &db = shop.db();
        addArticle(db, u"001"_s, u"苹果"_s, 1, 5, 5, u"6901001"_s, u"PG"_s);
        addArticle(db, u"AB"_s, u"苹果干"_s, 1, 0, 0, u"7001001"_s, u"PGG"_s);
        addArticle(db, u"D2"_s, u"苹果汁"_s, 1, 0, 0, u"6901001"_s, u"GZ"_s);
        addArticle(db, u"UP"_s, u"美国货"_s, 1, 0, 0, u"123456789012"_s, u"MGH"_s);
        addArticle(db, u"EA"_s, u"欧洲货"_s, 1, 0, 0, u"0036000291452"_s, u"OZH"_s);
        // The articles are in the table before this call, so the index has to take up existing
        // rows.
        QVERIFY(GoodsLookup::ensureSearchIndex(db));
        QStringList codes;
        for (const QVariantMap &row :
             GoodsLookup::quickMatch(db, DocumentKinds::get(kind), text))
            codes << row.value(u"bm"_s).toString();
        codes.sort();
        QCOMPARE(codes, found);
    }

    void searchIndexFollowsArticleChanges() {
        TestShop shop;
        Database &db = shop.db();
        const DocumentKind &rkd = DocumentKinds::get(u"rkd"_s);
        addArticle(db, u"S1"_s, u"甲"_s, 1, 1, 1, u"6900001"_s, u"ABCD"_s);
        // Called once and not again below, so the counts after the insert, update and delete show
        // that the index follows the table by itself, even for plain SQL.
        QVERIFY(GoodsLookup::ensureSearchIndex(db));
        QCOMPARE(GoodsLookup::count(db, rkd, u"bcd"_s), 1);
        addArticle(db, u"S2"_s, u"乙"_s, 1, 1, 1, u"6900002"_s, u"XBCD"_s);
        QCOMPARE(GoodsLookup::count(db, rkd, u"bcd"_s), 2);
        // The old spelling must vanish from the search as the new one enters: bcd keeps S2 alone
        // and qqq finds S1.
        db.exec(u"update bm_sp set jp='QQQ', kcsl=5 where bm='S1'"_s);
        QCOMPARE(GoodsLookup::count(db, rkd, u"bcd"_s), 1);
        QCOMPARE(GoodsLookup::count(db, rkd, u"qqq"_s), 1);
        db.exec(u"delete from bm_sp where bm='S2'"_s);
        QCOMPARE(GoodsLookup::count(db, rkd, u"bcd"_s), 0);
        // S1 is left; changing its jp did not lose its bar code 6900001.
        QCOMPARE(GoodsLookup::count(db, rkd, u"690000"_s), 1);
        QCOMPARE(GoodsLookup::matches(db, rkd, u"6900001"_s).first().value(u"bm"_s).toString(),
                 u"S1"_s);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_DocumentFramework)
#include "tst_DocumentFramework.moc"
