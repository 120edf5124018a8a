/*
 * Turns a receipt layout with header and line values into printer bytes and delivers them to a
 * port. Characters that GBK lacks are replaced first, then the till's own names are expanded, and
 * ReceiptTemplate builds the bytes, which may be framed with initialise and cut commands. Unless a
 * factory is set, the port name decides between a device file, a CUPS queue and a TCP connection,
 * and sending blocks until it has succeeded or failed. The factory and the network time-out are
 * shared by the whole process.
 */
#include "documents/printing/ReceiptPrinter.h"

#include "core/Gbk.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "data/Session.h"
#include "ui/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// Empty until setFactory() stores one; from then on it answers for each port name in forPort().
ReceiptTransport::Factory &factory() {
    static ReceiptTransport::Factory f;
    return f;
}

// Writes to a device path as to a file, opened anew for each send and closed when the QFile goes
// out of scope.
class DeviceTransport final : public ReceiptTransport {
public:
    explicit DeviceTransport(QString path) : m_path(std::move(path)) {}
    bool send(const QByteArray &bytes, QString *error) override {
        QFile f(m_path);
        // Unbuffered, so that write() itself meets a device error. With Qt's buffer the bytes
        // could wait until a later flush, and the count returned by write() would say nothing
        // about the device.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (error) {
                // Gathered only after a failed open and when a text is wanted; deviceFailure()
                // uses these facts to tell a missing device from a missing permission.
                const QFileInfo info(m_path);
                *error = ReceiptTransport::deviceFailure(m_path, info.exists(),
                                                         info.exists() && info.isWritable(),
                                                         info.group(), f.errorString());
            }
            return false;
        }
        // A short count is a failure too: 300 of 500 bytes would be a receipt that breaks off
        // midway.
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            if (error)
                *error = u"写入打印端口 %1 失败：%2"_s.arg(m_path, f.errorString());
            return false;
        }
        return true;
    }

private:
    QString m_path;
};

// Feeds the bytes to the lp command through its standard input; the raw option asks CUPS to pass
// them on unconverted. Success means that lp accepted the job, not that paper has come out.
class CupsTransport final : public ReceiptTransport {
public:
    explicit CupsTransport(QString queue) : m_queue(std::move(queue)) {}
    bool send(const QByteArray &bytes, QString *error) override {
        // The name becomes an argument of lp, where a leading "-" could be read as an option.
        if (m_queue.isEmpty() || m_queue.startsWith(u'-')) {
            if (error)
                *error = u"打印队列名称无效：%1"_s.arg(m_queue);
            return false;
        }
        QProcess lp;
        lp.start(u"lp"_s, {u"-d"_s, m_queue, u"-o"_s, u"raw"_s});
        if (!lp.waitForStarted(5000)) {
            if (error)
                *error = lp.error() == QProcess::FailedToStart
                             ? u"找不到打印命令 lp：请安装 cups-client（CUPS 打印客户端）"_s
                             : u"无法启动 lp：%1"_s.arg(lp.errorString());
            return false;
        }
        lp.write(bytes);
        // lp reads its input to the end; without this close it would keep waiting for more and the
        // send would run into the 30 second limit.
        lp.closeWriteChannel();
        // Three failures end here: no exit within 30 seconds, a crash, and an exit code other than
        // 0. The text lp wrote to standard error is preferred over Qt's general one. A process
        // still running is killed when QProcess is destroyed.
        if (!lp.waitForFinished(30000) || lp.exitStatus() != QProcess::NormalExit ||
            lp.exitCode() != 0) {
            if (error) {
                const QString why = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
                *error = u"打印队列 %1 打印失败：%2"_s.arg(m_queue,
                                                           why.isEmpty() ? lp.errorString() : why);
            }
            return false;
        }
        return true;
    }

private:
    QString m_queue;
};

