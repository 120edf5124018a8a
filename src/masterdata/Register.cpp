/*
 * Gives WindowCatalog a factory lambda under a name for the master data windows. Registering
 * creates no window here: the new inside a lambda runs when the lambda is called, with the parent
 * it is handed. The function has to run before other code asks the catalog for one of these names.
 */
#include "app/WindowCatalog.h"
#include "masterdata/TBMXM.h"
#include "masterdata/TBM_GHS.h"
#include "masterdata/TBM_GSXX.h"
#include "masterdata/TBM_KH.h"
#include "masterdata/TBM_SPLB.h"
#include "masterdata/TBM_YG.h"
#include "masterdata/TFormSP.h"
#include "masterdata/TSRTX.h"
#include "masterdata/Txz_xm.h"
#include "masterdata/Txzghs.h"
#include "masterdata/Txzkh.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

void registerMasterdataWindows() {
    WindowCatalog::addChild(u"JC_GSXX"_s, [](QWidget *p) { return new TBM_GSXX(p); });
    WindowCatalog::addChild(u"JC_YG"_s, [](QWidget *p) { return new TBM_YG(p); });
    WindowCatalog::addChild(u"JC_GHS"_s, [](QWidget *p) { return new TBM_GHS(p); });
    WindowCatalog::addChild(u"JC_KH"_s, [](QWidget *p) { return new TBM_KH(p); });
    WindowCatalog::addChild(u"JC_SPLB"_s, [](QWidget *p) { return new TBM_SPLB(p); });
    WindowCatalog::addChild(u"JC_SP"_s, [](QWidget *p) { return new TFormSP(p); });
    WindowCatalog::addChild(u"JC_SZXM"_s, [](QWidget *p) { return new TBMXM(p); });

    // TBM_GSXX looks up Txzghs and Txzkh by these exact strings and compares them again in
    // receivePick, so a name changed here has to change there too.
    WindowCatalog::addLongLived(u"Txzghs"_s, [](QWidget *p) { return new Txzghs(p); });
    WindowCatalog::addLongLived(u"Txzkh"_s, [](QWidget *p) { return new Txzkh(p); });
    WindowCatalog::addLongLived(u"TSRTX"_s, [](QWidget *p) { return new TSRTX(p); });
    WindowCatalog::addLongLived(u"Txz_xm"_s, [](QWidget *p) { return new Txz_xm(p); });
}

}  // namespace qimora
