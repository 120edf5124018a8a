/*
 * Computes the modulo-10 check digit and validates a number by computing it again.
 */
#include "core/Gtin.h"

#include <algorithm>

namespace qimora::Gtin {

int checkDigit(QStringView digits) {
    int sum = 0;
    for (qsizetype i = digits.size() - 1, w = 3; i >= 0; --i, w = 4 - w)
        sum += (digits.at(i).unicode() - u'0') * w;
    // For "12" the sum is 2x3 + 1x1 = 7 and the digit 3; the outer % 10 turns 10 into 0.
    return (10 - sum % 10) % 10;
}

bool hasValidCheckDigit(QStringView number) {
    if (number.size() < 2 ||
        !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    return checkDigit(number.first(number.size() - 1)) == number.back().unicode() - u'0';
}

}  // namespace qimora::Gtin
