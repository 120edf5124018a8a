#pragma once

#include "core/Settings.h"
#include "documents/sales/ScaleBarcode.h"

#include <QString>

namespace qimora {

// The settings of this till as the counter uses them, read from Settings (Default.ini section
// "sy", keys and defaults there; the receipt port stays in "xsd", key "port", where the receipt
// printer reads it). Each one switches a help of the counter on or off or shapes it; the defaults
// keep the sales window as it always was, except where a default only adds help that changes
// nothing already in use (quantity prefix, scale labels, the large display, the question before
// booking a walk-in customer's debt).
struct TillSettings {
    using ReceiptWidth = Settings::ReceiptWidth;

    QString port = QStringLiteral("LPT1");  // xsd/port
    bool quantityPrefix = true;             // slcm: "3*6901234567892" is one line of 3
    bool mergeRepeats = false;              // hbsm: the same article again adds to the last line
    QString quantityKey = QStringLiteral("F4");  // sljian: TXMXZ <-> the current line's quantity
    bool scaleLabels = true;                     // cztm: scale bar codes are read
    ScaleLayout scale;                           // czbz flags, czcd lengths, czlx value kind
    bool askWalkInDebt = true;  // qkxw: the default customer's sale with nothing received asks
    bool drawer = false;        // qx: approving a sale with cash opens the drawer
    // xpdy: approving a sale prints its receipt to the receipt port (when the window prints the
    // receipt format); the document windows' "收款确认后打印" (skdy) is not the till's switch.
    bool receiptOnApproval = true;
    ReceiptWidth receiptWidth = ReceiptWidth::Layout;  // xpkd: "", "58", "80"
    bool initAndCut = false;     // qdqd: ESC @ before the receipt, feed and cut after
    bool bigDisplay = true;      // dxs: the large 应收 / 实收 / 找零
    bool heldSales = true;       // gdqd: 挂单 (F8) and 取单 (F9)
    bool offlineSelling = true;  // lxxs: on a server, selling goes on while it is out of reach
    QString offlineSeries;       // lxxl: the offline numbers' series; empty: from the till's id
    int refreshMinutes = 5;      // lxsx: minutes between refreshes of the local copy

    // From Default.ini of the program folder, read now.
    static TillSettings read();
    static TillSettings from(const Settings &settings);
    // Writes every key (Default.ini read again first, so what other windows wrote is kept); the
    // offline keys only where they differ from the file.
    bool write(QString *error = nullptr) const;
    void store(Settings &settings) const;

    // "2,5,5" and back.
    static bool parseLengths(const QString &text, ScaleLayout *layout);
    static QString lengthsText(const ScaleLayout &layout);
    // The receipt layout file (in PrintFormat) for the width.
    static QString layoutFile(ReceiptWidth width);
};

}  // namespace qimora
