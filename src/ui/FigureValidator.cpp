/*
 * Checks a typed figure in two steps: a pattern built once from the decimal limit refuses wrong
 * characters, then parsing separates usable figures from unfinished ones.
 */
#include "ui/FigureValidator.h"

#include "core/FigureText.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

FigureValidator::FigureValidator(QObject *parent, int decimals)
    : QValidator(parent),
      m_typing(u"^\\s*[-+]?[0-9,]*(\\.[0-9]%1)?\\s*$"_s.arg(
          decimals < 0 ? u"*"_s : u"{0,%1}"_s.arg(decimals))) {}

QValidator::State FigureValidator::validate(QString &input, int &) const {
    input = FigureText::toAscii(input);  // character for character: the cursor stays
    if (!m_typing.match(input).hasMatch())
        return Invalid;
    const std::optional<double> d = FigureText::parse(input);
    if (!d)
        return Intermediate;
    return std::abs(*d) < 1e12 ? Acceptable : Invalid;
}

}  // namespace qimora
