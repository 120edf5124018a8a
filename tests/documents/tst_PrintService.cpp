/*
 * Tests how a shop's documents, receipts and goods labels are printed, and how print formats are
 * chosen and stored. Report tests build a PrintJob, hand it to PrintService and compare the
 * outcome, the messages caught by ScriptedPrompt and the pages caught by a print sink. Receipt
 * tests go through ReceiptPrinter and compare exact bytes, mostly with a fake transport in place
 * of the port. The sink and the transport factory are static hooks shared by the whole program, so
 * they are set before printing and cleared after each test. Most tests open their own TestShop
 * first, then damage or remove a file, row or table to reach the failure paths.
 */
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/AccountSet.h"
#include "documents/printing/LabelPrint.h"
#include "documents/printing/PrintOptions.h"
#include "documents/printing/PrintService.h"
#include "documents/printing/ReceiptPrinter.h"
#include "documents/printing/TGG_DJ.h"
#include "documents/sales/TillPrinter.h"
#include "documents/sales/TillSettings.h"
#include "report/ReportEngine.h"
#include "reportui/ReportPreview.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

namespace {

// Records what would have gone to the receipt port.
class RecordingTransport final : public ReceiptTransport {
public:
    // Takes the list by pointer because ReceiptPrinter gets a new transport from the factory,
    // while the test has to read the bytes after that transport is gone.
    RecordingTransport(QList<std::pair<QString, QByteArray>> *sent, QString port, bool fail)
        : m_sent(sent), m_port(std::move(port)), m_fail(fail) {}
    // Stands in for the port: with fail set it writes the error text and records nothing,
    // otherwise it stores the port and the bytes as one entry. The size of the list is therefore
    // the number of successful sends. A failing send needs a non-null error pointer.
    bool send(const QByteArray &bytes, QString *error) override {
        if (m_fail) {
            *error = u"无法打开打印端口 /dev/usb/lp0：No such device"_s;
            return false;
        }
        m_sent->append({m_port, bytes});
        return true;
    }

private:
    // Not owned; the test's local list must outlive the transport.
    QList<std::pair<QString, QByteArray>> *m_sent;
    QString m_port;
    bool m_fail;
};

// One sold article whose figures agree: 2 at 2.75 makes 5.5, the same total that saleHeader()
// carries in ZJE. Tests that look for "5.50" or compare whole receipts depend on these values.
QList<QVariantMap> saleLines() {
    return {{{u"SPBM"_s, u"0001"_s},
             {u"SPMC"_s, u"可乐"_s},
             {u"SL"_s, 2.0},
             {u"DJ"_s, 2.75},
             {u"JE"_s, 5.5}}};
}

QVariantMap saleHeader() {
    return {{u"ID"_s, u"2024050600000001"_s},
            {u"KHMC"_s, u"张三"_s},
            {u"ZJE"_s, 5.5},
            {u"SS"_s, 10.0},
            {u"QK"_s, 0.0},
            {u"RQ"_s, QDate(2024, 5, 6)}};
}

// Closes every preview that opens while it lives, counting them (no timer outlives it).
class PreviewCloser final : public QObject {
public:
    // Filtering on the application object shows this class the events of widgets it has no pointer
    // to, such as a preview created deep inside PrintService::print(). The QApplication must
    // already exist.
    PreviewCloser() { qApp->installEventFilter(this); }
    ~PreviewCloser() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(PreviewCloser)
    int opened = 0;

protected:
    // Counts a preview at its Show event and queues the close, so that the window finishes showing
    // before it is closed. Without the close, a modal preview would block the test for good.
    // Returning false lets the event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            if (auto *preview = qobject_cast<ReportPreview *>(watched)) {
                ++opened;
                QMetaObject::invokeMethod(preview, &QWidget::close, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

}  // namespace

// Qt Test runs each private slot as a test, except init(), cleanup() and the slots ending in
// _data, which supply rows to the slot of the same name. init() and cleanup() run around every
// row, so m_printed holds just the reports of the current row.
class tst_PrintService : public QObject {
    Q_OBJECT

    QList<PreparedReport> m_printed;

private Q_SLOTS:
    // Installs a sink that keeps a copy of each prepared report and returns true, which
    // PrintService takes as a successful print. Tests that need a failing printer, or none,
    // replace this sink after init() has run.
    void init() {
        m_printed.clear();
        ReportEngine::setPrintSink([this](const PreparedReport &r, QString *) {
            m_printed.append(r);
            return true;
        });
    }
    // The sink captures this, and the receipt factories capture lists local to a test. Clearing
    // both here, and not at the end of the tests, also covers a test that a failed QVERIFY leaves
    // early.
    void cleanup() {
        ReportEngine::setPrintSink({});
        ReceiptTransport::setFactory({});
    }

    // Follows a direct print from the stored format name to the text on the page, using the
    // template that installDefaultFiles() provides.
    void directPrintThroughDefaultTemplate() {
        TestShop shop;
        AccountSet::installDefaultFiles();
        // The shop's name is not part of the job. Finding it on the page later proves that the
        // report reads it from bm_gsxx.
        shop.db().exec(u"update bm_gsxx set GSMC=?"_s, {u"好邻居超市"_s});
        ScriptedPrompt prompt;
        PrintService service(shop.db());
        // The fallback text matches no file name, so a failed read cannot pass for a real or an
        // empty name. Other tests use it in the same way.
        QCOMPARE(service.templateFile(u"xsd"_s).valueOr(u"<读取失败>"_s), u"xsd.frf"_s);
        PrintJob job;
        job.code = u"xsd"_s;
        job.header = saleHeader();
        job.rows = saleLines();
        job.mode = PrintMode::Direct;
        QCOMPARE(service.print(job), PrintService::Printed);
        QCOMPARE(prompt.texts(), QStringList{u"打印成功"_s});
        QCOMPARE(prompt.last().caption, Prompt::appTitle());
        QCOMPARE(m_printed.size(), 1);
        const QString page = m_printed.first().describe();
        QVERIFY2(page.contains(u"好邻居超市"_s), qPrintable(page));
        QVERIFY(page.contains(u"单号：2024050600000001"_s));
        QVERIFY(page.contains(u"客户：张三"_s));
        QVERIFY(page.contains(u"可乐"_s));
        // The 5.5 of the job has to appear with two decimals.
        QVERIFY(page.contains(u"5.50"_s));
    }

