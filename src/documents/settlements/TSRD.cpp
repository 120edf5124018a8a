/*
 * Selects kind srd for the inherited row window, adding nothing else.
 */
#include "documents/settlements/TSRD.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TSRD::TSRD(QWidget *parent) : SettlementRowWindow(u"srd"_s, parent) {}

TSRD::~TSRD() = default;

}  // namespace qimora
