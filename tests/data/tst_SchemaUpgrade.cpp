// An account set of an earlier version comes up to the current schema, once; a newer one is
// refused.
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "support/TestShop.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

// Drives SchemaUpgrade against real databases, with a new TestShop per test so that the damage
// done in one cannot reach another. To get an older account set, a test takes a current one, drops
// or rebuilds some tables and indexes by SQL and lowers the version row in qimora_meta. It then
// calls run() and checks the steps it reports, the stored version and the data. The damage has to
// come before run(), since a finished upgrade leaves needed() false.
class tst_SchemaUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aCurrentAccountSetNeedsNothing() {
        test::TestShop shop;
        QVERIFY(!SchemaUpgrade::needed(shop.db()));
        // Calling run() with nothing to do must be harmless: it reports no steps.
        QCOMPARE(SchemaUpgrade::run(shop.db()), QStringList());
    }

    // Takes away one index and one table, so both kinds of repair have to show up in a single run.
    void anOlderAccountSetGetsWhatItLacksOnce() {
        test::TestShop shop;
        Database &db = shop.db();
        // The fixture's server copy names its indexes itself: drop the bar-code index by what it
        // covers.
        const QString txmIndex =
            db.dialect().isPostgres()
                // Read from the catalog without pg_get_indexdef, which fails on the indexes of
                // other schemas that concurrent tests drop meanwhile.
                ? db.scalar(
                        u"SELECT x.relname FROM pg_index i "
                        u"JOIN pg_class x ON x.oid = i.indexrelid "
                        u"JOIN pg_class t ON t.oid = i.indrelid "
                        u"JOIN pg_namespace n ON n.oid = t.relnamespace "
                        u"JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = i.indkey[0] "
                        u"WHERE n.nspname = current_schema() AND t.relname = 'bm_sp' "
                        u"AND a.attname = 'txm' AND i.indnatts = 1"_s)
                      .toString()
                : u"ix_bm_sp_txm"_s;
        // The name has to be looked up before this point, as the catalog no longer lists the index
        // once it is dropped.
        db.exec(u"DROP INDEX "_s + txmIndex);
        db.exec(u"DROP TABLE djf_zb"_s);
        db.exec(u"UPDATE qimora_meta SET value = '1' WHERE name = 'version'"_s);
        // A row written before the upgrade, read back afterwards to show that bm_sp was altered in
        // place and kept its data.
        db.exec(u"INSERT INTO bm_sp (BM, MC) VALUES ('01', '可乐')"_s);
        QVERIFY(SchemaUpgrade::needed(db));

        const QStringList done = SchemaUpgrade::run(db);
        // run() returns one readable line per step; the whole list is printed if the expected one
        // is absent.
        QVERIFY2(done.contains(u"新建数据表 djf_zb"_s), qPrintable(done.join(u'\n')));
        QVERIFY(done.contains(u"数据表 bm_sp 增加索引 TXM"_s));
        QVERIFY(db.tableExists(u"djf_zb"_s));
        QCOMPARE(Schema::storedVersion(db), Schema::version);
        QCOMPARE(db.scalar(u"SELECT MC FROM bm_sp WHERE BM = '01'"_s).toString(), u"可乐"_s);

        QVERIFY(!SchemaUpgrade::needed(db));
        QCOMPARE(SchemaUpgrade::run(db), QStringList());
    }

    // A sale a till made offline is stored once: the upgrade gives its id a unique index; the
    // sales made on the server (no id) repeat freely.
    void aTillsOfflineSaleIdIsUniqueAfterTheUpgrade() {
        test::TestShop shop;
        Database &db = shop.db();
        const QString index =
            db.dialect().isPostgres()
                ? db.scalar(
                        u"SELECT x.relname FROM pg_index i "
                        u"JOIN pg_class x ON x.oid = i.indexrelid "
                        u"JOIN pg_class t ON t.oid = i.indrelid "
                        u"JOIN pg_namespace n ON n.oid = t.relnamespace "
                        u"JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = i.indkey[0] "
                        u"WHERE n.nspname = current_schema() AND t.relname = 'xsd_zb' "
                        u"AND a.attname = 'lxid' AND i.indisunique"_s)
                      .toString()
                : u"ux_xsd_zb_lxid"_s;
        // An empty name means the catalog query found no unique index led by lxid, and the DROP
        // INDEX below would be malformed.
        QVERIFY(!index.isEmpty());
        db.exec(u"DROP INDEX "_s + index);
        // Starting from 5 makes the step to version 6 run, which is the one looked for in the
        // result.
        db.exec(u"UPDATE qimora_meta SET value = '5' WHERE name = 'version'"_s);
        QVERIFY(SchemaUpgrade::needed(db));
        QVERIFY(SchemaUpgrade::run(db).contains(u"版本 6"_s));
        db.exec(u"INSERT INTO xsd_zb (ID) VALUES ('a'), ('b')"_s);
        db.exec(u"INSERT INTO xsd_zb (ID, LXID) VALUES ('c', 'till-1')"_s);
        // QFAIL is reached only if the second 'till-1' is accepted. Any other database error also
        // lands in the catch, so isDuplicateKey() has to tell them apart.
        try {
            db.exec(u"INSERT INTO xsd_zb (ID, LXID) VALUES ('d', 'till-1')"_s);
            QFAIL("a till's sale id was stored twice");
        } catch (const DbError &e) {
            QVERIFY2(e.isDuplicateKey(), qPrintable(e.message()));
        }
    }

    void printFormatsGetTheirKeyKeepingOneRowPerCode() {
        test::TestShop shop;
        Database &db = shop.db();
        // Rebuilt without a key, because the duplicate xsd row below could not be inserted
        // otherwise.
        db.exec(u"DROP TABLE gg_dj"_s);
        db.exec(u"CREATE TABLE gg_dj (DM VARCHAR(10), MC VARCHAR(50), DZ VARCHAR(100))"_s);
        for (const QStringList &row : {QStringList{u"xsd"_s, u"销售单"_s, u"xsd.frf"_s},
                                       QStringList{u"rkd"_s, u"入库单"_s, u"rkd.frf"_s},
                                       QStringList{u"xsd"_s, u"销售单2"_s, u"other.frf"_s}})
            db.exec(u"INSERT INTO gg_dj (DM, MC, DZ) VALUES (?, ?, ?)"_s, {row[0], row[1], row[2]});
        db.exec(u"UPDATE qimora_meta SET value = '2' WHERE name = 'version'"_s);

        SchemaUpgrade::run(db);
        // and the rows of the labels and of the points query
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM gg_dj"_s).toInt(), 4);
        // Three rows went in; dropping the second xsd leaves two, and the upgrade adds two more,
        // spbq among them, making four.
        QCOMPARE(db.scalar(u"SELECT DZ FROM gg_dj WHERE DM = 'spbq'"_s).toString(), u"spbq.frf"_s);
        // Of the two xsd rows the one inserted first survives: xsd.frf, not other.frf.
        QCOMPARE(db.scalar(u"SELECT DZ FROM gg_dj WHERE DM = 'xsd'"_s).toString(), u"xsd.frf"_s);
        QCOMPARE(db.scalar(u"SELECT MC FROM gg_dj WHERE DM = 'rkd'"_s).toString(), u"入库单"_s);
        QVERIFY_THROWS_EXCEPTION(
            DbError, db.exec(u"INSERT INTO gg_dj (DM, MC, DZ) VALUES ('rkd', 'x', 'y')"_s));
        QVERIFY(!SchemaUpgrade::needed(db));
    }

    void aNewerAccountSetIsRefusedAndLeftAsItWas() {
        test::TestShop shop;
        Database &db = shop.db();
        // Counted from Schema::version, so the set stays one version ahead whenever the schema
        // moves on.
        db.exec(u"UPDATE qimora_meta SET value = ? WHERE name = 'version'"_s,
                {QString::number(Schema::version + 1)});
        QVERIFY_THROWS_EXCEPTION(DbError, SchemaUpgrade::run(db));
        // The refusal must come before the version is written, or the set would now claim to be
        // current.
        QCOMPARE(Schema::storedVersion(db), Schema::version + 1);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_SchemaUpgrade)
#include "tst_SchemaUpgrade.moc"
