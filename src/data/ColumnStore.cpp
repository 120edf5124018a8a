/*
 * Stores one column's cells compactly and converts them to and from QVariant. Numbers begin as
 * 32-bit hundredths and move to doubles when setNumber() meets a value hundredths can't hold, so
 * number() and the sizing methods look at exact first. Texts go through setText(), which appends
 * the characters to chars, then keepText(), which either keeps those bytes or cuts them off again
 * and points the slot at an equal earlier text. Slots must exist through resize() before a setter
 * writes to them.
 */
#include "data/ColumnStore.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <cstring>

namespace qimora {

namespace {
constexpr size_t kRecentTexts = 256;  // a power of two
// A column shares texts while at least one in this many of its first kProbe texts was shared.
constexpr quint32 kProbe = 4096;
constexpr quint32 kShareRate = 16;

// v as a whole number of hundredths that reads back as exactly v, or kNoHundredths.
qint32 hundredthsOf(double v) {
    const double times100 = v * 100.0;
    // The negated comparison also sends NaN here. The bound keeps the cast below in range and
    // leaves the lowest qint32, which marks null, out of reach of real values.
    if (!(std::abs(times100) < 2147483647.0))
        return ColumnStore::kNoHundredths;
    // Rounded to the nearest whole number (ties to even, as nearbyint) without a call: adding
    // and taking away 1.5 * 2^52 leaves no fraction below 2^51.
    constexpr double kRound = 6755399441055744.0;
    const double scaled = (times100 + kRound) - kRound;
    const auto h = qint32(scaled);
    // 12.34 becomes 1234 and divides back to 12.34, so it is kept; 0.125 gives 12.5, rounds to 12
    // and reads back as 0.12, so it is refused.
    return double(h) / 100.0 == v ? h : ColumnStore::kNoHundredths;
}

bool isLatin1(QStringView text) {
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}
}  // namespace

void ColumnStore::resize(quint32 capacity) {
    switch (kind) {
        case RowSetColumn::Number:
            if (exact)
                numbers.resize(capacity, kNoNumber);
            else
                hundredths.resize(capacity, kNoHundredths);
            break;
        case RowSetColumn::Date:
            days.resize(capacity, kNoDay);
            break;
        case RowSetColumn::Bool:
            flags.resize(capacity, qint8(-1));
            break;
        case RowSetColumn::Text:
            texts.resize(capacity, TextRef{});
            break;
    }
}

void ColumnStore::reserve(quint32 capacity) {
    switch (kind) {
        case RowSetColumn::Number:
            if (exact)
                numbers.reserve(capacity);
            else
                hundredths.reserve(capacity);
            break;
        case RowSetColumn::Date:
            days.reserve(capacity);
            break;
        case RowSetColumn::Bool:
            flags.reserve(capacity);
            break;
        case RowSetColumn::Text:
            texts.reserve(capacity);
            break;
    }
}

void ColumnStore::shrink() {
    hundredths.shrink_to_fit();
    numbers.shrink_to_fit();
    days.shrink_to_fit();
    flags.shrink_to_fit();
    texts.shrink_to_fit();
    chars.squeeze();
}

void ColumnStore::shrinkText() {
    // With a capacity of 800 bytes, 650 used leaves 150 spare, more than 100, and the buffer is
    // cut; 720 used leaves 80 and it stays.
    if (chars.capacity() - chars.size() > chars.capacity() / 8)
        chars.squeeze();
}

QVariant ColumnStore::value(quint32 slot) const {
    switch (kind) {
        case RowSetColumn::Number: {
            const double d = number(slot);
            return std::isnan(d) ? QVariant() : QVariant(d);
        }
        case RowSetColumn::Date: {
            const qint32 day = days[slot];
            return day == kNoDay ? QVariant() : QVariant(QDate::fromJulianDay(day));
        }
        case RowSetColumn::Bool: {
            const qint8 f = flags[slot];
            return f < 0 ? QVariant() : QVariant(f != 0);
        }
        case RowSetColumn::Text: {
            const TextRef t = texts[slot];
            if (t.length == 0)
                return {};
            return text(t);
        }
    }
    return {};
}

void ColumnStore::setValue(quint32 slot, const QVariant &value) {
    const bool null = !value.isValid() || value.isNull();
    switch (kind) {
        case RowSetColumn::Number:
            setNumber(slot, null ? kNoNumber : value.toDouble());
            return;
        case RowSetColumn::Date:
            days[slot] = null ? kNoDay : qint32(value.toDate().toJulianDay());
            return;
        case RowSetColumn::Bool:
            flags[slot] = null ? qint8(-1) : qint8(value.toBool() ? 1 : 0);
            return;
        case RowSetColumn::Text:
            if (null)
                texts[slot] = TextRef{};
            else
                setText(slot, value.toString());
            return;
    }
}

double ColumnStore::number(quint32 slot) const {
    if (exact)
        return numbers[slot];
    const qint32 h = hundredths[slot];
    return h == kNoHundredths ? kNoNumber : double(h) / 100.0;
}

void ColumnStore::setNumber(quint32 slot, double value) {
    if (exact) {
        numbers[slot] = value;
        return;
    }
    // hundredthsOf() answers kNoHundredths for an unfit value and NaN is stored as the same
    // marker, so the test below asks isnan() again to tell a null from a value that needs doubles.
    const qint32 h = std::isnan(value) ? kNoHundredths : hundredthsOf(value);
    if (h != kNoHundredths || std::isnan(value)) {
        hundredths[slot] = h;
        return;
    }
    // The first value that is no whole number of hundredths: the column holds doubles from now.
    numbers.reserve(hundredths.capacity());
    numbers.resize(hundredths.size());
    // This is the same conversion number() does, so no slot reads differently after the switch.
    for (size_t i = 0; i < hundredths.size(); ++i)
        numbers[i] = hundredths[i] == kNoHundredths ? kNoNumber : double(hundredths[i]) / 100.0;
    hundredths = {};
    exact = true;
    numbers[slot] = value;
}

QString ColumnStore::text(TextRef t) const {
    const char *at = chars.constData() + t.offset;
    if (t.length & kWideText)
        return QString(reinterpret_cast<const QChar *>(at), qsizetype(t.length & ~kWideText));
    return QString::fromLatin1(at, qsizetype(t.length));
}

void ColumnStore::appendText(QString &to, TextRef t) const {
    const char *at = chars.constData() + t.offset;
    if (t.length & kWideText)
        to.append(
            QStringView(reinterpret_cast<const QChar *>(at), qsizetype(t.length & ~kWideText)));
    else
        to.append(QLatin1StringView(at, qsizetype(t.length)));
}

void ColumnStore::setText(quint32 slot, QStringView text) {
    if (text.isEmpty()) {
        texts[slot] = TextRef{};
        return;
    }
    // New text is appended even when the slot already had one: the old bytes stay in chars because
    // other slots may point at them.
    const qsizetype at = chars.size();
    if (isLatin1(text)) {
        chars.resize(at + text.size());
        char *out = chars.data() + at;
        for (QChar c : text)
            *out++ = char(c.unicode());
        keepText(slot, at, quint32(text.size()));
        return;
    }
    // UTF-16 needs an even offset for the QChar cast in text(): an end at byte 5 moves to 6 and
    // the byte between is left unused.
    const qsizetype even = at + (at & 1);
    chars.resize(even + text.size() * 2);
    memcpy(chars.data() + even, text.data(), size_t(text.size()) * 2);
    keepText(slot, even, quint32(text.size()) | kWideText);
}

void ColumnStore::keepText(quint32 slot, qsizetype at, quint32 length) {
    const QByteArrayView bytes(chars.constData() + at, chars.size() - at);
    // length carries the kWideText flag, so a match means the same encoding and byte count, and
    // memcmp stays within the earlier text.
    const auto same = [&](TextRef t) {
        return t.length == length &&
               memcmp(chars.constData() + t.offset, bytes.data(), size_t(bytes.size())) == 0;
    };
    // A run of one value (rows in order of it) and, while a column repeats itself (a unit, a
    // category, a maker), any of its recent values.
    if (slot > 0 && same(texts[slot - 1])) {
        texts[slot] = texts[slot - 1];
        chars.truncate(at);
        return;
    }
    const TextRef fresh{quint32(at), length};
    // The first 4096 lookups use the table regardless. After that it needs one hit in sixteen: at
    // 4096 lookups 256 shared is enough, 255 (4080) is not. Once this fails neither counter moves
    // here again, so the column goes on without the table. Runs caught above are not counted.
    if (lookups < kProbe || shared * kShareRate >= lookups) {
        if (recent.empty())
            recent.resize(kRecentTexts);
        TextRef &entry = recent[qHash(bytes) & (kRecentTexts - 1)];
        // Stops at the maximum, since wrapping to 0 would start the trial period over.
        if (lookups < std::numeric_limits<quint32>::max())
            ++lookups;
        if (entry.length != 0 && same(entry)) {
            ++shared;
            texts[slot] = entry;
            chars.truncate(at);
            return;
        }
        // An entry holds one text; a different one with the same low hash bits replaces it, so the
        // table follows the recent rows.
        entry = fresh;
    } else if (!recent.empty()) {
        recent = {};  // texts of this column hardly repeat
    }
    texts[slot] = fresh;
}

}  // namespace qimora
