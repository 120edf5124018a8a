#pragma once

#include "core/ReceiptTemplate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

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

// The names a till adds to the layout's own: "[gsmc]" the shop's name (bm_gsxx GSMC), "[czymc]"
// the cashier's name, "[zl]" the change of the header's ZL (two decimals, right-aligned), each
// with an optional width as the layout's names have.
struct ReceiptExtras {
    QString shopName;
    QString cashierName;
};

// How a receipt is built and where it goes. The defaults are the receipt of the document windows:
// PrintFormat/xpjlt.piv, the layout's names only, FS & ... FS . alone, the port of [xsd] port.
struct ReceiptOptions {
    QString layoutPath;                   // empty: ReceiptPrinter::layoutPath()
    std::optional<ReceiptExtras> extras;  // none: "[gsmc]" and the others print as their names
    bool initAndCut = false;              // ESC @ before the receipt, GS V 66 0 after
    QString port;                         // empty: ReceiptPrinter::port()
};

// The receipt of a sale, built from a receipt layout (PrintFormat/xpjlt.piv of the program folder
// unless the options name another). The one builder of every receipt: the document windows' and
// the till's.
class ReceiptPrinter {
public:
    // Full path of the receipt layout file.
    static QString layoutPath();
    // The port setting: Default.ini [xsd] port, "LPT1" when missing.
    static QString port();

    // Ticking "使用小票打印格式" (and reading the setting): when the layout file (the document
    // windows' xpjlt.piv unless another is named) is missing, shows "打印格式文件" + full path +
    // "不存在！" titled "提示：" with a warning icon and returns false (the caller unticks the
    // box).
    static bool checkLayout(const QString &path = layoutPath());

    // Why the layout at path cannot print a receipt (missing, unreadable, or without a single
    // line, which would print an empty slip reported as printed); empty when it can.
    static QString layoutProblem(const QString &path);

    // ESC @: the printer's initialisation.
    static QByteArray initialise();
    // GS V 66 0: feed to the cutting position and cut.
    static QByteArray cut();
    // The bytes with ESC @ before and GS V 66 0 after when initAndCut is set.
    static QByteArray framed(QByteArray bytes, bool initAndCut);

    // The bytes of the receipt for this sale (signed-in operator and current time filled in);
    // currentLine is the goods line the grid stands on (the title lines' line values). The
    // extras are put in before the layout's own names, a value of theirs never read as a name.
    // Each character outside GBK prints as "?" (printable()).
    // A layout that cannot be read builds FS & FS . alone (print() refuses it first).
    static QByteArray build(const QVariantMap &header, const QList<QVariantMap> &lines,
                            int currentLine = 0, const ReceiptOptions &options = {});
    // The receipt's bytes as build() makes them, or empty with the reason in *error (logged)
    // when the layout has a layoutProblem().
    static QByteArray receipt(const QVariantMap &header, const QList<QVariantMap> &lines,
                              QString *error = nullptr, int currentLine = 0,
                              const ReceiptOptions &options = {});
    // Builds and sends the receipt to the options' port; false with the reason in *error. A
    // layout with a layoutProblem() sends nothing and logs the reason.
    static bool print(const QVariantMap &header, const QList<QVariantMap> &lines,
                      QString *error = nullptr, int currentLine = 0,
                      const ReceiptOptions &options = {});
    // Sends bytes to a port through its transport; false with the reason in *error. Every
    // failure is logged (qimora.print).
    static bool send(const QByteArray &bytes, const QString &port, QString *error);
    // The text with "?" for each character GBK (the printer's code page) cannot print, so a
    // line keeps its width and the cashier sees that something is missing.
    static QString printable(const QString &text);
};

}  // namespace qimora
