/*
 * Prepares what the till hands to ReceiptPrinter: the raw drawer bytes, a framed test page and the
 * options for a real receipt. receiptOptions() joins the till's settings with extras that
 * currentExtras() has read beforehand, so building the options needs no database. Nothing here
 * opens a port.
 */
#include "documents/sales/TillPrinter.h"

#include "core/ProgramFolder.h"
#include "core/ReceiptTemplate.h"
#include "data/Database.h"
#include "data/Session.h"
#include "documents/framework/DocumentLog.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora::TillPrinter {

QByteArray drawerPulse() {
    // The length is given because the third byte is zero; taken as a plain C string, the command
    // would end after two bytes.
    return QByteArray("\x1B\x70\x00\x19\xFA", 5);
}

ReceiptExtras currentExtras(Database &db) {
    ReceiptExtras e;
    try {
        e.shopName = db.scalar(u"select GSMC from bm_gsxx"_s).toString().trimmed();
    } catch (const DbError &e) {
        // The receipt still prints; the shop's name line stays empty.
        qCWarning(lcDocuments).noquote() << "receipt: shop name" << e.message();
    }
    // Without a session the cashier's name stays empty and the extras are still returned.
    if (Session::exists())
        e.cashierName = Session::current().operatorName();
    return e;
}

QString layoutPath(const TillSettings &settings) {
    return ProgramFolder::file(u"PrintFormat/"_s + TillSettings::layoutFile(settings.receiptWidth));
}

ReceiptOptions receiptOptions(const TillSettings &settings, const ReceiptExtras &extras) {
    ReceiptOptions options;
    options.layoutPath = layoutPath(settings);
    options.extras = extras;
    options.initAndCut = settings.initAndCut;
    options.port = settings.port;
    return options;
}

QByteArray testPage(const TillSettings &settings, const ReceiptExtras &extras) {
    // Built in code from an empty ReceiptData, without the layout file of the set width.
    ReceiptTemplate page;
    page.titleLines = {extras.shopName, u"收银打印测试"_s,
                       QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s),
                       u"收银员:"_s + extras.cashierName, QString()};
    return ReceiptPrinter::framed(page.build(ReceiptData{}), settings.initAndCut);
}

}  // namespace qimora::TillPrinter
