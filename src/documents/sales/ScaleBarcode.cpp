/*
 * Reads the bar codes of shop scale labels and converts the flag setting between text and list.
 * parse() checks shape, flag and check digit in that order, and only then cuts out the article
 * code and the value. Input that fails a check returns early with a status and no figures.
 */
#include "documents/sales/ScaleBarcode.h"

#include "core/Gtin.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// Accepts only the ASCII digits, and an empty text is not a number.
bool allDigits(QStringView text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}
}  // namespace

bool ScaleLayout::isValid() const {
    return flagLength >= 1 && codeLength >= 1 && valueLength >= 1 &&
           flagLength + codeLength + valueLength == 12 && !flags.isEmpty();
}

QStringList ScaleLayout::parseFlags(const QString &text) {
    QStringList out;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        const qsizetype dash = item.indexOf(u'-');
        if (dash < 0) {
            if (allDigits(item) && !out.contains(item))
                out << item;
            continue;
        }
        const QString from = item.left(dash).trimmed();
        const QString to = item.mid(dash + 1).trimmed();
        // Both ends need the same width, so "8-12" is skipped while "08-12" is taken.
        if (!allDigits(from) || !allDigits(to) || from.size() != to.size())
            continue;
        const int a = from.toInt();
        const int b = to.toInt();
        // A range is short ("20-29"); a reversed or huge one is taken as nothing.
        if (a > b || b - a > 99)
            continue;
        for (int v = a; v <= b; ++v) {
            // Padding to the width of the range start keeps leading zeros: "08-11" gives 08, 09,
            // 10 and 11.
            const QString flag = u"%1"_s.arg(v, int(from.size()), 10, QChar(u'0'));
            if (!out.contains(flag))
                out << flag;
        }
    }
    return out;
}

QString ScaleLayout::flagsText(const QStringList &flags) {
    // Runs of consecutive flags of one width are written as a range ("20-29").
    QStringList parts;
    for (qsizetype i = 0; i < flags.size();) {
        qsizetype j = i;
        while (j + 1 < flags.size() && flags[j + 1].size() == flags[i].size() &&
               flags[j + 1].toInt() == flags[j].toInt() + 1)
            ++j;
        // A range needs at least three flags: 20, 21, 22 becomes "20-22", but 20, 21 stays
        // "20,21".
        parts << (j - i >= 2 ? flags[i] + u'-' + flags[j]
                             : QStringList(flags.mid(i, j - i + 1)).join(u','));
        i = j + 1;
    }
    return parts.join(u',');
}

int ScaleBarcode::checkDigit(QStringView digits) {
    return Gtin::checkDigit(digits.first(std::min<qsizetype>(digits.size(), 12)));
}

ScaleBarcode ScaleBarcode::parse(const QString &input, const ScaleLayout &layout) {
    ScaleBarcode r;
    r.value = layout.value;
    const QString text = input.trimmed();
    if (text.size() != 13 || !allDigits(text) || !layout.isValid())
        return r;
    // The flag is tested before the check digit, so an ordinary EAN-13 with another prefix stays
    // NotScale and is not reported as misread.
    if (!layout.flags.contains(text.left(layout.flagLength)))
        return r;
    if (checkDigit(QStringView(text).left(12)) != text.at(12).unicode() - u'0') {
        r.status = Status::BadCheckDigit;
        return r;
    }
    r.status = Status::Ok;
    r.articleCode = text.mid(layout.flagLength, layout.codeLength);
    // With the 2+5+5 layout, "2000123015002" has flag 20, code 00123 and value 01500: 1.5 kg on a
    // weight label, 15 yuan on a price label.
    const double v = text.mid(layout.flagLength + layout.codeLength, layout.valueLength).toDouble();
    if (layout.value == ScaleLayout::Value::Weight)
        r.quantity = v / 1000.0;
    else
        r.amount = v / 100.0;
    return r;
}

}  // namespace qimora
