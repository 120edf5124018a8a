#pragma once

#include "documents/sales/TillSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace qimora {

class Database;

// The counter's own use of the receipt printer: the cash drawer on the printer's drawer port, the
// receipt in the till's chosen layout with the shop's name, the cashier's name and the change, and
// the printer's initialisation and cut when the till asks for them. Bytes go out through the
// receipt printer's transport (ReceiptTransport) of the till's port.
namespace TillPrinter {

// ESC p 0 25 250: a pulse of 50 ms on, 500 ms off on drawer pin 2.
QByteArray drawerPulse();
// ESC @: the printer's initialisation.
QByteArray initialise();
// GS V 66 0: feed to the cutting position and cut.
QByteArray cut();

// The values the till adds to the receipt layout's names: "gsmc" the shop's name (bm_gsxx GSMC),
// "czymc" the cashier's name, "zl" the change (two decimals, right-aligned).
struct Extras {
    QString shopName;
    QString cashierName;
};
// The shop's name from the company row and the signed-in operator's name.
Extras currentExtras(Database &db);

// The layout file of the till's receipt width.
QString layoutPath(const TillSettings &settings);

// The receipt of a sale: the layout of the till's width (PrintFormat/xpjlt.piv, xpjlt58.piv or
// xpjlt80.piv), FS & ... FS . as the receipt printer builds it, with ESC @ before and GS V 66 0
// after when initAndCut is set.
QByteArray receipt(const QVariantMap &header, const QList<QVariantMap> &lines,
                   const TillSettings &settings, const Extras &extras, int currentLine = 0);
// A short test receipt for the till settings window.
QByteArray testPage(const TillSettings &settings, const Extras &extras);

// Sends bytes to the port; false with the reason in *error.
bool send(const QByteArray &bytes, const QString &port, QString *error);

}  // namespace TillPrinter

}  // namespace qimora