    // Both rows leave the code rkd with a gg_dj row but without a usable file: one names a file
    // that is not there, the other names none.
    void missingTemplatePrintsEmptyReport_data() {
        QTest::addColumn<QString>("dz");
        QTest::newRow("file missing") << u"gone.frf"_s;
        QTest::newRow("no file named") << QString();
    }
    // A missing template is not an error for a document: the job counts as printed, the success
    // message appears and the sink gets one page without items. Compare
    // damagedTemplatePrintsNothing(), where the file exists but cannot be parsed and nothing is
    // printed.
    void missingTemplatePrintsEmptyReport() {
        QFETCH(QString, dz);
        TestShop shop;
        shop.db().exec(u"update gg_dj set DZ=? where dm=?"_s, {dz, u"rkd"_s});
        ScriptedPrompt prompt;
        PrintJob job;
        job.code = u"rkd"_s;
        job.rows = saleLines();
        job.mode = PrintMode::Direct;
        QCOMPARE(PrintService(shop.db()).print(job), PrintService::Printed);
        QCOMPARE(prompt.texts(), QStringList{u"打印成功"_s});
        QCOMPARE(m_printed.size(), 1);
        QCOMPARE(m_printed.first().pageCount(), 1);
        QVERIFY(m_printed.first().pages.first().items.isEmpty());
    }

    // With requireFormat set, a code without a gg_dj row gives NoFormat, with no message and
    // nothing printed. The silence matters because the caller is expected to go on with its own
    // table, so nothing has failed for the operator.
    void queryWindowsFallBackWithoutFormat() {
        TestShop shop;
        shop.db().exec(u"delete from gg_dj where dm=?"_s, {u"bb_xsd"_s});
        ScriptedPrompt prompt;
        PrintJob job;
        job.code = u"bb_xsd"_s;
        job.requireFormat = true;
        QCOMPARE(PrintService(shop.db()).print(job), PrintService::NoFormat);
        QVERIFY(prompt.messages().isEmpty());
        QVERIFY(m_printed.isEmpty());
    }

    // Replaces the sink from init() with one that refuses the job. The text the sink puts in error
    // must be the one message shown, so a refused print is never followed by "打印成功".
    void printerFailureIsShownNotSuccess() {
        TestShop shop;
        ReportEngine::setPrintSink([](const PreparedReport &, QString *error) {
            *error = u"没有可用的打印机"_s;
            return false;
        });
        ScriptedPrompt prompt;
        PrintJob job;
        job.code = u"xsd"_s;
        job.mode = PrintMode::Direct;
        QCOMPARE(PrintService(shop.db()).print(job), PrintService::Failed);
        QCOMPARE(prompt.texts(), QStringList{u"没有可用的打印机"_s});
    }

    // The preview is modal; closing it without printing prints nothing and says nothing.
    void previewClosedWithoutPrintingSaysNothing() {
        TestShop shop;
        AccountSet::installDefaultFiles();
        ScriptedPrompt prompt;
        // No preview can report -1 pages, so this value surviving to the checks shows that the
        // modal window was not a ReportPreview.
        int pages = -1;
        QString found;
        // Must be arranged before print(), because print() does not return while the modal preview
        // is open. The callback closes whatever window it is given, even an unexpected one, so
        // that a wrong window makes the test fail instead of hang.
        whenModal([&](QWidget *w) {
            auto *preview = qobject_cast<ReportPreview *>(w);
            if (preview) {
                pages = preview->pageCount();
                found = preview->findNext(u"可乐"_s) ? u"yes"_s : u"no"_s;
            }
            w->close();
        });
        PrintJob job;
        job.code = u"xsd"_s;
        job.header = saleHeader();
        job.rows = saleLines();
        // The job sets no mode, so this also fixes that a PrintJob opens the preview unless Direct
        // is asked for.
        QCOMPARE(PrintService(shop.db()).print(job), PrintService::NotPrinted);
        QCOMPARE(pages, 1);
        QCOMPARE(found, u"yes"_s);
        QCOMPARE(prompt.texts(), QStringList{});
        QVERIFY(m_printed.isEmpty());  // printing from the preview is the operator's choice
    }

