/*
 * Drives the counter sales window as a cashier would: codes typed into the quick selection, cash
 * entered, then approval, printing, holding and recalling. Results are read from the window's line
 * model and header, from the database, from Default.ini and from the bytes handed to the receipt
 * transport. ScriptedPrompt stands in for the message boxes, so a test can answer a question and
 * check what was said. Receipt jobs finish after the click that starts them, so tests wait for the
 * job before they look at the bytes sent. Settings are written before the window is built.
 */
#include "data/Rights.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "documents/printing/ReceiptPrinter.h"
#include "documents/purchasing/Trkd.h"
#include "documents/sales/HeldSales.h"
#include "documents/sales/ScaleBarcode.h"
#include "documents/sales/TillPrinter.h"
#include "documents/sales/TillSettings.h"
#include "documents/sales/Tsysz.h"
#include "documents/sales/Txsd.h"
#include "documents/sales/Txtd.h"
#include "ui/DataGrid.h"

#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::ScriptedPrompt;
using qimora::test::TestShop;

namespace {

// Every send to the receipt port, in order.
QList<QByteArray> g_sent;
// The code that prints owns the transport it gets from the factory, so the bytes are kept in
// g_sent, where they outlive it. Reporting success makes the caller treat the job as sent.
class CapturedTransport final : public ReceiptTransport {
public:
    bool send(const QByteArray &bytes, QString *) override {
        g_sent << bytes;
        return true;
    }
};

// The length is given because the third byte is zero: built from the bare literal, the array would
// end after two bytes and no comparison with a sent pulse would hold.
const QByteArray kDrawer("\x1B\x70\x00\x19\xFA", 5);

#ifdef Q_OS_UNIX
// A network printer that listens and never accepts: its queue is full, so a till's connection
// waits for an answer that never comes.
class SilentPrinter {
public:
    // Binds to port 0 of the loopback address, so the system picks a free port and parallel runs
    // do not collide. If a step fails, the constructor returns early and port() stays 0, which the
    // test checks before it goes on.
    SilentPrinter() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The calls run left to right and stop at the first nonzero result. getsockname comes last
        // because the chosen port is known only after bind.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) ||
            ::listen(m_listener, 0) ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size))
            return;
        m_port = ntohs(address.sin_port);
        for (int &filler : m_fillers) {  // fill the queue without ever being accepted
            // Non-blocking, because connect would otherwise hang the test itself as soon as the
            // queue is full. The result of connect is ignored: a connection still pending serves
            // the purpose too.
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), size);
        }
    }
    // The fillers stay open for the whole life of the object, since they are what occupies the
    // queue. Entries still at -1 were never opened, as after an early return of the constructor.
    ~SilentPrinter() {
        for (int filler : m_fillers)
            if (filler >= 0)
                ::close(filler);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    // A copy would close the same descriptors a second time.
    Q_DISABLE_COPY_MOVE(SilentPrinter)
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[4] = {-1, -1, -1, -1};
    quint16 m_port = 0;
};
#endif

// The messages of the qimora.print category while it lives.
class PrintLog {
public:
    // The lines are static and outlive the object, so those of an earlier log are cleared before
    // the handler goes in.
    PrintLog() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&PrintLog::handle);
        s_previous = m_previous;
    }
    // Puts back the handler found at construction, so a test that returns early on a failed check
    // does not leave this one installed.
    ~PrintLog() { qInstallMessageHandler(m_previous); }
    Q_DISABLE_COPY_MOVE(PrintLog)
    QStringList lines() const { return s_lines; }

private:
    // Sees the messages of all categories, keeps those of qimora.print and passes every one on, so
    // the handler that was there before still gets its output.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (context.category && qstrcmp(context.category, "qimora.print") == 0)
            s_lines.append(text);
        if (s_previous)
            s_previous(type, context, text);
    }
    QtMessageHandler m_previous = nullptr;
    // Static because a Qt message handler is a plain function and gets no object to read its state
    // from.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

}  // namespace

