/*
 * Constructs the skd settlement window: base first, then build(), then buildSettlement().
 */
#include "documents/settlements/Tskd.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Tskd::Tskd(QWidget *parent) : SettlementWindow(u"skd"_s, parent) {
    build();
    buildSettlement();
}

Tskd::~Tskd() = default;

}  // namespace qimora
