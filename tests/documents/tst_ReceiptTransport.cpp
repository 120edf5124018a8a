/*
 * Checks how receipt bytes reach a printer over tcp:, through a cups: queue or through a device
 * path, and what the user is told when they don't. The tests get a transport from forPort(), call
 * send() and compare its result and the start of the error text. A thread plays the network
 * printer and a shell script named lp plays the print command. The network timeout and PATH belong
 * to the whole process, so both are put back after use.
 */
#include "documents/printing/ReceiptPrinter.h"

#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// A network receipt printer on the loopback: accepts one connection on its own thread and keeps
// every byte until the till hangs up (or, with `reads` false, never reads, like a printer whose
// buffer is full).
class FakePrinter {
public:
    // The server and its socket are created and used inside the thread, with blocking waits
    // instead of an event loop. The constructor returns only after the thread has reported its
    // port, so the printer is already listening by then.
    explicit FakePrinter(const QHostAddress &address, bool reads = true) {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        m_thread = std::thread([this, address, reads, &listening] {
            QTcpServer server;
            if (!server.listen(address, 0)) {
                // Port 0 stands for a failed listen; without a value here the constructor would
                // wait in port.get() forever.
                listening.set_value(0);
                return;
            }
            listening.set_value(server.serverPort());
            if (!server.waitForNewConnection(30000))
                return;
            QTcpSocket *peer = server.nextPendingConnection();
            if (!reads) {
                // Holds the connection open with its data unread until finish() releases the
                // semaphore. Returning earlier would destroy the server and its socket, and the
                // till would see a hang-up instead of a stall.
                m_stop.acquire();
                return;
            }
            // waitForReadyRead() also returns false when the till hangs up or 30 s pass, so
            // bytesAvailable() keeps data that came with it. The readAll() after the loop collects
            // what is left once the state is no longer connected.
            while (peer->state() == QAbstractSocket::ConnectedState &&
                   (peer->waitForReadyRead(30000) || peer->bytesAvailable() > 0))
                m_received += peer->readAll();
            m_received += peer->readAll();
        });
        m_port = port.get();
    }
    ~FakePrinter() { finish(); }
    Q_DISABLE_COPY_MOVE(FakePrinter)

    quint16 port() const { return m_port; }
    // Ends the thread and returns what it received. A reading printer ends when the till hangs up;
    // the release only matters to one that does not read. m_received is read after the join and so
    // needs no lock, and a second call skips the join.
    QByteArray finish() {
        if (m_thread.joinable()) {
            m_stop.release();
            m_thread.join();
        }
        return m_received;
    }

private:
    std::thread m_thread;
    QSemaphore m_stop;
    quint16 m_port = 0;
    QByteArray m_received;
};

// Builds exactly size bytes, which must be at least 4: a two-byte head, numbered lines that make
// lost or swapped blocks show up, and a two-byte tail. For 300 the lines are cut at 298, perhaps
// in mid-line, and the tail adds the last 2.
QByteArray receipt(qsizetype size) {
    QByteArray bytes("\x1C\x26");
    for (qsizetype i = 0; bytes.size() < size - 2; ++i)
        bytes += QByteArray::number(i) + "\r\n";
    bytes.truncate(size - 2);
    return bytes + "\x1C\x2E";
}

}  // namespace

