/*
 * Ties six document kinds to the window classes that show them. The catalog receives a factory for
 * each, so no window is built until one is called with its parent.
 */
#include "documents/settlements/SettlementsRegister.h"

#include "app/WindowCatalog.h"
#include "core/DocumentKinds.h"
#include "documents/settlements/TCZD.h"
#include "documents/settlements/TDXJFD.h"
#include "documents/settlements/TSRD.h"
#include "documents/settlements/TZCD.h"
#include "documents/settlements/Tfkd.h"
#include "documents/settlements/Tskd.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

void registerSettlementWindows() {
    // Takes the catalog key from the kind's own actionName, so the two cannot drift apart. The
    // codes passed in must be ones that DocumentKinds knows.
    const auto entry = [](const char *code) {
        return DocumentKinds::get(QString::fromLatin1(code)).actionName;
    };
    WindowCatalog::addChild(entry("skd"), [](QWidget *parent) { return new Tskd(parent); });
    WindowCatalog::addChild(entry("fkd"), [](QWidget *parent) { return new Tfkd(parent); });
    WindowCatalog::addChild(entry("srd"), [](QWidget *parent) { return new TSRD(parent); });
    WindowCatalog::addChild(entry("zcd"), [](QWidget *parent) { return new TZCD(parent); });
    WindowCatalog::addChild(entry("czd"), [](QWidget *parent) { return new TCZD(parent); });
    WindowCatalog::addChild(entry("djf"), [](QWidget *parent) { return new TDXJFD(parent); });
}

}  // namespace qimora