    // A damaged template prints nothing and says why; a list falls back to its table, saying so.
    void damagedTemplatePrintsNothing_data() {
        // The enums travel as int because a test data column needs a type known to Qt's meta-type
        // system; the test casts them back.
        QTest::addColumn<bool>("requireFormat");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("outcome");
        QTest::newRow("document, direct")
            << false << int(PrintMode::Direct) << int(PrintService::Failed);
        QTest::newRow("document, preview")
            << false << int(PrintMode::Preview) << int(PrintService::Failed);
        QTest::newRow("list: the table instead")
            << true << int(PrintMode::Preview) << int(PrintService::NoFormat);
    }
    void damagedTemplatePrintsNothing() {
        QFETCH(bool, requireFormat);
        QFETCH(int, mode);
        QFETCH(int, outcome);
        TestShop shop;
        AccountSet::installDefaultFiles();
        {
            // The inner block closes the file, and so flushes it, before the template is read.
            QFile f(ProgramFolder::file(u"PrintFormat/xsd.frf"_s));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // JSON that breaks off inside the bands array. The file exists and can be read but not
            // parsed, which sets this case apart from a missing template.
            f.write("{ \"format\": \"qimora-report\", \"bands\": [");
        }
        ScriptedPrompt prompt;
        PreviewCloser previews;
        PrintJob job;
        job.code = u"xsd"_s;
        job.header = saleHeader();
        job.rows = saleLines();
        job.mode = PrintMode(mode);
        job.requireFormat = requireFormat;
        // The expected warning has to be announced before the call that logs it. Qt Test also
        // fails the test if the warning never comes, so this line checks the log as well as
        // silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"xsd.frf.*damaged"_s));
        QCOMPARE(int(PrintService(shop.db()).print(job)), outcome);
        QCOMPARE(prompt.messages().size(), 1);
        QVERIFY2(prompt.lastText().startsWith(u"打印格式文件已损坏："_s),
                 qPrintable(prompt.lastText()));
        QVERIFY(prompt.lastText().contains(u"xsd.frf"_s));
        // Only a list has a table to fall back to, so the word for it must be present exactly when
        // requireFormat is set.
        QCOMPARE(prompt.lastText().contains(u"表格"_s), requireFormat);
        QVERIFY(!prompt.saw(u"打印成功"_s));
        QVERIFY(m_printed.isEmpty());
        QCOMPARE(previews.opened, 0);
    }

    // A print format or company row that cannot be read is no missing format: nothing is
    // printed and the reason is shown; a list says it prints as a table instead.
    void unreadableFormatOrCompanyPrintsNothing_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("requireFormat");
        QTest::addColumn<int>("outcome");
        QTest::newRow("formats, document") << u"gg_dj"_s << false << int(PrintService::Failed);
        QTest::newRow("formats, list") << u"gg_dj"_s << true << int(PrintService::NoFormat);
        QTest::newRow("company, document") << u"bm_gsxx"_s << false << int(PrintService::Failed);
    }
    void unreadableFormatOrCompanyPrintsNothing() {
        QFETCH(QString, table);
        QFETCH(bool, requireFormat);
        QFETCH(int, outcome);
        TestShop shop;
        AccountSet::installDefaultFiles();
        // The table name is joined into the SQL because a bound parameter can stand for a value
        // but not for an identifier.
        shop.db().exec(u"DROP TABLE "_s + table);
        ScriptedPrompt prompt;
        PreviewCloser previews;
        PrintJob job;
        job.code = u"xsd"_s;
        job.header = saleHeader();
        job.rows = saleLines();
        job.mode = PrintMode::Direct;
        job.requireFormat = requireFormat;
        QCOMPARE(int(PrintService(shop.db()).print(job)), outcome);
        QCOMPARE(prompt.messages().size(), 1);
        // The fixed heading is 6 characters long: five for "读取失败！" and one for the line break. A
        // size above 6 means that a reason follows it.
        QVERIFY2(prompt.lastText().startsWith(u"读取失败！\n"_s) && prompt.lastText().size() > 6,
                 qPrintable(prompt.lastText()));
        QCOMPARE(prompt.lastText().endsWith(u"改为按表格打印。"_s), requireFormat);
        QVERIFY(m_printed.isEmpty());
        QCOMPARE(previews.opened, 0);
        const Result<QString> file = PrintService(shop.db()).templateFile(u"xsd"_s);
        // Dropping bm_gsxx stops the print but leaves the format name readable, so templateFile()
        // fails just for the gg_dj rows. A failed read must come back as a failure, not as an
        // empty name.
        QCOMPARE(file.ok(), table != u"gg_dj"_s);
        if (!file)
            QVERIFY(!file.failure().ok && file.failure().text.startsWith(u"读取失败！"_s));
    }

    // Without any printer a direct print opens the preview (its PDF) instead; that is said once
    // in a run of the program, not at every approval.
    void noPrinterOffersThePreviewOnce() {
        TestShop shop;
        AccountSet::installDefaultFiles();
        // While a sink is set it takes the print, so the one from init() has to go before the real
        // printer path can be tested.
        ReportEngine::setPrintSink({});
        if (ReportEngine::printerAvailable())
            QSKIP("this machine has a default printer");
        // The notice is remembered for the whole run of the program. Without this reset, an
        // earlier print without a printer would use it up and the count below would be 0.
        PrintService::resetNoPrinterNotice();
        ScriptedPrompt prompt;
        PreviewCloser previews;
        for (int i = 0; i < 2; ++i) {
            PrintJob job;
            job.code = u"rkd"_s;
            job.rows = saleLines();
            job.mode = PrintMode::Direct;
            // One call covers one message, so it is repeated in each pass: the log gets the
            // warning both times although the operator sees the notice once.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no printer for rkd"_s));
            QCOMPARE(PrintService(shop.db()).print(job), PrintService::NotPrinted);
        }
        QCOMPARE(previews.opened, 2);
        QCOMPARE(prompt.messages().size(), 1);
        QVERIFY(prompt.lastText().startsWith(u"没有可用的打印机"_s));
    }

