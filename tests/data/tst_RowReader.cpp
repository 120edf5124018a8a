#include "data/RowReader.h"
#include "support/TestShop.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::TestShop;

// Rows read one after another as the engine hands them over: the first one and the rest (which
// SQLite reads straight from the statement) alike, nulls as 0 and empty, texts as UTF-8.
class tst_RowReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryRowAlike() {
        TestShop shop(false);
        Database &db = shop.db();
        const Dialect &d = db.dialect();
        db.exec(
            u"create table t_rr (N integer, BM %1, JE %2)"_s.arg(d.textType(20), d.decimalType()));
        for (int i = 1; i <= 5; ++i)
            db.exec(u"insert into t_rr values (?, ?, ?)"_s,
                    {i, i == 3 ? QVariant() : QVariant(u"苹果%1"_s.arg(i)),
                     i == 4 ? QVariant() : QVariant(i * 1.25)});
        RowReader r(db, u"select BM, JE from t_rr where N >= ? order by N"_s, {1});
        QStringList rows;
        while (r.next())
            rows << QString::fromUtf8(r.utf8(0)) + u'=' + QString::number(r.number(1));
        QCOMPARE(rows, (QStringList{u"苹果1=1.25"_s, u"苹果2=2.5"_s, u"=3.75"_s, u"苹果4=0"_s,
                                    u"苹果5=6.25"_s}));
        QVERIFY(!r.next());  // and stays at the end

        RowReader none(db, u"select BM from t_rr where N > ?"_s, {9});
        QVERIFY(!none.next());
        QVERIFY_THROWS_EXCEPTION(DbError, RowReader(db, u"select nothing from t_rr"_s));
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_RowReader)
#include "tst_RowReader.moc"
