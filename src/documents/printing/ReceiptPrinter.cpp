#include "documents/printing/ReceiptPrinter.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "data/Session.h"
#include "ui/Prompt.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

ReceiptTransport::Factory &factory() {
    static ReceiptTransport::Factory f;
    return f;
}

class DeviceTransport final : public ReceiptTransport {
public:
    explicit DeviceTransport(QString path) : m_path(std::move(path)) {}
    bool send(const QByteArray &bytes, QString *error) override {
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (error)
                *error = u"无法打开打印端口 %1：%2"_s.arg(m_path, f.errorString());
            return false;
        }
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

class CupsTransport final : public ReceiptTransport {
public:
    explicit CupsTransport(QString queue) : m_queue(std::move(queue)) {}
    bool send(const QByteArray &bytes, QString *error) override {
        if (m_queue.isEmpty() || m_queue.startsWith(u'-')) {
            if (error)
                *error = u"打印队列名称无效：%1"_s.arg(m_queue);
            return false;
        }
        QProcess lp;
        lp.start(u"lp"_s, {u"-d"_s, m_queue, u"-o"_s, u"raw"_s});
        if (!lp.waitForStarted(5000)) {
            if (error)
                *error = u"无法启动 lp：%1"_s.arg(lp.errorString());
            return false;
        }
        lp.write(bytes);
        lp.closeWriteChannel();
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

class TcpTransport final : public ReceiptTransport {
public:
    TcpTransport(QString host, QString port) : m_host(std::move(host)), m_port(std::move(port)) {}
    bool send(const QByteArray &bytes, QString *error) override {
        auto fail = [&](const QString &why) {
            if (error)
                *error = u"无法连接网络打印机 %1:%2：%3"_s.arg(m_host, m_port, why);
            return false;
        };
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const int rc =
            getaddrinfo(m_host.toUtf8().constData(), m_port.toUtf8().constData(), &hints, &found);
        if (rc != 0)
            return fail(QString::fromLocal8Bit(gai_strerror(rc)));
        int fd = -1;
        QString why;
        for (addrinfo *a = found; a; a = a->ai_next) {
            fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (fd < 0)
                continue;
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
                break;
            why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            fd = -1;
        }
        freeaddrinfo(found);
        if (fd < 0)
            return fail(why);
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) {
                why = QString::fromLocal8Bit(std::strerror(errno));
                ::close(fd);
                return fail(why);
            }
            sent += n;
        }
        ::close(fd);
        return true;
    }

private:
    QString m_host;
    QString m_port;
};

}  // namespace

std::unique_ptr<ReceiptTransport> ReceiptTransport::forPort(const QString &portName) {
    if (factory())
        return factory()(portName);
    const QString port = portName.trimmed();
    if (port.isEmpty() || port.compare(u"LPT1"_s, Qt::CaseInsensitive) == 0 ||
        port.compare(u"LPT1:"_s, Qt::CaseInsensitive) == 0)
        return std::make_unique<DeviceTransport>(u"/dev/usb/lp0"_s);
    if (port.startsWith(u"cups:"_s, Qt::CaseInsensitive))
        return std::make_unique<CupsTransport>(port.mid(5).trimmed());
    if (port.startsWith(u"tcp:"_s, Qt::CaseInsensitive)) {
        const QString rest = port.mid(4);
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon > 0)
            return std::make_unique<TcpTransport>(rest.left(colon), rest.mid(colon + 1));
        return std::make_unique<TcpTransport>(rest, u"9100"_s);
    }
    return std::make_unique<DeviceTransport>(port);
}

void ReceiptTransport::setFactory(Factory f) {
    factory() = std::move(f);
}

QString ReceiptPrinter::layoutPath() {
    return QDir::toNativeSeparators(ProgramFolder::file(u"PrintFormat/xpjlt.piv"_s));
}

QString ReceiptPrinter::port() {
    const IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    const QString p = ini.value(u"xsd"_s, u"port"_s).trimmed();
    return p.isEmpty() ? u"LPT1"_s : p;
}

bool ReceiptPrinter::checkLayout() {
    const QString path = layoutPath();
    if (QFile::exists(path))
        return true;
    Prompt::warning(u"打印格式文件"_s + path + u"不存在！"_s, u"提示："_s);
    return false;
}

QByteArray ReceiptPrinter::build(const QVariantMap &header, const QList<QVariantMap> &lines,
                                 int currentLine) {
    ReceiptTemplate layout;
    layout.load(layoutPath());
    ReceiptData data;
    data.header = header;
    data.lines = lines;
    data.now = QDateTime::currentDateTime();
    data.currentLine = currentLine;
    if (Session::exists())
        data.operatorCode = Session::current().operatorCode();
    return layout.build(data);
}

bool ReceiptPrinter::print(const QVariantMap &header, const QList<QVariantMap> &lines,
                           QString *error, int currentLine) {
    const QByteArray bytes = build(header, lines, currentLine);
    const std::unique_ptr<ReceiptTransport> transport = ReceiptTransport::forPort(port());
    QString why;
    if (!transport || !transport->send(bytes, &why)) {
        if (error)
            *error = why.isEmpty() ? u"无法打开打印端口"_s : why;
        return false;
    }
    return true;
}

}  // namespace qimora
