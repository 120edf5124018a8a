// A new account set on both engines: the tables and their columns, defaults, keys and the
// initial rows.
#include "core/IniFile.h"
#include "core/InstallSettings.h"
#include "data/AccountSet.h"
#include "data/Password.h"
#include "data/Schema.h"
#include "data/ShortSpeller.h"
#include "support/TestShop.h"

#include <QApplication>
#include <QDir>
#include <QUrl>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

// A test that needs a database makes its own TestShop, which comes with a complete account set
// unless it is passed false. The statements run on a database file as well as on a PostgreSQL
// server, so SQL added here has to be valid on both.
class tst_AccountSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTableHasItsColumns() {
        test::TestShop shop;
        for (const TableDef &t : Schema::tables()) {
            QVERIFY2(shop.db().tableExists(t.name), qPrintable(t.name));
            QStringList expected;
            // Both lists are put in lower case, because PostgreSQL folds unquoted names to lower
            // case while the schema mixes both spellings.
            for (const ColumnDef &c : t.columns)
                expected << c.name.toLower();
            QStringList actual;
            for (const QString &c : shop.db().columns(t.name))
                actual << c.toLower();
            // Comparing the lists and not sets also checks the order of the columns, and finds a
            // column too many as well as one missing.
            QCOMPARE(actual, expected);
        }
        // A new account set must carry the current version, or the next start would take it for an
        // older one and try to upgrade it.
        QCOMPARE(Schema::storedVersion(shop.db()), Schema::version);
        // A handful of the columns the other windows depend on, spelled as they spell them.
        QVERIFY(Schema::table(u"XSD_ZB"_s)->column(u"zml"_s));
        // Tables and columns are found whatever their case: the table is asked for in capitals one
        // line above and in small letters here.
        QVERIFY(Schema::table(u"djf_zb"_s)->column(u"BCJF"_s));
        QVERIFY(Schema::table(u"bm_sp"_s)->column(u"SJ5"_s));
    }

    // The schema is the glossary: a column nobody explained is a column nobody can maintain.
    void everyColumnSaysWhatItHolds() {
        for (const TableDef &t : Schema::tables()) {
            for (const ColumnDef &c : t.columns)
                QVERIFY2(!c.meaning.isEmpty(), qPrintable(t.name + u'.' + c.name));
        }
    }

    void glossOfAColumn_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("gloss");
        // With a table given, the gloss is the caption, a full-width colon and the meaning. The
        // next row has no caption, and there the colon goes too.
        QTest::newRow("of a table")
            << u"bm_kh"_s << u"ZHQK"_s << u"账户欠款：debt on account: open sales less receipts"_s;
        QTest::newRow("without caption")
            << u"bm_yg"_s << u"qx3"_s << u"rights in the menu 业务管理"_s;
        // An empty table name asks about all tables. Where they agree, the gloss is given once and
        // without a table name.
        QTest::newRow("one gloss in every table")
            << QString() << u"spmc"_s << u"商品名称：article name"_s;
        // Where the tables disagree, each gloss gets its own line with its table in brackets, so
        // the reader can tell which one applies.
        QTest::newRow("glosses that differ name their tables")
            << QString() << u"ZHQK"_s
            << u"账户欠款：debt on account: open sales less receipts (bm_kh)\n"
               u"合计欠款：amount the shop owes the supplier (bm_ghs)"_s;
        // An unknown column gives an empty text and no error, and so does an unknown table in the
        // next row.
        QTest::newRow("no such column") << u"bm_kh"_s << u"NOSUCH"_s << QString();
        QTest::newRow("no such table") << u"nosuch"_s << u"BM"_s << QString();
    }

    void glossOfAColumn() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, gloss);
        QCOMPARE(Schema::gloss(column, table), gloss);
    }

    // Each row names a table, the key column needed to insert into it, and the columns that must
    // then hold 0 without having been mentioned.
    void runningTotalsStartAtZero_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("bm_sp") << u"bm_sp"_s << u"BM"_s
                               << QStringList{u"KCSL"_s, u"KCJE"_s, u"CBJJ"_s};
        QTest::newRow("bm_kh") << u"bm_kh"_s << u"BM"_s
                               << QStringList{u"ZJF"_s,  u"DXJF"_s, u"SYJF"_s,
                                              u"LJXF"_s, u"ZHYE"_s, u"ZHQK"_s};
        QTest::newRow("bm_ghs") << u"bm_ghs"_s << u"BM"_s << QStringList{u"LJJE"_s, u"ZHQK"_s};
        // The four document tables share their key and these three totals, so one loop makes a row
        // for each.
        for (const char *t : {"rkd_zb", "thd_zb", "xsd_zb", "xtd_zb"})
            QTest::newRow(t) << QString::fromLatin1(t) << u"ID"_s
                             << QStringList{u"HK"_s, u"QK"_s, u"ZJE"_s};
        QTest::newRow("xsd_mx") << u"xsd_mx"_s << u"ID"_s
                                << QStringList{u"SL"_s, u"JE"_s, u"JJ"_s, u"ML"_s};
    }
    void runningTotalsStartAtZero() {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, totals);
        test::TestShop shop;
        // Just the key is inserted, so that the other columns take their defaults. Table and
        // column names cannot be bound as parameters and are put into the text; the value is
        // bound.
        shop.db().exec(u"insert into %1 (%2) values (?)"_s.arg(table, key),
                       {u"2024010100000001"_s});
        QSqlQuery q = shop.db().query(u"select %1 from %2"_s.arg(totals.join(u','), table));
        QVERIFY(q.next());
        for (int i = 0; i < totals.size(); ++i) {
            QVERIFY2(!q.value(i).isNull(), qPrintable(totals[i]));
            QCOMPARE(q.value(i).toDouble(), 0.0);
        }
        // The approval statements add to them.
        shop.db().exec(u"update %1 set %2=%2+2.5"_s.arg(table, totals[0]));
        // In SQL, null plus 2.5 is null again. Without the default 0 the first amount booked would
        // be lost; for bm_sp, KCSL has to go from 0 to 2.5.
        QCOMPARE(shop.db().scalar(u"select %1 from %2"_s.arg(totals[0], table)).toDouble(), 2.5);
    }

    void keysAndValuesKeepWhatTheyAreGiven() {
        test::TestShop shop;
        Database &db = shop.db();
        // Four decimals are needed in prices and quantities alike. A column rounded to two would
        // turn 7.7777 into 7.78 and 0.0001 into 0.
        db.exec(u"insert into bm_sp (BM, MC, JJ, KCSL) values (?, ?, ?, ?)"_s,
                {u"A1"_s, u"培训教材"_s, 7.7777, 0.0001});
        // The same code a second time must raise DbError. The reads that follow also show that the
        // refused insert left the first row as it was.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.exec(u"insert into bm_sp (BM) values (?)"_s, {u"A1"_s}));
        QCOMPARE(db.scalar(u"select jj from bm_sp where bm=?"_s, {u"A1"_s}).toDouble(), 7.7777);
        QCOMPARE(db.scalar(u"select kcsl from bm_sp where bm=?"_s, {u"A1"_s}).toDouble(), 0.0001);
        // gg_dj holds one format per code; BM_JP one row per character.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.exec(u"insert into gg_dj (DM, MC, DZ) values (?, ?, ?)"_s,
                                         {u"xsd"_s, u"小票"_s, u"xsd2.frf"_s}));
        // The row found here is the one that came with the account set; the refused insert has not
        // added a second.
        QCOMPARE(db.scalar(u"select count(*) from gg_dj where dm=?"_s, {u"xsd"_s}).toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(
            DbError, db.exec(u"insert into BM_JP (MC, JP) values (?, ?)"_s, {u"训"_s, u"X"_s}));
        // Dates are dates; a customer's birthday comes back as the day it was given.
        db.exec(u"insert into bm_kh (BM, MC, SR) values (?, ?, ?)"_s,
                {u"K1"_s, u"王小明"_s, QDate(1990, 12, 31)});
        QCOMPARE(db.scalar(u"select sr from bm_kh where bm=?"_s, {u"K1"_s}).toDate(),
                 QDate(1990, 12, 31));
        // The flag is bound as a bool and then looked for with the literal true, so this finds the
        // row only if the engine stores a bool in a form that equals its own true.
        db.exec(u"insert into bm_xm (BM, MC, SZ) values (?, ?, ?)"_s, {u"01"_s, u"房租"_s, true});
        QCOMPARE(db.scalar(u"select count(*) from bm_xm where sz=true"_s).toInt(), 1);
    }

    void rightsStringOf68CharactersIsKeptWhole() {
        test::TestShop shop;
        const QString all =
            u"QX-10,11,12,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32"_s;
        // The length is made up of 3 characters for the prefix, 22 numbers of two digits and 21
        // commas: 3 + 44 + 21 = 68. The check guards the test's own data, since a shorter text
        // would no longer test the column's length.
        QCOMPARE(all.size(), 68);
        shop.db().exec(u"update bm_yg set QX4=? where BM=?"_s, {all, u"000"_s});
        QCOMPARE(shop.db().scalar(u"select qx4 from bm_yg where bm=?"_s, {u"000"_s}).toString(),
                 all);
    }

    void initialRows() {
        test::TestShop shop;
        Database &db = shop.db();
        // The query has no condition on purpose: the row read must be the only one, which the last
        // next() of this block confirms.
        QSqlQuery admin = db.query(u"select BM, MC, DLMC, MM, QX1, QX5 from bm_yg"_s);
        QVERIFY(admin.next());
        QCOMPARE(admin.value(0).toString(), u"000"_s);
        QCOMPARE(admin.value(1).toString(), u"系统管理员"_s);
        QCOMPARE(admin.value(2).toString(), u"sa"_s);
        const QString mm = admin.value(3).toString();
        // The password is stored as a hash. The text must neither equal nor contain the plain
        // password, must be recognised as a hash, must accept the initial password and must refuse
        // another one.
        QVERIFY(mm != InstallSettings::initialPassword());
        QVERIFY(!mm.contains(InstallSettings::initialPassword()));
        QVERIFY(isHash(mm));
        QVERIFY(verifyPassword(mm, InstallSettings::initialPassword()));
        QVERIFY(!verifyPassword(mm, u"1234"_s));
        // The administrator starts with no entry in QX1. A null and an empty text both pass, since
        // value() gives an empty QString for either.
        QCOMPARE(admin.value(4).toString(), QString());
        QVERIFY(!admin.next());

        QSqlQuery company = db.query(u"select GSMC, XJF from bm_gsxx"_s);
        QVERIFY(company.next());
        QCOMPARE(company.value(0).toString(), u"超市管理系统"_s);
        QCOMPARE(company.value(1).toInt(), 1);
        QVERIFY(!company.next());

        // Sorting by name makes the result comparable with a fixed list; without it the engine may
        // return the rows in whatever order it likes.
        QSqlQuery tables = db.query(u"select MC, SM, XZ from gg_xtb order by MC"_s);
        QStringList names;
        while (tables.next()) {
            names << tables.value(0).toString();
            QCOMPARE(tables.value(2).toString(), u"F"_s);
            QVERIFY(!tables.value(1).toString().isEmpty());
        }
        QCOMPARE(names,
                 (QStringList{u"bm_ghs"_s, u"bm_kh"_s, u"bm_sp"_s, u"bm_splb"_s, u"bm_xm"_s}));

        const QStringList codes{u"xsd"_s,      u"xtd"_s,      u"rkd"_s,      u"thd"_s,
                                u"pdd"_s,      u"skd"_s,      u"fkd"_s,      u"srd"_s,
                                u"zcd"_s,      u"bb_xsd"_s,   u"bb_xtd"_s,   u"bb_rkd"_s,
                                u"bb_thd"_s,   u"bb_pdd"_s,   u"bb_skd"_s,   u"bb_fkd"_s,
                                u"bb_srd"_s,   u"bb_zcd"_s,   u"bb_czd"_s,   u"bb_djf"_s,
                                u"bb_xsdmx"_s, u"bb_xtdmx"_s, u"bb_rkdmx"_s, u"bb_thdmx"_s,
                                u"bb_skdmx"_s, u"bb_fkdmx"_s, u"kc_kcdtb"_s, u"spbq"_s};
        // The count and the loop belong together: the loop proves that each code is there, the
        // count that there is no other. A new code therefore has to be added to the list above as
        // well.
        QCOMPARE(db.scalar(u"select count(*) from gg_dj"_s).toInt(), codes.size());
        for (const QString &code : codes) {
            QSqlQuery f = db.query(u"select MC, DZ from gg_dj where dm=?"_s, {code});
            QVERIFY2(f.next(), qPrintable(code));
            QVERIFY(!f.value(0).toString().isEmpty());
            // The file name follows from the code: xsd has xsd.frf.
            QCOMPARE(f.value(1).toString(), code + u".frf"_s);
        }
        QCOMPARE(db.scalar(u"select mc from gg_dj where dm=?"_s, {u"xsd"_s}).toString(),
                 u"销售出库单"_s);

        QCOMPARE(db.scalar(u"select jp from BM_JP where mc=?"_s, {u"训"_s}).toString(), u"X"_s);
        // A lower bound, not an exact number: it notices a table that was filled in part, but lets
        // the character set grow a little.
        QVERIFY(db.scalar(u"select count(*) from BM_JP"_s).toInt() > 13000);
        // Characters of the fixed ranges have no row: their letter never comes from the table.
        QCOMPARE(db.scalar(u"select count(*) from BM_JP where mc=?"_s, {u"王"_s}).toInt(), 0);
    }

    void shortSpellingReadsTheInitialTable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spelling");
        QTest::newRow("王小明") << u"王小明"_s << u"WXM"_s;
        QTest::newRow("A4纸") << u"A4纸"_s << u"A4Z"_s;
        QTest::newRow("abc") << u"abc"_s << u"abc"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("培训") << u"培训"_s << u"PX"_s;
        // The first character lies outside the fixed ranges and gets its S from the stored table;
        // the second gets the same letter from the ranges. Both sources meet in one text.
        QTest::newRow("level two") << u"氵水"_s << u"SS"_s;
        // The emoji has neither a range nor a row, so it is left out and the spelling goes on with
        // the next character.
        QTest::newRow("not GBK") << u"🍎果"_s << u"G"_s;
    }
    void shortSpellingReadsTheInitialTable() {
        QFETCH(QString, text);
        QFETCH(QString, spelling);
        test::TestShop shop;
        ShortSpeller speller(shop.db());
        QCOMPARE(speller.spell(text), spelling);
    }

    void withoutItsRowACharacterIsLeftOut() {
        test::TestShop shop;
        // The row is removed before the speller is made, so the speller has no letter for this
        // character from the start.
        shop.db().exec(u"delete from BM_JP where mc=?"_s, {u"训"_s});
        ShortSpeller speller(shop.db());
        QCOMPARE(speller.spell(u"培训"_s), u"P"_s);
        // A stored initial is used exactly as stored, first character only.
        shop.db().exec(u"insert into BM_JP (MC, JP) values (?, ?)"_s, {u"训"_s, u"xun"_s});
        // The speller was already used before the row was inserted, so it has to be told to read
        // the table again.
        speller.reload();
        QCOMPARE(speller.spell(u"培训"_s), u"Px"_s);
        // The shared speller for the same database gives the stored x too, without a reload here.
        // The last character comes from the ranges.
        QCOMPARE(ShortSpeller::shared(shop.db()).spell(u"培训班"_s), u"PxB"_s);
    }

    void emptyDatabaseGetsAnAccountSetOnceAndIsNeverRebuilt() {
        // false gives a database without any table, which the next check confirms; otherwise the
        // creation below would have nothing to do.
        test::TestShop shop(false);
        QVERIFY(!shop.db().tableExists(u"bm_yg"_s));
        // openOrCreate opens the database itself from the settings, so the connection made by
        // TestShop is closed first.
        shop.db().close();
        IniFile settings;
        // The flag sfdz makes the program use the database named under Tdbdz; both have to be set
        // for the test database to be opened.
        settings.setFlag(u"dbdz"_s, u"sfdz"_s, true);
        settings.setValue(u"dbdz"_s, u"Tdbdz"_s, shop.target());
        QString error;
        QVERIFY2(AccountSet::openOrCreate(shop.db(), settings, &error), qPrintable(error));
        QCOMPARE(shop.db().scalar(u"select count(*) from bm_yg"_s).toInt(), 1);
        shop.db().exec(u"insert into bm_splb (BM, MC) values (?, ?)"_s, {u"01"_s, u"食品"_s});
        shop.db().close();

        // The second call meets an account set with a row of the user's own. It must just open it:
        // the category is still there, and the single user shows that the initial rows were not
        // inserted again.
        QVERIFY2(AccountSet::openOrCreate(shop.db(), settings, &error), qPrintable(error));
        QCOMPARE(shop.db().scalar(u"select mc from bm_splb where bm=?"_s, {u"01"_s}).toString(),
                 u"食品"_s);
        QCOMPARE(shop.db().scalar(u"select count(*) from bm_yg"_s).toInt(), 1);
    }

    // An account set of an earlier version is upgraded at start, after a copy of it as it came
    // (the copy a restore keeps as well); an upgrade that cannot run says so with its reason and
    // leaves the account set as it was.
    void startUpUpgradesAnOlderAccountSet_data() {
        // An empty obstacle is the case that succeeds. The other two each exist on one kind of
        // engine and are skipped on the other.
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("upgraded after a copy") << u""_s;
        QTest::newRow("the copy cannot be kept") << u"copy"_s;
        QTest::newRow("a role that may not alter the tables") << u"role"_s;
    }
    void startUpUpgradesAnOlderAccountSet() {
        QFETCH(QString, obstacle);
        test::TestShop shop;
        Database &db = shop.db();
        const bool server = db.dialect().isPostgres();
        if (obstacle == u"copy" && server)
            QSKIP("a server keeps no copy of its own");
        if (obstacle == u"role" && !server)
            QSKIP("a file has no roles");
        // Makes the account set look older in both respects that count: a table is missing and the
        // stored version is 1. An upgrade has to put both right.
        db.exec(u"DROP TABLE djf_zb"_s);
        db.exec(u"UPDATE qimora_meta SET value = '1' WHERE name = 'version'"_s);
        QUrl target(shop.target());
        // The owner's name is read now, while the connection still belongs to the owner; the error
        // text is compared with it at the end.
        const QString owner = server ? db.scalar(u"select current_user"_s).toString() : QString();
        // Roles belong to the whole server and not to one schema, so a random part keeps runs side
        // by side from colliding. Small letters are used because the name is written unquoted
        // below.
        const QString role =
            u"till_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
        // A folder with something in it stands where the copy should go, so no file of that name
        // can be written.
        if (obstacle == u"copy")
            QVERIFY(QDir().mkpath(shop.file(u"data/data.db.v1.bak/taken"_s)));
        // The role may read and write all rows but owns no table. PostgreSQL lets just the owner
        // alter a table, so the role gets as far as reading the version and then fails at the
        // upgrade.
        if (obstacle == u"role") {
            const QString schema = db.scalar(u"select current_schema()"_s).toString();
            db.exec(u"CREATE ROLE %1 LOGIN"_s.arg(role));
            db.exec(u"GRANT USAGE ON SCHEMA %1 TO %2"_s.arg(schema, role));
            db.exec(u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2"_s.arg(
                schema, role));
            target.setUserName(role);
        }
        db.close();
        IniFile settings;
        settings.setFlag(u"dbdz"_s, u"sfdz"_s, true);
        settings.setValue(u"dbdz"_s, u"Tdbdz"_s, server ? target.toString() : shop.target());
        QString error;
        // The inner scope closes the till's connection before the database is opened again and the
        // role dropped. The result is kept and not checked at once, because a failed QVERIFY
        // leaves the function and the role would stay on the server.
        const bool opened = [&] {
            Database till;
            return AccountSet::openOrCreate(till, settings, &error);
        }();
        // Opened again as the owner: the till's role could not drop itself, and the checks below
        // need a connection of their own.
        QVERIFY(db.open(shop.target()));
        if (obstacle == u"role") {
            // The order matters: PostgreSQL refuses to drop a role that still holds rights, and
            // DROP OWNED takes the granted ones away first.
            db.exec(u"DROP OWNED BY %1"_s.arg(role));
            db.exec(u"DROP ROLE %1"_s.arg(role));
        }

        if (obstacle.isEmpty()) {
            QVERIFY2(opened, qPrintable(error));
            QCOMPARE(Schema::storedVersion(db), Schema::version);
            QVERIFY(db.tableExists(u"djf_zb"_s));
            // A server makes no copy, so this part is for the database file alone.
            if (!server) {
                Database copy;
                QVERIFY(copy.open(shop.file(u"data/data.db.v1.bak"_s)));
                // The copy must show the state before the upgrade: version 1 and no djf_zb. A copy
                // made after the first change would fail here.
                QCOMPARE(Schema::storedVersion(copy), 1);
                QVERIFY(!copy.tableExists(u"djf_zb"_s));
                // The copy holds the same data as the account set, so other users of the computer
                // must not be able to read it.
                QCOMPARE(QFile::permissions(shop.file(u"data/data.db.v1.bak"_s)) &
                             QFileDevice::ReadOther,
                         QFileDevice::Permissions());
            }
            return;
        }
        QVERIFY(!opened);
        // Both obstacles give the same opening words. For the role, the text must also name the
        // owner of the tables, who is the one able to run the upgrade.
        QVERIFY2(error.startsWith(u"帐套升级失败："_s), qPrintable(error));
        if (obstacle == u"role")
            QVERIFY2(error.contains(u"所有者 "_s + owner), qPrintable(error));
        // A failed upgrade may leave nothing half done: the version is still 1 and the missing
        // table has not been created, so the next start can try again.
        QCOMPARE(Schema::storedVersion(db), 1);
        QVERIFY(!db.tableExists(u"djf_zb"_s));
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_AccountSet)
#include "tst_AccountSet.moc"