// A network printer (raw port, usually 9100). QTcpSocket's blocking calls: the receipt is
// printed while the cashier waits, and a printer that does not answer gives up after the
// time-out instead of hanging the till.
class TcpTransport final : public ReceiptTransport {
public:
    TcpTransport(QString portName, QString host, quint16 port, int timeoutMs)
        : m_portName(std::move(portName)),
          m_host(std::move(host)),
          m_port(port),
          m_timeoutMs(timeoutMs) {}
    bool send(const QByteArray &bytes, QString *error) override {
        QTcpSocket socket;
        // Fills %1, %2 and %3 with host, port and the socket's error, then drops the connection
        // together with the bytes not yet sent. The error text is taken before abort().
        auto fail = [&](const QString &what) {
            if (error)
                *error = what.arg(m_host).arg(m_port).arg(socket.errorString());
            socket.abort();
            return false;
        };
        // Port 0 is how forPort() hands over a number it could not use, so "tcp:till:abc" ends
        // here, with the port text as entered, before a connection is tried.
        if (m_host.isEmpty() || m_port == 0) {
            if (error)
                *error = u"网络打印机地址无效：%1（应为 tcp:主机:端口）"_s.arg(m_portName);
            return false;
        }
        socket.connectToHost(m_host, m_port, QIODevice::WriteOnly);
        if (!socket.waitForConnected(m_timeoutMs))
            return fail(u"无法连接网络打印机 %1:%2：%3"_s);
        qint64 written = 0;
        // write() may take fewer bytes than offered: if 400 of 1000 are taken, the next round
        // offers 600 from position 400.
        while (written < bytes.size()) {
            const qint64 n = socket.write(bytes.constData() + written, bytes.size() - written);
            if (n < 0)
                return fail(u"向网络打印机 %1:%2 发送失败：%3"_s);
            written += n;
        }
        // write() only queues the bytes; they go out during these waits. The time-out applies to
        // each wait, so a slow printer that keeps accepting data may take longer in total.
        while (socket.bytesToWrite() > 0)
            if (!socket.waitForBytesWritten(m_timeoutMs))
                return fail(u"向网络打印机 %1:%2 发送失败：%3"_s);
        socket.disconnectFromHost();
        // The close may already be complete, and waiting on an unconnected socket is an error in
        // Qt. The result is ignored because the bytes have left the socket's buffer by now.
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(m_timeoutMs);
        return true;
    }

private:
    QString m_portName;
    QString m_host;
    quint16 m_port;
    int m_timeoutMs;
};

// Read when forPort() makes a TcpTransport, so a change does not reach transports that already
// exist.
int &tcpTimeout() {
    static int ms = 5000;
    return ms;
}

// Ignores case, so a key "zl" answers for "ZL"; with several spellings the first in map order
// wins. A missing key gives an invalid QVariant, which becomes 0 as a number.
QVariant headerValue(const QVariantMap &header, const QString &key) {
    for (auto it = header.constBegin(); it != header.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return *it;
    return {};
}

// A value put into a line before the layout's own names are replaced must not be read as a name.
QString inert(QString value) {
    // A shop named "A[zl]" becomes "A［zl］", which the template no longer meets as a bracketed
    // name.
    value.replace(u'[', u'［');
    value.replace(u']', u'］');
    return value;
}

// Replaces the till's names ("[gsmc]", "[czymc,10]", "[zl,23]") in one layout line.
QString expandExtras(const QString &line, const QVariantMap &header, const ReceiptExtras &extras) {
    if (!line.contains(u'['))
        return line;
    // Compiled once and case-sensitive: "[GSMC]", or a width of five digits, does not match and
    // stays in the line for the template.
    static const QRegularExpression name(
        u"\\[\\s*(gsmc|czymc|zl)\\s*(?:,\\s*(\\d{1,4})\\s*)?\\]"_s);
    // The result is put together from the text between the matches and the values, so an inserted
    // value is not searched for names again in this pass.
    QString out;
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = name.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(line).mid(pos, m.capturedStart() - pos);
        const QString which = m.captured(1);
        // Without a width the capture is empty and toInt() gives 0: "[zl]" passes 0 to fit(),
        // "[zl,10]" passes 10.
        const int width = m.captured(2).toInt();
        if (which == u"gsmc")
            out += ReceiptTemplate::fit(inert(extras.shopName), width, false);
        else if (which == u"czymc")
            out += ReceiptTemplate::fit(inert(extras.cashierName), width, false);
        else
            out += ReceiptTemplate::fit(
                QString::number(headerValue(header, u"ZL"_s).toDouble(), 'f', 2), width, true);
        pos = m.capturedEnd();
    }
    out += QStringView(line).mid(pos);
    return out;
}

void expandAll(QStringList &lines, const QVariantMap &header, const ReceiptExtras &extras) {
    for (QString &l : lines)
        l = expandExtras(l, header, extras);
}

// Reads the layout at path; the reason it cannot print a receipt, empty when it can.
QString readLayout(const QString &path, ReceiptTemplate *layout) {
    const QString shown = QDir::toNativeSeparators(path);
    if (!layout->load(path))
        return u"打印格式文件"_s + shown + u"不存在或无法读取！"_s;
    // A file that loads but has no line in any of the three sections would print nothing, so it
    // counts as a problem; one filled section is enough.
    if (layout->titleLines.isEmpty() && layout->dataLines.isEmpty() &&
        layout->footerLines.isEmpty())
        return u"打印格式文件"_s + shown + u"中没有任何打印行！"_s;
    return {};
}

// An empty path in the options stands for the standard layout in the program folder.
QString layoutOf(const ReceiptOptions &options) {
    return options.layoutPath.isEmpty() ? ReceiptPrinter::layoutPath() : options.layoutPath;
}

