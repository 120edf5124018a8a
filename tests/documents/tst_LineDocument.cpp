#include "core/DocumentKinds.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "documents/DocumentFixture.h"
#include "documents/framework/LineDocument.h"
#include "documents/framework/SingleRowDocument.h"
#include "documents/purchasing/Tpdd.h"
#include "documents/purchasing/Trkd.h"
#include "documents/purchasing/Tthd.h"
#include "documents/sales/Txsd.h"
#include "documents/sales/Txtd.h"
#include "support/ScriptedPrompt.h"

#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// The line documents' life cycle without a window, and the faults it once had: a cleared article
// code, the closing question's save, a stale open amount written back, codes typed in another
// case, a remark wider than its column, a document that failed to load.
class tst_LineDocument : public QObject {
    Q_OBJECT

    static void seed(Database &db) {
        addArticle(db, u"A1"_s, u"苹果"_s, 5, 10, 50, u"6901"_s, u"PG"_s);
        addArticle(db, u"B1"_s, u"香蕉"_s, 2, 10, 20, u"7001"_s, u"XJ"_s);
        addSupplier(db, u"G1"_s, u"供货商一"_s);
        db.exec(
            u"insert into bm_kh (bm,mc,zk,zhqk,zjf,syjf,ljxf) values ('K1','客户一',1,0,0,0,0)"_s);
        db.exec(u"update bm_yg set qx5='12' where bm='000'"_s);
    }

    static void addKinds() {
        QTest::addColumn<QString>("kind");
        for (const QString &k : {u"xsd"_s, u"xtd"_s, u"rkd"_s, u"thd"_s, u"pdd"_s})
            QTest::newRow(k.toLatin1().constData()) << k;
    }

    // 新增 and the kind's party.
    static void start(LineDocument &doc) {
        QVERIFY(doc.newDocument().ok);
        if (doc.kind().party == PartyKind::Customer)
            doc.setParty(u"K1"_s, u"客户一"_s);
        else if (doc.kind().party == PartyKind::Supplier)
            doc.setParty(u"G1"_s, u"供货商一"_s);
    }

    static int addLine(LineDocument &doc, const QString &code) {
        const int row = doc.newLine();
        if (!doc.setLineArticle(row, code).ok)
            return -1;
        doc.postLines();
        return row;
    }

    static void edit(LineDocument &doc, int row, const QString &field, const QVariant &v) {
        RowSetModel *m = doc.lines();
        QVERIFY(m->setData(m->index(row, m->fieldIndex(field)), v, Qt::EditRole));
    }

    static QString amountColumn(const DocumentKind &k) {
        return k.lineRule == LineRule::StockTake ? u"YKJE"_s : u"JE"_s;
    }

    static double partyDebt(Database &db, const DocumentKind &k) {
        return k.party == PartyKind::Customer
                   ? field(db, u"bm_kh"_s, u"zhqk"_s, u"K1"_s).toDouble()
                   : field(db, u"bm_ghs"_s, u"zhqk"_s, u"G1"_s).toDouble();
    }

private Q_SLOTS:
    // New, save, load, approve, cancel and delete of a purchase receipt, with the messages of
    // each step.
    void lifeCycle() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(u"rkd"_s);
        LineDocument doc(db, k);
        start(doc);
        const QString id = doc.number();
        QCOMPARE(id.size(), 16);
        QCOMPARE(id.mid(8, 3), u"000"_s);
        QCOMPARE(doc.headerValue(u"ZDR"_s).toString(), u"系统管理员"_s);
        QCOMPARE(doc.saveChecked().text, u"请先选择商品！"_s);
        edit(doc, addLine(doc, u"A1"_s), u"SL"_s, 3.0);
        QCOMPARE(doc.headerNumber(u"ZJE"_s), 15.0);
        QCOMPARE(doc.saveChecked().text, u"保存成功！"_s);
        QVERIFY(!doc.isModified());

