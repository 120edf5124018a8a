/*
 * Checks SqlTool against a fresh TestShop for each case: which way a text is run, which texts are
 * turned down, how an answer is laid out and who may use the tool. Most tests are data driven: a
 * _data slot lists rows and the slot of the same name fetches one row, fills the shop and calls
 * run() or mayUse(). The returned Result is then compared field by field, and the database is read
 * again to see what the text really did. Expected numbers such as a count of 3 come from the rows
 * that seed() inserts, so both have to change together.
 */
#include "maintenance/SqlTool.h"
#include "support/TestShop.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

// The macro specialises a template in Qt's own scope, so it stands outside any namespace and
// spells the type out in full.
Q_DECLARE_METATYPE(qimora::SqlTool::Result::Outcome)

namespace {
// Expects the three tables to hold none of these keys yet. The tests rely on the exact content:
// three products, a single customer whose remark is not empty, and category 02 with SP3 as its
// sole product.
void seed(Database &db) {
    db.exec(u"insert into bm_splb (BM, MC) values ('01', '食品'), ('02', '日用百货')"_s);
    db.exec(
        u"insert into bm_sp (BM, MC, LB) values ('SP1', '面', '01'), ('SP2', '盐', '01'), "
        u"('SP3', '皂', '02')"_s);
    db.exec(u"insert into bm_kh (BM, MC, BZ) values ('K1', '张三', '老顾客')"_s);
}
}  // namespace

