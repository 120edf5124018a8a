#pragma once

#include "documents/printing/ReceiptPrinter.h"
#include "documents/sales/TillSettings.h"

#include <QByteArray>
#include <QString>

namespace qimora {

class Database;

// The counter's own use of the receipt printer: the cash drawer on the printer's drawer port, and
// what the till hands the receipt printer's one builder (ReceiptPrinter): the layout of the till's
// paper width, the shop's name, the cashier's name and the change, the printer's initialisation
// and cut when the till asks for them, and the till's port.
namespace TillPrinter {

// ESC p 0 25 250: a pulse of 50 ms on, 500 ms off on drawer pin 2.
QByteArray drawerPulse();

// The shop's name from the company row and the signed-in operator's name.
ReceiptExtras currentExtras(Database &db);

// The layout file of the till's receipt width.
QString layoutPath(const TillSettings &settings);

// The till's receipt: the layout of its width (PrintFormat/xpjlt.piv, xpjlt58.piv or
// xpjlt80.piv), the extras, ESC @ before and GS V 66 0 after when initAndCut is set, its port.
ReceiptOptions receiptOptions(const TillSettings &settings, const ReceiptExtras &extras);

// A short test receipt for the till settings window.
QByteArray testPage(const TillSettings &settings, const ReceiptExtras &extras);

}  // namespace TillPrinter

}  // namespace qimora