class tst_ReceiptTransport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and data row, so the 300 ms of printerThatStopsReadingGivesUp() does
    // not stay in force for the next one.
    void cleanup() { ReceiptTransport::setNetworkTimeout(5000); }

    void networkPrinterGetsEveryByte_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("portName");  // %1 is the printer's port
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("one receipt") << u"127.0.0.1"_s << u"tcp:127.0.0.1:%1"_s << qsizetype(300);
        QTest::newRow("host name, spaces, upper case")
            << u"127.0.0.1"_s << u"  TCP:localhost:%1 "_s << qsizetype(300);
        QTest::newRow("more than the socket buffers hold")
            << u"127.0.0.1"_s << u"tcp:127.0.0.1:%1"_s << qsizetype(8 << 20);
        QTest::newRow("IPv6 in brackets") << u"::1"_s << u"tcp:[::1]:%1"_s << qsizetype(300);
    }
    void networkPrinterGetsEveryByte() {
        QFETCH(QString, address);
        QFETCH(QString, portName);
        QFETCH(qsizetype, size);
        // Braces, because with parentheses this line would declare a function.
        FakePrinter printer{QHostAddress(address)};
        if (printer.port() == 0)
            QSKIP("the loopback address cannot be listened on here");
        const QByteArray bytes = receipt(size);
        QString error;
        QVERIFY2(ReceiptTransport::forPort(portName.arg(printer.port()))->send(bytes, &error),
                 qPrintable(error));
        const QByteArray received = printer.finish();
        QCOMPARE(received.size(), bytes.size());
        QVERIFY(received == bytes);
    }

    void networkFailuresSayWhichPrinter_data() {
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QString>("says");
        QTest::newRow("nobody listens")
            << u"tcp:127.0.0.1:%1"_s << u"无法连接网络打印机 127.0.0.1:%1"_s;
        QTest::newRow("port is no number")
            << u"tcp:127.0.0.1:lp"_s << u"网络打印机地址无效：tcp:127.0.0.1:lp（"_s;
        QTest::newRow("port out of range")
            << u"tcp:127.0.0.1:70000"_s << u"网络打印机地址无效：tcp:127.0.0.1:70000（"_s;
        QTest::newRow("no host") << u"tcp::9100"_s << u"网络打印机地址无效：tcp::9100（"_s;
    }
    void networkFailuresSayWhichPrinter() {
        QFETCH(QString, portName);
        QFETCH(QString, says);
        // A port that was just free: listen, note it, close.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closed = probe.serverPort();
        probe.close();
        if (portName.contains(u"%1"_s)) {
            portName = portName.arg(closed);
            says = says.arg(closed);
        }
        QString error;
        QVERIFY(!ReceiptTransport::forPort(portName)->send("x", &error));
        QVERIFY2(error.startsWith(says), qPrintable(error));
    }

    // 64 MiB are far more than the socket buffers take, so writing stalls and send() has to give
    // up after the 300 ms set before it. The destructor of stuck then lets the printer thread go.
    void printerThatStopsReadingGivesUp() {
        FakePrinter stuck{QHostAddress::LocalHost, false};
        ReceiptTransport::setNetworkTimeout(300);
        QString error;
        QVERIFY(!ReceiptTransport::forPort(u"tcp:127.0.0.1:%1"_s.arg(stuck.port()))
                     ->send(receipt(64 << 20), &error));
        QVERIFY2(error.startsWith(u"向网络打印机 127.0.0.1:%1 发送失败"_s.arg(stuck.port())),
                 qPrintable(error));
    }

    void devicePortFailuresTellWhatToDo_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("says");
        QTest::newRow("printer unplugged")
            << false << false << QString() << u"找不到打印端口 /dev/usb/lp0：请检查小票打印机"_s;
        QTest::newRow("user not in lp")
            << true << false << u"lp"_s
            << u"没有写入 /dev/usb/lp0 的权限：请把用户加入 lp 组后重新登录"_s;
        QTest::newRow("device of another group")
            << true << false << u"dialout"_s
            << u"没有写入 /dev/usb/lp0 的权限：请把用户加入 dialout 组后重新登录"_s;
        // Joining the root group is not given as advice; the text sends the user to the
        // administrator instead.
        QTest::newRow("device of root only")
            << true << false << u"root"_s
            << u"没有写入 /dev/usb/lp0 的权限：请让系统管理员把该设备交给 lp 组"_s;
        QTest::newRow("other reason")
            << true << true << u"lp"_s << u"无法打开打印端口 /dev/usb/lp0：Device busy"_s;
    }
    void devicePortFailuresTellWhatToDo() {
        QFETCH(bool, exists);
        QFETCH(bool, writable);
        QFETCH(QString, group);
        QFETCH(QString, says);
        const QString text = ReceiptTransport::deviceFailure(u"/dev/usb/lp0"_s, exists, writable,
                                                             group, u"Device busy"_s);
        QVERIFY2(text.startsWith(says), qPrintable(text));
    }

    // Each script plays lp. $0 is its own path, so the arguments and the bytes land beside it in
    // the temporary directory. cat is called by its full path because PATH holds nothing but that
    // directory.
    void cupsQueueGetsTheRawBytesThroughLp_data() {
        QTest::addColumn<QString>("lp");  // the lp found on PATH; empty: none
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("says");
        QTest::newRow("queue takes the receipt")
            << u"#!/bin/sh\necho \"$@\" > \"$0.args\"\n/bin/cat > \"$0.bytes\"\n"_s << true
            << QString();
        // Reads its input to the end before failing, so the error comes from its message and exit
        // code, not from a broken pipe.
        QTest::newRow("unknown queue")
            << u"#!/bin/sh\n/bin/cat > /dev/null\necho 'lp: The printer or class does not exist.' "
               u">&2\n"
               u"exit 1\n"_s
            << false << u"打印队列 receipts 打印失败：lp: The printer or class does not exist."_s;
        QTest::newRow("cups-client not installed")
            << QString() << false << u"找不到打印命令 lp：请安装 cups-client"_s;
    }
    void cupsQueueGetsTheRawBytesThroughLp() {
        QFETCH(QString, lp);
        QFETCH(bool, sent);
        QFETCH(QString, says);
        QTemporaryDir bin;
        const QString program = bin.filePath(u"lp"_s);
        if (!lp.isEmpty()) {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(lp.toUtf8());
            // Closed before it is run: Linux refuses to execute a file that is still open for
            // writing.
            script.close();
            QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // Replaces PATH entirely, so an lp installed on the machine is not found.
        qputenv("PATH", bin.path().toLocal8Bit());
        const QByteArray bytes = receipt(5000);
        QString error;
        const bool ok = ReceiptTransport::forPort(u"cups:receipts"_s)->send(bytes, &error);
        // Put back before the checks, which leave the function at the first failure.
        qputenv("PATH", path);
        QCOMPARE(ok, sent);
        QVERIFY2(error.startsWith(says), qPrintable(error));
        if (sent) {
            QFile args(program + u".args"_s), got(program + u".bytes"_s);
            QVERIFY(args.open(QIODevice::ReadOnly) && got.open(QIODevice::ReadOnly));
            QCOMPARE(args.readAll(), QByteArray("-d receipts -o raw\n"));
            QVERIFY(got.readAll() == bytes);
        }
    }

    // A port without tcp: or cups: is taken as a device path; here not even its usb directory
    // exists.
    void missingDeviceIsReportedAsUnplugged() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"usb/lp0"_s);
        QString error;
        QVERIFY(!ReceiptTransport::forPort(path)->send("x", &error));
        QVERIFY2(error.startsWith(u"找不到打印端口 "_s + path), qPrintable(error));
    }
};

QTEST_MAIN(tst_ReceiptTransport)
#include "tst_ReceiptTransport.moc"
