#include "documents/settlements/TDXJFD.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TDXJFD::TDXJFD(QWidget *parent) : SingleRowWindow(u"djf"_s, parent) {}

TDXJFD::~TDXJFD() = default;

}  // namespace qimora