class tst_SqlTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aTextRunsByTheKeywordsItContains_data() {
        // Each row gives a text, the outcome to expect and the block to expect. A block that
        // begins with <title> is a pattern for a one-column table and is checked by shape; other
        // blocks have to match exactly.
        QTest::addColumn<QString>("text");
        QTest::addColumn<SqlTool::Result::Outcome>("outcome");
        QTest::addColumn<QString>("block");
        using R = SqlTool::Result;
        // An expression is answered by repeating the text and adding "=" and the value on the next
        // line, so 1+2*3 gives "1+2*3" and then "=7".
        QTest::newRow("expression") << u"1+2*3"_s << R::Appended << u"1+2*3\n=7"_s;
        // The same count is asked for twice. Without the word select it is answered like an
        // expression, "=3" below the text; with it the answer is a table with a title line.
        QTest::newRow("count without select")
            << u"count(*) from bm_sp"_s << R::Appended << u"count(*) from bm_sp\n=3"_s;
        QTest::newRow("count with select")
            << u"select count(*) from bm_sp"_s << R::Appended << u"<title>\n<=>\n3"_s;
        QTest::newRow("no keyword, no expression") << u"drop table bm_xm"_s << R::Failed << u""_s;
        QTest::newRow("change") << u"update bm_kh set bz=''"_s << R::Changed << u""_s;
        // The keyword is looked for in the text as a whole, not as a separate word. The "update"
        // inside last_update is enough to have this query treated as a change, so it reports
        // Changed and returns no block.
        QTest::newRow("UPDATE inside a column name")
            << u"select BM as last_update from bm_sp"_s << R::Changed << u""_s;
        QTest::newRow("query without rows")
            << u"select BM from bm_sp where BM = 'none'"_s << R::NoRows << u""_s;
        QTest::newRow("bad query") << u"select nothing from nowhere"_s << R::Failed << u""_s;
        // Counterpart of the refused rows further down: a function name counts when it is used as
        // a name, not when it stands in a literal or a comment. Without this row a plain substring
        // search would pass the tests too.
        QTest::newRow("a function's name in a literal or a comment")
            << u"select BM from bm_kh where BZ <> 'pg_read_file' /* lo_export */"_s << R::Appended
            << u"<title>\n<=>\nK1"_s;
        // The first semicolon is data and the second ends the statement. Only a comment follows
        // it, so this is still one statement and is run.
        QTest::newRow("one statement ending in ;")
            << u"select BM from bm_kh where BZ <> ';' ; -- the end"_s << R::Appended
            << u"<title>\n<=>\nK1"_s;
    }
    void aTextRunsByTheKeywordsItContains() {
        QFETCH(QString, text);
        QFETCH(SqlTool::Result::Outcome, outcome);
        QFETCH(QString, block);
        test::TestShop shop;
        seed(shop.db());
        const SqlTool::Result r = SqlTool::run(shop.db(), text);
        QCOMPARE(r.outcome, outcome);
        if (block.startsWith(u"<title>"_s)) {
            // A one-column table: its title (the engine names count(*) its own way), a line of
            // "=" as long, and the value padded to the column's width plus one.
            const QStringList lines = r.block.split(u'\n');
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines.at(1), QString(lines.at(0).size(), u'='));
            // section() from field 2 onward drops the two placeholder lines, so "<title>\n<=>\n3"
            // leaves "3". Trimming the answer first removes the padding, which the next check
            // covers by length.
            QCOMPARE(lines.at(2).trimmed(), block.section(u'\n', 2));
            QCOMPARE(lines.at(2).size(), lines.at(0).size());
        } else {
            QCOMPARE(r.block, block);
        }
        if (outcome == SqlTool::Result::Failed)
            QVERIFY(!r.error.isEmpty());
        // Nothing was dropped by the failed expression; the change took effect at once.
        QVERIFY(shop.db().tableExists(u"bm_xm"_s));
        if (text.startsWith(u"update"_s))
            QCOMPARE(shop.db().scalar(u"select BZ from bm_kh"_s).toString(), u""_s);
    }

    // Texts that would change the account set, its connection or copy it out through the query
    // path, or run more than the one statement: refused before the engine sees them, or refused
    // by the read-only engine. Afterwards every table is there and the next save works.
    void hostileTextsLeaveTheAccountSetAsItWas_data() {
        QTest::addColumn<QString>("text");
        // Both kinds of row must end as Failed. True means that run() also sets Result::refused;
        // false means that it leaves the flag unset and the text fails as an error of the engine.
        // The expectation is the same for both engines.
        QTest::addColumn<bool>("refused");
        QTest::newRow("a second statement") << u"select 1; drop table bm_xm"_s << true;
        QTest::newRow("an expression and a change") << u"1; delete from bm_xm"_s << true;
        QTest::newRow("a ; in a comment hides nothing")
            << u"select 1 /* ; */ ; drop table bm_xm"_s << true;
        QTest::newRow("a ; in a literal hides nothing")
            << u"select 'a;b' ; drop table bm_xm"_s << true;
        QTest::newRow("a ; in a dollar quote hides nothing")
            << u"select $$;$$; drop table bm_xm"_s << true;
        // The trailing "-- select" puts the keyword into the text, so that it goes the way of a
        // query instead of failing as an expression. The same trick is used in the rows below.
        QTest::newRow("drop that mentions select") << u"drop table bm_xm -- select"_s << false;
        QTest::newRow("a table made by a query")
            << u"create table stolen as select * from bm_yg"_s << false;
        QTest::newRow("begin") << u"begin -- select"_s << true;
        QTest::newRow("commit") << u"commit -- select"_s << true;
        // The test replaces %1 with the path of a file that does not exist yet, so that a copy
        // written there would be noticed.
        QTest::newRow("attach") << u"attach database '%1' as x -- select"_s << true;
        QTest::newRow("pragma") << u"pragma query_only = off -- select"_s << true;
        QTest::newRow("vacuum into") << u"vacuum into '%1' -- select"_s << true;
        QTest::newRow("set") << u"set search_path to public -- select"_s << true;
        QTest::newRow("change with a second statement")
            << u"update bm_kh set bz = 'x'; drop table bm_xm"_s << true;
        // Server functions that read or write the server's files or reach other databases, in
        // any kind of statement, however spelt.
        QTest::newRow("read a server file") << u"select pg_read_file('/etc/hostname')"_s << true;
        QTest::newRow("read a server file as bytes")
            << u"pg_read_binary_file('/etc/hostname')"_s << true;
        // Schema prefix and capitals together: the name has to be recognised whatever its case and
        // even when it is qualified.
        QTest::newRow("list a server folder")
            << u"select * from pg_catalog.PG_LS_DIR('.')"_s << true;
        QTest::newRow("stat a server file") << u"select pg_stat_file('/etc/hostname')"_s << true;
        QTest::newRow("quoted name") << u"select \"pg_read_file\"('/etc/hostname')"_s << true;
        // In a U&"..." identifier PostgreSQL reads \005f as the character U+005F, the underscore,
        // so the name comes out as pg_read_file. Comparing the raw spelling would miss it.
        QTest::newRow("escaped name")
            << u"select U&\"pg\\005fread_file\"('/etc/hostname')"_s << true;
        QTest::newRow("import a server file")
            << u"select lo_import('/etc/hostname') -- lo_unlink after"_s << true;
        QTest::newRow("export to a server file")
            << u"select lo_export(lo_from_bytea(0, 'x'), '%1')"_s << true;
        QTest::newRow("a change that reads a file")
            << u"update bm_kh set bz = pg_read_file('/etc/hostname')"_s << true;
        QTest::newRow("another database")
            << u"select * from dblink('dbname=postgres', 'select 1') as t(x int)"_s << true;
        // Here the file function stands inside a literal, which by itself is allowed. The text is
        // refused because the outer function would run that literal as a query.
        QTest::newRow("a query run from a text")
            << u"select query_to_xml('select pg_read_file(''/etc/hostname'')', true, true, '')"_s
            << true;
        // The semicolons lie inside the dollar quote, so this counts as one statement and the
        // check for a second one cannot be what stops it.
        QTest::newRow("a block run from a text")
            << u"do $$ begin update bm_kh set bz = 'x'; "
               u"perform lo_export(lo_from_bytea(0, 'x'), '%1'); end $$"_s
            << true;
        QTest::newRow("a function made to run later")
            << u"create or replace function f() returns void language sql as "
               u"$$ update bm_kh set bz = pg_read_file('/etc/hostname') $$"_s
            << true;
        QTest::newRow("an extension")
            << u"create extension if not exists dblink -- update"_s << true;
        QTest::newRow("the server's settings file")
            << u"alter system set log_min_messages = 'debug1'"_s << true;
    }
    void hostileTextsLeaveTheAccountSetAsItWas() {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        test::TestShop shop;
        Database &db = shop.db();
        seed(db);
        // The one row in bm_xm. The texts above try to drop or empty this table, so a count of 1
        // afterwards shows that neither happened.
        db.exec(u"insert into bm_xm (BM, MC, SZ) values ('X1', '房租', ?)"_s, {false});
        // The engines keep their list of tables in different catalogs. Comparing the count before
        // and after also finds a table that was added, such as the one "create table stolen" asks
        // for.
        const QString tables = db.dialect().isPostgres()
                                   ? u"select count(*) from pg_catalog.pg_tables "
                                     u"where schemaname = current_schema()"_s
                                   : u"select count(*) from sqlite_master where type = 'table'"_s;
        const int before = db.scalar(tables).toInt();
        // Large objects are compared with their number beforehand and not with zero, since the
        // database may already hold some. SQLite has none, so the value stays 0 there and is not
        // read again.
        const int largeObjects =
            db.dialect().isPostgres()
                ? db.scalar(u"select count(*) from pg_catalog.pg_largeobject_metadata"_s).toInt()
                : 0;
        const QString outside = shop.file(u"copy.db"_s);
        // arg() is applied only where there is a %1, because Qt warns when a string has no place
        // marker to fill.
        const SqlTool::Result r =
            SqlTool::run(db, text.contains(u"%1"_s) ? text.arg(outside) : text);

        QCOMPARE(r.outcome, SqlTool::Result::Failed);
        QCOMPARE(r.refused, refused);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(db.scalar(tables).toInt(), before);
        QCOMPARE(db.scalar(u"select count(*) from bm_xm"_s).toInt(), 1);
        QCOMPARE(db.scalar(u"select BZ from bm_kh where BM = 'K1'"_s).toString(), u"老顾客"_s);
        QVERIFY(!QFile::exists(outside));
        // A begin that got through would leave a depth or an open transaction behind, and later
        // saves would then nest inside it.
        QCOMPARE(db.transactionDepth(), 0);
        if (db.dialect().isPostgres()) {
            QCOMPARE(
                db.scalar(u"select count(*) from pg_catalog.pg_largeobject_metadata"_s).toInt(),
                largeObjects);
            QCOMPARE(
                db.scalar(u"select count(*) from pg_catalog.pg_proc where proname = 'f'"_s).toInt(),
                0);
            QCOMPARE(db.scalar(u"select count(*) from pg_catalog.pg_extension "
                               u"where extname = 'dblink'"_s)
                         .toInt(),
                     0);
        }
        // No transaction, read-only mode or search path is left behind for the next save.
        Transaction tx(db);
        db.exec(u"update bm_xm set MC = ? where BM = 'X1'"_s, {u"租金"_s});
        tx.commit();
        QCOMPARE(db.scalar(u"select MC from bm_xm"_s).toString(), u"租金"_s);
        // The tool itself must also go on working on the same connection after a text was turned
        // down.
        QCOMPARE(SqlTool::run(db, u"select count(*) from bm_sp"_s).outcome,
                 SqlTool::Result::Appended);
    }

    // Two columns are needed to show that padding adds up. The condition picks SP1 by its code and
    // SP3 by its category, so the answer has a title, a rule and two rows.
    void aQueryIsAFixedWidthTableCountedInGbkBytes() {
        test::TestShop shop;
        seed(shop.db());
        const SqlTool::Result r =
            SqlTool::run(shop.db(),
                         u"select LB, MC as 名称 from bm_sp where LB='02' or BM='SP1' "
                         u"order by BM"_s);
        QCOMPARE(r.outcome, SqlTool::Result::Appended);
        const QStringList lines = r.block.split(u'\n');
        QCOMPARE(lines.size(), 4);
        // Text columns are as wide as declared where the engine tells (LB: 50), else as wide as
        // their widest value or title (名称 counts four bytes).
        const int lb = shop.db().engine() == Engine::PostgreSQL ? 50 : 2;
        const int mc = shop.db().engine() == Engine::PostgreSQL ? 100 : 4;
        // A Chinese character is one QChar but two bytes in GBK, so leftJustified() would pad too
        // much here. 名称 uses 4 of the mc bytes, which leaves mc - 4 blanks plus the one between
        // columns: 97 for a width of 100, 1 for a width of 4.
        const QString title = u"LB"_s.leftJustified(lb + 1) + u"名称"_s + QString(mc - 4 + 1, u' ');
        // PostgreSQL folds unquoted names to lower case and answers "lb", so the titles are
        // compared without regard to case.
        QCOMPARE(lines.at(0).toLower(), title.toLower());
        // The rule covers both columns with their separating blanks: 50+1+100+1 = 152 signs, or
        // 2+1+4+1 = 8.
        QCOMPARE(lines.at(1), QString(lb + 1 + mc + 1, u'='));
        QCOMPARE(lines.at(2), u"01"_s.leftJustified(lb + 1) + u"面"_s + QString(mc - 2 + 1, u' '));
        QCOMPARE(lines.at(3), u"02"_s.leftJustified(lb + 1) + u"皂"_s + QString(mc - 2 + 1, u' '));
    }

    void twoAnswersAreSeparatedByAnEmptyLine() {
        // With nothing before it the first answer is taken as it is, without an empty line on top.
        QCOMPARE(SqlTool::appended(QString(), u"a\n=1"_s), u"a\n=1"_s);
        QCOMPARE(SqlTool::appended(u"a\n=1"_s, u"b\n=2"_s), u"a\n=1\n\nb\n=2"_s);
    }

    void onlyAnOperatorWhoMayChangeRightsMayUseIt_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("qx1");
        QTest::addColumn<bool>("allowed");
        // The administrator gets in with a list that holds none of the numbers, so the code 000
        // decides here and not the rights.
        QTest::newRow("administrator") << u"000"_s << u"QX-16,"_s << true;
        // This list and the next differ in that 17 is present here and absent there, although the
        // next one is longer. That entry is what opens the tool to an ordinary operator.
        QTest::newRow("holds 权限设置") << u"001"_s << u"QX-16,10,17,"_s << true;
        QTest::newRow("lacks it") << u"001"_s << u"QX-16,10,11,13,14,15,19,20,"_s << false;
        QTest::newRow("never set: nothing") << u"001"_s << u""_s << false;
        QTest::newRow("no such employee") << u"999"_s << u""_s << false;
    }
    void onlyAnOperatorWhoMayChangeRightsMayUseIt() {
        QFETCH(QString, code);
        QFETCH(QString, qx1);
        QFETCH(bool, allowed);
        test::TestShop shop;
        // Both employees get the same rights, so a row differs only by the code it asks about.
        // Code 999 is never inserted and stands for an operator who does not exist.
        shop.db().exec(u"update bm_yg set QX1 = ? where BM = '000'"_s, {qx1});
        shop.db().exec(u"insert into bm_yg (BM, MC, QX1) values ('001', '收银员', ?)"_s, {qx1});
        QCOMPARE(SqlTool::mayUse(shop.db(), code), allowed);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_SqlTool)
#include "tst_SqlTool.moc"