// Only strings are changed; numbers and dates keep their type, so the template still receives them
// as such.
QVariantMap printableValues(const QVariantMap &values) {
    QVariantMap out = values;
    for (QVariant &v : out) {
        if (v.typeId() == QMetaType::QString)
            v = ReceiptPrinter::printable(v.toString());
    }
    return out;
}

void printableLines(QStringList &lines) {
    for (QString &l : lines)
        l = ReceiptPrinter::printable(l);
}

// Takes its own copy of the layout, since making it printable and expanding it rewrite the lines.
// Layout text and inserted names each pass printable() before the template puts the receipt
// together.
QByteArray compose(ReceiptTemplate layout, const QVariantMap &rawHeader,
                   const QList<QVariantMap> &rawLines, int currentLine,
                   const ReceiptOptions &options) {
    // What the printer cannot print shows as "?": the line keeps its width.
    const QVariantMap header = printableValues(rawHeader);
    QList<QVariantMap> lines;
    lines.reserve(rawLines.size());
    for (const QVariantMap &l : rawLines)
        lines.append(printableValues(l));
    printableLines(layout.titleLines);
    printableLines(layout.dataLines);
    printableLines(layout.footerLines);
    // Without extras the till's names are left in the lines, and the template gets them as they
    // stand.
    if (options.extras) {
        ReceiptExtras extras = *options.extras;
        extras.shopName = ReceiptPrinter::printable(extras.shopName);
        extras.cashierName = ReceiptPrinter::printable(extras.cashierName);
        expandAll(layout.titleLines, header, extras);
        expandAll(layout.dataLines, header, extras);
        expandAll(layout.footerLines, header, extras);
    }
    ReceiptData data;
    data.header = header;
    data.lines = lines;
    data.now = QDateTime::currentDateTime();
    data.currentLine = currentLine;
    // The session is asked only when there is one, so a receipt can also be built before anyone
    // has logged in.
    if (Session::exists())
        data.operatorCode = ReceiptPrinter::printable(Session::current().operatorCode());
    return ReceiptPrinter::framed(layout.build(data), options.initAndCut);
}

}  // namespace

// A set factory takes over completely and gets the name untrimmed. Otherwise an empty name or LPT1
// means the platform's standard device, the prefixes "cups:" and "tcp:" are recognised in any
// case, and whatever remains is taken as a device path.
std::unique_ptr<ReceiptTransport> ReceiptTransport::forPort(const QString &portName) {
    if (factory())
        return factory()(portName);
    const QString port = portName.trimmed();
    if (port.isEmpty() || port.compare(u"LPT1"_s, Qt::CaseInsensitive) == 0 ||
        port.compare(u"LPT1:"_s, Qt::CaseInsensitive) == 0) {
#ifdef Q_OS_WIN
        return std::make_unique<DeviceTransport>(u"\\\\.\\LPT1"_s);
#else
        return std::make_unique<DeviceTransport>(u"/dev/usb/lp0"_s);
#endif
    }
    if (port.startsWith(u"cups:"_s, Qt::CaseInsensitive))
        return std::make_unique<CupsTransport>(port.mid(5).trimmed());
    if (port.startsWith(u"tcp:"_s, Qt::CaseInsensitive)) {
        QString host = port.mid(4).trimmed();
        QString number = u"9100"_s;
        // "tcp:HOST:PORT", "tcp:HOST", "tcp:[IPv6]:PORT"; a bare IPv6 address keeps port 9100.
        if (host.startsWith(u'[')) {
            // "[::1]:9101" has its closing bracket at 4, so the rest ":9101" gives the number and
            // the host is "::1". Without a closing bracket the host becomes empty, and send()
            // refuses it.
            const qsizetype close = host.indexOf(u']');
            const QString rest = close > 0 ? host.mid(close + 1) : QString();
            if (rest.startsWith(u':'))
                number = rest.mid(1);
            host = close > 0 ? host.mid(1, close - 1) : QString();
        } else if (host.count(u':') == 1) {
            // "till:9101" has a single colon and is split there. "::1" has more than one and stays
            // whole as the host.
            number = host.section(u':', 1);
            host = host.section(u':', 0, 0);
        }
        bool ok = false;
        // Text, an empty number and values above 65535 all become 0, which send() refuses. Cast
        // directly, 65636 would wrap to port 100.
        const uint parsed = number.toUInt(&ok);
        return std::make_unique<TcpTransport>(
            port, host, ok && parsed <= 65535 ? quint16(parsed) : 0, tcpTimeout());
    }
    return std::make_unique<DeviceTransport>(port);
}

void ReceiptTransport::setFactory(Factory f) {
    factory() = std::move(f);
}

void ReceiptTransport::setNetworkTimeout(int milliseconds) {
    tcpTimeout() = milliseconds;
}

