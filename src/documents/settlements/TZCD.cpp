/*
 * Supplies kind code zcd; everything else comes from the base window.
 */
#include "documents/settlements/TZCD.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TZCD::TZCD(QWidget *parent) : SettlementRowWindow(u"zcd"_s, parent) {}

TZCD::~TZCD() = default;

}  // namespace qimora
