// What a step or a look-up ended with: a value, nothing found, or why there is neither.
#include "core/Outcome.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

Q_DECLARE_METATYPE(qimora::Outcome)

class tst_Outcome : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever outcome a failure is made from, the result holds no value, is not ok, keeps the
    // text and shows a box.
    void aFailureKeepsItsTextAndIsNeverOk_data() {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("message");
        QTest::newRow("failure with a reason")
            << Outcome::failure(u"读取失败！"_s, u"no such table: gg_dj"_s)
            << u"读取失败！\nno such table: gg_dj"_s << int(Outcome::Message::Failure);
        QTest::newRow("failure without a reason")
            << Outcome::failure(u"保存失败！"_s, QString()) << u"保存失败！"_s
            << int(Outcome::Message::Failure);
        QTest::newRow("a full disk's sentence replaces the general one")
            << Outcome::failure(u"保存失败！"_s, diskFullText() + u"\ndisk I/O error"_s)
            << diskFullText() + u"\ndisk I/O error"_s << int(Outcome::Message::Failure);
        QTest::newRow("a plain message keeps its look")
            << Outcome::plain(u"没有可打印的数据"_s) << u"没有可打印的数据"_s
            << int(Outcome::Message::Plain);
        QTest::newRow("an outcome that says ok")
            << Outcome::success(u"保存成功！"_s) << u"保存成功！"_s
            << int(Outcome::Message::Success);
        QTest::newRow("an outcome without a message")
            << Outcome::done() << QString() << int(Outcome::Message::Failure);
    }
    void aFailureKeepsItsTextAndIsNeverOk() {
        QFETCH(Outcome, outcome);
        QFETCH(QString, text);
        QFETCH(int, message);
        const Result<QString> r = outcome;
        QVERIFY(!r.ok());
        QVERIFY(!r);
        QVERIFY(!r.failure().ok);
        QCOMPARE(r.failure().text, text);
        QCOMPARE(int(r.failure().message), message);
        QVERIFY(r.failure().hasMessage());
        QCOMPARE(r.valueOr(u"fallback"_s), u"fallback"_s);
        const Status s = outcome;
        QVERIFY(!s.ok());
        QCOMPARE(s.failure().text, text);
    }

    // A value is ok, an empty one too, and carries no failure.
    void aValueIsOk() {
        const Result<QString> empty = QString();
        QVERIFY(empty.ok());
        QVERIFY(empty->isEmpty());
        QVERIFY(empty.failure().ok);
        QVERIFY(!empty.failure().hasMessage());
        Result<QStringList> names = QStringList{u"张三"_s};
        QVERIFY(names);
        names->append(u"李四"_s);
        QCOMPARE(std::move(names).value(), (QStringList{u"张三"_s, u"李四"_s}));
        QVERIFY(Status(std::monostate{}).ok());
    }

    // A look-up that may find nothing tells "not found" from "could not be read".
    void notFoundIsNoFailure() {
        const Result<std::optional<int>> found = std::optional<int>(7);
        const Result<std::optional<int>> missing = std::optional<int>();
        const Result<std::optional<int>> unread = Outcome::failure(u"读取失败！"_s, u"x"_s);
        QVERIFY(found.ok() && found->has_value());
        QCOMPARE(**found, 7);
        QVERIFY(missing.ok());
        QVERIFY(!missing->has_value());
        QVERIFY(!unread.ok());
        QVERIFY(unread.failure().text.startsWith(u"读取失败！"_s));
    }
};

QTEST_GUILESS_MAIN(tst_Outcome)
#include "tst_Outcome.moc"
