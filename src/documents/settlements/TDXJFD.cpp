/*
 * Passes kind code djf to the shared settlement row window and adds no behaviour.
 */
#include "documents/settlements/TDXJFD.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TDXJFD::TDXJFD(QWidget *parent) : SettlementRowWindow(u"djf"_s, parent) {}

TDXJFD::~TDXJFD() = default;

}  // namespace qimora
