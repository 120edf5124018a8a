// A save that fails because the disk is full says so in the shop's language before the engine's
// own text, whichever way the statement reached the database.
#include "data/BatchInsert.h"
#include "documents/framework/Document.h"
#include "support/TestShop.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {
const QString kFull = u"磁盘空间不足，保存失败！"_s;

// Makes the next write fail as on a full disk: an SQLite file that may not grow, a server
// statement that raises disk_full.
void fillUp(Database &db) {
    if (db.dialect().isPostgres()) {
        db.exec(
            u"CREATE FUNCTION pg_temp.full() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            u"RAISE EXCEPTION 'could not extend file' USING ERRCODE = '53100'; END $$"_s);
        db.exec(
            u"CREATE TRIGGER full_disk BEFORE INSERT ON bm_xm FOR EACH ROW "
            u"EXECUTE FUNCTION pg_temp.full()"_s);
        return;
    }
    const qlonglong pages = db.scalar(u"PRAGMA page_count"_s).toLongLong();
    db.exec(u"PRAGMA max_page_count = %1"_s.arg(pages));
}
}  // namespace

class tst_DiskFull : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCodesOfAFullDisk_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("full");
        QTest::newRow("PostgreSQL disk_full") << u"53100"_s << true;
        QTest::newRow("SQLITE_FULL") << u"13"_s << true;
        QTest::newRow("PostgreSQL unique_violation") << u"23505"_s << false;
        QTest::newRow("SQLITE_CONSTRAINT_PRIMARYKEY") << u"1555"_s << false;
        QTest::newRow("no code") << u""_s << false;
    }
    void theCodesOfAFullDisk() {
        QFETCH(QString, code);
        QFETCH(bool, full);
        const DbError e(u"engine text"_s, code);
        QCOMPARE(e.isDiskFull(), full);
        QCOMPARE(e.message().startsWith(kFull), full);
        QVERIFY(e.message().endsWith(u"engine text"_s));
    }

    void aSaveOnAFullDiskSaysSoFirst_data() {
        QTest::addColumn<bool>("batch");
        QTest::newRow("one statement") << false;
        QTest::newRow("many rows at once") << true;
    }
    void aSaveOnAFullDiskSaysSoFirst() {
        QFETCH(bool, batch);
        test::TestShop shop;
        Database &db = shop.db();
        fillUp(db);
        const QString text(db.dialect().isPostgres() ? 40 : 4000, u'x');
        try {
            Transaction tx(db);
            if (batch) {
                BatchInsert rows(db, u"bm_xm"_s, {u"BM"_s, u"MC"_s}, 50);
                for (int i = 0; i < 500; ++i)
                    rows.add({QString::number(i), text});
                rows.finish();
            } else {
                for (int i = 0; i < 500; ++i)
                    db.exec(u"INSERT INTO bm_xm (BM, MC) VALUES (?, ?)"_s,
                            {QString::number(i), text});
            }
            tx.commit();
            QFAIL("the full disk took every row");
        } catch (const DbError &e) {
            QVERIFY2(e.isDiskFull(), qPrintable(e.code() + u' ' + e.message()));
            QVERIFY2(e.message().startsWith(kFull + u'\n'), qPrintable(e.message()));
        }
    }

    // The window's message of a failed save: the full disk's sentence instead of the general
    // "保存失败！", then the engine's text; other reasons keep the general sentence first.
    void theFullDiskReplacesTheGeneralSentence() {
        const QString full = withReason(u"保存失败！"_s, DbError(u"engine text"_s, u"13"_s).message());
        QCOMPARE(full, kFull + u"\nengine text"_s);
        const QString other =
            withReason(u"保存失败！"_s, DbError(u"engine text"_s, u"23505"_s).message());
        QCOMPARE(other, u"保存失败！\nengine text"_s);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_DiskFull)
#include "tst_DiskFull.moc"
