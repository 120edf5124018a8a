// A shop server that drops the connection while the program runs: the statement that meets the
// loss fails with the reason, nothing is half written, and the next statement works again.
// QIMORA_DUAL_ENGINE: the cases need a server; on SQLite they are skipped.
#include "data/Database.h"
#include "support/TestShop.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {
// Ends the server process that serves db, as a server restart does.
void dropConnection(Database &db) {
    const int pid = db.scalar(u"select pg_backend_pid()"_s).toInt();
    Database admin;
    QVERIFY2(admin.open(qEnvironmentVariable("QIMORA_TEST_PG")), qPrintable(admin.lastError()));
    QVERIFY(admin.scalar(u"select pg_terminate_backend(?)"_s, {pid}).toBool());
    // The server ends the process after answering; wait until it is gone.
    for (int i = 0; i < 200; ++i) {
        if (admin.scalar(u"select count(*) from pg_stat_activity where pid=?"_s, {pid}).toInt() ==
            0)
            return;
        QTest::qWait(10);
    }
    QFAIL("the server process did not end");
}
}  // namespace

class tst_ServerConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (!test::TestShop::usesPostgres())
            QSKIP("a connection to a server only");
    }

    void lostConnectionFailsOnceThenReconnectsInTheShopSchema() {
        test::TestShop shop;
        Database &db = shop.db();
        dropConnection(db);
        try {
            db.scalar(u"select count(*) from bm_yg"_s);
            QFAIL("a statement on a lost connection succeeded");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(u"与数据库服务器的连接已断开"_s),
                     qPrintable(e.message()));
        }
        // The schema of the URL applies again after reconnecting: bm_yg is found only there.
        QCOMPARE(db.scalar(u"select count(*) from bm_yg"_s).toInt(), 1);
        QVERIFY(db.isOpen());
    }

    void transactionCutByTheLossWritesNothing() {
        test::TestShop shop;
        Database &db = shop.db();
        try {
            Transaction tx(db);
            db.exec(u"insert into bm_splb (BM, MC) values (?, ?)"_s, {u"01"_s, u"食品"_s});
            dropConnection(db);
            db.exec(u"insert into bm_splb (BM, MC) values (?, ?)"_s, {u"02"_s, u"日用"_s});
            tx.commit();
            QFAIL("a transaction over a lost connection committed");
        } catch (const DbError &) {
        }
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(db.scalar(u"select count(*) from bm_splb"_s).toInt(), 0);
        // And a new transaction works on the new connection.
        {
            Transaction tx(db);
            db.exec(u"insert into bm_splb (BM, MC) values (?, ?)"_s, {u"03"_s, u"文具"_s});
            tx.commit();
        }
        QCOMPARE(db.scalar(u"select count(*) from bm_splb"_s).toInt(), 1);
    }

    void closedDatabaseStaysClosed() {
        test::TestShop shop;
        Database &db = shop.db();
        db.close();
        QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(u"select 1"_s));
        QVERIFY(!db.isOpen());
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_ServerConnection)
#include "tst_ServerConnection.moc"
