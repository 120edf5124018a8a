/*
 * Feeds typed and scanned texts to the CounterScan of a new sale and checks the lines, the header
 * sum and the result that come back. init gives each test its own shop with three articles, sale
 * opens a document with the wanted switches, and linesOf turns its lines into short texts to
 * compare. The table test covers single scans and runs of scans; the others follow the pick after
 * an ambiguous text, a read that fails, and articles read from a second database.
 */
#include "core/DocumentKinds.h"
#include "data/Schema.h"
#include "documents/framework/CounterScan.h"
#include "documents/framework/LineDocument.h"
#include "support/TestShop.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::TestShop;

// The scan the goods windows and the counter run, without a window: quantity prefix, scale
// labels, repeated scans, the match list's pick, a failed read, and the articles of another
// database (the offline till's local copy).
class tst_CounterScan : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    Database &db() { return m_shop->db(); }

    // The expected amounts come from lsj: three of A at 10 make 30. A has the one bar code, and
    // its jp kl is also the start of klb, so the text kl fits both A and B.
    static void seed(Database &db) {
        db.exec(
            u"insert into bm_sp (bm, mc, txm, jp, lsj, jj, kcsl, kcje, cbjj) values "
            "('A', '可乐', '6901000000011', 'kl', 10, 3, 10, 40, 4),"
            "('B', '可乐大瓶', '', 'klb', 6, 3, 5, 20, 4),"
            "('12345', '猪肉', '', 'zr', 20, 12, 50, 600, 12)"_s);
    }

    // A sale with the till's switches: p quantity prefix, m merge repeats, s scale labels.
    std::unique_ptr<LineDocument> sale(const QString &rules) {
        auto doc = std::make_unique<LineDocument>(db(), DocumentKinds::get(u"xsd"_s));
        // QVERIFY returns without a value when it fails, which would not compile in a function
        // that returns a pointer, so it runs inside a lambda. A failure is recorded, but the
        // caller still gets its document.
        [&] { QVERIFY(doc->newDocument().ok); }();
        CounterScan::Rules r;
        r.quantityPrefix = rules.contains(u'p');
        r.mergeRepeats = rules.contains(u'm');
        r.scaleLabels = rules.contains(u's');
        doc->counterScan().setRules(r);
        return doc;
    }

    // "code:quantity:amount" of every line.
    static QStringList linesOf(const LineDocument &doc) {
        QStringList out;
        for (int r = 0; r < doc.lines()->rowCount(); ++r)
            out << u"%1:%2:%3"_s.arg(doc.lines()->value(r, u"SPBM"_s).toString(),
                                     QString::number(doc.lines()->value(r, u"SL"_s).toDouble()),
                                     QString::number(doc.lines()->value(r, u"JE"_s).toDouble()));
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as each test function, so no row sees the
    // lines of another.
    void init() {
        m_shop = std::make_unique<TestShop>();
        seed(db());
    }
    void cleanup() { m_shop.reset(); }

    void scanFollowsTheTillsRules_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("status");  // of the last scan
        QTest::addColumn<QString>("message");
        // The status column holds int, and a QTest cell must have exactly the type of its column,
        // so the enum values are converted first.
        const int added = CounterScan::Result::Added;
        const int refused = CounterScan::Result::Refused;
        const QString notFound = u"您输入的商品不存在！"_s;
        QTest::newRow("bar code") << QString() << QStringList{u"6901000000011"_s}
                                  << QStringList{u"A:1:10"_s} << added << QString();
        QTest::newRow("code, other case, spaces")
            << QString() << QStringList{u" a "_s} << QStringList{u"A:1:10"_s} << added << QString();
        QTest::newRow("prefix off: a text like any other")
            << QString() << QStringList{u"3*6901000000011"_s} << QStringList{} << refused
            << notFound;
        QTest::newRow("quantity prefix") << u"p"_s << QStringList{u"3*6901000000011"_s}
                                         << QStringList{u"A:3:30"_s} << added << QString();
        QTest::newRow("full-width star")
            << u"p"_s << QStringList{u"2 ＊ A"_s} << QStringList{u"A:2:20"_s} << added << QString();
        QTest::newRow("quantity 0")
            << u"p"_s << QStringList{u"0*A"_s} << QStringList{} << refused << u"数量必须大于0！"_s;
        QTest::newRow("repeats kept apart")
            << u"p"_s << QStringList{u"A"_s, u"A"_s} << QStringList{u"A:1:10"_s, u"A:1:10"_s}
            << added << QString();
        // 1 + 2 + 1 = 4 at 10 each. The article found decides what is a repeat, not the text:
        // code, bar code and lower case all land on one line.
        QTest::newRow("repeats merged")
            << u"pm"_s << QStringList{u"A"_s, u"2*6901000000011"_s, u"a"_s}
            << QStringList{u"A:4:40"_s} << added << QString();
        // A repeat joins the last line alone; the third scan finds 12345 there and starts a new
        // line.
        QTest::newRow("another article between")
            << u"m"_s << QStringList{u"A"_s, u"12345"_s, u"A"_s}
            << QStringList{u"A:1:10"_s, u"12345:1:20"_s, u"A:1:10"_s} << added << QString();
        // After 20 come the article code 12345 and 01234, read as 1.234; the final 9 is the check
        // digit. 1.234 at 20 gives 24.68.
        QTest::newRow("scale label") << u"s"_s << QStringList{u"2012345012349"_s}
                                     << QStringList{u"12345:1.234:24.68"_s} << added << QString();
        // The prefix multiplies the quantity on the label: 2 x 1.234 = 2.468, and 2.468 x 20 =
        // 49.36.
        QTest::newRow("two scale labels")
            << u"ps"_s << QStringList{u"2*2012345012349"_s} << QStringList{u"12345:2.468:49.36"_s}
            << added << QString();
        QTest::newRow("scale label, wrong check digit")
            << u"s"_s << QStringList{u"2012345012340"_s} << QStringList{} << refused
            << u"称重条码校验位错误，请重新扫描！"_s;
        QTest::newRow("scale labels off")
            << QString() << QStringList{u"2012345012349"_s} << QStringList{} << refused << notFound;
        QTest::newRow("several") << u"p"_s << QStringList{u"kl"_s} << QStringList{}
                                 << int(CounterScan::Result::Several) << QString();
    }
    void scanFollowsTheTillsRules() {
        QFETCH(QString, rules);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, lines);
        QFETCH(int, status);
        QFETCH(QString, message);
        const std::unique_ptr<LineDocument> doc = sale(rules);
        CounterScan::Result r;
        for (const QString &text : scans)
            r = doc->counterScan().scan(text);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.outcome.text, message);
        QCOMPARE(linesOf(*doc), lines);
        double total = 0;
        for (int row = 0; row < doc->lines()->rowCount(); ++row)
            total += doc->lines()->value(row, u"JE"_s).toDouble();
        // The header's sum must agree with the lines: 10 + 20 + 10 = 40 with another article
        // between, 0 when nothing was added.
        QCOMPARE(doc->headerNumber(u"ZJE"_s), total);
    }

    // The match list's pick takes the quantity typed before the text that opened it, once.
    void pickOfTheMatchListTakesTheQuantity() {
        const std::unique_ptr<LineDocument> doc = sale(u"p"_s);
        const CounterScan::Result r = doc->counterScan().scan(u"3*kl"_s);
        QCOMPARE(int(r.status), int(CounterScan::Result::Several));
        QCOMPARE(r.text, u"kl"_s);
        // The held 3 goes to this pick, 3 x 6 = 18, and is used up, so the next pick counts 1 x 10
        // = 10.
        QVERIFY(doc->counterScan().takePick(u"B"_s).ok);
        QVERIFY(doc->counterScan().takePick(u"A"_s).ok);
        QCOMPARE(linesOf(*doc), (QStringList{u"B:3:18"_s, u"A:1:10"_s}));
        QCOMPARE(doc->headerNumber(u"ZJE"_s), 28.0);
    }

    // A read that fails is no "not found": it says why, hands the engine's error on (the
    // counter goes offline on an unreachable server) and changes no line.
    void failedReadChangesNoLine() {
        const std::unique_ptr<LineDocument> doc = sale(u"pms"_s);
        QCOMPARE(int(doc->counterScan().scan(u"A"_s).status), int(CounterScan::Result::Added));
        db().exec(u"alter table bm_sp rename to away"_s);
        // Has to stand before the scan that logs the warning; Qt Test also fails the test if the
        // announced message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"快捷选择"_s));
        const CounterScan::Result r = doc->counterScan().scan(u"2*A"_s);
        // Renamed back before the first check, because a failing check leaves the function at
        // once.
        db().exec(u"alter table away rename to bm_sp"_s);
        QCOMPARE(int(r.status), int(CounterScan::Result::Refused));
        // The fixed start is six characters long with its line break, so a longer text proves that
        // a reason follows.
        QVERIFY2(r.outcome.text.startsWith(u"读取失败！\n"_s) && r.outcome.text.size() > 6,
                 qPrintable(r.outcome.text));
        QVERIFY(r.readError);
        QVERIFY(!r.readError->isUnreachable());
        QCOMPARE(linesOf(*doc), QStringList{u"A:1:10"_s});
        QCOMPARE(doc->headerNumber(u"ZJE"_s), 10.0);
    }

    // The articles may come from another database with the same tables (the offline till's
    // copy); the lines are the document's and follow its rules.
    void articlesFromAnotherDatabase() {
        Database copy;
        QVERIFY(copy.open(m_shop->file(u"copy.db"_s), {}, true));
        Schema::create(copy);
        copy.exec(
            u"insert into bm_sp (bm, mc, txm, jp, lsj, jj, kcsl, kcje, cbjj) "
            "values ('C', '矿泉水', '6901000000028', 'kqs', 2, 1, 9, 9, 1)"_s);
        const std::unique_ptr<LineDocument> doc = sale(u"pm"_s);
        QCOMPARE(int(doc->counterScan().scan(u"6901000000028"_s, copy).status),
                 int(CounterScan::Result::Added));
        // The bar code and the lower-case code name the same article, so the lines merge to 1 + 2
        // = 3 at 2 each.
        QCOMPARE(int(doc->counterScan().scan(u"2*c"_s, copy).status),
                 int(CounterScan::Result::Added));
        QCOMPARE(linesOf(*doc), QStringList{u"C:3:6"_s});
        QCOMPARE(doc->lines()->value(0, u"SPMC"_s).toString(), u"矿泉水"_s);
        // The document's own database has no such article.
        QCOMPARE(doc->counterScan().scan(u"C"_s).outcome.text, u"您输入的商品不存在！"_s);
        copy.close();
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_CounterScan)
#include "tst_CounterScan.moc"
