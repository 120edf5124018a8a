// The statements the connection keeps prepared give what preparing every time gives: across
// schema changes (its own and another connection's), transactions rolled back, failing
// statements and other connections' writes. Many rows go in through a few statement texts.
// QIMORA_DUAL_ENGINE
#include "data/BatchInsert.h"
#include "data/Database.h"
#include "support/TestShop.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// A kept statement is put to the test when the same text runs again after something has changed,
// so the tests hold such texts in a constant or repeat them exactly. Where another till is needed,
// a second Database is opened on the shop's target.
class tst_KeptStatements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keptQueryReadsTheTableAsItIsNow() {
        TestShop shop;
        Database &db = shop.db();
        db.exec(u"create table kt (a integer primary key, b varchar(20))"_s);
        db.exec(u"insert into kt (a, b) values (?, ?)"_s, {1, u"x"_s});
        // The star makes the column count depend on the table's present shape: 2, then 3, then 4.
        // A statement that kept its old column list would still answer 2.
        const QString read = u"select * from kt where a=?"_s;
        QCOMPARE(db.records(read, {1}).value(0).count(), 2);
        // Changed by this connection.
        db.exec(u"alter table kt add column c integer"_s);
        QCOMPARE(db.records(read, {1}).value(0).count(), 3);
        // Changed by another till's connection.
        Database other;
        QVERIFY2(other.open(shop.target()), qPrintable(other.lastError()));
        other.exec(u"alter table kt add column d integer"_s);
        QCOMPARE(db.records(read, {1}).value(0).count(), 4);
    }

    void keptStatementSeesOtherWritesAndHoldsNoLock() {
        TestShop shop;
        Database &db = shop.db();
        db.exec(u"create table kt (a integer primary key, b varchar(20))"_s);
        const QString count = u"select count(*) from kt where a>?"_s;
        // Runs once on the empty table so that the statement has already been used before the
        // other connection writes.
        QCOMPARE(db.scalar(count, {0}).toInt(), 0);
        Database other;
        QVERIFY2(other.open(shop.target()), qPrintable(other.lastError()));
        {
            Transaction tx(other);  // takes the write lock: no reader of ours may hold it up
            other.exec(u"insert into kt (a, b) values (?, ?)"_s, {1, u"x"_s});
            tx.commit();
        }
        QCOMPARE(db.scalar(count, {0}).toInt(), 1);
        QCOMPARE(db.records(u"select b from kt where a>?"_s, {0}, 1).size(), 1);
        // Comes after db has read through its select of b. Were that statement still open, db
        // would stay on its old snapshot and the last count would be 1 instead of 2.
        other.exec(u"insert into kt (a, b) values (?, ?)"_s, {2, u"y"_s});
        QCOMPARE(db.records(u"select b from kt where a>?"_s, {0}).size(), 2);
    }

    void keptStatementOutlivesRollbackAndFailure() {
        TestShop shop;
        Database &db = shop.db();
        db.exec(u"create table kt (a integer primary key, b varchar(20))"_s);
        const QString insert = u"insert into kt (a, b) values (?, ?)"_s;
        {
            // Leaves the block without commit(), so the row with key 1 is rolled back and the same
            // key is free for the next insert.
            Transaction tx(db);
            db.exec(insert, {1, u"rolled back"_s});
        }
        QCOMPARE(db.exec(insert, {1, u"kept"_s}), 1);
        bool refused = false;
        try {
            Transaction tx(db);
            // Key 1 is taken now, so this throws and skips the commit; tx is rolled back before
            // the handler runs. The next insert needs a fresh transaction, as PostgreSQL refuses
            // further statements in one that has failed.
            db.exec(insert, {1, u"twice"_s});
            tx.commit();
        } catch (const DbError &e) {
            refused = e.isDuplicateKey();
        }
        QVERIFY(refused);
        {
            Transaction tx(db);
            QCOMPARE(db.exec(insert, {2, u"after"_s}), 1);
            tx.commit();
        }
        // No row holds "-", so this counts the whole table: key 1 "kept" and key 2 "after".
        QCOMPARE(db.scalar(u"select count(*) from kt where b<>?"_s, {u"-"_s}).toInt(), 2);
        QCOMPARE(db.scalar(u"select b from kt where a=?"_s, {1}).toString(), u"kept"_s);
    }

    // With perStatement 0 the test leaves the size to BatchInsert. The remainder goes out in
    // powers of two: 130 rows at 50 make two full statements and a rest of 30, which is 16 + 8 + 4
    // + 2, so five texts serve all rows.
    void batchInsertWritesEveryRowThroughFewStatements_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perStatement");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("odd remainder") << 13 << 0;
        QTest::newRow("full statements and a rest") << 130 << 50;
        QTest::newRow("as many as the engines allow") << 1500 << 0;
    }
    void batchInsertWritesEveryRowThroughFewStatements() {
        QFETCH(int, rows);
        QFETCH(int, perStatement);
        TestShop shop;
        Database &db = shop.db();
        db.exec(u"create table kt (a integer primary key, b varchar(20))"_s);
        // Setting up the shop may have left statements kept already, so only the growth from here
        // is measured.
        const int before = db.keptStatements();
        {
            Transaction tx(db);
            BatchInsert ins(db, u"kt"_s, {u"a"_s, u"b"_s}, perStatement);
            for (int i = 1; i <= rows; ++i)
                ins.add({i, QString::number(i)});
            // Writes the rows still waiting for a full statement; it has to come before the count
            // is compared and the transaction committed.
            ins.finish();
            QCOMPARE(ins.rowsWritten(), qsizetype(rows));
            tx.commit();
        }
        QCOMPARE(db.scalar(u"select count(*) from kt"_s).toInt(), rows);
        // The sum of 1 to rows, 8515 for 130, reveals a wrong key that the row count alone would
        // miss. coalesce turns the null sum of an empty table into 0.
        QCOMPARE(db.scalar(u"select coalesce(sum(a),0) from kt"_s).toLongLong(),
                 qlonglong(rows) * (rows + 1) / 2);
        // Looks at the last row added, which belongs to the remainder when there is one. With no
        // rows, key 0 finds nothing and the empty default comes back.
        QCOMPARE(db.scalar(u"select b from kt where a=?"_s, {rows}, u""_s).toString(),
                 rows ? QString::number(rows) : QString());
        // A full statement and at most one of each power of two below it.
        QVERIFY(db.keptStatements() - before <= 12);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_KeptStatements)
#include "tst_KeptStatements.moc"
