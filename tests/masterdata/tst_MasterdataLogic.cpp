/*
 * Checks the master-data rules that need no window: the birthday query, the day count, the points
 * rate, the backup folder, the company row and the goods usage lookup. One shop database is opened
 * for the whole class and shared by its tests, so a test that touches a table empties it first and
 * then writes its own rows. The data-driven tests take their cases from the matching _data slot,
 * while the database tests compare what the query or record class returns with the rows just
 * written.
 */
#include "masterdata/BirthdayQuery.h"
#include "masterdata/CompanyInfo.h"
#include "masterdata/GoodsUsage.h"
#include "support/TestShop.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::TestShop;

class MasterdataLogicTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> shop;
    Database &db() { return shop->db(); }

    // The sort is appended to listSql, so that text must end where an "order by" may still follow.
    // Sorting by bm lets the expected lists be compared element by element.
    QStringList found(const BirthdayQuery &q) {
        QStringList out;
        QSqlQuery r = db().query(q.listSql + u" order by bm"_s, q.values);
        while (r.next())
            out << r.value(u"bm"_s).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { shop = std::make_unique<TestShop>(); }
    void cleanupTestCase() { shop.reset(); }

    void birthdayRangeComparesMonthAndDay_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QStringList>("expected");
        // The first day counted is today itself, so 1 day from 06-28 lists only K1, born on 06-28.
        QTest::newRow("one day") << QDate(2026, 6, 28) << 1 << false << QStringList{u"K1"_s};
        QTest::newRow("across a month end")
            << QDate(2026, 6, 28) << 7 << false << QStringList{u"K1"_s, u"K2"_s};
        // 7 days from 12-28 run to 01-03. K4 (12-30) and K5 (01-02) both fall inside, although
        // 01-02 is smaller than 12-28 as month and day.
        QTest::newRow("across the year end lists January")
            << QDate(2026, 12, 28) << 7 << false << QStringList{u"K4"_s, u"K5"_s};
        // K3 is found here by srbak, 07-01. Its first date, 07-05, lies one day past the range, so
        // reading the wrong column would list K1 and K2 instead.
        QTest::newRow("second date") << QDate(2026, 6, 28) << 7 << true << QStringList{u"K3"_s};
        QTest::newRow("nobody") << QDate(2026, 3, 1) << 10 << false << QStringList{};
    }
    void birthdayRangeComparesMonthAndDay() {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(bool, second);
        QFETCH(QStringList, expected);
        db().exec(u"delete from bm_kh"_s);
        const QList<std::tuple<QString, QDate, QDate>> rows = {
            {u"K1"_s, QDate(1990, 6, 28), {}},
            {u"K2"_s, QDate(1985, 7, 4), {}},
            {u"K3"_s, QDate(1980, 7, 5), QDate(2000, 7, 1)},  // 07-05 is past 07-04
            {u"K4"_s, QDate(1970, 12, 30), {}},
            {u"K5"_s, QDate(1999, 1, 2), {}},
            {u"K6"_s, {}, {}},  // no birthday: never listed
        };
        // An invalid QDate is bound as a null QVariant, so that K6 really has no birthday in the
        // table.
        for (const auto &[bm, sr, srbak] : rows)
            db().exec(u"insert into bm_kh (bm, mc, sr, srbak) values (?,?,?,?)"_s,
                      {bm, bm, sr.isValid() ? QVariant(sr) : QVariant(),
                       srbak.isValid() ? QVariant(srbak) : QVariant()});
        const BirthdayQuery q = BirthdayQuery::make(db().dialect(), second, today, days);
        QCOMPARE(found(q), expected);
        // The count statement takes the same bound values as the list, so both must keep their
        // placeholders in the same order.
        QCOMPARE(db().scalar(q.countSql, q.values).toInt(), int(expected.size()));
    }

    void dayCountIsAnIntegerFrom1To100_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("check");
        QTest::newRow("1") << u"1"_s << int(BirthdayQuery::DaysOk);
        QTest::newRow("100") << u"100"_s << int(BirthdayQuery::DaysOk);
        QTest::newRow("0") << u"0"_s << int(BirthdayQuery::DaysOutOfRange);
        QTest::newRow("101") << u"101"_s << int(BirthdayQuery::DaysOutOfRange);
        QTest::newRow("letter") << u"a"_s << int(BirthdayQuery::DaysNotInteger);
        // Empty text counts as no integer, not as a number out of range, so it gets the same
        // answer as a letter.
        QTest::newRow("empty") << u""_s << int(BirthdayQuery::DaysNotInteger);
    }
    void dayCountIsAnIntegerFrom1To100() {
        QFETCH(QString, text);
        QFETCH(int, check);
        QCOMPARE(int(BirthdayQuery::checkDays(text)), check);
    }

    void pointsRateIsAnIntegerFrom0To10000_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("0") << u"0"_s << true;
        QTest::newRow("10000") << u"10000"_s << true;
        QTest::newRow("10001") << u"10001"_s << false;
        QTest::newRow("negative") << u"-1"_s << false;
        QTest::newRow("letters") << u"abc"_s << false;
        QTest::newRow("decimal") << u"1.5"_s << false;
    }
    void pointsRateIsAnIntegerFrom0To10000() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(CompanyInfo::parsePointsRate(text), ok);
    }

    void backupFolderEndsWithTheSeparator() {
        const QString sep = QDir::separator();
        // A path without a closing separator gets one; a path that already ends in one comes back
        // with no second.
        QCOMPARE(CompanyInfo::backupFolder(u"/srv/bak"_s),
                 QDir::toNativeSeparators(u"/srv/bak"_s) + sep);
        QCOMPARE(CompanyInfo::backupFolder(QDir::toNativeSeparators(u"/srv/bak/"_s)),
                 QDir::toNativeSeparators(u"/srv/bak/"_s));
    }

    void companyRowIsCreatedWhenMissingAndUpdatedOtherwise() {
        // With the table empty the first save has to insert. The second finds that row and must
        // update it, so the count stays 1.
        db().exec(u"delete from bm_gsxx"_s);
        CompanyInfo c;
        c.gsmc = u"小店"_s;
        c.mrKhmc = u"散客"_s;
        c.xjf = 10;
        c.save(db());
        QCOMPARE(db().scalar(u"select count(*) from bm_gsxx"_s).toInt(), 1);
        c.gsmc = u"大店"_s;
        c.save(db());
        QCOMPARE(db().scalar(u"select count(*) from bm_gsxx"_s).toInt(), 1);
        const CompanyInfo back = CompanyInfo::load(db());
        QCOMPARE(back.gsmc, u"大店"_s);
        QCOMPARE(back.dh, QString());  // empty stays empty; the rest still loads
        QCOMPARE(back.mrKhmc, u"散客"_s);
        QCOMPARE(back.xjf, 10);
    }

    void goodsUsageNamesTheFirstDocumentKind_data() {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("kind");
        // The sale is inserted before the receipt, yet the receipt is named: the answer follows a
        // fixed order of kinds, not the order of the rows.
        QTest::newRow("receipt and sale") << QStringList{u"xsd_mx"_s, u"rkd_mx"_s} << u"入库单"_s;
        QTest::newRow("sale") << QStringList{u"xsd_mx"_s} << u"销售单"_s;
        QTest::newRow("stock-take") << QStringList{u"pdd_mx"_s} << u"盘点单"_s;
        // Lines in these two tables do not count as use, so the answer is empty.
        QTest::newRow("returns only") << QStringList{u"thd_mx"_s, u"xtd_mx"_s} << QString();
    }
    void goodsUsageNamesTheFirstDocumentKind() {
        QFETCH(QStringList, tables);
        QFETCH(QString, kind);
        for (const QString &t : {u"rkd_mx"_s, u"xsd_mx"_s, u"pdd_mx"_s, u"thd_mx"_s, u"xtd_mx"_s})
            db().exec(u"delete from "_s + t);
        for (const QString &t : tables)
            db().exec(u"insert into "_s + t + u" (id, spbm) values (?, ?)"_s,
                      {u"2026010100000001"_s, u"S'1"_s});
        QCOMPARE(goodsUsedIn(db(), u"S'1"_s), kind);
        QCOMPARE(goodsUsedIn(db(), u"S2"_s), QString());
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(MasterdataLogicTest)
#include "tst_MasterdataLogic.moc"
