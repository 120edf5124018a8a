/*
 * Checks TableTransfer by sending tables out to files and back, once as Excel workbooks and once
 * as Dat files. The usual path is to fill a fresh TestShop, export to a folder inside it, change
 * the database or a file, import, and compare the rows with a snapshot taken before. exportAll()
 * and importAll() report failure as a text and success as an empty string, while exportTable()
 * throws. The helpers turn rows into strings, so that a comparison does not depend on the engine
 * or on the order of insertion. Several tests rely on the tables being handled in the order that
 * listedTables() returns.
 */
#include "data/BatchInsert.h"
#include "data/Schema.h"
#include "maintenance/DatFile.h"
#include "maintenance/TableTransfer.h"
#include "report/XlsWriter.h"
#include "support/TestShop.h"

#include <QDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using TableTransfer::Format;
using TableTransfer::Mode;

Q_DECLARE_METATYPE(TableTransfer::Format)

namespace {

// Every listed table gets rows with Chinese text, dates, decimals, yes/no values and empties.
void seed(Database &db) {
    // One transaction for all tables, so a statement that throws leaves no half-filled shop
    // behind.
    Transaction tx(db);
    db.exec(u"delete from bm_kh"_s);  // the new account set's walk-in customer
    // The values of several rows are bound as one flat list, row after row: 01 and 食品 first, then
    // 0101 and 方便面.
    db.exec(u"insert into bm_splb (BM, MC) values (?, ?), (?, ?)"_s,
            {u"01"_s, u"食品"_s, u"0101"_s, u"方便面"_s});
    // Values that are easily changed on the way through a file: a code with leading zeros, a
    // barcode that looks like a number, a price with four decimals, and a null in SJ1 next to an
    // empty text in BZ.
    db.exec(
        u"insert into bm_sp (BM, MC, TXM, DW, KCSL, KCJE, CBJJ, JJ, LSJ, SJ1, JP, LB, BZ) "
        u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {u"000123"_s, u"康师傅红烧牛肉面 120g"_s, u"6901234567892"_s, u"袋"_s, 12.5, 37.5, 3.0,
         2.1234, 3.5, QVariant(), u"KSFHSNRM"_s, u"0101"_s, u""_s});
    // The remark is full of characters that mean something in SQL, in separated text or in array
    // literals: quotes, commas, braces, a backslash and the word NULL. They have to come back as
    // plain text. The stock is negative on purpose.
    db.exec(u"insert into bm_sp (BM, MC, KCSL, LSJ, BZ) values (?, ?, ?, ?, ?)"_s,
            {u"SP2"_s, u"“特价”矿泉水, 550ml"_s, -4, 1.0, u"say \"NULL\", {a,b} \\ '完'"_s});
    // 29 February exists in 1980 as a leap year, so a date that is shifted or rebuilt wrongly is
    // likely to show.
    db.exec(u"insert into bm_kh (BM, MC, SR, ZK, ZJF, ZHQK, BZ) values (?, ?, ?, ?, ?, ?, ?)"_s,
            {u"K1"_s, u"张三"_s, QDate(1980, 2, 29), 0.95, 120, 33.3, u"老顾客"_s});
    // K2 leaves out the remaining columns, so nulls and defaults make the trip as well. It is also
    // the row that the append test removes.
    db.exec(u"insert into bm_kh (BM, MC) values (?, ?)"_s, {u"K2"_s, u"李四"_s});
    db.exec(u"insert into bm_ghs (BM, MC, LJJE, ZHQK) values (?, ?, ?, ?)"_s,
            {u"G1"_s, u"华润万家供应链"_s, 10000.25, 500});
    // Both yes/no values occur, so a column that always came back the same would be noticed.
    db.exec(u"insert into bm_xm (BM, MC, SZ) values (?, ?, ?), (?, ?, ?)"_s,
            {u"X1"_s, u"房租"_s, false, u"X2"_s, u"废品收入"_s, true});
    tx.commit();
}

// Gives a value the same text whatever type the driver delivers it in, for instance a yes/no value
// as an integer or as a bool. Null is dealt with first, because the conversions below would turn
// it into 0, no or an empty text and hide the difference.
QString normalized(const QVariant &v, ColumnType type) {
    if (v.isNull())
        return u"<null>"_s;
    switch (type) {
        case ColumnType::Decimal:
            // Four decimals level out 12.5 and 12.5000. The value passes through a double, so very
            // long numbers are not compared exactly here; everyValueComesBackAsItLeft does that on
            // the database's own text.
            return QString::number(v.toDouble(), 'f', 4);
        case ColumnType::Date:
            return v.toDate().toString(Qt::ISODate);
        case ColumnType::Bool:
            return v.toBool() ? u"yes"_s : u"no"_s;
        case ColumnType::Integer:
            return QString::number(v.toLongLong());
        case ColumnType::Text:
            // The quotes keep an empty text apart from <null> and make blanks at either end
            // visible in a failed comparison.
            return u'"' + v.toString() + u'"';
    }
    // Reached only for a value outside the enum's listed cases. The switch has no default, which
    // lets the compiler point out a column type added later.
    return {};
}

// Every row and value of a table, in key order.
QStringList rowsOf(Database &db, const QString &table) {
    // The table has to be known to the Schema, as the pointer is used without a check. The columns
    // are then selected by name in the Schema's order, so that position i in the query is column i
    // of the definition.
    const TableDef *def = Schema::table(table);
    QStringList names;
    for (const ColumnDef &c : def->columns)
        names << c.name;
    // Sorting by the key makes the list independent of the order in which rows were inserted,
    // which an import may change.
    QSqlQuery q =
        db.query(u"select %1 from %2 order by %3"_s.arg(names.join(u','), table, def->key));
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < def->columns.size(); ++i)
            row << normalized(q.value(i), def->columns.at(i).type);
        out << row.join(u'|');
    }
    return out;
}

