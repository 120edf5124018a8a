/*
 * Builds the goods-return window from the shared sales window, adding a bottom row of its own.
 */
#include "documents/sales/Txtd.h"

#include "documents/framework/DocumentWindowLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Txtd::Txtd(QWidget *parent) : SalesDocumentWindow(u"xtd"_s, parent) {
    // Called here, since a virtual call in the base constructor would not reach this class's
    // addBottomControls().
    build();
    finishBuild();
}

Txtd::~Txtd() = default;

void Txtd::addBottomControls(FlowLayout *row) {
    addCashBox(row, u"实付："_s);
    addBox(row, u"YS"_s, u"应收："_s, u"ZJE"_s, true, true);
    addBox(row, u"WF"_s, u"未结："_s, u"QK"_s, true, true);
    addPointsBox(row);
    addHiddenBox(row, u"zsl"_s, u"ZSL"_s);
    addHiddenBox(row, u"zml"_s, u"ZML"_s);
}

}  // namespace qimora
