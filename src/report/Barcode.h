#pragma once

#include <QString>

namespace qimora {

// Bar patterns of the barcode items: a string of '1' (bar) and '0' (space) modules, guards and
// quiet zones not included beyond what the symbology defines.
namespace Barcode {
// EAN-13 from 12 digits (the check digit is added) or 13 digits (the check digit must match).
// Empty when the text is not such a number. *full receives the 13 digits.
QString ean13(const QString &digits, QString *full = nullptr);
// Code 128 (code set B: printable ASCII) with its check symbol. Empty for other characters.
QString code128(const QString &text);
// The check digit of the first 12 digits of an EAN-13.
int ean13CheckDigit(const QString &twelveDigits);
}  // namespace Barcode

}  // namespace qimora