// Maps each listed table to its rows, so a test can compare the whole shop or look up a single
// table.
QHash<QString, QStringList> snapshot(Database &db) {
    QHash<QString, QStringList> all;
    for (const QString &t : TableTransfer::listedTables(db))
        all.insert(t, rowsOf(db, t));
    return all;
}

// The file is closed when f goes out of scope, so the bytes are on disk for the next reader once
// the helper returns. QVERIFY can be used here because the function returns nothing.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qlonglong count(Database &db, const QString &table) {
    // The name goes into the statement unquoted, so pass a plain table name.
    return db.scalar(u"select count(*) from "_s + table).toLongLong();
}

}  // namespace

class tst_TableTransfer : public QObject {
    Q_OBJECT

    void formats() {
        // Shared rows for the tests that run once per format. It stands above the slots section
        // because Qt Test would otherwise run it as a test of its own.
        QTest::addColumn<Format>("format");
        QTest::newRow("Excel") << Format::Excel;
        QTest::newRow("Dat") << Format::Dat;
    }

private Q_SLOTS:
    void everyListedTableIsOffered() {
        test::TestShop shop;
        // The order matters as well as the names: importAll() works through the tables in this
        // order, and the append test depends on bm_ghs, bm_kh and bm_sp following each other.
        QCOMPARE(TableTransfer::listedTables(shop.db()),
                 (QStringList{u"bm_ghs"_s, u"bm_kh"_s, u"bm_sp"_s, u"bm_splb"_s, u"bm_xm"_s}));
    }

