/*
 * Fixes the settlement row window to kind czd; all behaviour is inherited.
 */
#include "documents/settlements/TCZD.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TCZD::TCZD(QWidget *parent) : SettlementRowWindow(u"czd"_s, parent) {}

TCZD::~TCZD() = default;

}  // namespace qimora
