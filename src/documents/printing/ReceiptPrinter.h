#pragma once

#include "core/ReceiptTemplate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWidget;

namespace qimora {

// Where receipt bytes go. Port names (Default.ini section "xsd", key "port", default "LPT1"):
//   "LPT1" (or empty)  the first USB line printer, /dev/usb/lp0 (the port LPT1 on Windows)
//   "/dev/..." or any path     a device file, written directly
//   "cups:NAME"        the raw CUPS queue NAME (lp -d NAME -o raw)
//   "tcp:HOST:PORT"    a network printer (port 9100 when none is given; "[v6]:PORT" for IPv6)
class ReceiptTransport {
public:
    virtual ~ReceiptTransport() = default;
    // Sends all bytes; false with the reason in *error.
    virtual bool send(const QByteArray &bytes, QString *error) = 0;

    // The transport of a port name as above.
    static std::unique_ptr<ReceiptTransport> forPort(const QString &port);
    // Tests replace the transports with one of their own (nullptr restores the real ones).
    using Factory = std::function<std::unique_ptr<ReceiptTransport>(const QString &port)>;
    static void setFactory(Factory factory);
    // How long a network printer may take to accept the connection and the bytes (5 s).
    static void setNetworkTimeout(int milliseconds);

    // The words a device port that cannot be opened is reported with: a missing device, one the
    // user may not write (the group to join, usually lp), or the system's reason.
    static QString deviceFailure(const QString &path, bool exists, bool writable,
                                 const QString &group, const QString &reason);
};

// The receipt of a sale, built from PrintFormat/xpjlt.piv of the program folder.
class ReceiptPrinter {
public:
    // Full path of the receipt layout file.
    static QString layoutPath();
    // The port setting: Default.ini [xsd] port, "LPT1" when missing.
    static QString port();

    // Ticking "使用小票打印格式" (and reading the setting): when the layout file is missing, shows
    // "打印格式文件" + full path + "不存在！" titled "提示：" with a warning icon and returns false
    // (the caller unticks the box).
    static bool checkLayout();

    // Why the layout at path cannot print a receipt (missing, unreadable, or without a single
    // line, which would print an empty slip reported as printed); empty when it can.
    static QString layoutProblem(const QString &path);

    // The bytes of the receipt for this sale (signed-in operator and current time filled in);
    // currentLine is the goods line the grid stands on (the title lines' line values).
    static QByteArray build(const QVariantMap &header, const QList<QVariantMap> &lines,
                            int currentLine = 0);
    // Builds and sends the receipt to the port; false with the reason in *error.
    static bool print(const QVariantMap &header, const QList<QVariantMap> &lines,
                      QString *error = nullptr, int currentLine = 0);
};

}  // namespace qimora
