/*
 * Sets up a settlement window of kind fkd, calling build() before buildSettlement().
 */
#include "documents/settlements/Tfkd.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Tfkd::Tfkd(QWidget *parent) : SettlementWindow(u"fkd"_s, parent) {
    build();
    buildSettlement();
}

Tfkd::~Tfkd() = default;

}  // namespace qimora
