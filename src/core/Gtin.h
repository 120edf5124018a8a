#pragma once

#include <QStringView>

namespace qimora {

// GS1 trade item numbers (EAN-8, UPC-A, EAN-13, GTIN-14): the digit that ends each.
namespace Gtin {

// The check digit of the digits before it: weights 3 and 1 from the rightmost leftwards.
// digits holds ASCII digits only.
int checkDigit(QStringView digits);
// All ASCII digits and the last one is the check digit of those before it.
bool hasValidCheckDigit(QStringView number);

}  // namespace Gtin

}  // namespace qimora