    void exportThenReplacingImportGivesBackEveryRowAndValue_data() { formats(); }
    void exportThenReplacingImportGivesBackEveryRowAndValue() {
        QFETCH(Format, format);
        test::TestShop shop;
        Database &db = shop.db();
        seed(db);
        // Taken before the export, so it is the state that both the import and the second export
        // are measured against.
        const auto before = snapshot(db);
        const QString folder = shop.file(u"out"_s);
        QCOMPARE(TableTransfer::exportAll(db, folder, format, {}), QString());
        for (const QString &t : TableTransfer::listedTables(db))
            QVERIFY(QFile::exists(TableTransfer::fileFor(folder, t, format)));

        // Changed rows, an extra row and a lost row all go back to what was exported.
        db.exec(u"update bm_sp set MC = ?, KCSL = 0"_s, {u"改过"_s});
        db.exec(u"insert into bm_kh (BM, MC) values ('K9', '多余')"_s);
        db.exec(u"delete from bm_xm where BM = 'X2'"_s);
        QList<int> progress;
        // The folder is given with a trailing slash here and without one for the export, and both
        // must lead to the same files.
        QCOMPARE(TableTransfer::importAll(db, folder + u'/', format, Mode::Replace,
                                          [&](int n, int) { progress << n; }),
                 QString());
        // The callback comes once per table with a running number that starts at 1, five calls for
        // the five listed tables.
        QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5}));
        const auto after = snapshot(db);
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(after.value(it.key()), it.value());

        // Exporting again replaces the files with the same content.
        QCOMPARE(TableTransfer::exportAll(db, folder, format, {}), QString());
        db.exec(u"delete from bm_sp"_s);
        // The table was emptied just before, so appending the file has to give the complete
        // content again. This reads the file written by the second export.
        QVERIFY(TableTransfer::importTable(db, u"bm_sp"_s,
                                           TableTransfer::fileFor(folder, u"bm_sp"_s, format),
                                           format, Mode::Append));
        QCOMPARE(rowsOf(db, u"bm_sp"_s), before.value(u"bm_sp"_s));
    }

    // A value as the database gives it back as text, or <null>.
    void everyValueComesBackAsItLeft_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        for (const Format format : {Format::Excel, Format::Dat}) {
            const char *f = format == Format::Excel ? "xls" : "dat";
            // Names the row after format and case, such as "xls: the first day", so a failure
            // tells which format lost the value.
            auto row = [&](const char *what, const QString &column, const QVariant &value) {
                QTest::addRow("%s: %s", f, what) << format << column << value;
            };
            // Excel counts days from 1 January 1900 as day 1, so this date has no ordinary day
            // number and needs some other form in the workbook.
            row("a day before 1900", u"SR"_s, QDate(1899, 12, 31));
            row("the first day", u"SR"_s, QDate(1900, 1, 1));
            // Excel's calendar contains a 29 February 1900 that never existed. 28 February is day
            // 59 and 1 March is day 61, so the offset between real days and day numbers changes
            // between this row and the next.
            row("the last day of February 1900", u"SR"_s, QDate(1900, 2, 28));
            row("the first day of March 1900", u"SR"_s, QDate(1900, 3, 1));
            row("a day of today", u"SR"_s, QDate(2024, 1, 15));
            // This row and the next belong together: an empty text and a null must not turn into
            // each other. The row after them makes sure that blanks are not trimmed away.
            row("an empty text", u"BZ"_s, QString(u""_s));
            row("no text", u"BZ"_s, QVariant());
            row("a text of blanks", u"BZ"_s, QString(u"  "_s));
            // A double holds about 15 to 17 significant digits, too few for these 18. The value is
            // bound as text so that the test does not round it before the database sees it.
            row("eighteen digits", u"ZHQK"_s, QString(u"12345678901234.5678"_s));
            row("the smallest decimal", u"ZHQK"_s, QString(u"-0.0001"_s));
        }
    }
    void everyValueComesBackAsItLeft() {
        QFETCH(Format, format);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        test::TestShop shop;
        Database &db = shop.db();
        // The query below has no condition, so K1 must be the only customer.
        db.exec(u"delete from bm_kh"_s);
        db.exec(u"insert into bm_kh (BM, MC, %1) values ('K1', '张三', ?)"_s.arg(column), {value});
        // The engine itself turns the value into text, so no conversion in the driver can hide a
        // difference. The second column tells a null from an empty text.
        const QString read = u"select CAST(%1 AS TEXT), %1 IS NULL from bm_kh"_s.arg(column);
        // "<no row>" differs from "<null>", so an import that lost the row cannot pass as one that
        // stored a null.
        auto stored = [&] {
            QSqlQuery q = db.query(read);
            return q.next() ? (q.value(1).toBool() ? u"<null>"_s : q.value(0).toString())
                            : u"<no row>"_s;
        };
        // The expected value is what the engine stored, not what was bound. An engine that rounds
        // or reformats on insertion is therefore no reason to fail; a change made by the trip
        // through the file is.
        const QString before = stored();
        const QString file = TableTransfer::fileFor(shop.file(u"out"_s), u"bm_kh"_s, format);
        TableTransfer::exportTable(db, u"bm_kh"_s, file, format);
        QVERIFY(TableTransfer::importTable(db, u"bm_kh"_s, file, format, Mode::Replace));
        QCOMPARE(stored(), before);
        // and again: nothing drifts from one trip to the next
        TableTransfer::exportTable(db, u"bm_kh"_s, file, format);
        QVERIFY(TableTransfer::importTable(db, u"bm_kh"_s, file, format, Mode::Replace));
        QCOMPARE(stored(), before);
    }

    // The whole tables hold the shop's figures and the employees' password hashes.
    void exportedTablesAreReadableByTheirOwnerOnly_data() { formats(); }
    void exportedTablesAreReadableByTheirOwnerOnly() {
        QFETCH(Format, format);
        test::TestShop shop;
        const QString folder = shop.file(u"out"_s);
        const QString file = TableTransfer::fileFor(folder, u"bm_kh"_s, format);
        // writeBytes() does not create folders, so the folder must exist before the older file is
        // put there.
        QDir().mkpath(folder);
        writeBytes(file, "an older export");
        // The older file is opened to others on purpose. An export that wrote into it and kept its
        // permissions would fail below, so this covers replaced files as well as new ones.
        QVERIFY(QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther));
        QCOMPARE(TableTransfer::exportAll(shop.db(), folder, format, {}), QString());
        for (const QString &t : TableTransfer::listedTables(shop.db())) {
            const QFileDevice::Permissions p =
                QFile::permissions(TableTransfer::fileFor(folder, t, format));
            QVERIFY(p.testFlag(QFileDevice::ReadOwner));
            // Masks out the group and other bits and expects none of them to be left. The owner's
            // bits are not part of the mask.
            QCOMPARE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        }
    }

    void appendingStopsAtADuplicateKeyWithTheEarlierTablesImported_data() { formats(); }
    void appendingStopsAtADuplicateKeyWithTheEarlierTablesImported() {
        QFETCH(Format, format);
        test::TestShop shop;
        Database &db = shop.db();
        seed(db);
        const auto before = snapshot(db);
        const QString folder = shop.file(u"out"_s);
        QCOMPARE(TableTransfer::exportAll(db, folder, format, {}), QString());
        // bm_ghs comes first and is empty; bm_kh keeps K1, so its import meets a duplicate key;
        // bm_sp after it must not be touched.
        db.exec(u"delete from bm_ghs"_s);
        // The file still holds K1 and K2, but the table now has K1 alone. K2 could be inserted and
        // K1 could not, which shows whether a table's import is undone as a whole.
        db.exec(u"delete from bm_kh where BM = 'K2'"_s);
        db.exec(u"delete from bm_sp"_s);

        const QString failure = TableTransfer::importAll(db, folder, format, Mode::Append, {});
        // The message has to name the table as well as the file, with the path in the separators
        // of the platform.
        QVERIFY2(failure.contains(u"bm_kh"_s), qPrintable(failure));
        QVERIFY2(failure.contains(
                     QDir::toNativeSeparators(TableTransfer::fileFor(folder, u"bm_kh"_s, format))),
                 qPrintable(failure));
        // The supplier is back: a table that was finished before the failure keeps its import, as
        // each table stands for itself.
        QCOMPARE(rowsOf(db, u"bm_ghs"_s), before.value(u"bm_ghs"_s));
        QCOMPARE(count(db, u"bm_kh"_s), 1);  // as it was: K2 did not come back either
        // Still empty although its file is good, so the import stops at the first table that
        // fails.
        QCOMPARE(count(db, u"bm_sp"_s), 0);
    }

    void replacingWithAMissingFileLeavesTheTableAsItWas_data() { formats(); }
    void replacingWithAMissingFileLeavesTheTableAsItWas() {
        QFETCH(Format, format);
        test::TestShop shop;
        Database &db = shop.db();
        seed(db);
        const QString folder = shop.file(u"out"_s);
        QCOMPARE(TableTransfer::exportAll(db, folder, format, {}), QString());
        QVERIFY(QFile::remove(TableTransfer::fileFor(folder, u"bm_kh"_s, format)));
        // K3 is not in any file. If the missing file were treated like an empty one, replacing
        // would delete K3 together with the others.
        db.exec(u"insert into bm_kh (BM, MC) values ('K3', '王五')"_s);
        db.exec(u"insert into bm_ghs (BM, MC) values ('G2', '新供货商')"_s);
        const QStringList customers = rowsOf(db, u"bm_kh"_s);

        // An empty result: a missing file means that the table is passed over, not that the import
        // failed.
        QCOMPARE(TableTransfer::importAll(db, folder, format, Mode::Replace, {}), QString());
        QCOMPARE(rowsOf(db, u"bm_kh"_s), customers);
        // The table held G1 and G2 before and its file holds only G1, so a count of 1 shows that
        // the other tables were still replaced.
        QCOMPARE(count(db, u"bm_ghs"_s), 1);  // replaced by its file
    }

    void aWorkbookOfSomeOfTheTablesColumnsFillsThemAndLeavesTheOthers() {
        test::TestShop shop;
        Database &db = shop.db();
        const QString folder = shop.file(u"in"_s);
        QDir().mkpath(folder);
        XlsWriter sheet(u"Sheet1"_s);
        const int s = sheet.addStyle(0, {}, false);
        // The header is neither in the table's order nor in its spelling, "mc" being in lower
        // case. Columns are matched by name regardless of case, not by position.
        const QStringList header{u"mc"_s, u"BM"_s, u"LSJ"_s};
        for (int c = 0; c < header.size(); ++c)
            sheet.setString(0, c, header.at(c), s);
        sheet.setString(1, 0, u"酱油"_s, s);
        sheet.setNumber(1, 1, 42, s);  // a code typed as a number stays the text "42"
        // A price typed as text with blanks around it is still read as a number, 8.8.
        sheet.setString(1, 2, u" 8.80 "_s, s);
        QVERIFY(sheet.save(TableTransfer::fileFor(folder, u"bm_sp"_s, Format::Excel)));
        QCOMPARE(TableTransfer::importAll(db, folder, Format::Excel, Mode::Append, {}), QString());
        QSqlQuery q = db.query(u"select BM, MC, LSJ, KCSL, JJ from bm_sp"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"42"_s);
        QCOMPARE(q.value(1).toString(), u"酱油"_s);
        QCOMPARE(q.value(2).toDouble(), 8.8);
        QCOMPARE(q.value(3).toDouble(), 0.0);  // missing from the file: its default
        // JJ is missing from the file like KCSL but ends as null, so a column left out gets what
        // the database would give it and not a general zero.
        QVERIFY(q.value(4).isNull());
        QVERIFY(!q.next());
    }

    void aBadFileNamesItselfAndLeavesTheTableAsItWas_data() {
        // The word in damage picks the branch that spoils the file in the test below, and reason
        // is a piece of the message that has to come back.
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("xls: no workbook") << Format::Excel << u"text"_s << u"不是 Excel"_s;
        QTest::newRow("xls: truncated") << Format::Excel << u"truncate"_s << u"Excel"_s;
        QTest::newRow("xls: other column names") << Format::Excel << u"columns"_s << u"字段名"_s;
        QTest::newRow("xls: no Sheet1") << Format::Excel << u"sheet"_s << u"Sheet1"_s;
        // A workbook found by fuzzing that makes FreeXL read past its buffers.
        QTest::newRow("xls: crafted") << Format::Excel << u"crafted"_s << u""_s;
        QTest::newRow("xls: wrong value") << Format::Excel << u"value"_s << u"不是数字"_s;
        QTest::newRow("xls: another table's file")
            << Format::Excel << u"table"_s << u"不是数据表 bm_sp 的字段"_s;
        QTest::newRow("xls: a column the table lacks")
            << Format::Excel << u"foreign"_s << u"字段 折扣说明 不是数据表 bm_sp 的字段"_s;
        QTest::newRow("xls: no key column") << Format::Excel << u"nokey"_s << u"关键字段 BM"_s;
        QTest::newRow("xls: a text wider than its column")
            << Format::Excel << u"wide"_s << u"第 2 行，字段 MC"_s;
        QTest::newRow("dat: a text wider than its column")
            << Format::Dat << u"wide"_s << u"第 2 行，字段 MC"_s;
        QTest::newRow("dat: another program") << Format::Dat << u"text"_s << u"不是本程序"_s;
        QTest::newRow("dat: truncated") << Format::Dat << u"truncate"_s << u"损坏"_s;
        QTest::newRow("dat: one byte changed") << Format::Dat << u"flip"_s << u"损坏"_s;
        QTest::newRow("dat: another table") << Format::Dat << u"table"_s << u"bm_kh"_s;
    }
    // Exports good files, spoils the one for bm_sp and imports with Replace, the mode that would
    // cost rows if the old content were deleted before the file had been read. The message must
    // carry the path and the reason, and bm_sp must be unchanged. The other files stay good, so a
    // failure can only come from the spoilt one.
    void aBadFileNamesItselfAndLeavesTheTableAsItWas() {
        QFETCH(Format, format);
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        test::TestShop shop;
        Database &db = shop.db();
        seed(db);
        const auto before = snapshot(db);
        const QString folder = shop.file(u"out"_s);
        QCOMPARE(TableTransfer::exportAll(db, folder, format, {}), QString());
        const QString file = TableTransfer::fileFor(folder, u"bm_sp"_s, format);
        const QByteArray good = readBytes(file);
        if (damage == u"text") {
            writeBytes(file, "BM,MC\nSP9,plain text\n");
        } else if (damage == u"truncate") {
            writeBytes(file, good.left(good.size() / 2));
        } else if (damage == u"flip") {
            QByteArray bad = good;
            // Flips one bit of the third byte from the end, for example 0x41 to 0x61. An exclusive
            // or always changes the byte while the length stays the same, so the damage can only
            // be found by looking at the content.
            bad[bad.size() - 3] = char(bad.at(bad.size() - 3) ^ 0x20);
            writeBytes(file, bad);
        } else if (damage == u"crafted") {
            writeBytes(file, readBytes(QFINDTESTDATA("data/crafted.xls")));
        } else if (damage == u"table") {
            // QFile::copy() does not overwrite, so the old file has to go first. The result is a
            // sound file of the right format that belongs to bm_kh.
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::copy(TableTransfer::fileFor(folder, u"bm_kh"_s, format), file));
        } else if (damage == u"wide") {
            const QString name(2000, u'长');
            if (format == Format::Dat) {
                // Built with the real writer, so the file itself is intact and it is the 2000
                // characters of the name that must stop the import.
                DatWriter dat(u"bm_sp"_s,
                              {{u"BM"_s, ColumnType::Text, 50}, {u"MC"_s, ColumnType::Text, 0}});
                dat.addRow({u"SP9"_s, name});
                writeBytes(file, dat.finish());
            } else {
                XlsWriter sheet(u"Sheet1"_s);
                const int s = sheet.addStyle(0, {}, false);
                sheet.setString(0, 0, u"BM"_s, s);
                sheet.setString(0, 1, u"MC"_s, s);
                sheet.setString(1, 0, u"SP9"_s, s);
                sheet.setString(1, 1, name, s);
                QVERIFY(sheet.save(file));
            }
        } else if (damage == u"foreign" || damage == u"nokey") {
            XlsWriter sheet(u"Sheet1"_s);
            const int s = sheet.addStyle(0, {}, false);
            // One header has the key and a column the table does not know; the other has known
            // columns but no BM. The cells hold "9", which suits text and number columns alike, so
            // only the header can be at fault.
            const QStringList header = damage == u"foreign"
                                           ? QStringList{u"BM"_s, u"MC"_s, u"折扣说明"_s}
                                           : QStringList{u"MC"_s, u"LSJ"_s};
            for (int c = 0; c < header.size(); ++c) {
                sheet.setString(0, c, header.at(c), s);
                sheet.setString(1, c, u"9"_s, s);
            }
            QVERIFY(sheet.save(file));
        } else {
            // Serves the words sheet, columns and value. The first changes the sheet's name and
            // the second the header. For value both are right and the text 十二 meets the number
            // column KCSL. That text is present in all three, so sheet name and header have to be
            // checked before any value.
            XlsWriter sheet(damage == u"sheet" ? u"商品"_s : u"Sheet1"_s);
            const int s = sheet.addStyle(0, {}, false);
            sheet.setString(0, 0, damage == u"columns" ? u"编码"_s : u"BM"_s, s);
            sheet.setString(0, 1, damage == u"columns" ? u"名称"_s : u"KCSL"_s, s);
            sheet.setString(1, 0, u"SP9"_s, s);
            sheet.setString(1, 1, u"十二"_s, s);
            QVERIFY(sheet.save(file));
        }

        const QString failure = TableTransfer::importAll(db, folder, format, Mode::Replace, {});
        QVERIFY2(failure.contains(QDir::toNativeSeparators(file)), qPrintable(failure));
        QVERIFY2(failure.contains(reason), qPrintable(failure));
        QCOMPARE(rowsOf(db, u"bm_sp"_s), before.value(u"bm_sp"_s));
    }

    void excelRefusesATableLongerThanOneWorksheet() {
        test::TestShop shop;
        Database &db = shop.db();
        {
            // The block ends the transaction and the batch before the export starts to read.
            Transaction tx(db);
            BatchInsert rows(db, u"bm_splb"_s, {u"BM"_s, u"MC"_s}, 500);
            // Counts from 0 up to and including the limit, which gives maxExcelRows + 1 rows, one
            // more than a worksheet takes.
            for (int i = 0; i <= TableTransfer::maxExcelRows; ++i)
                rows.add({QString::number(i), u"类别"_s});
            // finish() comes before the commit, so that anything the batch still has to write
            // belongs to the transaction.
            rows.finish();
            tx.commit();
        }
        const QString file = shop.file(u"bm_splb.xls"_s);
        // Called for a single table, the export throws instead of returning a message, and no
        // partly written workbook may be left under the name.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 TableTransfer::exportTable(db, u"bm_splb"_s, file, Format::Excel));
        QVERIFY(!QFile::exists(file));
        TableTransfer::exportTable(db, u"bm_splb"_s, shop.file(u"bm_splb.dat"_s), Format::Dat);
        db.exec(u"delete from bm_splb"_s);
        QVERIFY(TableTransfer::importTable(db, u"bm_splb"_s, shop.file(u"bm_splb.dat"_s),
                                           Format::Dat, Mode::Append));
        // The Dat format carries the same rows without that limit, down to the one that was too
        // many for Excel.
        QCOMPARE(count(db, u"bm_splb"_s), TableTransfer::maxExcelRows + 1);
    }

    void aListedNameThatIsNoTableIsRefused() {
        test::TestShop shop;
        Database &db = shop.db();
        // The names offered for transfer can come from rows in gg_xtb, so a row there reaches
        // exportAll() although no such table exists.
        db.exec(u"insert into gg_xtb (MC, SM, XZ) values (?, ?, ?)"_s,
                {u"../bm_yg"_s, u"员工"_s, u"F"_s});
        const QString folder = shop.file(u"out"_s);
        const QString failure = TableTransfer::exportAll(db, folder, Format::Dat, {});
        QVERIFY2(failure.contains(u"不是本帐套的数据表"_s), qPrintable(failure));
        // Joined to the folder "out", the name would lead to out/../bm_yg.dat, which is bm_yg.dat
        // one level up. That is the place to look for a file that should not have been written.
        QVERIFY(!QFile::exists(shop.file(u"bm_yg.dat"_s)));
    }

    void theFolderGetsASeparatorOnlyWhenItLacksOne_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("without") << u"/shop/dc"_s << u"/shop/dc/bm_sp.xls"_s;
        QTest::newRow("with /") << u"/shop/dc/"_s << u"/shop/dc/bm_sp.xls"_s;
        // A backslash at the end counts as a separator on any platform, so nothing is added and
        // the path stays as it was typed.
        QTest::newRow("with \\") << u"D:\\dc\\"_s << u"D:\\dc\\bm_sp.xls"_s;
    }
    void theFolderGetsASeparatorOnlyWhenItLacksOne() {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        // Works on the strings alone; the folders do not have to exist and no shop is needed.
        QCOMPARE(TableTransfer::fileFor(folder, u"bm_sp"_s, Format::Excel), file);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_TableTransfer)
#include "tst_TableTransfer.moc"