    // Follows the options through Default.ini from one window to the next. Values pass between
    // windows through the file alone: each read() makes an independent copy, and nothing is shared
    // until write().
    void optionsSharedBetweenWindows() {
        TestShop shop;
        // Nothing stored: every box is ticked.
        PrintOptions first = PrintOptions::read();
        QVERIFY(first.noPreview && first.printOnApprove && first.receipt);
        // The sales return closes with "不预览直接打印" unticked ...
        PrintOptions salesReturn = PrintOptions::read();
        salesReturn.noPreview = false;
        salesReturn.receipt = false;  // not its key: not written
        // Without an argument, write() leaves the receipt option out. The next read() therefore
        // gives noPreview false, as written, but receipt still true.
        salesReturn.write();
        // ... and the sales window opened afterwards reads it.
        const PrintOptions sales = PrintOptions::read();
        QVERIFY(!sales.noPreview);
        QVERIFY(sales.printOnApprove);
        QVERIFY(sales.receipt);
        PrintOptions s = sales;
        s.receipt = false;
        // With true, the receipt option is written as well.
        s.write(true);
        const IniFile ini(ProgramFolder::file(u"Default.ini"_s));
        // Traces the fields to their keys, stored as "T" or "F": noPreview false gives yl=F,
        // printOnApprove true gives skdy=T, and receipt false gives gdxp=F.
        QCOMPARE(ini.value(u"xsd"_s, u"yl"_s), u"F"_s);
        QCOMPARE(ini.value(u"xsd"_s, u"skdy"_s), u"T"_s);
        QCOMPARE(ini.value(u"xsd"_s, u"gdxp"_s), u"F"_s);
    }

