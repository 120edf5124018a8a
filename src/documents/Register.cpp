/*
 * Hands WindowCatalog a factory for each document window under a string code; a factory creates
 * its window with the parent passed to it, and sales and settlements add theirs through their own
 * functions.
 */
#include "app/WindowCatalog.h"
#include "documents/framework/TXZSP.h"
#include "documents/framework/Txspx.h"
#include "documents/purchasing/Tpdd.h"
#include "documents/purchasing/Trkd.h"
#include "documents/sales/SalesRegister.h"
#include "documents/settlements/SettlementsRegister.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

void registerDocumentWindows() {
    // The code can differ from the class name: YW_RKD makes a Trkd.
    WindowCatalog::addChild(u"YW_RKD"_s, [](QWidget *parent) { return new Trkd(parent); });
    WindowCatalog::addChild(u"YW_PDD"_s, [](QWidget *parent) { return new Tpdd(parent); });
    WindowCatalog::addLongLived(u"TXZSP"_s, [](QWidget *parent) { return new TXZSP(parent); });
    WindowCatalog::addLongLived(u"Txspx"_s, [](QWidget *parent) { return new Txspx(parent); });
    registerSalesWindows();  // Txsd, Txtd and Tthd
    registerSettlementWindows();
}

}  // namespace qimora