// Helpers stay above the slots section because Qt Test runs the private slots as tests. A slot
// ending in _data fills the table for the test of the same name, which then runs once per row.
// init and cleanup surround each of those runs, so no row sees the articles, settings or sent
// bytes of another.
class tst_Counter : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    Database &db() { return m_shop->db(); }

    double number(const QString &sql, const QVariantList &values = {}) {
        return db().scalar(sql, values).toDouble();
    }
    // Writes one key of the [sy] section of Default.ini. A failed save marks the test as failed
    // but returns only from this helper; the calling test runs on.
    static void setTill(const QString &key, const QString &value) {
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setValue(u"sy"_s, key, value);
        QVERIFY(ini.save());
    }
    static QLineEdit *quick(Txsd &w) { return w.findChild<QLineEdit *>(u"TXMXZ"_s); }
    // setText replaces what the box holds, whatever is selected, so this helper cannot show
    // whether a second scan would be appended. Tests of that use keyClicks.
    static void type(Txsd &w, const QString &text) {
        quick(w)->setText(text);
        QTest::keyClick(quick(w), Qt::Key_Return);
    }
    // Types the cash as the cashier does: into the box, then on.
    static void pay(Txsd &w, const QString &cash) {
        // The focus events are sent straight to the box, so this needs no active window. The order
        // matters: focus in, then the text, then focus out, as when the cashier moves on.
        auto *box = w.findChild<QLineEdit *>(u"SS"_s);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(box, &in);
        box->setText(cash);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    // Reads the model behind the grid, not the displayed text, so the rounding or format of a cell
    // plays no part. Rows count from 0.
    static double line(Txsd &w, int row, const QString &field) {
        return w.lines()->value(row, field).toDouble();
    }
    static QString figure(Txsd &w, const QString &name) {
        auto *label = w.findChild<QLabel *>(name);
        return label ? label->text() : u"<none>"_s;
    }

private Q_SLOTS:
    // Builds a fresh shop with one extra customer, two articles and a known Default.ini. The
    // figures in the tests follow from it: 可乐 sells at 10 with 10 in stock, 猪肉 at 20 with 50 in
    // stock.
    void init() {
        m_shop = std::make_unique<TestShop>();
        m_prompt = std::make_unique<ScriptedPrompt>();
        // Each request gets its own transport, but all write to g_sent, so the order of sends is
        // kept across jobs.
        ReceiptTransport::setFactory(
            [](const QString &) { return std::make_unique<CapturedTransport>(); });
        // g_sent is global and would still hold the bytes of the previous test.
        g_sent.clear();
        db().exec(u"insert into bm_kh (bm, mc, zk) values ('K1', '张三', 1)"_s);
        // The shop name is what the receipt tests look for in the decoded bytes to tell a receipt
        // from a bare drawer pulse.
        db().exec(u"update bm_gsxx set xjf=10, gsmc='好邻居超市'"_s);
        // The code 12345 has five digits, so a label of layout 2,5,5 can name it, and its empty
        // bar code means only the code can match. A's price differs from its cost, so a line
        // filled from the wrong column shows.
        db().exec(
            u"insert into bm_sp (bm, mc, txm, jp, lsj, jj, kcsl, kcje, cbjj) values "
            "('A', '可乐', '6901000000011', 'kl', 10, 3, 10, 40, 4),"
            "('12345', '猪肉', '', 'zr', 20, 12, 50, 600, 12)"_s);
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        // Both printing switches start off, so a test that expects a receipt has to turn gdxp on
        // itself.
        for (const QString &key : {u"skdy"_s, u"gdxp"_s})
            ini.setFlag(u"xsd"_s, key, false);
        QVERIFY(ini.save());
    }
    void cleanup() {
        // Taking the factory away restores the default transport for whatever runs next. The
        // prompt goes before the shop, the reverse of the order in init.
        ReceiptTransport::setFactory(nullptr);
        m_prompt.reset();
        m_shop.reset();
    }

    // --- scale labels (no window) ---------------------------------------------------------------

    void scaleLabelsByLayout_data() {
        // The columns are the layout, the flags, whether the value is a price, the scanned text
        // and the expected result. The status travels as int because the column is declared as
        // one.
        QTest::addColumn<QString>("lengths");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("price");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        const int ok = int(ScaleBarcode::Status::Ok);
        // NotScale and BadCheckDigit must stay apart: the first lets the text be looked up as an
        // ordinary bar code, the second stops the scan with a message.
        const int notScale = int(ScaleBarcode::Status::NotScale);
        const int bad = int(ScaleBarcode::Status::BadCheckDigit);
        // 2012345012349 splits into flag 20, article 12345, value 01234 and check digit 9. The
        // weight has three decimals, so 01234 is 1.234. The check digit follows EAN-13: 15 from
        // the odd places plus 3 times 12 from the even ones is 51, and 9 more makes 60.
        QTest::newRow("2+5+5 weight")
            << u"2,5,5"_s << u"20-29"_s << false << u"2012345012349"_s << ok << u"12345"_s << 1.234;
        // A price has two decimals where a weight has three: 00500 is 5.00.
        QTest::newRow("2+5+5 price")
            << u"2,5,5"_s << u"20-29"_s << true << u"2812345005002"_s << ok << u"12345"_s << 5.0;
        // One digit moves from the value to the code: 21, 123456, 0123, check digit 6. The weight
        // still has three decimals, so 0123 is 0.123.
        QTest::newRow("2+6+4 weight")
            << u"2,6,4"_s << u"21"_s << false << u"2112345601236"_s << ok << u"123456"_s << 0.123;
        QTest::newRow("1+6+5 weight")
            << u"1,6,5"_s << u"2"_s << false << u"2123450123452"_s << ok << u"123450"_s << 12.345;
        // The article code is text, not a number: 00000 must not shrink to 0, or it could never
        // match a code stored with its zeros.
        QTest::newRow("leading zeros kept")
            << u"2,5,5"_s << u"20-29"_s << false << u"2000000000015"_s << ok << u"00000"_s << 0.001;
        // The first label with 0 in place of its check digit 9. Nothing of it may be used, so code
        // and value stay empty.
        QTest::newRow("wrong check digit")
            << u"2,5,5"_s << u"20-29"_s << false << u"2012345012340"_s << bad << QString() << 0.0;
        // A correct label, but its flag 20 is not in the list, so it is no scale label at all
        // rather than a faulty one.
        QTest::newRow("flag not listed") << u"2,5,5"_s << u"21,22"_s << false << u"2012345012349"_s
                                         << notScale << QString() << 0.0;
        QTest::newRow("ordinary EAN-13") << u"2,5,5"_s << u"20-29"_s << false << u"6901000000011"_s
                                         << notScale << QString() << 0.0;
        // The first label without its check digit; a label has exactly 13 digits.
        QTest::newRow("12 digits") << u"2,5,5"_s << u"20-29"_s << false << u"201234501234"_s
                                   << notScale << QString() << 0.0;
        QTest::newRow("not digits") << u"2,5,5"_s << u"20-29"_s << false << u"20123450123a9"_s
                                    << notScale << QString() << 0.0;
    }
    void scaleLabelsByLayout() {
        QFETCH(QString, lengths);
        QFETCH(QString, flags);
        QFETCH(bool, price);
        QFETCH(QString, label);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(double, value);
        ScaleLayout layout;
        // parseLengths sets only the three lengths here; flags and kind of value are filled in
        // afterwards, as the settings keep them under separate keys.
        QVERIFY(TillSettings::parseLengths(lengths, &layout));
        layout.flags = ScaleLayout::parseFlags(flags);
        layout.value = price ? ScaleLayout::Value::Price : ScaleLayout::Value::Weight;
        const ScaleBarcode r = ScaleBarcode::parse(label, layout);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.articleCode, code);
        // Only the field that the kind of label carries is compared. QCOMPARE allows for rounding
        // in doubles, so 1.234 need not be exact to the last bit.
        QCOMPARE(price ? r.amount : r.quantity, value);
    }

    void scaleSettingsRefuseWhatCannotBeALabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("flags");
        QTest::newRow("range") << u"20-23"_s << QStringList{u"20"_s, u"21"_s, u"22"_s, u"23"_s};
        // The order typed is kept and a flag counts once: the range 20-21 adds only 20, because 21
        // is already there.
        QTest::newRow("list and range")
            << u"21, 28,20-21"_s << QStringList{u"21"_s, u"28"_s, u"20"_s};
        QTest::newRow("two runs") << u"20-22,25-27"_s << QStringList{u"20"_s, u"21"_s, u"22"_s,
                                                                     u"25"_s, u"26"_s, u"27"_s};
        QTest::newRow("reversed range") << u"29-20"_s << QStringList{};
        // Both ends of a range need the same number of digits; otherwise the flags it yields would
        // not have one length.
        QTest::newRow("mixed widths") << u"2-29"_s << QStringList{};
        QTest::newRow("not digits") << u"ab,2x"_s << QStringList{};
    }
    void scaleSettingsRefuseWhatCannotBeALabel() {
        QFETCH(QString, text);
        QFETCH(QStringList, flags);
        QCOMPARE(ScaleLayout::parseFlags(text), flags);
        // What flagsText writes must read back as the same list, also for the empty list of a
        // refused text.
        QCOMPARE(ScaleLayout::parseFlags(ScaleLayout::flagsText(flags)), flags);
        ScaleLayout layout;
        QVERIFY(!TillSettings::parseLengths(u"2,5,6"_s, &layout));  // 13 digits
        // These add up to 12 but leave no digit for the flag, so the sum alone is not enough to
        // accept them.
        QVERIFY(!TillSettings::parseLengths(u"0,7,5"_s, &layout));
        QVERIFY(!TillSettings::parseLengths(u"2,5"_s, &layout));
        // The layout passed in still has its default, so a refused text leaves the caller's
        // settings usable.
        QCOMPARE(TillSettings::lengthsText(layout), u"2,5,5"_s);  // unchanged by a refusal
    }

    // --- the quick selection at the counter ------------------------------------------------------

    // Whatever the quick selection could not use stays, selected, with the focus: the next scan
    // replaces it instead of being appended to it.
    void failedScanLeavesItsTextSelected_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown bar code") << u"6909999999999"_s << u"您输入的商品不存在！"_s;
        QTest::newRow("scale label, wrong check digit")
            << u"2012345012340"_s << u"称重条码校验位错误，请重新扫描！"_s;
        // The bar code is a known one, so only the quantity can be the reason for the refusal.
        QTest::newRow("quantity 0") << u"0*6901000000011"_s << u"数量必须大于0！"_s;
    }
    void failedScanLeavesItsTextSelected() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Txsd w;
        w.newDocument();
        type(w, text);
        QCOMPARE(m_prompt->lastText(), message);
        QCOMPARE(w.lines()->rowCount(), 0);
        // The window's own focusWidget is asked, not the application's, because that one is null
        // without an active window.
        QCOMPARE(w.focusWidget(), quick(w));
        // Only typed characters replace a selection. If the failed text were left unselected, the
        // next code would be appended to it and fail as well.
        QCOMPARE(quick(w)->selectedText(), text);
        // The scanner's next code replaces the text.
        QTest::keyClicks(quick(w), u"6901000000011"_s);
        QTest::keyClick(quick(w), Qt::Key_Return);
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(w.lines()->value(0, u"SPMC"_s).toString(), u"可乐"_s);
        // After a scan that worked the box is empty, ready for the next one.
        QCOMPARE(quick(w)->text(), QString());
        w.setModified(false);
    }

    // The other goods windows keep the plain quick selection, with the same help after a miss.
    void failedQuickSelectionIsSelectedOnTheOtherKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sales return") << u"xtd"_s;
        QTest::newRow("purchase receipt") << u"rkd"_s;
    }
    void failedQuickSelectionIsSelectedOnTheOtherKinds() {
        QFETCH(QString, kind);
        std::unique_ptr<LineDocumentWindow> w;
        if (kind == u"xtd")
            w = std::make_unique<Txtd>();
        else
            w = std::make_unique<Trkd>();
        // The unique_ptr owns the window. Were it also deleted on closing, it would be destroyed
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->newDocument();
        auto *box = w->findChild<QLineEdit *>(u"TXMXZ"_s);
        box->setText(u"nothing"_s);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(m_prompt->lastText(), u"您输入的编码不存！"_s);
        QCOMPARE(w->focusWidget(), box);
        QCOMPARE(box->selectedText(), u"nothing"_s);
        w->setModified(false);
    }

    // The merge column is the hbsm setting. The quantities list gives one entry per expected line,
    // so it checks the number of lines as well.
    void quantityPrefixAndRepeatedScans_data() {
        QTest::addColumn<QString>("merge");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QList<double>>("quantities");
        QTest::newRow("3*code") << u"F"_s << QStringList{u"3*6901000000011"_s} << QList<double>{3};
        QTest::newRow("full-width star, spaces")
            << u"F"_s << QStringList{u"2 ＊ 6901000000011"_s} << QList<double>{2};
        QTest::newRow("repeats kept apart")
            << u"F"_s << QStringList{u"6901000000011"_s, u"6901000000011"_s} << QList<double>{1, 1};
        // 1 + 2 + 1 gives one line of 4. The last scan names the article by its short code kl, so
        // merging goes by the article found and not by the text typed.
        QTest::newRow("repeats merged")
            << u"T"_s << QStringList{u"6901000000011"_s, u"2*6901000000011"_s, u"kl"_s}
            << QList<double>{4};
        // Only a repeat directly after the same article is merged; the second A starts a new line
        // although A is already on the sale.
        QTest::newRow("another article between")
            << u"T"_s << QStringList{u"A"_s, u"12345"_s, u"A"_s} << QList<double>{1, 1, 1};
    }
    void quantityPrefixAndRepeatedScans() {
        QFETCH(QString, merge);
        QFETCH(QStringList, scans);
        QFETCH(QList<double>, quantities);
        setTill(u"hbsm"_s, merge);
        Txsd w;
        w.newDocument();
        for (const QString &s : scans)
            type(w, s);
        QCOMPARE(m_prompt->texts(), QStringList{});
        QCOMPARE(w.lines()->rowCount(), quantities.size());
        double total = 0;
        for (int r = 0; r < quantities.size(); ++r) {
            QCOMPARE(line(w, r, u"SL"_s), quantities[r]);
            // Merging has to raise the amount along with the quantity: 4 pieces at 10 must read
            // 40, not the 10 of the first scan.
            QCOMPARE(line(w, r, u"JE"_s), quantities[r] * line(w, r, u"DJ"_s));
            total += line(w, r, u"JE"_s);
        }
        // The header total is checked against the lines actually present; A, 12345 and A come to
        // 10 + 20 + 10 = 40.
        QCOMPARE(w.headerValue(u"ZJE"_s).toDouble(), total);
        w.setModified(false);
    }

    // The quantity typed before the star must outlast the detour through the match list, be used
    // by the pick that follows and then be forgotten.
    void quantityCarriesThroughTheMatchList() {
        db().exec(
            u"insert into bm_sp (bm, mc, jp, lsj, kcsl, kcje, cbjj) "
            "values ('B', '可乐大瓶', 'kldp', 6, 5, 20, 4)"_s);
        Txsd w;
        w.newDocument();
        type(w, u"3*kl"_s);  // 可乐 and 可乐大瓶: the match list decides
        QCOMPARE(w.lines()->rowCount(), 0);
        // Hands over the chosen row as the match list would. B sells at 6, so 3 pieces make 18.
        w.receivePick(u"Txspx"_s, {{u"bm"_s, u"B"_s}});
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(line(w, 0, u"SL"_s), 3.0);
        QCOMPARE(w.headerValue(u"ZJE"_s).toDouble(), 18.0);
        // The next pick is of quantity 1 again.
        w.receivePick(u"Txspx"_s, {{u"bm"_s, u"A"_s}});
        QCOMPARE(line(w, 1, u"SL"_s), 1.0);
        w.setModified(false);
    }

    void scaleLabelFillsWeightOrAmount_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        // 1.234 at 20 gives 24.68. The prefix multiplies the weight of the label, so two labels
        // are 2.468 and 49.36.
        QTest::newRow("weight") << u"zl"_s << u"2012345012349"_s << 1.234 << 24.68;
        QTest::newRow("weight, 2 labels") << u"zl"_s << u"2*2012345012349"_s << 2.468 << 49.36;
        // The label carries the amount, and the quantity is worked back from the price: 5.00 / 20
        // = 0.25.
        QTest::newRow("price") << u"je"_s << u"2812345005002"_s << 0.25 << 5.0;
        // A label of an article the shop does not have under that code is a bar code again.
        QTest::newRow("own bar code") << u"zl"_s << u"2000000000015"_s << 1.0 << 10.0;
    }
    void scaleLabelFillsWeightOrAmount() {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(double, quantity);
        QFETCH(double, amount);
        // zl reads the value as a weight, je as an amount. The layout and flags stay at their
        // defaults, which must cover the flags 20 and 28 used here.
        setTill(u"czlx"_s, kind);
        // 2000000000015 is also a well-formed label for article 00000. No such article exists, so
        // the scan must fall back to A, one piece at 10.
        db().exec(u"update bm_sp set txm='2000000000015' where bm='A'"_s);
        Txsd w;
        w.newDocument();
        type(w, label);
        QCOMPARE(m_prompt->texts(), QStringList{});
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(line(w, 0, u"SL"_s), quantity);
        QCOMPARE(line(w, 0, u"JE"_s), amount);
        QCOMPARE(w.headerValue(u"ZJE"_s).toDouble(), amount);
        w.setModified(false);
    }

    // F4 toggles between the quick selection and the quantity cell of the current line, so a
    // cashier can correct a quantity without the mouse.
    void quantityKeyGoesToTheLineAndBack() {
        Txsd w;
        w.newDocument();
        type(w, u"6901000000011"_s);
        type(w, u"12345"_s);
        // The first line is made current although the last scan added the second. The key has to
        // respect that choice and not jump to the newest line.
        w.grid()->setCurrentCell(0, u"SPBM"_s);
        QTest::keyClick(quick(w), Qt::Key_F4);
        QCOMPARE(w.focusWidget(), w.grid());
        QCOMPARE(w.grid()->currentIndex().row(), 0);
        QCOMPARE(w.grid()->currentIndex().column(), w.lines()->fieldIndex(u"SL"_s));
        QTest::keyClick(w.grid(), Qt::Key_F4);
        QCOMPARE(w.focusWidget(), quick(w));
        w.setModified(false);
    }

    // --- the walk-in customer --------------------------------------------------------------------

    void newAccountSetSellsToTheWalkInCustomer() {
        // Neither init nor this test sets mr_kh, so the value comes from the creation of the shop.
        QCOMPARE(db().scalar(u"select mr_kh from bm_gsxx"_s).toString(), u"LSKH"_s);
        Txsd w;
        w.newDocument();
        QCOMPARE(w.headerValue(u"KHBM"_s).toString(), u"LSKH"_s);
        QCOMPARE(w.headerValue(u"KHMC"_s).toString(), u"零售客户"_s);
        type(w, u"6901000000011"_s);
        pay(w, u"10"_s);
        w.approveClicked();
        QCOMPARE(m_prompt->lastText(), u"审核通过成功！"_s);
        QCOMPARE(number(u"select ljxf from bm_kh where bm='LSKH'"_s), 10.0);
    }

    // customerKept says whether the row LSKH is still there before the upgrade; the upgrade must
    // neither duplicate it nor replace a customer the shop has set.
    void upgradeGivesTheWalkInCustomerWhereNoneIsSet_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("customerKept");
        QTest::addColumn<QString>("after");
        QTest::newRow("none set, no walk-in row") << QString() << false << u"LSKH"_s;
        QTest::newRow("none set, walk-in row kept") << QString() << true << u"LSKH"_s;
        QTest::newRow("one set") << u"K1"_s << false << u"K1"_s;
    }
    void upgradeGivesTheWalkInCustomerWhereNoneIsSet() {
        QFETCH(QString, before);
        QFETCH(bool, customerKept);
        QFETCH(QString, after);
        // The row is renamed so that it can be told from a new one: if the upgrade wrote its own
        // name over it, 门市 would be gone.
        if (customerKept)
            db().exec(u"update bm_kh set mc='门市' where bm='LSKH'"_s);
        else
            db().exec(u"delete from bm_kh where bm='LSKH'"_s);
        db().exec(u"update bm_gsxx set mr_kh=?, mr_khmc=?"_s, {before, before});
        // Sets the stored version back so that the upgrade has a step to do; the shop was created
        // at the current version.
        db().exec(u"update qimora_meta set value='4' where name='version'"_s);
        SchemaUpgrade::run(db());
        QCOMPARE(Schema::storedVersion(db()), Schema::version);
        QCOMPARE(db().scalar(u"select mr_kh from bm_gsxx"_s).toString(), after);
        // The expected name comes from the customer in force: K1 keeps what was stored, a kept row
        // lends its own name, and a new row is called 零售客户.
        const QString name = after == u"K1" ? u"K1"_s : customerKept ? u"门市"_s : u"零售客户"_s;
        QCOMPARE(db().scalar(u"select mr_khmc from bm_gsxx"_s).toString(), name);
        // With K1 set, the missing walk-in row is not created; in the other cases there is exactly
        // one.
        QCOMPARE(number(u"select count(*) from bm_kh where bm='LSKH'"_s),
                 after == u"K1" ? 0.0 : 1.0);
    }

    // Nothing received from the walk-in customer asks before the sale becomes a debt; another
    // customer's sale on credit is approved as it always was.
    void walkInSaleWithNothingReceivedAsksFirst_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("approved");
        QTest::newRow("walk-in, no cash, 否")
            << u"LSKH"_s << QString() << int(QMessageBox::No) << true << false;
        QTest::newRow("walk-in, 0, 是")
            << u"LSKH"_s << u"0"_s << int(QMessageBox::Yes) << true << true;
        // The prepared answer is 否, so an approval here shows that the question was not put. 5 of
        // the 10 were paid, and the rest becomes debt without asking.
        QTest::newRow("walk-in, cash")
            << u"LSKH"_s << u"5"_s << int(QMessageBox::No) << false << true;
        QTest::newRow("other customer")
            << u"K1"_s << QString() << int(QMessageBox::No) << false << true;
    }
    void walkInSaleWithNothingReceivedAsksFirst() {
        QFETCH(QString, customer);
        QFETCH(QString, cash);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, approved);
        Txsd w;
        w.newDocument();
        w.findChild<QLineEdit *>(u"KHBM"_s)->setText(customer);
        // The code set in the box takes effect through this lookup, which runs before the article
        // is scanned.
        w.lookupCustomer(false);
        type(w, u"6901000000011"_s);
        // With no cash the box is not touched at all, which is a different case from a typed 0.
        if (!cash.isEmpty())
            pay(w, cash);
        // The answer has to be ready beforehand, because the question is asked and answered inside
        // approveClicked.
        m_prompt->answer(QMessageBox::StandardButton(answer));
        w.approveClicked();
        QCOMPARE(m_prompt->saw(u"未收款，是否记入客户欠款？"_s), asked);
        QCOMPARE(w.isApproved(), approved);
        // The debt is the sale of 10 less the cash: 10 with none or 0, and 5 when 5 was paid. A
        // sale not approved must leave the balance at 0.
        const double open = cash.isEmpty() ? 10 : 10 - cash.toDouble();
        QCOMPARE(number(u"select zhqk from bm_kh where bm=?"_s, {customer}), approved ? open : 0.0);
        // After 否 the cursor is in the cash box, where the missing amount is typed next.
        if (!approved)
            QCOMPARE(w.focusWidget(), w.findChild<QWidget *>(u"SS"_s));
        w.setModified(false);
    }

    // --- drawer, receipt, display --------------------------------------------------------------

    void drawerOpensOnACashSaleWhenSwitchedOn_data() {
        QTest::addColumn<QString>("drawer");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<int>("pulses");
        QTest::newRow("on, cash") << u"T"_s << u"20"_s << 1;
        // Nothing was received, so there is no cash to put away and the drawer stays shut.
        QTest::newRow("on, on credit") << u"T"_s << u"0"_s << 0;
        QTest::newRow("off") << u"F"_s << u"20"_s << 0;
    }
    void drawerOpensOnACashSaleWhenSwitchedOn() {
        QFETCH(QString, drawer);
        QFETCH(QString, cash);
        QFETCH(int, pulses);
        setTill(u"qx"_s, drawer);
        // Switches off the question about unpaid walk-in sales, so the row with 0 cash is approved
        // without an answer.
        setTill(u"qkxw"_s, u"F"_s);
        Txsd w;
        w.newDocument();
        type(w, u"6901000000011"_s);
        pay(w, cash);
        w.approveClicked();
        QVERIFY(w.isApproved());
        // The pulse goes out in a job after the approval; counted earlier, it might not have been
        // sent yet.
        QTRY_VERIFY(!w.receiptJobRunning());
        QCOMPARE(g_sent.count(kDrawer), pulses);
        // The total must match too: the pulse is the only thing sent, since init left the receipt
        // format off.
        QCOMPARE(g_sent.size(), pulses);
        // The tool bar's "开钱箱" sends the pulse alone, at any time, in a receipt job.
        auto *button = w.findChild<QToolButton *>(u"KQX"_s);
        QVERIFY(button->isEnabled());
        // The button works on the approved sale in all three rows, also where qx is off: the
        // setting governs only the automatic opening.
        button->click();
        QTRY_VERIFY(!w.receiptJobRunning());
        QCOMPARE(g_sent.last(), kDrawer);
    }

    // The till's receipt follows its own switch in 收银设置 (xpdy), whatever the document windows'
    // "收款确认后打印" (skdy) says; the receipt and the drawer's pulse go out together after the
    // approval, and a receipt sent well says nothing.
    void tillReceiptHasItsOwnSwitch_data() {
        QTest::addColumn<bool>("skdy");
        QTest::addColumn<QString>("xpdy");
        QTest::addColumn<bool>("printed");
        QTest::newRow("skdy off, till on") << false << u"T"_s << true;
        QTest::newRow("skdy on, till off") << true << u"F"_s << false;
        // With an empty xpdy the key is not written, so this row checks the default, which prints.
        QTest::newRow("till's default") << false << QString() << true;
    }
    void tillReceiptHasItsOwnSwitch() {
        QFETCH(bool, skdy);
        QFETCH(QString, xpdy);
        QFETCH(bool, printed);
        setTill(u"xpkd"_s, u"58"_s);
        setTill(u"qx"_s, u"T"_s);
        if (!xpdy.isEmpty())
            setTill(u"xpdy"_s, xpdy);
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setFlag(u"xsd"_s, u"gdxp"_s, true);
        ini.setFlag(u"xsd"_s, u"skdy"_s, skdy);
        QVERIFY(ini.save());
        Txsd w;
        // The receipt format must be ticked, or no receipt would come out whatever the switch
        // says.
        QVERIFY(w.findChild<QCheckBox *>(u"CheckBox_XP"_s)->isChecked());
        w.newDocument();
        type(w, u"6901000000011"_s);
        pay(w, u"20"_s);
        w.approveClicked();
        QVERIFY(w.isApproved());
        QTRY_VERIFY(!w.receiptJobRunning());
        QCOMPARE(m_prompt->texts(), QStringList{u"审核通过成功！"_s});
        QCOMPARE(g_sent.size(), 1);  // one job: the receipt, then the pulse
        // Holds in all rows: with the receipt off, the one job is the pulse alone. The pulse comes
        // last, after the text.
        QVERIFY(g_sent.first().endsWith(kDrawer));
        // The shop name tells whether a receipt was part of the job.
        QCOMPARE(Gbk::decode(g_sent.first()).contains(u"好邻居超市"_s), printed);
        w.setModified(false);
    }

    // A network receipt printer that never answers holds up nothing: the sale is approved (the
    // receipt printed, the drawer opened) and the window is free at once; the failure is told in
    // one message once it is known, the receipt and the pulse of an approval together, and is
    // logged under qimora.print.
    void silentNetworkPrinterDoesNotHoldUpTheTill_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("before");  // the messages said at once
        QTest::addColumn<QString>("failure");     // how the failure's message starts
        QTest::newRow("approval") << u"approve"_s << QStringList{u"审核通过成功！"_s}
                                  << u"小票没有打印，钱箱没有打开："_s;
        QTest::newRow("开钱箱") << u"drawer"_s << QStringList{} << u"钱箱没有打开："_s;
        // No start of the message is fixed for printing by hand; the address in it and the missing
        // success message are checked all the same.
        QTest::newRow("打印") << u"print"_s << QStringList{} << QString();
    }
    void silentNetworkPrinterDoesNotHoldUpTheTill() {
#ifdef Q_OS_UNIX
        QFETCH(QString, action);
        QFETCH(QStringList, before);
        QFETCH(QString, failure);
        SilentPrinter printer;
        QVERIFY(printer.port() > 0);
        // Removes the capturing transport set by init, so the real network connection to the
        // silent printer is tried.
        ReceiptTransport::setFactory(nullptr);
        // Short enough to keep the test quick, yet long enough that the job is surely still
        // running when it is looked at right after the click. The value is static, so it is set
        // back below for the tests that follow.
        ReceiptTransport::setNetworkTimeout(1500);
        setTill(u"xpkd"_s, u"58"_s);
        setTill(u"qx"_s, u"T"_s);
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setFlag(u"xsd"_s, u"gdxp"_s, true);
        ini.setValue(u"xsd"_s, u"port"_s, u"tcp:127.0.0.1:%1"_s.arg(printer.port()));
        QVERIFY(ini.save());
        Txsd w;
        w.newDocument();
        type(w, u"6901000000011"_s);
        pay(w, u"20"_s);
        // Starts after the sale is typed and paid, so it collects only what the action under test
        // logs.
        PrintLog log;
        if (action == u"approve") {
            w.approveClicked();
            QVERIFY(w.isApproved());
        } else if (action == u"drawer") {
            w.findChild<QToolButton *>(u"KQX"_s)->click();
        } else {
            w.findChild<QToolButton *>(u"SpeedButton6"_s)->click();
        }
        // Still running here means that the click came back before the printer's timeout, so the
        // window was not held up.
        QVERIFY(w.receiptJobRunning());
        // At this point only the approval may have been reported; the failure is not known yet.
        QCOMPARE(m_prompt->texts(), before);
        QTRY_VERIFY_WITH_TIMEOUT(!w.receiptJobRunning(), 20000);
        ReceiptTransport::setNetworkTimeout(5000);
        // Exactly one more message, also for the approval, where receipt and pulse fail together.
        QCOMPARE(m_prompt->messages().size(), before.size() + 1);
        QVERIFY2(m_prompt->lastText().startsWith(failure), qPrintable(m_prompt->lastText()));
        QVERIFY(m_prompt->lastText().contains(u"127.0.0.1"_s));
        QVERIFY(!m_prompt->texts().contains(u"打印成功"_s));
        // The log likewise gets one line per failed job and not one per part of it.
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().contains(u"127.0.0.1"_s));
        w.setModified(false);
