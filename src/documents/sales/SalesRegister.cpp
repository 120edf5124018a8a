/*
 * Stores one factory per window key in the catalog. A window is created only when its factory is
 * called, and it gets the parent passed in that call.
 */
#include "documents/sales/SalesRegister.h"

#include "app/WindowCatalog.h"
#include "documents/purchasing/Tthd.h"
#include "documents/sales/Txsd.h"
#include "documents/sales/Txtd.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

void registerSalesWindows() {
    WindowCatalog::addChild(u"YW_XSD"_s, [](QWidget *parent) { return new Txsd(parent); });
    WindowCatalog::addChild(u"YW_XTD"_s, [](QWidget *parent) { return new Txtd(parent); });
    WindowCatalog::addChild(u"YW_THD"_s, [](QWidget *parent) { return new Tthd(parent); });
}

}  // namespace qimora