    // An empty port means that the test writes no port key at all, which must lead to LPT1. A name
    // with the cups: prefix must reach the transport unchanged.
    void receiptGoesToPort_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << QString() << u"LPT1"_s;
        QTest::newRow("cups") << u"cups:pos58"_s << u"cups:pos58"_s;
    }
    void receiptGoesToPort() {
        QFETCH(QString, port);
        QFETCH(QString, expected);
        TestShop shop;
        AccountSet::installDefaultFiles();
        if (!port.isEmpty()) {
            IniFile ini(ProgramFolder::file(u"Default.ini"_s));
            ini.setValue(u"xsd"_s, u"port"_s, port);
            // The print below reads the port from the file, so the new value has to be on disk
            // first.
            ini.save();
        }
        QList<std::pair<QString, QByteArray>> sent;
        // Captures sent by reference, so it may be used only while this test runs; cleanup()
        // removes it.
        ReceiptTransport::setFactory([&](const QString &p) {
            return std::make_unique<RecordingTransport>(&sent, p, false);
        });
        QString error;
        QVERIFY2(ReceiptPrinter::print(saleHeader(), saleLines(), &error), qPrintable(error));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first, expected);
        const QByteArray bytes = sent.first().second;
        // The text must stand between the opening pair FS & and the closing pair FS . whatever the
        // layout says.
        QVERIFY(bytes.startsWith("\x1C\x26"));
        QVERIFY(bytes.endsWith("\x1C\x2E"));
        QVERIFY(bytes.contains("2024050600000001"));
        QVERIFY(bytes.contains("000"));  // the signed-in operator's code
    }

    // A character the receipt printer cannot print (outside GBK) prints as one "?": the line keeps
    // its width and the cashier sees that something is missing.
    void charactersOutsideGbkPrintAsQuestionMarks() {
        TestShop shop;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"r.piv"_s);
        {
            // The file must be closed before build() opens it by path, hence the inner block.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                u"[Title]\nCount=1\nT0=[khmc]|\n[Data]\nCount=1\nD0=[spmc,12]|[sl,3]\n"_s.toUtf8());
        }
        ReceiptOptions options;
        options.layoutPath = path;
        const QList<QVariantMap> lines{{{u"SPMC"_s, u"Häagen-Dazs"_s}, {u"SL"_s, 1.0}},
                                       {{u"SPMC"_s, u"𠮷野家"_s}, {u"SL"_s, 2.0}}};
        const QByteArray bytes = ReceiptPrinter::build({{u"KHMC"_s, u"Zoë"_s}}, lines, 0, options);
        // Widths count GBK bytes, with Chinese characters as two. "H?agen-Dazs" is 11 bytes and
        // gets one space to fill 12; "?野家" is 1 + 4 = 5 bytes and gets seven. The character 𠮷
        // takes two UTF-16 units but must still become a single question mark, or the columns
        // after it would shift.
        QCOMPARE(bytes, QByteArray("\x1C\x26") +
                            Gbk::encode(u"Zo?|\r\nH?agen-Dazs |  1\r\n?野家       |  2\r\n"_s) +
                            QByteArray("\x1C\x2E"));
    }

    // A new program folder gets the 58 mm receipt: the shop's name, the change, the cashier's
    // name, nothing wider than 32 columns. A folder that has its own layout keeps it.
    void newFolderGetsThe58mmReceipt() {
        TestShop shop;
        shop.db().exec(u"update bm_gsxx set GSMC=?"_s, {u"好邻居超市"_s});
        AccountSet::installDefaultFiles();
        QVariantMap header = saleHeader();
        header.insert(u"ZL"_s, 4.5);
        const TillSettings till = TillSettings::read();
        QCOMPARE(int(till.receiptWidth), int(TillSettings::ReceiptWidth::Layout));
        const QByteArray bytes =
            ReceiptPrinter::build(header, saleLines(), 0,
                                  TillPrinter::receiptOptions(till, {u"好邻居超市"_s, u"王五"_s}));
        // Takes off the two framing bytes at each end, which are not printed and would otherwise
        // count towards the width of the first and last lines.
        const QByteArray body = bytes.mid(2, bytes.size() - 4);
        // Splitting at the line feed leaves a carriage return on each line, so it is cut off
        // before measuring. The size is in GBK bytes, which equal printed columns because a
        // Chinese character takes two of both.
        for (const QByteArray &line : body.split('\n'))
            QVERIFY2(line.chopped(line.endsWith('\r') ? 1 : 0).size() <= 32, line.constData());
        const QString text = Gbk::decode(body);
        QVERIFY2(text.contains(u"好邻居超市"_s), qPrintable(text));
        QVERIFY(text.contains(u"收银员:王五"_s));
        // The label fills 9 columns, four Chinese characters and a colon, and the amount fills 4.
        // The 19 spaces between them push the amount to the right edge of the 32 columns.
        QVERIFY(text.contains(u"找零金额:"_s + QString(32 - 9 - 4, u' ') + u"4.50"_s));

        QFile own(ReceiptPrinter::layoutPath());
        QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write("[Title]\nCount=1\nT0=OWN\n");
        own.close();
        // The second installation finds a layout already there and must leave it byte for byte as
        // it was.
        AccountSet::installDefaultFiles();
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("[Title]\nCount=1\nT0=OWN\n"));
    }

    // The transport fails on purpose. print() must return false and hand on the transport's error
    // text unchanged.
    void receiptFailureShowsError() {
        TestShop shop;
        AccountSet::installDefaultFiles();
        QList<std::pair<QString, QByteArray>> sent;
        ReceiptTransport::setFactory(
            [&](const QString &p) { return std::make_unique<RecordingTransport>(&sent, p, true); });
        QString error;
        QVERIFY(!ReceiptPrinter::print(saleHeader(), saleLines(), &error));
        QCOMPARE(error, u"无法打开打印端口 /dev/usb/lp0：No such device"_s);
    }

    // Uses the real transports. A plain path is opened as a device, so an ordinary file can play
    // the printer and show that the bytes arrive unaltered, while a path in a folder that does not
    // exist fails to open. The tcp: form must fail with the host and port in the message.
    void realTransportReportsUnwritableDevice() {
        QTemporaryDir dir;
        QString error;
        auto t = ReceiptTransport::forPort(dir.filePath(u"no/such/lp0"_s));
        QVERIFY(!t->send("x", &error));
        QVERIFY(error.contains(u"no/such/lp0"_s));
        const QString file = dir.filePath(u"lp0"_s);
        QVERIFY(ReceiptTransport::forPort(file)->send("\x1C\x26hello", &error));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x1C\x26hello"));
        QVERIFY(!ReceiptTransport::forPort(u"tcp:127.0.0.1:1"_s)->send("x", &error));
        QVERIFY(error.contains(u"127.0.0.1:1"_s));
    }

    // A layout that is missing, unreadable or holds no line prints nothing and says why, instead
    // of an empty slip reported as printed.
    void receiptLayoutThatCannotPrintSaysWhy_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << u"不存在或无法读取"_s;
        // A well-formed layout with no lines and a file that is no layout at all end in the same
        // reason: neither yields anything to print.
        QTest::newRow("no lines") << QByteArray("[Title]\nCount=0\n[Data]\nCount=0\n")
                                  << u"没有任何打印行"_s;
        QTest::newRow("another file") << QByteArray("hello, not a layout") << u"没有任何打印行"_s;
    }
    void receiptLayoutThatCannotPrintSaysWhy() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        TestShop shop;
        AccountSet::installDefaultFiles();
        // installDefaultFiles() has just provided a good layout. It is removed so that each row
        // starts without one, and the row's content, if it has some, takes its place.
        QFile::remove(ReceiptPrinter::layoutPath());
        if (!content.isEmpty()) {
            QFile f(ReceiptPrinter::layoutPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QList<std::pair<QString, QByteArray>> sent;
        ReceiptTransport::setFactory([&](const QString &p) {
            return std::make_unique<RecordingTransport>(&sent, p, false);
        });
        // The same reason must reach both the log, checked here, and the error text, checked at
        // the end.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(reason));
        QString error;
        QVERIFY(!ReceiptPrinter::print(saleHeader(), saleLines(), &error));
        QVERIFY(sent.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // One builder makes every receipt: the document windows' (the layout's own names, FS & ...
    // FS . alone) and the till's (its names put in first and never read as the layout's, ESC @
    // before and GS V after when asked), each to the port its options name.
    void receiptBytesFollowTheOptions_data() {
        QTest::addColumn<bool>("extras");
        QTest::addColumn<bool>("initAndCut");
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray on("\x1C\x26", 2);
        const QByteArray off("\x1C\x2E", 2);
        const QByteArray init("\x1B\x40", 2);
        // The length is given because the last byte is zero. Built from the literal alone, the
        // QByteArray would stop before it and the expected cut would be one byte short.
        const QByteArray cut("\x1D\x56\x42\x00", 4);
        // From D0, "可乐" is 4 bytes padded on the right to 6, and the quantity is padded on the
        // left to 3. From F0, 5.50 is padded on the left to 8. Text is set left and numbers right.
        const QByteArray goods = Gbk::encode(u"可乐    2\r\n    5.50\r\n"_s);
        // Without extras the till's names are unknown to the layout, so each prints as its own
        // name, and without padding to the stated width.
        QTest::newRow("document receipt")
            << false << false << QString() << QString()
            << on + Gbk::encode(u"gsmc\r\nczymc|zl|2024050600000001\r\n"_s) + goods + off;
        QTest::newRow("till receipt")
            << true << true << u"好邻居超市"_s << u"cups:pos58"_s
            << init + on + Gbk::encode(u"好邻居超市\r\n张三  |  4.50|2024050600000001\r\n"_s) +
                   goods + off + cut;
        // A shop name may itself contain brackets. They are turned into full-width ones when the
        // name is put in, so that "[id]" inside it is not replaced by the document number.
        QTest::newRow("till names stay text")
            << true << false << u"[id]超市"_s << QString()
            << on + Gbk::encode(u"［id］超市\r\n张三  |  4.50|2024050600000001\r\n"_s) + goods +
                   off;
        QTest::newRow("framing alone")
            << false << true << QString() << QString()
            << init + on + Gbk::encode(u"gsmc\r\nczymc|zl|2024050600000001\r\n"_s) + goods + off +
                   cut;
    }
    void receiptBytesFollowTheOptions() {
        QFETCH(bool, extras);
        QFETCH(bool, initAndCut);
        QFETCH(QString, shopName);
        QFETCH(QString, port);
        QFETCH(QByteArray, expected);
        TestShop shop;
        const QString layout = ProgramFolder::file(u"PrintFormat/till.piv"_s);
        // This test does not call installDefaultFiles(), so the folder for the layout may not
        // exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(layout).path()));
        QFile f(layout);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "[Title]\nCount=2\nT0=[gsmc]\nT1=[czymc,6]|[zl,6]|[id]\n"
            "[Data]\nCount=1\nD0=[spmc,6][sl,3]\n[Footer]\nCount=1\nF0=[zje,8]\n");
        f.close();
        ReceiptOptions options;
        options.layoutPath = layout;
        // Leaving extras unset is what makes a document receipt; it is not the same as setting it
        // with empty names.
        if (extras)
            options.extras = ReceiptExtras{shopName, u"张三"_s};
        options.initAndCut = initAndCut;
        options.port = port;
        QVariantMap header = saleHeader();
        // The header carries ZL in all rows, even those where the receipt is expected to show the
        // bare word "zl". The amount is thus used only when extras are set.
        header.insert(u"ZL"_s, 4.5);
        QCOMPARE(ReceiptPrinter::build(header, saleLines(), 0, options), expected);

        QList<std::pair<QString, QByteArray>> sent;
        ReceiptTransport::setFactory([&](const QString &p) {
            return std::make_unique<RecordingTransport>(&sent, p, false);
        });
        QString error;
        // Runs the same input through print() to show that the bytes sent are the ones build()
        // returns, with the init and cut bytes in the same single send.
        QVERIFY2(ReceiptPrinter::print(header, saleLines(), &error, 0, options),
                 qPrintable(error));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first, port.isEmpty() ? u"LPT1"_s : port);
        QCOMPARE(sent.first().second, expected);
    }

    // checkLayout() looks for the layout without printing: it warns with the full path when the
    // file is missing and stays silent once it is there. The second half also shows that
    // installDefaultFiles() puts a missing layout back.
    void missingReceiptLayoutWarns() {
        TestShop shop;
        QFile::remove(ReceiptPrinter::layoutPath());
        ScriptedPrompt prompt;
        QVERIFY(!ReceiptPrinter::checkLayout());
        const PromptRequest r = prompt.last();
        QCOMPARE(r.caption, u"提示："_s);
        QCOMPARE(r.icon, QMessageBox::Warning);
        QCOMPARE(r.text, u"打印格式文件"_s + ReceiptPrinter::layoutPath() + u"不存在！"_s);
        AccountSet::installDefaultFiles();
        prompt.clear();
        QVERIFY(ReceiptPrinter::checkLayout());
        QVERIFY(prompt.messages().isEmpty());
    }

    void formatDialogSavesRows() {
        TestShop shop;
        ScriptedPrompt prompt;
        ScriptedFiles files;
        TGG_DJ dialog(shop.db(), u"xsd"_s);
        QCOMPARE(dialog.windowTitle(), u"打印格式设置"_s);
        QVERIFY(dialog.findChild<QToolButton *>(u"SpeedButton1"_s));
        QCOMPARE(dialog.findChild<QToolButton *>(u"SpeedButton2"_s)->text(), u"设计"_s);
        QCOMPARE(dialog.findChild<QToolButton *>(u"SpeedButton4"_s)->text(), u"保存"_s);
        QTableWidget *grid = dialog.grid();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 1)->text(), u"xsd.frf"_s);
        // The answer must be waiting before chooseFile() asks for it. It is a full path, yet the
        // grid must keep just the file name, since templates are looked up in the PrintFormat
        // folder.
        files.answer(ProgramFolder::file(u"PrintFormat/小票格式.frf"_s));
        grid->setCurrentCell(0, 1);
        dialog.chooseFile();
        QCOMPARE(files.requests().first().caption, u"选择打印格式"_s);
        QCOMPARE(grid->item(0, 1)->text(), u"小票格式.frf"_s);
        QVERIFY(dialog.isModified());
        // Closing asks; Cancel stays.
        dialog.show();
        // Cancel must leave the window open with its change unsaved; the explicit save further
        // down relies on that.
        prompt.answer(QMessageBox::Cancel);
        dialog.close();
        QCOMPARE(prompt.lastText(), u"当前还没有保存，是否现在保存？"_s);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.save());
        QCOMPARE(prompt.lastText(), u"保存成功！"_s);
        QCOMPARE(PrintService(shop.db()).templateFile(u"xsd"_s).valueOr(u"<读取失败>"_s),
                 u"小票格式.frf"_s);
        // The dialog shows the row of its own code alone, so saving must not remove the rows of
        // other codes.
        QCOMPARE(shop.db().scalar(u"select count(*) from gg_dj where dm=?"_s, {u"xtd"_s}).toInt(),
                 1);
        prompt.clear();
        // After a successful save the dialog no longer counts as modified, so closing it asks
        // nothing.
        dialog.close();
        QVERIFY(prompt.messages().isEmpty());
    }

    // A list that cannot be read says why and saves nothing over the rows it could not show;
    // a save that fails says why.
    void formatDialogSaysWhyItCannotReadOrSave() {
        TestShop shop;
        Database &db = shop.db();
        ScriptedPrompt prompt;
        // Loaded while the table still exists, so this dialog tests a failing save. The second
        // dialog is opened after the rename and tests a failing read.
        TGG_DJ shown(db, u"xsd"_s);
        QCOMPARE(shown.grid()->rowCount(), 1);
        db.exec(u"ALTER TABLE gg_dj RENAME TO gg_dj_kept"_s);
        QVERIFY(!shown.save());
        QVERIFY2(prompt.lastText().startsWith(u"保存失败！\n"_s) && prompt.lastText().size() > 6,
                 qPrintable(prompt.lastText()));

        prompt.clear();
        TGG_DJ unread(db, u"xsd"_s);
        QCOMPARE(prompt.messages().size(), 1);
        QVERIFY2(prompt.lastText().startsWith(u"读取失败！\n"_s) && prompt.lastText().size() > 6,
                 qPrintable(prompt.lastText()));
        QCOMPARE(unread.grid()->rowCount(), 0);
        // The table is back before the second dialog saves, so the database itself no longer
        // stands in the way. The refusal must come from the dialog remembering that its list was
        // never read.
        db.exec(u"ALTER TABLE gg_dj_kept RENAME TO gg_dj"_s);
        QVERIFY(unread.addFormat());
        unread.grid()->item(0, 1)->setText(u"other.frf"_s);
        QVERIFY(!unread.save());
        // The other form of save() must refuse too, and the stored name must still be the old one
        // afterwards.
        QVERIFY(!unread.save(true));
        QCOMPARE(PrintService(db).templateFile(u"xsd"_s).valueOr(u"<读取失败>"_s), u"xsd.frf"_s);
    }

    // A code without a gg_dj row gets one by "增加"; a second one is refused (DM is the key);
    // "删除" asks and removes it.
    void formatDialogAddsAndDeletesTheCodesRow() {
        TestShop shop;
        ScriptedPrompt prompt;
        const QString code = u"bb_new"_s;
        {
            TGG_DJ dialog(shop.db(), code);
            QCOMPARE(dialog.grid()->rowCount(), 0);
            QVERIFY(dialog.addFormat());
            QVERIFY(!dialog.addFormat());
            QCOMPARE(dialog.grid()->rowCount(), 1);
            QVERIFY(dialog.save(true));
        }
        PrintService service(shop.db());
        // A row added by addFormat() starts with a file name made from its code, here bb_new.frf.
        QCOMPARE(service.templateFile(code).valueOr(u"<读取失败>"_s), code + u".frf"_s);
        // The database refuses a second row for the code as well, independently of the check in
        // addFormat().
        QVERIFY_THROWS_EXCEPTION(
            DbError, shop.db().exec(u"insert into gg_dj (DM, MC, DZ) values (?, ?, ?)"_s,
                                    {code, u"x"_s, u"y.frf"_s}));
        TGG_DJ dialog(shop.db(), code);
        dialog.grid()->setCurrentCell(0, 0);
        // Answering No must keep the row, so that the Yes that follows still has one to delete.
        prompt.answer(QMessageBox::No);
        QVERIFY(!dialog.deleteCurrent());
        prompt.answer(QMessageBox::Yes);
        QVERIFY(dialog.deleteCurrent());
        QVERIFY(dialog.save(true));
        // A code without a row reads as an empty name and not as a failure; otherwise the fallback
        // text would appear here.
        QCOMPARE(service.templateFile(code).valueOr(u"<读取失败>"_s), QString());
    }

    // Labels of a receipt: one per received piece (rounded up, capped) or one per article, with
    // the price of the chosen level; an article no longer in the goods list prints none.
    void labelsOfAReceipt_data() {
        QTest::addColumn<bool>("perPiece");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<double>("price");
        QTest::newRow("per piece, retail")
            << true << 0 << QStringList{u"可乐"_s, u"可乐"_s, u"可乐"_s, u"矿泉水"_s} << 3.0;
        QTest::newRow("per article, price two")
            << false << 2 << QStringList{u"可乐"_s, u"矿泉水"_s} << 2.5;
    }
    void labelsOfAReceipt() {
        QFETCH(bool, perPiece);
        QFETCH(int, level);
        QFETCH(QStringList, names);
        QFETCH(double, price);
        TestShop shop;
        Database &db = shop.db();
        db.exec(u"insert into bm_sp (BM, MC, TXM, DW, SCCJ, LSJ, SJ2) values (?,?,?,?,?,?,?)"_s,
                {u"01"_s, u"可乐"_s, u"6901234567892"_s, u"瓶"_s, u"杭州"_s, 3.0, 2.5});
        db.exec(u"insert into bm_sp (BM, MC, LSJ, SJ2) values (?,?,?,?)"_s,
                {u"02"_s, u"矿泉水"_s, 1.0, 0.8});
        const QString id = u"R001"_s;
        // Per piece, 2.5 is rounded up to 3 labels and 1 gives 1. Article 03 is not in bm_sp and a
        // quantity of 0 has nothing to label, so neither adds a label: four in all. Per article,
        // 01 and 02 get one each, although 02 stands on two lines.
        const QList<std::pair<QString, double>> lines{
            {u"01"_s, 2.5}, {u"02"_s, 1}, {u"03"_s, 4}, {u"02"_s, 0}};
        for (const auto &[article, sl] : lines)
            db.exec(u"insert into rkd_mx (ID, SPBM, SL) values (?, ?, ?)"_s, {id, article, sl});
        // Works in two steps: fromReceipt() turns the lines into articles with a number of copies,
        // and labelRows() looks the articles up and repeats each row that many times. Level 0
        // takes the price from LSJ, 3.0 here, and level 2 from SJ2, 2.5.
        const QList<QVariantMap> rows =
            LabelPrint::labelRows(db, LabelPrint::fromReceipt(db, id, perPiece), level);
        QStringList got;
        for (const QVariantMap &r : rows)
            got.append(r.value(u"SPMC"_s).toString());
        QCOMPARE(got, names);
        QCOMPARE(rows.first().value(u"JG"_s).toDouble(), price);
        QCOMPARE(rows.first().value(u"CD"_s).toString(), u"杭州"_s);
        QCOMPARE(rows.first().value(u"JGMC"_s).toString(), LabelPrint::priceLevels().at(level));
        // A mistyped quantity does not print thousands of labels.
        db.exec(u"update rkd_mx set SL = ? where SPBM = ?"_s, {100000, u"01"_s});
        QCOMPARE(LabelPrint::fromReceipt(db, id, true).first().copies, LabelPrint::kMaxCopies);
    }

    void labelDialogChoosesPiecesOrArticles() {
        TestShop shop;
        ScriptedPrompt prompt;
        shop.db().exec(u"insert into bm_sp (BM, MC, LSJ, SJ1) values (?,?,?,?)"_s,
                       {u"01"_s, u"可乐"_s, 3.0, 2.8});
        shop.db().exec(u"delete from gg_dj where dm=?"_s, {u"spbq"_s});  // an older account set
        // The first list is used for one label per article, the second for one per piece. The
        // dialog starts with pieces, hence 3 rows, and drops to 1 when the other button is chosen.
        TLabelPrint dialog(shop.db(), {{u"01"_s, 1}}, {{u"01"_s, 3}});
        QCOMPARE(dialog.windowTitle(), u"打印商品标签"_s);
        QVERIFY(dialog.findChild<QRadioButton *>(u"perPiece"_s)->isChecked());
        QCOMPARE(dialog.rows()->size(), 3);
        dialog.findChild<QRadioButton *>(u"perArticle"_s)->setChecked(true);
        // Level 1 takes SJ1, so the price becomes 2.8 instead of the retail 3.0.
        dialog.findChild<QComboBox *>(u"priceLevel"_s)->setCurrentIndex(1);
        const QList<QVariantMap> rows = *dialog.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"JG"_s).toDouble(), 2.8);
        dialog.print();  // the default printer, then the plain message
        QCOMPARE(m_printed.size(), 1);
        QCOMPARE(prompt.lastText(), u"打印成功"_s);
        // The spbq row was deleted above, so finding its name again shows that the dialog restores
        // a missing format by itself.
        QCOMPARE(PrintService(shop.db()).templateFile(u"spbq"_s).valueOr(u"<读取失败>"_s),
                 u"spbq.frf"_s);

        // A receipt not yet approved prints no labels.
        prompt.clear();
        // The false says that the receipt is not approved. The check comes before the lines
        // matter: this receipt has none, and the message is still the one about approval.
        printReceiptLabels(shop.db(), u"R1"_s, false, nullptr);
        QCOMPARE(prompt.texts(), QStringList{u"请先审核入库单，再打印商品标签。"_s});
    }

    // The shipped label templates: the roll prints a label a page, the A4 sheet 3 across and 8
    // down, each label in its own 70 mm column.
    void labelTemplatesLayLabelsOnTheSheet_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("pages");
        QTest::addColumn<double>("step");  // mm between the names of neighbouring labels
        // The roll has one label to a page, so there are no neighbours to measure; a step of 0
        // skips the column checks.
        QTest::newRow("40x30 roll") << u"spbq.frf"_s << 5 << 5 << 0.0;
        // A sheet holds 3 x 8 = 24 labels, so 25 is the smallest number that needs a second page.
        QTest::newRow("A4 3x8") << u"spbq_a4.frf"_s << 25 << 2 << 70.0;
    }
    void labelTemplatesLayLabelsOnTheSheet() {
        QFETCH(QString, file);
        QFETCH(int, labels);
        QFETCH(int, pages);
        QFETCH(double, step);
        ReportEngine engine;
        // Loads the template from the program's resources, so no shop or program folder is needed.
        QVERIFY(engine.loadTemplate(u":/PrintFormat/"_s + file));
        QList<QVariantMap> rows;
        for (int i = 0; i < labels; ++i)
            rows.append({{u"SPMC"_s, u"商品%1"_s.arg(i)},
                         {u"TXM"_s, u"6901234567892"_s},
                         {u"JG"_s, 3.5},
                         {u"DW"_s, u"瓶"_s},
                         {u"JGMC"_s, u"零售价"_s}});
        engine.data().setMasterRows(rows);
        const PreparedReport &r = engine.prepare();
        QCOMPARE(r.pageCount(), pages);
        QList<QPointF> names;
        for (const PreparedItem &pi : r.pages.first().items) {
            if (pi.text.startsWith(u"商品"_s))
                names.append(pi.rect.topLeft());
            // No item may reach past the page. The small tolerance absorbs rounding in the
            // added-up positions.
            QVERIFY(pi.rect.right() <= r.pageSize.width() + 1e-6);
            QVERIFY(pi.rect.bottom() <= r.pageSize.height() + 1e-6);
        }
        if (step > 0) {
            // The first page must be full, with 24 names. Items come row by row from left to
            // right, so names 0 and 1 are neighbours and name 3 is back in the first column, one
            // row down.
            QCOMPARE(names.size(), 24);
            QCOMPARE(names[1].x() - names[0].x(), step);
            QCOMPARE(names[3].x(), names[0].x());  // the fourth label starts the next row
            QVERIFY(names[3].y() > names[0].y());
        }
        QVERIFY(r.find(u"¥3.50"_s).size() >= 1);
    }

    // templatePath() keeps the last part of the stored name and looks for it in PrintFormat, so a
    // DZ value with folders in it cannot lead to a file elsewhere.
    void folderPartOfFormatNameIsIgnored() {
        TestShop shop;
        shop.db().exec(u"update gg_dj set DZ=? where dm=?"_s, {u"../../etc/passwd"_s, u"xsd"_s});
        QCOMPARE(PrintService(shop.db()).templatePath(u"xsd"_s).valueOr(u"<读取失败>"_s),
                 ProgramFolder::file(u"PrintFormat/passwd"_s));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QIMORA_DUAL_ENGINE_TEST_MAIN(tst_PrintService)
#include "tst_PrintService.moc"