QString ReceiptTransport::deviceFailure(const QString &path, bool exists, bool writable,
                                        const QString &group, const QString &reason) {
    // The order matters: permissions mean something only for a device that exists, and the
    // system's own reason is used only when neither explains the failure.
    if (!exists)
        return u"找不到打印端口 %1：请检查小票打印机是否已连接并打开，或在设置中改用其它端口"_s.arg(
            path);
    if (!writable) {
        // Adding a user to the root group is no sensible advice, so for root, or when no group is
        // known, the text asks for the device to be given to the lp group first.
        if (group.isEmpty() || group == u"root"_s)
            return u"没有写入 %1 的权限：请让系统管理员把该设备交给 lp 组，再把用户加入 lp "
                   u"组后重新登录"_s.arg(path);
        return u"没有写入 %1 的权限：请把用户加入 %2 组后重新登录"_s.arg(path, group);
    }
    return u"无法打开打印端口 %1：%2"_s.arg(path, reason);
}

QString ReceiptPrinter::layoutPath() {
    return QDir::toNativeSeparators(ProgramFolder::file(u"PrintFormat/xpjlt.piv"_s));
}

QString ReceiptPrinter::port() {
    return Settings().receiptPort();
}

// Tests only that the file exists and warns at once; layoutProblem() also tells whether it can be
// read and has lines, without a message box.
bool ReceiptPrinter::checkLayout(const QString &path) {
    if (QFile::exists(path))
        return true;
    Prompt::warning(u"打印格式文件"_s + QDir::toNativeSeparators(path) + u"不存在！"_s,
                    u"提示："_s);
    return false;
}

QString ReceiptPrinter::layoutProblem(const QString &path) {
    ReceiptTemplate layout;
    return readLayout(path, &layout);
}

QByteArray ReceiptPrinter::initialise() {
    return QByteArray("\x1B\x40", 2);
}

// The length is given because the last byte is zero; taken from the literal as plain text, the
// array would end before it.
QByteArray ReceiptPrinter::cut() {
    return QByteArray("\x1D\x56\x42\x00", 4);
}

// The commands go outside the built receipt; without initAndCut the bytes pass unchanged.
QByteArray ReceiptPrinter::framed(QByteArray bytes, bool initAndCut) {
    if (initAndCut)
        bytes = initialise() + bytes + cut();
    return bytes;
}

QByteArray ReceiptPrinter::build(const QVariantMap &header, const QList<QVariantMap> &lines,
                                 int currentLine, const ReceiptOptions &options) {
    ReceiptTemplate layout;
    layout.load(layoutOf(options));
    return compose(std::move(layout), header, lines, currentLine, options);
}

QString ReceiptPrinter::printable(const QString &text) {
    QString out;
    out.reserve(text.size());
    // Goes by code points, not UTF-16 units, so a character stored as a surrogate pair, such as an
    // emoji, becomes one "?" instead of two.
    for (const char32_t c : text.toUcs4()) {
        if (Gbk::encodable(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += u'?';
    }
    return out;
}

// Checks the layout before composing. An unusable one is logged, put into error when given, and
// answered with an empty array, which print() takes as failure.
QByteArray ReceiptPrinter::receipt(const QVariantMap &header, const QList<QVariantMap> &lines,
                                   QString *error, int currentLine, const ReceiptOptions &options) {
    ReceiptTemplate layout;
    if (const QString problem = readLayout(layoutOf(options), &layout); !problem.isEmpty()) {
        qCWarning(lcPrint).noquote() << problem;
        if (error)
            *error = problem;
        return {};
    }
    return compose(std::move(layout), header, lines, currentLine, options);
}

bool ReceiptPrinter::print(const QVariantMap &header, const QList<QVariantMap> &lines,
                           QString *error, int currentLine, const ReceiptOptions &options) {
    const QByteArray bytes = receipt(header, lines, error, currentLine, options);
    if (bytes.isEmpty())
        return false;
    // A port in the options overrides the one from the settings for this receipt only.
    return send(bytes, options.port.isEmpty() ? port() : options.port, error);
}

// Holds up the calling thread until the transport is done; ReceiptJob does the same work on a
// thread of its own.
bool ReceiptPrinter::send(const QByteArray &bytes, const QString &port, QString *error) {
    const std::unique_ptr<ReceiptTransport> transport = ReceiptTransport::forPort(port);
    // Kept apart from error, so that the log gets the reason even when the caller passes no
    // pointer.
    QString why;
    if (!transport || !transport->send(bytes, &why)) {
        if (why.isEmpty())
            why = u"无法打开打印端口"_s;
        qCWarning(lcPrint).noquote() << "receipt port" << port << "failed:" << why;
        if (error)
            *error = why;
        return false;
    }
    return true;
}

}  // namespace qimora