#else
        QSKIP("the never-accepting socket is built with POSIX calls");
#endif
    }

    void drawerAndSettingsNeedTheirRights() {
        // This employee's rights cover the drawer but not the till settings, so the two buttons
        // must differ.
        db().exec(
            u"insert into bm_yg (bm, mc, dlmc, qx5) values ('001', '李四', 'ls', 'QX-12,13,')"_s);
        m_shop->signIn(u"001"_s, u"李四"_s, u"ls"_s);
        Txsd w;
        QVERIFY(w.findChild<QToolButton *>(u"KQX"_s)->isEnabled());
        QVERIFY(!w.findChild<QToolButton *>(u"SYSZ"_s)->isEnabled());
        // Asks the right directly as well, so that a button disabled for some other reason does
        // not pass for a missing right.
        QVERIFY(!Rights::hasOther(db(), u"李四"_s, Rights::Other::TillSettings));
    }

    void receiptFitsItsPaper_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << u"58"_s << 32;
        QTest::newRow("80 mm") << u"80"_s << 48;
    }
    void receiptFitsItsPaper() {
        QFETCH(QString, width);
        QFETCH(int, columns);
        setTill(u"xpkd"_s, width);
        // With this switch the receipt is wrapped in an opening and a closing sequence, which are
        // checked and cut off below.
        setTill(u"qdqd"_s, u"T"_s);
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setFlag(u"xsd"_s, u"gdxp"_s, true);
        QVERIFY(ini.save());
        Txsd w;
        w.newDocument();
        type(w, u"3*6901000000011"_s);
        pay(w, u"50"_s);
        w.printClicked();
        // printClicked only starts the job; the success message comes when it is done, so it is
        // waited for.
        QTRY_COMPARE(m_prompt->lastText(), u"打印成功"_s);
        QCOMPARE(g_sent.size(), 1);
        const QByteArray bytes = g_sent.first();
        QVERIFY(bytes.startsWith(QByteArray("\x1B\x40\x1C\x26")));
        // The length is needed because the sequence ends in a zero byte, which the bare literal
        // would drop.
        QVERIFY(bytes.endsWith(QByteArray("\x1C\x2E\x1D\x56\x42\x00", 6)));
        // Removes the 4 bytes at the start and the 6 at the end, which print nothing and would
        // spoil the width count.
        const QByteArray body = bytes.mid(4, bytes.size() - 10);
        const QList<QByteArray> printed = body.split('\n');
        // The width is counted in GBK bytes, since a Chinese character takes two bytes and also
        // two columns. A closing carriage return takes no column and is left out.
        for (const QByteArray &l : printed)
            QVERIFY2(l.chopped(l.endsWith('\r') ? 1 : 0).size() <= columns, l.constData());
        const QString text = Gbk::decode(body);
        QVERIFY(text.contains(u"好邻居超市"_s));
        QVERIFY(text.contains(u"收银员:系统管理员"_s));
        // The change is 50 - 30 = 20.00. The label takes 9 columns and the amount 5, so 18 spaces
        // stand between them on 32 columns and 34 on 48. The amount thus ends at the right edge.
        const QString change = u"找零金额:"_s + QString(columns - 9 - 5, u' ') + u"20.00"_s;
        QVERIFY2(text.contains(change), qPrintable(text));
        QVERIFY(text.contains(u"本单积分:0"_s));  // the walk-in customer earns none
        w.setModified(false);
    }

    void bigFiguresKeepTheChangeUntilTheNextSale() {
        setTill(u"qkxw"_s, u"F"_s);
        Txsd w;
        w.newDocument();
        // isHidden tells whether the panel was switched off itself; isVisible would be false for
        // any child of a window that is not shown.
        QVERIFY(!w.findChild<QWidget *>(u"DPXS"_s)->isHidden());
        type(w, u"6901000000011"_s);
        QCOMPARE(figure(w, u"DP_YS"_s), u"应收 10.00"_s);
        pay(w, u"50"_s);
        w.approveClicked();
        QVERIFY(w.isApproved());
        // The figures must survive the approval, because the cashier counts out the change after
        // it.
        QCOMPARE(figure(w, u"DP_SS"_s), u"实收 50.00"_s);
        QCOMPARE(figure(w, u"DP_ZL"_s), u"找零 40.00"_s);
        // QIMORA_SCREENSHOT=file.png: how the counter looks after a sale.
        if (const QString file = qEnvironmentVariable("QIMORA_SCREENSHOT"); !file.isEmpty()) {
            w.resize(1024, 640);
            w.grab().save(file);
            Tsysz settings(db());
            settings.grab().save(QString(file).replace(u".png"_s, u"-sysz.png"_s));
        }
        // Only the next sale clears the figures.
        w.newDocument();
        QCOMPARE(figure(w, u"DP_YS"_s), u"应收 0.00"_s);
        QCOMPARE(figure(w, u"DP_ZL"_s), u"找零 0.00"_s);
        w.setModified(false);
    }

    // --- held sales
    // -------------------------------------------------------------------------------

    void heldSaleSurvivesARestartAndIsPostedOnlyWhenApproved() {
        setTill(u"qkxw"_s, u"F"_s);
        QString held;
        {
            Txsd w;
            w.newDocument();
            type(w, u"2*6901000000011"_s);
            // Read before holdSale, which starts a new sale under another number.
            held = w.documentNumber();
            QVERIFY(w.holdSale());
            QVERIFY(w.documentNumber() != held);  // a new sale has started
            QCOMPARE(w.lines()->rowCount(), 0);
            // Puts a line on the new sale, so there is something a recall would overwrite.
            type(w, u"12345"_s);
            // A sale in the making is not pushed aside by a held one.
            QVERIFY(!w.recallSale(held));
            QCOMPARE(m_prompt->lastText(), u"当前销售还没有完成，请先挂单或审核。"_s);
            w.setModified(false);
        }
        // A held sale is stored as an unapproved document, and the stock is still at 10: nothing
        // is posted until the approval.
        QCOMPARE(db().scalar(u"select sh from xsd_zb where id=?"_s, {held}).toString(), u"F"_s);
        QCOMPARE(number(u"select kcsl from bm_sp where bm='A'"_s), 10.0);

        Txsd w;  // the till started again
        w.newDocument();
        // The first window is gone, so what is listed here can only come from what was stored. Two
        // pieces at 10 make the amount 20.
        const QList<HeldSale> list = HeldSales::list(db());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, held);
        QCOMPARE(list.first().customer, u"零售客户"_s);
        QCOMPARE(list.first().amount, 20.0);
        QVERIFY(w.recallSale(held));
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(line(w, 0, u"SL"_s), 2.0);
        // A recalled sale leaves the list, so it cannot be fetched a second time.
        QVERIFY(HeldSales::list(db()).isEmpty());
        pay(w, u"20"_s);
        w.approveClicked();
        QVERIFY(w.isApproved());
        // Posted once, under its old number: 10 - 2 = 8.
        QCOMPARE(number(u"select kcsl from bm_sp where bm='A'"_s), 8.0);
    }

    void heldSalesListIsChosenWithEnter() {
        Txsd w;
        w.newDocument();
        type(w, u"6901000000011"_s);
        const QString held = w.documentNumber();
        QTest::keyClick(quick(w), Qt::Key_F8, Qt::NoModifier);
        if (w.documentNumber() == held)  // no shortcut without an active window: the action
            QVERIFY(w.holdSale());
        QString shown;
        // Has to be set up before openHeldSales, which does not return until the dialog is closed;
        // the Return key inside the callback picks the row and ends it.
        test::whenModal([&shown](QWidget *dialog) {
            auto *list = dialog->findChild<QTableWidget *>(u"QDLB"_s);
            shown = list->item(0, 0)->text() + u'|' + list->item(0, 2)->text() + u'|' +
                    list->item(0, 3)->text();
            QTest::keyClick(list, Qt::Key_Return);
        });
        w.openHeldSales();
        QCOMPARE(shown, held + u"|零售客户|10.00"_s);
        // The window has its old number back, so the held document itself was opened and not
        // copied into a new one.
        QCOMPARE(w.documentNumber(), held);
        QCOMPARE(w.lines()->rowCount(), 1);
        w.setModified(false);
    }

    void heldListDropsSalesApprovedOrDeletedElsewhere() {
        // H1 is open, H2 is already approved, and H3 is added to the list without any document
        // behind it. Only H1 may remain.
        db().exec(
            u"insert into xsd_zb (id, khbm, khmc, zje, sh) values "
            "('H1', 'K1', '张三', 5, 'F'), ('H2', 'K1', '张三', 6, 'T')"_s);
        for (const QString &id : {u"H1"_s, u"H2"_s, u"H3"_s})
            HeldSales::add(id);
        const QList<HeldSale> list = HeldSales::list(db());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, u"H1"_s);
        // Read after HeldSales::list, because listing also removes the dead entries from
        // Default.ini, so they do not come back at the next start.
        const IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        QVERIFY(!ini.value(u"sy"_s, u"gdlb"_s).contains(u"H2"_s));
    }

    // The till's layout that cannot print says why and sends nothing, as the document windows'
    // receipt does, instead of an empty slip reported as printed.
    void tillLayoutThatCannotPrintSaysWhy() {
        setTill(u"xpkd"_s, u"58"_s);
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setFlag(u"xsd"_s, u"gdxp"_s, true);
        QVERIFY(ini.save());
        // Overwrites the layout that belongs to the 58 mm paper chosen above. The file exists, so
        // the receipt format stays ticked, and only printing finds that it holds no lines.
        QFile layout(ProgramFolder::file(u"PrintFormat/xpjlt58.piv"_s));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("[Title]\nCount=0\n");
        layout.close();
        Txsd w;
        QVERIFY(w.findChild<QCheckBox *>(u"CheckBox_XP"_s)->isChecked());
        w.newDocument();
        type(w, u"6901000000011"_s);
        pay(w, u"50"_s);
        // Must be announced before the print. It also counts as a check: the test fails if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"没有任何打印行"_s));
        w.printClicked();
        // No job is waited for, since the layout is refused before one begins.
        QVERIFY(g_sent.isEmpty());
        QVERIFY2(m_prompt->lastText().contains(u"xpjlt58.piv中没有任何打印行"_s),
                 qPrintable(m_prompt->lastText()));
        QVERIFY(!m_prompt->texts().contains(u"打印成功"_s));
        w.setModified(false);
    }

    void missingPaperLayoutUnticksTheReceiptFormat() {
        setTill(u"xpkd"_s, u"80"_s);
        IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        ini.setFlag(u"xsd"_s, u"gdxp"_s, true);
        QVERIFY(ini.save());
        const QString path = ProgramFolder::file(u"PrintFormat/xpjlt80.piv"_s);
        QVERIFY(QFile::exists(path));  // installed with the other layouts
        // The counterpart to the case below: with the layout in place the box is ticked, so the
        // missing file alone explains the change.
        QVERIFY(Txsd().findChild<QCheckBox *>(u"CheckBox_XP"_s)->isChecked());
        QFile::remove(path);
        Txsd w;
        QVERIFY(!w.findChild<QCheckBox *>(u"CheckBox_XP"_s)->isChecked());
        // The message names the full path in the platform's own notation, so the shop can see
        // which file to restore.
        QCOMPARE(m_prompt->lastText(),
                 u"打印格式文件"_s + QDir::toNativeSeparators(path) + u"不存在！"_s);
    }

    // A screen of 1024 x 768 with the main window's menu and tool bar.
    void counterFitsASmallScreen() {
        Txsd w;
        // The minimum size hint is the least the layout can be squeezed to; above it the window
        // would not fit the screen. A height of 600 leaves 168 of the 768 for menu, tool bar and
        // frame.
        QVERIFY2(w.minimumSizeHint().width() <= 1024,
                 qPrintable(QString::number(w.minimumSizeHint().width())));
        QVERIFY(w.minimumSizeHint().height() <= 600);
    }

    // --- the till settings window
    // ------------------------------------------------------------------

    // A Default.ini written by an earlier version reads as it says and is written back with the
    // same keys and values, the held sales and the keys of other sections kept; the receipt
    // switch it did not know yet is added at its default.
    void tillSettingsKeepTheirKeys() {
        // Most values here differ from what a new till would have, so a key that is not read, or
        // is written back as its default, shows in the comparison.
        const QByteArray text =
            "[xsd]\r\nport=cups:pos80\r\n[sy]\r\nslcm=F\r\nhbsm=T\r\n"
            "sljian=F2\r\ncztm=F\r\nczbz=21,28\r\nczcd=2,6,4\r\nczlx=je\r\n"
            "qkxw=F\r\nqx=T\r\nxpkd=80\r\nqdqd=T\r\ndxs=F\r\ngdqd=F\r\n"
            "gdlb=X1|2024-05-06 10:00:00\r\n[dl]\r\nuser=ls\r\n";
        QFile f(ProgramFolder::file(u"Default.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        const TillSettings s = TillSettings::read();
        QCOMPARE(s.port, u"cups:pos80"_s);
        QVERIFY(!s.quantityPrefix && s.mergeRepeats && !s.scaleLabels && !s.askWalkInDebt);
        QVERIFY(s.drawer && s.initAndCut && !s.bigDisplay && !s.heldSales);
        QCOMPARE(s.quantityKey, u"F2"_s);
        // The list is 21,28, not a range, and must be written back in the same form.
        QCOMPARE(s.scale.flags, (QStringList{u"21"_s, u"28"_s}));
        QCOMPARE(TillSettings::lengthsText(s.scale), u"2,6,4"_s);
        QVERIFY(s.scale.value == ScaleLayout::Value::Price);
        QCOMPARE(int(s.receiptWidth), int(TillSettings::ReceiptWidth::Mm80));
        QVERIFY(s.write());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Line ends are evened out on both sides, so only keys, values and their order count. The
        // new key xpdy lands at the end of [sy], just before [dl].
        QCOMPARE(QString::fromUtf8(f.readAll()).replace(u"\r\n"_s, u"\n"_s),
                 QString::fromUtf8(text)
                     .replace(u"\r\n"_s, u"\n"_s)
                     .replace(u"[dl]"_s, u"xpdy=T\n[dl]"_s));
    }

    void tillSettingsAreSavedAndRefused() {
        Tsysz dialog(db());
        dialog.findChild<QLineEdit *>(u"DK"_s)->setText(u"tcp:192.168.1.50:9100"_s);
        dialog.findChild<QCheckBox *>(u"QX"_s)->setChecked(true);
        // The box starts ticked, as the key is not in the file yet; unticking it shows later that
        // the value is really saved.
        QVERIFY(dialog.findChild<QCheckBox *>(u"XPDY"_s)->isChecked());
        dialog.findChild<QCheckBox *>(u"XPDY"_s)->setChecked(false);
        dialog.findChild<QComboBox *>(u"XPKD"_s)->setCurrentIndex(1);
        dialog.findChild<QCheckBox *>(u"HBSM"_s)->setChecked(true);
        dialog.findChild<QLineEdit *>(u"CZBZ"_s)->setText(u"21-22"_s);
        dialog.findChild<QComboBox *>(u"CZLX"_s)->setCurrentIndex(1);
        // 2 + 5 + 6 is 13, one more than the 12 digits in front of the check digit, so saving must
        // be refused with a reason.
        dialog.findChild<QLineEdit *>(u"CZCD"_s)->setText(u"2,5,6"_s);
        QVERIFY(!dialog.save());
        QVERIFY(m_prompt->lastText().contains(u"合计12位"_s));
        // The dialog stays usable after the refusal: only this box is corrected, and the other
        // entries must still be there for the second save.
        dialog.findChild<QLineEdit *>(u"CZCD"_s)->setText(u"2,6,4"_s);
        QVERIFY(dialog.save());
        QCOMPARE(m_prompt->lastText(), u"保存成功！"_s);
        const TillSettings s = TillSettings::read();
        QCOMPARE(s.port, u"tcp:192.168.1.50:9100"_s);
        // The till and the document windows share one port, so a port saved here must be the one
        // the receipt printer uses.
        QCOMPARE(ReceiptPrinter::port(), s.port);
        QVERIFY(s.drawer && s.mergeRepeats && !s.receiptOnApproval);
        QCOMPARE(int(s.receiptWidth), int(TillSettings::ReceiptWidth::Mm58));
        QCOMPARE(s.scale.flags, (QStringList{u"21"_s, u"22"_s}));
        QCOMPARE(s.scale.codeLength, 6);
        QVERIFY(s.scale.value == ScaleLayout::Value::Price);
        // The test print goes to the port in the box.
        QVERIFY(dialog.testPrint());
        // The page has been handed over by the time testPrint returns, and nothing else was sent
        // before it, so saving the settings prints nothing.
        QCOMPARE(g_sent.size(), 1);
        QVERIFY(Gbk::decode(g_sent.first()).contains(u"收银打印测试"_s));
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_Counter)
#include "tst_Counter.moc"
