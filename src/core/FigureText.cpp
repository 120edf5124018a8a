/*
 * Normalises typed text to ASCII and lets one regular expression judge the whole of it, so the
 * conversion to double never meets exponents, "nan" or misplaced commas.
 */
#include "core/FigureText.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora::FigureText {

QString toAscii(QStringView text) {
    QString s;
    s.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)  // the full-width forms of ASCII
            s += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3002)  // the ideographic full stop of the Chinese punctuation mode
            s += u'.';
        else
            s += ch;
    }
    return s;
}

std::optional<double> parse(QStringView text) {
    QString s = toAscii(text);
    s.removeIf([](QChar ch) { return ch.isSpace(); });
    static const QRegularExpression shape(
        u"^[+-]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)?(?:\\.[0-9]*)?$"_s);
    static const QRegularExpression digit(u"[0-9]"_s);
    // Both parts of the shape are optional, so "-" and "." match it too; the digit test turns them
    // away, while ".5" and "5." pass.
    if (s.isEmpty() || !shape.match(s).hasMatch() || !s.contains(digit))
        return std::nullopt;
    s.remove(u',');
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

}  // namespace qimora::FigureText
