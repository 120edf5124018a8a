#include "data/RowSetModel.h"
#include "support/TestShop.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::TestShop;

class RowSetModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> shop;

    Database &db() { return shop->db(); }

    QList<RowSetColumn> columns() {
        return {RowSetColumn::text(u"BM"_s, u"编码"_s, 10), RowSetColumn::text(u"MC"_s, u"名称"_s),
                RowSetColumn::number(u"JE"_s, u"金额"_s, u"#0.00"_s),
                RowSetColumn::date(u"RQ"_s, u"日期"_s), RowSetColumn::boolean(u"SZ"_s, u"支出"_s)};
    }

    void load(RowSetModel &m) { m.load(db(), u"select * from t_rs order by bm"_s); }

    QStringList stored() {
        QStringList out;
        QSqlQuery q = db().query(u"select bm, mc from t_rs order by bm"_s);
        while (q.next())
            out << q.value(0).toString() + u'=' + q.value(1).toString();
        return out;
    }

    QStringList codes(const RowSetModel &m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.value(r, u"bm"_s).toString();
        return out;
    }

private Q_SLOTS:
    void init() {
        shop = std::make_unique<TestShop>(false);
        const Dialect &d = db().dialect();
        db().exec(
            u"create table t_rs (BM %1 primary key, MC %2, JE %3, RQ %4, SZ %5, "
            u"JS %3 default 0 check (JS >= 0))"_s.arg(d.textType(10), d.textType(50),
                                                      d.decimalType(), d.dateType(), d.boolType()));
        db().exec(
            u"insert into t_rs (bm, mc, je, rq, sz) values "
            u"('01','苹果Ab',1.1,?,?),('02','香蕉',2.2,null,?),('03','abc梨',3.35,null,?)"_s,
            {QDate(2026, 3, 5), true, false, true});
    }
    void cleanup() { shop.reset(); }

    void loadsTypedValuesAndFormatsThem() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.fieldIndex(u"je"_s), 2);
        QVERIFY(m.fieldIndex(u"JS"_s) >= 5);  // a query field not defined: kept, hidden
        QVERIFY(m.column(m.fieldIndex(u"JS"_s)).hidden);
        QCOMPARE(m.value(0, u"JE"_s).typeId(), QMetaType::Double);
        QCOMPARE(m.data(m.index(0, 2)).toString(), u"1.10"_s);
        QCOMPARE(m.data(m.index(0, 2), RowSetModel::RawValueRole).toDouble(), 1.1);
        QCOMPARE(m.value(0, u"rq"_s).toDate(), QDate(2026, 3, 5));
        QCOMPARE(m.data(m.index(0, 3)).toString(), u"2026-03-05"_s);
        QVERIFY(m.value(1, u"rq"_s).isNull());
        QCOMPARE(m.data(m.index(0, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m.data(m.index(1, 4), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), u"名称"_s);
        QVERIFY(!m.hasChanges());
        QCOMPARE(m.rowValues(2).value(u"mc"_s).toString(), u"abc梨"_s);
    }

    void tracksAndSavesInsertsUpdatesDeletes() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        QVERIFY(m.setData(m.index(1, 1), u"香蕉2"_s));
        QCOMPARE(m.rowState(1), RowSetModel::Updated);
        QVERIFY(m.removeRow(0));
        const int r = m.appendRow();
        QCOMPARE(r, 2);  // appended at the end
        QCOMPARE(m.rowState(r), RowSetModel::Inserted);
        m.setValue(r, u"bm"_s, u"09"_s);
        m.setValue(r, u"mc"_s, u"新"_s);
        m.appendRow();  // an empty new row is never written
        QCOMPARE(m.insertedCount(), 1);
        QCOMPARE(m.updatedCount(), 1);
        QCOMPARE(m.deletedCount(), 1);
        QVERIFY(m.hasChanges());

        // Another writer changes a column the window did not touch: it survives the save.
        db().exec(u"update t_rs set je=7 where bm='02'"_s);
        QVERIFY2(m.save(db(), u"t_rs"_s, {u"bm"_s}), qPrintable(m.lastError()));
        QCOMPARE(stored(), (QStringList{u"02=香蕉2"_s, u"03=abc梨"_s, u"09=新"_s}));
        QCOMPARE(db().scalar(u"select je from t_rs where bm='02'"_s).toDouble(), 7.0);
        // The running total left unset by the insert starts at its default 0.
        QCOMPARE(db().scalar(u"select js from t_rs where bm='09'"_s).toDouble(), 0.0);
        QVERIFY(!m.hasChanges());
        QCOMPARE(m.rowState(1), RowSetModel::Unchanged);
    }

    void editingBackToTheLoadedValueIsNoChange() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        m.setValue(0, u"mc"_s, u"x"_s);
        QVERIFY(m.hasChanges());
        m.setValue(0, u"mc"_s, u"苹果Ab"_s);
        QVERIFY(!m.hasChanges());
    }

    void changedCodeUpdatesTheRowItWasLoadedAs() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        m.setValue(0, u"bm"_s, u"01X"_s);
        QCOMPARE(m.originalValue(0, u"bm"_s).toString(), u"01"_s);
        QVERIFY(m.save(db(), u"t_rs"_s, {u"bm"_s}));
        QCOMPARE(stored().first(), u"01X=苹果Ab"_s);
        QCOMPARE(db().scalar(u"select count(*) from t_rs"_s).toInt(), 3);
    }

    void failedSaveRollsBackAndKeepsEveryRow() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        m.setValue(2, u"mc"_s, u"改"_s);
        int r = m.appendRow();
        m.setValue(r, u"bm"_s, u"08"_s);
        r = m.appendRow();
        m.setValue(r, u"bm"_s, u"08"_s);  // duplicate of the row above
        const QStringList before = stored();
        QVERIFY(!m.save(db(), u"t_rs"_s, {u"bm"_s}));
        QVERIFY(!m.lastError().isEmpty());
        QCOMPARE(stored(), before);  // nothing of the batch
        QCOMPARE(db().transactionDepth(), 0);
        QCOMPARE(m.rowCount(), 5);
        QCOMPARE(m.insertedCount(), 2);
        QCOMPARE(m.value(2, u"mc"_s).toString(), u"改"_s);
        // Deleting the duplicate lets the same batch through.
        QVERIFY(m.removeRow(4));
        QVERIFY2(m.save(db(), u"t_rs"_s, {u"bm"_s}), qPrintable(m.lastError()));
        QCOMPARE(stored(), (QStringList{u"01=苹果Ab"_s, u"02=香蕉"_s, u"03=改"_s, u"08="_s}));
    }

    void filterKeepsRowsContainingTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<double>("sum");
        QTest::newRow("empty shows all") << u""_s << QStringList{u"01"_s, u"02"_s, u"03"_s} << 6.65;
        QTest::newRow("code") << u"2"_s << QStringList{u"02"_s} << 2.2;
        QTest::newRow("name, any case") << u"AB"_s << QStringList{u"01"_s, u"03"_s} << 4.45;
        QTest::newRow("chinese") << u"香"_s << QStringList{u"02"_s} << 2.2;
        QTest::newRow("not across columns") << u"3abc"_s << QStringList{} << 0.0;
        QTest::newRow("no match") << u"zz"_s << QStringList{} << 0.0;
    }
    void filterKeepsRowsContainingTheText() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(double, sum);
        RowSetModel m;
        m.setColumns(columns());
        m.setFilterFields({u"bm"_s, u"mc"_s});
        load(m);
        m.setFilterText(text);
        QCOMPARE(codes(m), expected);
        QCOMPARE(m.sum(u"je"_s), sum);
        QCOMPARE(m.totalRowCount(), 3);
        m.setFilterText({});
        QCOMPARE(m.rowCount(), 3);
    }

    // Typing on searches only the rows shown; what it shows is what the whole text shows at
    // once, also after an edit and with a row appended in between.
    void typingOnShowsWhatTheWholeTextShows() {
        RowSetModel m;
        m.setColumns(columns());
        m.setFilterFields({u"bm"_s, u"mc"_s});
        load(m);
        m.setFilterText(u"a"_s);
        QCOMPARE(codes(m), (QStringList{u"01"_s, u"03"_s}));
        m.setFilterText(u"ab"_s);
        QCOMPARE(codes(m), (QStringList{u"01"_s, u"03"_s}));
        QVERIFY(m.setValue(0, u"mc"_s, u"苹果"_s));  // 01 no longer holds "ab"
        m.setFilterText(u"abc"_s);
        QCOMPARE(codes(m), QStringList{u"03"_s});
        QVERIFY(m.setValue(m.appendRow(), u"mc"_s, u"abcd"_s));
        m.setFilterText(u"abcd"_s);
        QCOMPARE(codes(m), QStringList{QString()});
        m.setFilterText(u"b"_s);  // not typing on: every row again
        QCOMPARE(codes(m), (QStringList{u"03"_s, QString()}));
        m.setFilterText(u"香蕉"_s);
        QCOMPARE(codes(m), QStringList{u"02"_s});
    }

    void filterFollowsEditsAndSurvivesReload() {
        RowSetModel m;
        m.setColumns(columns());
        m.setFilterFields({u"mc"_s});
        load(m);
        m.setValue(1, u"mc"_s, u"Zed"_s);
        m.setFilterText(u"zed"_s);
        QCOMPARE(codes(m), QStringList{u"02"_s});
        m.setValue(0, u"je"_s, 5.0);  // row numbers count the rows shown
        QCOMPARE(m.sum(u"je"_s), 5.0);
        load(m);
        QCOMPARE(m.rowCount(), 0);  // the reloaded rows are filtered by the same text
    }

    void sumsAreExactOverRawValues() {
        RowSetModel m;
        m.setColumns(columns());
        for (int i = 0; i < 10; ++i) {
            const int r = m.appendRow();
            m.setValue(r, u"je"_s, 0.1);
        }
        double expected = 0.0;
        for (int i = 0; i < 10; ++i)
            expected += 0.1;
        QCOMPARE(m.sum(u"je"_s), expected);  // the raw doubles, not rounded display texts
        m.setFilterText(u"x"_s);             // no filter fields: every row still matches
        QCOMPARE(m.rowCount(), 10);
        QCOMPARE(m.sum(u"nosuch"_s), 0.0);
    }

    void refusesValuesThatDoNotFitTheColumn_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text in a number") << u"je"_s << QVariant(u"abc"_s);
        QTest::newRow("bad date") << u"rq"_s << QVariant(u"2026-13-45"_s);
        QTest::newRow("over-long text") << u"bm"_s << QVariant(u"12345678901"_s);
        QTest::newRow("unknown field") << u"nosuch"_s << QVariant(1);
    }
    void refusesValuesThatDoNotFitTheColumn() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        QVERIFY(!m.setValue(0, field, value));
        QVERIFY(!m.hasChanges());
        QVERIFY(m.setValue(0, u"je"_s, u"12.5"_s));
        QCOMPARE(m.value(0, u"je"_s).toDouble(), 12.5);
        QVERIFY(m.setValue(0, u"rq"_s, u"2026-1-2"_s));
        QCOMPARE(m.value(0, u"rq"_s).toDate(), QDate(2026, 1, 2));
    }

    void writeThroughPostsRowsAndDeletesAtOnce() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        m.setWriteThrough(&db(), u"t_rs"_s, {u"bm"_s});
        m.setValue(0, u"mc"_s, u"新名"_s);
        QCOMPARE(stored().first(), u"01=苹果Ab"_s);  // not yet: the row is still current
        QVERIFY(m.postRow(0));
        QCOMPARE(stored().first(), u"01=新名"_s);
        QVERIFY(m.removeRow(1));
        QCOMPARE(db().scalar(u"select count(*) from t_rs where bm='02'"_s).toInt(), 0);

        const int r = m.appendRow();
        m.setValue(r, u"bm"_s, u"03"_s);  // duplicate
        QVERIFY(!m.postRow(r));
        QVERIFY(!m.lastError().isEmpty());
        QCOMPARE(m.rowState(r), RowSetModel::Inserted);  // stays pending
        m.setValue(r, u"bm"_s, u"04"_s);
        QVERIFY(m.postRow(r));
        QCOMPARE(db().scalar(u"select count(*) from t_rs"_s).toInt(), 3);
        QVERIFY(!m.hasChanges());
    }

    // Every pending row in one transaction: a refused row keeps the others unwritten as well.
    void postAllRowsWritesAllOrNone() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        m.setWriteThrough(&db(), u"t_rs"_s, {u"bm"_s});
        m.setValue(0, u"mc"_s, u"新名"_s);
        const int r = m.appendRow();
        m.setValue(r, u"bm"_s, u"03"_s);  // duplicate
        QVERIFY(!m.postAllRows());
        QVERIFY(!m.lastError().isEmpty());
        QCOMPARE(stored().first(), u"01=苹果Ab"_s);
        QCOMPARE(m.rowState(0), RowSetModel::Updated);
        m.setValue(r, u"bm"_s, u"04"_s);
        QVERIFY(m.postAllRows());
        QCOMPARE(stored().first(), u"01=新名"_s);
        QCOMPARE(db().scalar(u"select count(*) from t_rs"_s).toInt(), 4);
        QVERIFY(!m.hasChanges());
    }

    void incrementalLoadingReadsInChunksButSumsAndFiltersSeeEveryRow() {
        db().exec(u"delete from t_rs"_s);
        {
            Transaction tx(db());
            for (int i = 0; i < 2500; ++i)
                db().exec(u"insert into t_rs (bm, mc, je) values (?, ?, 1)"_s,
                          {u"%1"_s.arg(i, 5, 10, QChar(u'0')), i % 2 ? u"odd"_s : u"even"_s});
            tx.commit();
        }
        RowSetModel m;
        m.setColumns(columns());
        m.setFilterFields({u"mc"_s});
        load(m);
        QCOMPARE(m.rowCount(), 2500);  // by default every row is read at once
        m.setIncrementalLoading(true);
        QSignalSpy finished(&m, &RowSetModel::fetchFinished);
        load(m);
        QVERIFY(m.isFetching());
        QVERIFY(m.rowCount() < 2500);
        QCOMPARE(m.sum(u"je"_s), 2500.0);  // reads the rest first
        QVERIFY(!m.isFetching());
        QCOMPARE(finished.count(), 1);
        load(m);
        m.setFilterText(u"odd"_s);
        QCOMPARE(m.rowCount(), 1250);
        m.setFilterText({});
        load(m);
        QTRY_VERIFY(!m.isFetching());  // the idle-time reading finishes by itself
        QCOMPARE(m.rowCount(), 2500);
        QCOMPARE(m.value(2499, u"bm"_s).toString(), u"02499"_s);
        load(m);
        const int r = m.appendRow();  // still at the very end
        QCOMPARE(r, 2500);
    }

    // A footer over many rows: every addition's rounding error is carried, so ten thousand
    // cents make exactly 100 (a plain running sum drifts to 100.00000000001425).
    void sumOfManyAmountsIsExact() {
        RowSetModel m;
        m.setColumns(columns());
        for (int i = 0; i < 10000; ++i)
            m.setValue(m.appendRow(), u"je"_s, 0.01);
        QVERIFY2(m.sum(u"je"_s) == 100.0, qPrintable(QString::number(m.sum(u"je"_s), 'g', 17)));
    }

    // Rows are held by column; texts of neighbouring rows may share their characters. Editing one
    // row never shows in another, and null, empty and zero stay apart.
    void editedValuesStayInTheirRow() {
        db().exec(u"update t_rs set mc='同名', je=0"_s);
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        QCOMPARE(m.value(2, u"mc"_s).toString(), u"同名"_s);
        QVERIFY(m.setValue(1, u"mc"_s, u"另一个"_s));
        QVERIFY(m.setValue(0, u"je"_s, QVariant()));
        QVERIFY(m.setValue(2, u"mc"_s, QString()));  // an empty text is null
        QCOMPARE(m.value(0, u"mc"_s).toString(), u"同名"_s);
        QCOMPARE(m.value(1, u"mc"_s).toString(), u"另一个"_s);
        QVERIFY(m.value(2, u"mc"_s).isNull());
        QVERIFY(m.value(0, u"je"_s).isNull());
        QCOMPARE(m.value(1, u"je"_s), QVariant(0.0));
        QCOMPARE(m.originalValue(1, u"mc"_s).toString(), u"同名"_s);
        QVERIFY(m.save(db(), u"t_rs"_s, {u"bm"_s}));
        QCOMPARE(stored(), (QStringList{u"01=同名"_s, u"02=另一个"_s, u"03="_s}));
        QVERIFY(db().scalar(u"select je from t_rs where bm='01'"_s).isNull());
    }

    // Numbers are held as hundredths until a value needs more, texts a byte a character where
    // they can be, repeated ones shared: every loaded row still reads back exactly what was
    // stored, sums stay exact, and an edit of a shared text changes its own row only.
    void loadedValuesReadBackExactly_data() {
        QTest::addColumn<QVariantList>("numbers");  // row i holds numbers[i % size]
        QTest::addColumn<QStringList>("texts");     // and texts[i % size]
        QTest::addColumn<double>("sum");            // of the 40 rows' numbers
        QTest::newRow("hundredths, codes") << QVariantList{1.1, 2.25, -3.5, 0.0}
                                           << QStringList{u"SP000001"_s, u"6901234567892"_s}
                                           << -1.5;
        QTest::newRow("four decimals after the first rows")
            << QVariantList{1.5, 1.5, 1.5, 0.0001, 2.0} << QStringList{u"瓶"_s, u"箱"_s, u"瓶"_s}
            << 52.0008;
        QTest::newRow("beyond the range of hundredths")
            << QVariantList{10.0, 98765432109.25, QVariant()}
            << QStringList{u"Café"_s, u"康师傅 120g"_s, u"ab"_s, u"康师傅 120g"_s, u"Café"_s}
            << 1283950617560.25;
        QTest::newRow("half hundredths, the ends of the range of hundredths")
            << QVariantList{21474836.47, -21474836.47, 0.125, 0.005}
            << QStringList{u"SP000001"_s} << 1.3;
        QTest::newRow("null first, a repeating column")
            << QVariantList{QVariant(), -0.01} << QStringList{QString(), u"天津顶益"_s, u"盒"_s}
            << -0.2;
    }
    void loadedValuesReadBackExactly() {
        QFETCH(QVariantList, numbers);
        QFETCH(QStringList, texts);
        QFETCH(double, sum);
        const Dialect &d = db().dialect();
        db().exec(u"create table t_vals (k integer, n %1, t %2)"_s.arg(d.decimalType(),
                                                                       d.textType(50)));
        constexpr int rows = 40;
        for (int k = 0; k < rows; ++k) {
            const QVariant n = numbers.at(k % numbers.size());
            db().exec(u"insert into t_vals (k, n, t) values (?, %1, ?)"_s.arg(n.isNull() ? u"null"_s
                                                                                   : u"?"_s),
                      n.isNull() ? QVariantList{k, texts.at(k % texts.size())}
                                 : QVariantList{k, n, texts.at(k % texts.size())});
        }
        RowSetModel m;
        m.setColumns({RowSetColumn::number(u"k"_s, {}), RowSetColumn::number(u"n"_s, {}),
                      RowSetColumn::text(u"t"_s, {})});
        m.load(db(), u"select * from t_vals order by k"_s);
        QCOMPARE(m.rowCount(), rows);
        const auto check = [&](int changed) {
            for (int k = 0; k < rows; ++k) {
                const QVariant n = numbers.at(k % numbers.size());
                QCOMPARE(m.value(k, u"n"_s).isNull(), n.isNull());
                if (!n.isNull())
                    QCOMPARE(m.value(k, u"n"_s).toDouble(), n.toDouble());
                const QString t = k == changed ? u"改过"_s : texts.at(k % texts.size());
                QCOMPARE(m.value(k, u"t"_s).toString(), t);
            }
        };
        check(-1);
        QCOMPARE(m.sum(u"n"_s), sum);
        QVERIFY(m.setValue(rows - 1, u"t"_s, u"改过"_s));
        check(rows - 1);
    }

    // SQLite keeps whatever a column was given; every stored type reads as the column's kind,
    // the same on the first row (read through QtSql) as on the rows after it.
    void storedTypesReadAsTheColumnKind_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer in a text column") << u"t"_s << u"42"_s << QVariant(u"42"_s);
        QTest::newRow("real in a text column") << u"t"_s << u"1.5"_s << QVariant(u"1.5"_s);
        QTest::newRow("text in a text column") << u"t"_s << u"'甲乙'"_s << QVariant(u"甲乙"_s);
        QTest::newRow("empty text is null") << u"t"_s << u"''"_s << QVariant();
        QTest::newRow("integer in a number column") << u"n"_s << u"7"_s << QVariant(7.0);
        QTest::newRow("text in a number column") << u"n"_s << u"'2.25'"_s << QVariant(2.25);
        QTest::newRow("word in a number column") << u"n"_s << u"'abc'"_s << QVariant();
        QTest::newRow("null number") << u"n"_s << u"null"_s << QVariant();
        QTest::newRow("date text") << u"d"_s << u"'2026-03-05'"_s << QVariant(QDate(2026, 3, 5));
        QTest::newRow("flag as integer") << u"b"_s << u"1"_s << QVariant(true);
        QTest::newRow("flag as text") << u"b"_s << u"'F'"_s << QVariant(false);
    }
    void storedTypesReadAsTheColumnKind() {
        if (TestShop::usesPostgres())
            QSKIP("a PostgreSQL column holds its declared type only");
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        db().exec(u"create table t_any (k, t, n, d, b)"_s);
        for (int k = 0; k < 3; ++k)
            db().exec(u"insert into t_any (k, %1) values (?, %2)"_s.arg(column, stored), {k});
        RowSetModel m;
        m.setColumns({RowSetColumn::number(u"k"_s, {}), RowSetColumn::text(u"t"_s, {}),
                      RowSetColumn::number(u"n"_s, {}), RowSetColumn::date(u"d"_s, {}),
                      RowSetColumn::boolean(u"b"_s, {})});
        m.load(db(), u"select * from t_any order by k"_s);
        QCOMPARE(m.rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QVariant v = m.value(row, column);
            QCOMPARE(v.isNull(), expected.isNull());
            if (!expected.isNull())
                QCOMPARE(v, expected);
        }
    }

    // Qt's submit() idiom: a view submits when a row is left. Held lists write nothing; a
    // write-through list writes its pending rows, or names the row the database refused.
    void submitWritesThroughAndNamesTheRefusedRow() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        m.setValue(0, u"mc"_s, u"新名"_s);
        QVERIFY(m.submit());
        QCOMPARE(stored().first(), u"01=苹果Ab"_s);  // held until save()
        QVERIFY(m.hasChanges());

        m.setWriteThrough(&db(), u"t_rs"_s, {u"bm"_s});
        QSignalSpy refused(&m, &RowSetModel::rowRefused);
        QVERIFY(m.submit());
        QCOMPARE(stored().first(), u"01=新名"_s);
        const int r = m.appendRow();
        m.setValue(r, u"bm"_s, u"02"_s);  // duplicate
        QVERIFY(!m.submit());
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toInt(), r);
        QCOMPARE(refused.at(0).at(1).toString(), RowSetModel::duplicateKeyText());
        QCOMPARE(m.rowState(r), RowSetModel::Inserted);  // still pending
    }

    // A row the database refused stays, with what was typed, until it is mended or deleted: a
    // reload over it is refused and changes nothing. A duplicate code is said in the list's own
    // words alone, any other refusal says what failed and then the engine's reason.
    void refusedRowStaysUntilMendedOrDeleted_data() {
        QTest::addColumn<int>("row");  // -1: a new row
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("refused");
        QTest::addColumn<QVariant>("mended");  // invalid: the row is deleted instead
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("new row, duplicate code")
            << -1 << u"bm"_s << QVariant(u"02"_s) << QVariant(u"05"_s) << true;
        QTest::newRow("new row deleted")
            << -1 << u"bm"_s << QVariant(u"02"_s) << QVariant() << true;
        QTest::newRow("code changed to another's")
            << 0 << u"bm"_s << QVariant(u"03"_s) << QVariant(u"01X"_s) << true;
        QTest::newRow("value the table refuses")
            << 1 << u"js"_s << QVariant(-1.0) << QVariant(2.0) << false;
    }
    void refusedRowStaysUntilMendedOrDeleted() {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QVariant, refused);
        QFETCH(QVariant, mended);
        QFETCH(bool, duplicate);
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        m.setWriteThrough(&db(), u"t_rs"_s, {u"bm"_s});
        const QStringList before = stored();
        if (row < 0) {
            row = m.appendRow();
            m.setValue(row, u"mc"_s, u"新"_s);
        }
        QVERIFY(m.setValue(row, field, refused));
        QSignalSpy refusals(&m, &RowSetModel::rowRefused);
        QVERIFY(!m.submit());
        QCOMPARE(refusals.count(), 1);
        const QString text = refusals.at(0).at(1).toString();
        QCOMPARE(m.lastErrorIsDuplicateKey(), duplicate);
        if (duplicate) {
            QCOMPARE(text, RowSetModel::duplicateKeyText());
        } else {
            QVERIFY2(text.startsWith(u"当前行未能保存！\n"_s), qPrintable(text));
            QVERIFY2(text.size() > 10, qPrintable(text));  // the engine's reason follows
        }

        const int rows = m.rowCount();
        QVERIFY_THROWS_EXCEPTION(DbError, load(m));
        QVERIFY_THROWS_EXCEPTION(DbError, load(m));  // asked again: still refused
        QCOMPARE(m.rowCount(), rows);
        QCOMPARE(m.value(row, field), refused);
        QVERIFY(m.hasChanges());
        QCOMPARE(stored(), before);

        if (mended.isValid())
            QVERIFY(m.setValue(row, field, mended));
        else
            QVERIFY(m.removeRow(row));
        load(m);
        QVERIFY(!m.hasChanges());
        if (mended.isValid())
            QCOMPARE(
                db().scalar(u"select count(*) from t_rs where %1=?"_s.arg(field), {mended}).toInt(),
                1);
        else
            QCOMPARE(stored(), before);
    }

    // Changing the rows shown (a new filter, a reload) is leaving the current row: a
    // write-through list writes first, so nothing typed is dropped with the old rows.
    void writeThroughWritesBeforeTheRowsShownChange() {
        RowSetModel m;
        m.setColumns(columns());
        m.setFilterFields({u"bm"_s, u"mc"_s});
        load(m);
        m.setWriteThrough(&db(), u"t_rs"_s, {u"bm"_s});
        m.setValue(0, u"mc"_s, u"甲"_s);
        m.setFilterText(u"香"_s);
        QCOMPARE(stored().first(), u"01=甲"_s);
        QCOMPARE(m.rowCount(), 1);
        m.setValue(0, u"mc"_s, u"乙"_s);
        load(m);
        QCOMPARE(stored().at(1), u"02=乙"_s);
        QVERIFY(!m.hasChanges());
    }

    // A list in order of its code reads every row once and in order, also where a server sends
    // it page by page; bound values of the query apply to every page.
    void keyOrderedLoadReadsEveryRowOnceInOrder() {
        db().exec(
            u"insert into t_rs (bm, mc, je) with recursive n(i) as (select 1 union all "
            u"select i + 1 from n where i < 12345) select 'K' || (100000 + i), 'x', i % 7 from n"_s);
        RowSetModel m;
        m.setColumns(columns());
        m.setIncrementalLoading(true);
        m.loadByKey(db(), u"select * from t_rs where je <> ?"_s, {3.0}, u"bm"_s);
        QVERIFY(m.rowCount() <= 1000);  // the first screen
        m.fetchAll();
        const int expected = db().scalar(u"select count(*) from t_rs where je <> 3"_s).toInt();
        QCOMPARE(m.rowCount(), expected);
        for (int r = 1; r < m.rowCount(); ++r)
            QVERIFY2(m.value(r - 1, u"bm"_s).toString() < m.value(r, u"bm"_s).toString(),
                     qPrintable(m.value(r, u"bm"_s).toString()));
    }

    // Codes that are a table's key compare without regard to case: a second one that differs
    // only in case is refused (new or renamed), an edit of another column is not.
    void codeDifferingOnlyInCaseIsRefused() {
        shop.reset();
        shop = std::make_unique<TestShop>();
        db().exec(u"insert into bm_ghs (BM, MC) values ('G1', '甲'), ('g2', '乙')"_s);
        RowSetModel m;
        m.setColumns({RowSetColumn::text(u"BM"_s, u"编码"_s), RowSetColumn::text(u"MC"_s, {})});
        m.load(db(), u"select BM, MC from bm_ghs order by BM"_s);
        m.setValue(m.appendRow(), u"BM"_s, u"g1"_s);
        QVERIFY(!m.save(db(), u"bm_ghs"_s, {u"BM"_s}));
        QVERIFY2(m.lastError().contains(u"G1"_s), qPrintable(m.lastError()));
        m.removeRow(m.rowCount() - 1);
        m.setValue(0, u"MC"_s, u"甲方"_s);  // G1's name: no code changed
        m.setValue(1, u"BM"_s, u"G1"_s);    // g2 renamed into G1's code
        QVERIFY(!m.save(db(), u"bm_ghs"_s, {u"BM"_s}));
        m.setValue(1, u"BM"_s, u"G2"_s);  // its own code respelt
        QVERIFY2(m.save(db(), u"bm_ghs"_s, {u"BM"_s}), qPrintable(m.lastError()));
        m.setValue(1, u"BM"_s, u"G3"_s);
        QVERIFY2(m.save(db(), u"bm_ghs"_s, {u"BM"_s}), qPrintable(m.lastError()));
        QCOMPARE(db().scalar(u"select MC from bm_ghs where BM = 'G1'"_s).toString(), u"甲方"_s);
        QCOMPARE(db().scalar(u"select count(*) from bm_ghs where BM = 'G3'"_s).toInt(), 1);
    }

    void writeChangesJoinsTheCallersTransaction() {
        RowSetModel m;
        m.setColumns(columns());
        load(m);
        m.setValue(0, u"mc"_s, u"甲"_s);
        {
            Transaction tx(db());
            m.writeChanges(db(), u"t_rs"_s, {u"bm"_s});
            // no commit: rolled back
        }
        QCOMPARE(stored().first(), u"01=苹果Ab"_s);
        QVERIFY(m.hasChanges());
        {
            Transaction tx(db());
            m.writeChanges(db(), u"t_rs"_s, {u"bm"_s});
            tx.commit();
        }
        m.acceptChanges();
        QCOMPARE(stored().first(), u"01=甲"_s);
        QVERIFY(!m.hasChanges());
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(RowSetModelTest)
#include "tst_RowSetModel.moc"