        LineDocument again(db, k);
        QVERIFY(again.load(id).ok);
        QVERIFY(again.isStored());
        QVERIFY(!again.isModified());  // stored and not edited: closing asks nothing
        QCOMPARE(again.lines()->rowCount(), 1);
        QCOMPARE(again.headerValue(u"GHSMC"_s).toString(), u"供货商一"_s);
        QCOMPARE(again.approve().text, u"审核通过成功！"_s);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 13.0);
        QCOMPARE(again.remove().text, u"当前单据已“收款确认”不能删除！"_s);
        QCOMPARE(again.unapprove(u"无权限的人"_s).text, u"您没有权限取消审核，请联系管理员！"_s);
        QCOMPARE(again.unapprove(u"系统管理员"_s).text, u"取消审核成功！"_s);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        QCOMPARE(again.remove().text, u"删除成功!"_s);
        QVERIFY(!again.isLoaded());
        QVERIFY(!DocumentStore(db, k).header(id));
        QVERIFY(DocumentStore(db, k).lines(id).isEmpty());
    }

    // The same document open on two screens (or tills): one approves, the other, still showing
    // it as not approved, changes a line and saves. What was posted stays stored, and the second
    // screen is told its change was not saved and shows the approved document.
    void saveOfADocumentApprovedElsewhereSaysSo_data() { addKinds(); }
    void saveOfADocumentApprovedElsewhereSaysSo() {
        QFETCH(QString, kind);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(kind);
        const QString qty = k.lineRule == LineRule::StockTake ? u"XSL"_s : u"SL"_s;
        LineDocument first(db, k);
        start(first);
        edit(first, addLine(first, u"A1"_s), qty, 2.0);
        QVERIFY(first.save().ok);
        LineDocument second(db, k);
        QVERIFY(second.load(first.number()).ok);
        QVERIFY(first.approve().ok);
        const double approvedStock = stock(db, u"A1"_s, u"kcsl"_s);
        const QList<QVariantMap> approvedLines = DocumentStore(db, k).lines(first.number());

        edit(second, 0, qty, 7.0);
        const Outcome o = second.save();
        QVERIFY(!o.ok);
        QVERIFY2(o.text.startsWith(u"保存失败！\n"_s), qPrintable(o.text));
        QVERIFY(second.isApproved());
        QCOMPARE(second.lines()->value(0, qty).toDouble(), 2.0);
        QCOMPARE(DocumentStore(db, k).lines(first.number()), approvedLines);
        QCOMPARE(second.approve().text, u"当前单据已审核，不能重复审核！"_s);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), approvedStock);
        // What may change while approved is saved as usual.
        second.setHeaderValue(u"BZ"_s, u"审核后的备注"_s);
        QVERIFY(second.save().ok);
        QCOMPARE(DocumentStore(db, k).header(first.number())->value(u"BZ"_s).toString(),
                 u"审核后的备注"_s);
    }

    // An article deleted from 商品资料 while its line waits: approving would move the party's
    // figures without the goods. The approval is refused, naming it, and nothing is posted.
    void approvalRefusesArticlesDeletedMeanwhile_data() { addKinds(); }
    void approvalRefusesArticlesDeletedMeanwhile() {
        QFETCH(QString, kind);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(kind);
        LineDocument doc(db, k);
        start(doc);
        addLine(doc, u"A1"_s);
        addLine(doc, u"B1"_s);
        QVERIFY(doc.save().ok);
        db.exec(u"delete from bm_sp where bm='B1'"_s);
        const double debt = k.party == PartyKind::None ? 0 : partyDebt(db, k);
        const Outcome o = doc.approve();
        QVERIFY(!o.ok);
        QCOMPARE(o.text, u"以下商品已不在商品资料中，请删除这些商品行后再审核：\nB1"_s);
        QVERIFY(!doc.isApproved());
        QCOMPARE(DocumentStore(db, k).approvalMark(doc.number()), u"F"_s);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 10.0);
        if (k.party != PartyKind::None)
            QCOMPARE(partyDebt(db, k), debt);
        doc.lines()->removeRow(1);
        QCOMPARE(doc.approve().text, k.approveDoneText);
    }

    // One operator on two tills presses 新增 on both (the same number), saves on one and deletes
    // the unsaved one on the other: the saved document stays.
    void deletingAnUnsavedDocumentLeavesTheOtherTillsOne_data() {
        QTest::addColumn<QString>("kind");
        for (const QString &k : {u"xsd"_s, u"rkd"_s, u"pdd"_s, u"srd"_s, u"czd"_s})
            QTest::newRow(k.toLatin1().constData()) << k;
    }
    void deletingAnUnsavedDocumentLeavesTheOtherTillsOne() {
        QFETCH(QString, kind);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(kind);
        std::unique_ptr<Document> saved;
        std::unique_ptr<Document> unsaved;
        if (k.hasLines()) {
            auto first = std::make_unique<LineDocument>(db, k);
            auto second = std::make_unique<LineDocument>(db, k);
            start(*first);
            start(*second);
            addLine(*first, u"A1"_s);
            saved = std::move(first);
            unsaved = std::move(second);
        } else {
            auto first = std::make_unique<SingleRowDocument>(db, k);
            auto second = std::make_unique<SingleRowDocument>(db, k);
            QVERIFY(first->newDocument().ok);
            QVERIFY(second->newDocument().ok);
            first->setParty(k.code == u"srd" ? u"房租"_s : u"K1"_s);
            first->setHeaderValue(k.mainColumn == u"XM" ? u"JE"_s : k.mainColumn, 10.0);
            saved = std::move(first);
            unsaved = std::move(second);
        }
        const QString id = saved->number();
        QCOMPARE(unsaved->number(), id);
        QVERIFY(saved->saveChecked().ok);
        QCOMPARE(unsaved->remove().text, u"删除成功!"_s);
        QVERIFY(!unsaved->isLoaded());
        QVERIFY(DocumentStore(db, k).header(id));
        if (k.hasLines())
            QCOMPARE(DocumentStore(db, k).lines(id).size(), 1);
        // Deleting the saved one deletes it.
        QCOMPARE(saved->remove().text, u"删除成功!"_s);
        QVERIFY(!DocumentStore(db, k).header(id));
    }

    // Saved and loaded again, the lines come back in the order they were entered, whatever their
    // quantities (an index that leads with ID and a line figure would order them by it).
    void linesComeBackInTheOrderEntered_data() { addKinds(); }
    void linesComeBackInTheOrderEntered() {
        QFETCH(QString, kind);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(kind);
        LineDocument doc(db, k);
        start(doc);
        const QList<std::pair<QString, double>> entered{{u"B1"_s, 5}, {u"A1"_s, 1}, {u"B1"_s, 3}};
        for (const auto &[code, sl] : entered)
            edit(doc, addLine(doc, code), k.lineRule == LineRule::StockTake ? u"XSL"_s : u"SL"_s,
                 sl);
        QVERIFY(doc.save().ok);

        LineDocument again(db, k);
        QVERIFY(again.load(doc.number()).ok);
        QCOMPARE(again.lines()->rowCount(), int(entered.size()));
        for (int row = 0; row < entered.size(); ++row)
            QCOMPARE(again.lines()->value(row, u"SPBM"_s).toString(), entered.at(row).first);
    }

    // A line whose article code is cleared goes, with its message: saved and approved, the
    // document posts only the lines that name an article.
    void clearedArticleCodeRemovesTheLine_data() { addKinds(); }
    void clearedArticleCodeRemovesTheLine() {
        QFETCH(QString, kind);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(kind);
        LineDocument doc(db, k);
        QStringList raised;
        connect(&doc, &Document::messageRaised, &doc,
                [&raised](const Outcome &o) { raised << o.text; });
        start(doc);
        const int a = addLine(doc, u"A1"_s);
        const int b = addLine(doc, u"B1"_s);
        QVERIFY(a >= 0 && b >= 0);
        const double amountOfA = doc.lines()->value(a, amountColumn(k)).toDouble();
        edit(doc, b, u"SPBM"_s, QString());
        QCOMPARE(raised, QStringList{u"您输入的编码不存！"_s});
        QCOMPARE(doc.lines()->rowCount(), 1);
        QCOMPARE(doc.lines()->value(0, u"SPBM"_s).toString(), u"A1"_s);
        QCOMPARE(doc.headerNumber(u"ZJE"_s), amountOfA);

        const double debtBefore = k.hasParty() ? partyDebt(db, k) : 0;
        QVERIFY(doc.approve().ok);
        const QList<QVariantMap> stored = DocumentStore(db, k).lines(doc.number());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"SPBM"_s).toString(), u"A1"_s);
        QCOMPARE(stock(db, u"B1"_s, u"kcsl"_s), 10.0);
        if (k.hasParty())
            QCOMPARE(qAbs(partyDebt(db, k) - debtBefore), amountOfA);
    }

    // An article code typed in another case finds the article and keeps its code as stored,
    // so the approval moves that article's stock; a code that is no article removes the line.
    void typedCodeIsLookedUpWithoutCase() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        LineDocument doc(db, DocumentKinds::get(u"rkd"_s));
        start(doc);
        const int row = doc.newLine();
        QVERIFY(doc.setLineArticle(row, u"a1"_s).ok);
        QCOMPARE(doc.lines()->value(row, u"SPBM"_s).toString(), u"A1"_s);
        QCOMPARE(doc.enterPartyCode(u"g1"_s).ok, true);
        QCOMPARE(doc.headerValue(u"GHSBM"_s).toString(), u"G1"_s);
        QCOMPARE(doc.setLineArticle(doc.newLine(), u"NONE"_s).text, u"您输入的编码不存！"_s);
        QCOMPARE(doc.lines()->rowCount(), 1);
        doc.postLines();
        QVERIFY(doc.approve().ok);
        QCOMPARE(stock(db, u"A1"_s, u"kcsl"_s), 11.0);
        QCOMPARE(doc.enterPartyCode(u"nobody"_s).text, u"您所输入的编码不存在！"_s);
    }

    // What the customer box's text is: while 新增's default customer is kept, an article's code
    // or bar code is a scan (the customer stays); otherwise the customer look-up decides.
    void partyTextRightAfterNew_data() {
        QTest::addColumn<QString>("chosen");  // a customer chosen before, empty: the default kept
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("customer");  // KHBM afterwards
        using E = LineDocument::PartyEntry;
        QTest::newRow("bar code") << QString() << u"6901"_s << int(E::Scan) << u"LS"_s;
        QTest::newRow("article code, other case")
            << QString() << u"b1"_s << int(E::Scan) << u"LS"_s;
        QTest::newRow("customer") << QString() << u"k1"_s << int(E::Party) << u"K1"_s;
        QTest::newRow("the default itself") << QString() << u"ls"_s << int(E::Party) << u"LS"_s;
        QTest::newRow("neither") << QString() << u"nobody"_s << int(E::Refused) << QString();
        QTest::newRow("another customer chosen")
            << u"K1"_s << u"6901"_s << int(E::Refused) << QString();
    }
    void partyTextRightAfterNew() {
        QFETCH(QString, chosen);
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QString, customer);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        db.exec(u"insert into bm_kh (bm,mc) values ('LS','零售客户')"_s);
        db.exec(u"update bm_gsxx set mr_kh='LS', mr_khmc='零售客户'"_s);
        LineDocument doc(db, DocumentKinds::get(u"xsd"_s));
        QVERIFY(doc.newDocument().ok);
        QCOMPARE(doc.headerValue(u"KHBM"_s).toString(), u"LS"_s);
        if (!chosen.isEmpty())
            QVERIFY(doc.enterPartyCode(chosen).ok);
        const LineDocument::PartyEntry entry = doc.enterPartyText(typed);
        QCOMPARE(int(entry.status), status);
        QCOMPARE(entry.outcome.text, status == int(LineDocument::PartyEntry::Refused)
                                         ? u"您所输入的编码不存在！"_s
                                         : QString());
        QCOMPARE(doc.headerValue(u"KHBM"_s).toString(), customer);
        QCOMPARE(doc.lines()->rowCount(), 0);  // the caller scans
    }

    // A customer typed on a sale brings its price level and discount to the next lines; lines
    // already entered keep their prices.
    void customerTermsPriceNewLines() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        db.exec(u"update bm_sp set sj1=10 where bm='A1'"_s);
        db.exec(u"insert into bm_kh (bm,mc,zk,jg) values ('K2','会员',0.88,'售价一')"_s);
        LineDocument doc(db, DocumentKinds::get(u"xsd"_s));
        QVERIFY(doc.newDocument().ok);
        const int before = addLine(doc, u"A1"_s);
        QCOMPARE(doc.lines()->value(before, u"DJ"_s).toDouble(), 10.0);  // lsj, no discount
        QVERIFY(doc.enterPartyCode(u"k2"_s).ok);
        QCOMPARE(doc.headerValue(u"KHBM"_s).toString(), u"K2"_s);
        QCOMPARE(doc.priceLevel(), 1);
        QCOMPARE(doc.customerDiscount(), 0.88);
        const int after = addLine(doc, u"A1"_s);
        QCOMPARE(doc.lines()->value(after, u"ZQDJ"_s).toDouble(), 10.0);
        QCOMPARE(doc.lines()->value(after, u"DJ"_s).toDouble(), 8.8);
        QCOMPARE(doc.lines()->value(before, u"DJ"_s).toDouble(), 10.0);
        QVERIFY(doc.saveChecked().ok);
        LineDocument again(db, doc.kind());
        QVERIFY(again.load(doc.number()).ok);
        QCOMPARE(again.customerDiscount(), 0.88);
    }

    // A customer whose terms cannot be read changes nothing: the operator is told why, and the
    // sale keeps its customer, discount, price level and points rate for the lines that follow.
    void failedTermsReadKeepsTheTerms_data() {
        QTest::addColumn<QString>("table");  // unreadable meanwhile
        QTest::addColumn<QString>("path");   // typed code, pick, or only lines added
        QTest::newRow("customer typed") << u"bm_kh"_s << u"typed"_s;
        QTest::newRow("customer picked") << u"bm_kh"_s << u"pick"_s;
        QTest::newRow("company row, customer typed") << u"bm_gsxx"_s << u"typed"_s;
        QTest::newRow("company row, lines only") << u"bm_gsxx"_s << u"lines"_s;
    }
    void failedTermsReadKeepsTheTerms() {
        QFETCH(QString, table);
        QFETCH(QString, path);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        db.exec(u"update bm_sp set sj1=10 where bm='A1'"_s);
        db.exec(u"update bm_gsxx set xjf=1"_s);
        db.exec(u"insert into bm_kh (bm,mc,zk,jg) values ('K2','会员',0.88,'售价一')"_s);
        LineDocument doc(db, DocumentKinds::get(u"xsd"_s));
        QVERIFY(doc.newDocument().ok);
        QVERIFY(doc.enterPartyCode(u"k2"_s).ok);
        db.exec(u"alter table "_s + table + u" rename to away"_s);
        Outcome o;
        if (path == u"typed") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"客户"_s));
            doc.setHeaderValue(u"KHBM"_s, u"K1"_s);  // as the box writes what is typed
            o = doc.enterPartyCode(u"K1"_s);
        } else if (path == u"pick") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"客户"_s));
            o = doc.setParty(u"K1"_s, u"客户一"_s);
        }
        const int row = addLine(doc, u"A1"_s);
        db.exec(u"alter table away rename to "_s + table);
        if (path != u"lines")
            QVERIFY2(!o.ok && o.text.startsWith(u"读取失败！\n"_s) && o.text.size() > 6,
                     qPrintable(o.text));
        QCOMPARE(doc.headerValue(u"KHBM"_s).toString(), u"K2"_s);
        QCOMPARE(doc.headerValue(u"KHMC"_s).toString(), u"会员"_s);
        QCOMPARE(doc.customerDiscount(), 0.88);
        QCOMPARE(doc.priceLevel(), 1);
        QCOMPARE(doc.lines()->value(row, u"DJ"_s).toDouble(), 8.8);
        QCOMPARE(doc.headerNumber(u"JF"_s), 8.0);  // 8.8 at one point a yuan
    }

    // The cash box as the sales windows bind it: entering proposes the due (0 while nothing is
    // due), a change splits into change and open amount, leaving keeps SK; with nothing due
    // nothing is open and no change is given.
    void paymentBoxRules_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("line");      // one line of A1 (10.00) before the cash
        QTest::addColumn<QString>("typed");  // after entering; empty: the proposal kept
        QTest::addColumn<QList<double>>(
            "figures");  // payment, ZL, QK, SK (sales return: no ZL, SK)
        QTest::newRow("sale, proposal kept")
            << u"xsd"_s << true << QString() << QList<double>{10, 0, 0, 10};
        QTest::newRow("sale, change")
            << u"xsd"_s << true << u"50"_s << QList<double>{50, 40, 0, 10};
        QTest::newRow("sale, part paid") << u"xsd"_s << true << u"4"_s << QList<double>{4, 0, 6, 4};
        QTest::newRow("sale, nothing due")
            << u"xsd"_s << false << u"20"_s << QList<double>{20, 0, 0, 20};
        QTest::newRow("sales return, part paid")
            << u"xtd"_s << true << u"4"_s << QList<double>{4, 0, 6, 0};
    }
    void paymentBoxRules() {
        QFETCH(QString, kind);
        QFETCH(bool, line);
        QFETCH(QString, typed);
        QFETCH(QList<double>, figures);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        LineDocument doc(db, DocumentKinds::get(kind));
        start(doc);
        if (line)
            QVERIFY(addLine(doc, u"A1"_s) >= 0);
        const QString cash = doc.kind().paymentColumn;
        doc.enterPayment();
        QVERIFY(doc.paymentEntered());
        QCOMPARE(doc.headerNumber(cash), line ? 10.0 : 0.0);
        if (!typed.isEmpty()) {
            doc.setHeaderValue(cash, typed.toDouble());
            doc.paymentChanged();
        }
        doc.paymentLeft();
        QCOMPARE(doc.headerNumber(cash), figures[0]);
        QCOMPARE(doc.headerNumber(u"ZL"_s), figures[1]);
        QCOMPARE(doc.headerNumber(u"QK"_s), figures[2]);
        QCOMPARE(doc.headerNumber(u"SK"_s), figures[3]);
    }

    // Signed in with a login name spelt otherwise than stored: numbers keep the employee code
    // and continue, 制单人 and 经办人 are the employee's name.
    void loginNameCaseDoesNotMatter_data() {
        QTest::addColumn<QString>("login");
        QTest::newRow("capital") << u"Zhang"_s;
        QTest::newRow("upper") << u"ZHANG"_s;
        QTest::newRow("as stored") << u"zhang"_s;
    }
    void loginNameCaseDoesNotMatter() {
        QFETCH(QString, login);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        db.exec(u"insert into bm_yg (bm,mc,dlmc) values ('001','张三','zhang')"_s);
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setValue(u"dl"_s, u"user"_s, login);
        QVERIFY(ini.save());
        shop.signIn(u"001"_s, u"张三"_s, login);
        const DocumentKind &k = DocumentKinds::get(u"xsd"_s);
        QStringList numbers;
        for (int i = 0; i < 2; ++i) {
            LineDocument doc(db, k);
            start(doc);
            QCOMPARE(doc.headerValue(u"ZDR"_s).toString(), u"张三"_s);
            QCOMPARE(doc.headerValue(u"JBR"_s).toString(), u"张三"_s);
            addLine(doc, u"A1"_s);
            QCOMPARE(doc.saveChecked().text, u"保存成功！"_s);
            numbers << doc.number();
        }
        const QString day = QDate::currentDate().toString(u"yyyyMMdd"_s);
        QCOMPARE(numbers, (QStringList{day + u"00100001"_s, day + u"00100002"_s}));
    }

    // Two employees given one login name are told apart at sign-in by their passwords: the
    // documents are numbered and signed by the one signed in, not by the first of the name.
    void sharedLoginNameSignsAsTheSignedInEmployee() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        db.exec(
            u"insert into bm_yg (bm,mc,dlmc) values ('001','张三','zhang'),"
            u"('002','李四','zhang')"_s);
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setValue(u"dl"_s, u"user"_s, u"zhang"_s);
        QVERIFY(ini.save());
        shop.signIn(u"002"_s, u"李四"_s, u"zhang"_s);
        LineDocument doc(db, DocumentKinds::get(u"xsd"_s));
        start(doc);
        QCOMPARE(doc.headerValue(u"ZDR"_s).toString(), u"李四"_s);
        addLine(doc, u"A1"_s);
        QCOMPARE(doc.saveChecked().text, u"保存成功！"_s);
        QCOMPARE(doc.number(), QDate::currentDate().toString(u"yyyyMMdd"_s) + u"00200001"_s);
    }

    // Cancelling an approval after a receipt or payment settled part of the document keeps the
    // settled figures: the next approval posts only what is still open.
    void cancelKeepsWhatSettlementsChanged_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("sign");  // how the approval moves the party's debt
        QTest::newRow("xsd") << u"xsd"_s << 1.0;
        QTest::newRow("xtd") << u"xtd"_s << -1.0;
        QTest::newRow("rkd") << u"rkd"_s << 1.0;
        QTest::newRow("thd") << u"thd"_s << -1.0;
    }
    void cancelKeepsWhatSettlementsChanged() {
        QFETCH(QString, kind);
        QFETCH(double, sign);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(kind);
        LineDocument doc(db, k);
        start(doc);
        edit(doc, addLine(doc, u"A1"_s), u"SL"_s, 4.0);
        const double due = doc.headerNumber(u"QK"_s);
        QVERIFY(due > 5);
        QVERIFY(doc.approve().ok);
        QCOMPARE(partyDebt(db, k), sign * due);

        // Another document settles all but 5 while this one stays open.
        const double settled = due - 5;
        db.exec(u"update "_s + k.headerTable + u" set qk=qk-?, hk=coalesce(hk,0)+? where id=?"_s,
                {settled, settled, doc.number()});
        db.exec(u"update "_s + k.partyTable + u" set zhqk=zhqk-?"_s, {sign * settled});

        QCOMPARE(doc.unapprove(u"系统管理员"_s).text, u"取消审核成功！"_s);
        const std::optional<QVariantMap> stored = DocumentStore(db, k).header(doc.number());
        QCOMPARE(stored->value(u"QK"_s).toDouble(), 5.0);
        QCOMPARE(stored->value(u"HK"_s).toDouble(), settled);
        QCOMPARE(doc.headerNumber(u"QK"_s), 5.0);
        QCOMPARE(partyDebt(db, k), 0.0);
        QVERIFY(doc.approve().ok);
        QCOMPARE(partyDebt(db, k), sign * 5);

        // Cancelled again and edited: what was settled stays settled, the rest is open.
        const double total = doc.headerNumber(u"ZJE"_s);
        QCOMPARE(doc.unapprove(u"系统管理员"_s).text, u"取消审核成功！"_s);
        edit(doc, 0, u"SL"_s, 6.0);
        const double added = doc.headerNumber(u"ZJE"_s) - total;
        QVERIFY(added > 0);
        QCOMPARE(doc.headerNumber(u"QK"_s), 5 + added);
        QVERIFY(doc.approve().ok);
        QCOMPARE(partyDebt(db, k), sign * doc.headerNumber(u"QK"_s));
    }

    // The remark box takes 100 characters, and so does the column, on both engines.
    void longRemarkIsSaved_data() { addKinds(); }
    void longRemarkIsSaved() {
        QFETCH(QString, kind);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(kind);
        LineDocument doc(db, k);
        start(doc);
        addLine(doc, u"A1"_s);
        const QString remark(100, u'注');
        doc.setHeaderValue(u"BZ"_s, remark);
        QCOMPARE(doc.saveChecked().text, u"保存成功！"_s);
        QCOMPARE(DocumentStore(db, k).header(doc.number())->value(u"BZ"_s).toString(), remark);
    }

    // An older account set gets the remark width and the caseless indexes by the upgrade.
    void upgradeWidensRemarksAndAddsCaselessIndexes() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        // The caseless index of the article codes, whatever its name (a copied account set
        // names its indexes otherwise).
        const QString caselessIndexes =
            db.dialect().isPostgres()
                ? u"select ci.relname from pg_index i join pg_class ci on ci.oid=i.indexrelid "
                  u"join pg_class t on t.oid=i.indrelid join pg_namespace n on "
                  u"n.oid=t.relnamespace where n.nspname=current_schema() and "
                  u"t.relname='bm_sp' and i.indexprs is not null"_s
                : u"select name from sqlite_master where type='index' and tbl_name='bm_sp' and "
                  u"sql like '%lower(%'"_s;
        const auto indexes = [&db, &caselessIndexes] {
            QStringList out;
            QSqlQuery q = db.query(caselessIndexes);
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        QCOMPARE(indexes().size(), 1);
        db.exec(u"drop index "_s + indexes().first());
        if (db.dialect().isPostgres())
            db.exec(u"alter table xsd_zb alter column bz type varchar(50)"_s);
        db.exec(u"update "_s + QString::fromLatin1(Schema::metaTable) +
                u" set value='1' where name='version'"_s);
        try {
            SchemaUpgrade::run(db);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(indexes().size(), 1);
        LineDocument doc(db, DocumentKinds::get(u"xsd"_s));
        start(doc);
        addLine(doc, u"A1"_s);
        doc.setHeaderValue(u"BZ"_s, QString(100, u'注'));
        QCOMPARE(doc.saveChecked().text, u"保存成功！"_s);
    }

    // A document whose lines could not be read says so and is never saved over the stored one;
    // a failed save names the engine's reason on its second line and keeps the changes.
    void failuresSayWhyAndStoreNothing() {
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        const DocumentKind &k = DocumentKinds::get(u"rkd"_s);
        LineDocument doc(db, k);
        start(doc);
        addLine(doc, u"A1"_s);
        QVERIFY(doc.saveChecked().ok);
        const QString id = doc.number();

        db.exec(u"alter table rkd_mx rename to rkd_mx_away"_s);
        LineDocument broken(db, k);
        const Outcome l = broken.load(id);
        db.exec(u"alter table rkd_mx_away rename to rkd_mx"_s);
        QVERIFY(!l.ok);
        QVERIFY2(l.text.startsWith(u"读取单据失败！\n"_s) && l.text.size() > 8, qPrintable(l.text));
        QVERIFY(broken.loadFailed());
        QVERIFY(!broken.approve().ok);
        const Outcome s = broken.save();
        QVERIFY(!s.ok);
        QVERIFY(s.text.startsWith(u"保存失败！\n"_s));
        QCOMPARE(DocumentStore(db, k).lines(id).size(), 1);

        LineDocument next(db, k);
        start(next);
        addLine(next, u"B1"_s);
        failUpdatesOf(db, u"rkd_zb"_s, u"INSERT"_s);
        const Outcome f = next.save();
        dropFailure(db, u"rkd_zb"_s, u"INSERT"_s);
        QVERIFY(!f.ok);
        QCOMPARE(f.text.section(u'\n', 0, 0), u"保存失败！"_s);
        QVERIFY2(f.text.section(u'\n', 1).contains(u'x'), qPrintable(f.text));
        QVERIFY(next.isModified());
        QVERIFY(!DocumentStore(db, k).header(next.number()));
    }

    // "是" to the closing question saves as 保存 does: a number another till stored meanwhile
    // is not written over; this document takes the next number.
    void closingSaveTakesTheNumberGuard_data() { addKinds(); }
    void closingSaveTakesTheNumberGuard() {
        QFETCH(QString, kind);
        TestShop shop;
        Database &db = shop.db();
        seed(db);
        ScriptedPrompt prompt;
        std::unique_ptr<LineDocumentWindow> w;
        if (kind == u"xsd")
            w = std::make_unique<Txsd>();
        else if (kind == u"xtd")
            w = std::make_unique<Txtd>();
        else if (kind == u"rkd")
            w = std::make_unique<Trkd>();
        else if (kind == u"thd")
            w = std::make_unique<Tthd>();
        else
            w = std::make_unique<Tpdd>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->newDocument();
        const QString id = w->documentNumber();
        QCOMPARE(id.size(), 16);
        w->setLineArticle(w->newLine(), u"A1"_s);
        w->linePosted();

        const DocumentKind &k = w->kind();
        DocumentStore store(db, k);
        store.save({{u"ID"_s, id}, {u"BZ"_s, u"另一台"_s}},
                   {{{u"SPBM"_s, u"B1"_s}, {u"SL"_s, 1.0}}}, true);
        prompt.answer(QMessageBox::Yes);
        QVERIFY(w->close());
        QCOMPARE(store.header(id)->value(u"BZ"_s).toString(), u"另一台"_s);
        QCOMPARE(store.lines(id).size(), 1);
        QCOMPARE(store.lines(id).first().value(u"SPBM"_s).toString(), u"B1"_s);
        const QString next = id.left(11) + u"00002"_s;
        QCOMPARE(store.lines(next).size(), 1);
        QCOMPARE(store.lines(next).first().value(u"SPBM"_s).toString(), u"A1"_s);
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_LineDocument)
#include "tst_LineDocument.moc"
