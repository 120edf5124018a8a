/*
 * Turns text into a flat string of '1' and '0' modules for EAN-13 and Code 128. Both encoders
 * return an empty string for input they cannot encode. The pattern tables are indexed directly by
 * digit or symbol value, so the character checks must come before any lookup.
 */
#include "report/Barcode.h"

#include "core/Gtin.h"

namespace qimora::Barcode {

namespace {

// The three digit tables depend on each other: each kR entry is the kL entry with bars and spaces
// swapped, and each kG entry is the kR entry read backwards, as 0001101, 1110010 and 0100111 show
// for digit 0.
const char *const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
const char *const kG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                            "0111001", "0000101", "0010001", "0001001", "0010111"};
const char *const kR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                            "1001110", "1010000", "1000100", "1001000", "1110100"};
// Indexed by the first digit of the number, which gets no bars of its own: the mix of L and G
// patterns in the left half carries it.
const char *const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                 "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Bar and space widths of the Code 128 symbols 0..105, then the stop symbol.
const char *const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Widths alternate bar and space, starting with a bar: "212222" becomes 11011001100. Six widths
// end on a space, so the next symbol's first bar stays separate; the stop symbol has seven and
// ends on a bar.
void appendSymbol(QString &out, const char *widths) {
    bool bar = true;
    for (const char *w = widths; *w; ++w) {
        out += QString(*w - '0', bar ? QLatin1Char('1') : QLatin1Char('0'));
        bar = !bar;
    }
}

}  // namespace

// Needs at least 12 characters, all digits; a 13th is ignored.
int ean13CheckDigit(const QString &twelveDigits) {
    return Gtin::checkDigit(QStringView(twelveDigits).first(12));
}

QString ean13(const QString &digits, QString *full) {
    const QString d = digits.trimmed();
    if (d.size() != 12 && d.size() != 13)
        return {};
    for (QChar c : d) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const int check = ean13CheckDigit(d);
    if (d.size() == 13 && d[12].unicode() - '0' != check)
        return {};
    const QString all = d.left(12) + QString::number(check);
    if (full)
        *full = all;
    // The result has 3 + 42 + 5 + 42 + 3 = 95 modules. For 690123456789 the check digit is 2 and
    // the leading 6 selects LGGGLL, so the 9 after it is taken from kL and the 0 from kG.
    QString out = QStringLiteral("101");
    const char *parity = kParity[all[0].unicode() - '0'];
    for (int i = 1; i <= 6; ++i) {
        const int v = all[i].unicode() - '0';
        out += QLatin1String(parity[i - 1] == 'L' ? kL[v] : kG[v]);
    }
    out += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        out += QLatin1String(kR[all[i].unicode() - '0']);
    out += QStringLiteral("101");
    return out;
}

QString code128(const QString &text) {
    if (text.isEmpty())
        return {};
    QString out;
    int sum = 104;  // start B
    appendSymbol(out, kCode128[104]);
    int position = 1;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 32 || u > 127)
            return {};
        const int value = u - 32;
        appendSymbol(out, kCode128[value]);
        // The first character has weight 1: for "A" the value is 33, the sum 104 + 33 = 137 and
        // the check symbol 137 % 103 = 34.
        sum += value * position++;
    }
    appendSymbol(out, kCode128[sum % 103]);
    appendSymbol(out, kCode128[106]);
    return out;
}

}  // namespace qimora::Barcode
