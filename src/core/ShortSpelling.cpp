/*
 * Turns text into search initials by looking up each character's GBK code and finding the letter
 * run that code falls in. The code table is built on first use and then shared by the
 * single-character and whole-text functions. Characters that no run covers go to the caller's
 * lookup, and add nothing if that has no answer. The derivation at the end works the other way: it
 * walks the two-byte codes, skips those the runs cover and asks ICU for the rest, so its rows
 * complement the fixed runs.
 */
#include "core/ShortSpelling.h"

#include "core/Gbk.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QSet>

#include <array>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// Both ends are inclusive. Entries must stay in ascending order, because rangeInitial takes its
// overall bounds from the first and last one.
struct Range {
    char letter;
    quint16 from;
    quint16 to;
};

// GB2312 level one is ordered by reading: each letter covers one run of codes.
constexpr std::array<Range, 23> ranges{{
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
}};

// Cannot clash with a real code: lead and trail bytes stop at 0xFE, so the largest is 0xFEFE.
constexpr quint16 noCode = 0xFFFF;

// The GBK code of every character of the basic plane (one-byte codes below 0x100), noCode for
// those GBK cannot encode. Built once from the converter itself: a short spelling then costs no
// converter call per character.
const std::vector<quint16> &codeTable() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const std::vector<quint16> table = [] {
        std::vector<quint16> t(0x10000, noCode);
        for (quint16 c = 1; c < 0x80; ++c)
            t[c] = c;
        // The round trip keeps only codes the converter gives back unchanged, so of two codes
        // decoding to one character only the one encode() chooses is entered.
        const auto enter = [&t](const QByteArray &bytes, quint16 code) {
            const QString s = Gbk::decode(bytes);
            if (s.size() == 1 && !s.at(0).isSurrogate() && Gbk::encode(s) == bytes)
                t[s.at(0).unicode()] = code;
        };
        for (int single = 0x80; single <= 0xFF; ++single)
            enter(QByteArray(1, char(single)), quint16(single));
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char bytes[2] = {char(lead), char(trail)};
                enter(QByteArray(bytes, 2), quint16(lead << 8 | trail));
            }
        }
        return t;
    }();
    return table;
}

QString storedInitial(const QString &character, const InitialLookup &lookup) {
    // Calling an empty std::function throws, and the lookup defaults to empty.
    if (!lookup)
        return {};
    const QString jp = lookup(character);
    if (jp.isEmpty())
        return {};
    // The first character exactly as stored; a surrogate pair stays whole.
    return jp.left(jp.at(0).isHighSurrogate() && jp.size() > 1 ? 2 : 1);
}

}  // namespace

QChar rangeInitial(quint16 code) {
    if (code < ranges.front().from || code > ranges.back().to)
        return {};
    // A code can pass the outer bounds and still match nothing: 0xD190 lies after X ends at 0xD188
    // and before Y starts at 0xD1B9.
    for (const Range &r : ranges) {
        if (code >= r.from && code <= r.to)
            return QChar::fromLatin1(r.letter);
    }
    return {};
}

QString PinyinInitial(const QString &character, const InitialLookup &lookup) {
    if (character.size() == 1) {
        const quint16 code = codeTable()[character.at(0).unicode()];
        // One-byte codes have no reading, so they skip the runs and go to the lookup.
        if (code != noCode && code > 0xFF) {
            const QChar letter = rangeInitial(code);
            if (!letter.isNull())
                return QString(letter);
        }
    }
    return storedInitial(character, lookup);
}

QString ShortSpelling(const QString &text, const InitialLookup &lookup) {
    const std::vector<quint16> &codes = codeTable();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0)
            continue;
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        if (!c.isSurrogate()) {
            const quint16 code = codes[c.unicode()];
            if (code != noCode && code > 0xFF) {
                const QChar letter = rangeInitial(code);
                if (!letter.isNull()) {
                    out += letter;
                    continue;
                }
            }
            out += storedInitial(QString(c), lookup);
            continue;
        }
        // A surrogate pair is looked up as one character of two units; an unpaired surrogate is
        // passed on alone.
        const qsizetype n =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        out += storedInitial(text.mid(i, n), lookup);
        // The loop adds one itself, so a pair needs one extra step and a single unit none.
        i += n - 1;
    }
    return out;
}

QList<std::pair<QString, QString>> deriveInitialTable() {
    QList<std::pair<QString, QString>> rows;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toLatin(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !toLatin)
        return rows;
    QSet<QString> seen;
    rows.reserve(21000);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const quint16 code = quint16(lead << 8 | trail);
            if (!rangeInitial(code).isNull())
                continue;
            const char bytes[2] = {char(lead), char(trail)};
            const QByteArray gbk(bytes, 2);
            const QString character = Gbk::decode(gbk);
            // Only characters that are exactly this code (no replacement, no second code of
            // the same character).
            if (character.isEmpty() || Gbk::encode(character) != gbk || seen.contains(character))
                continue;
            icu::UnicodeString s(reinterpret_cast<const UChar *>(character.utf16()),
                                 int32_t(character.size()));
            toLatin->transliterate(s);
            // Stays null when the result has no ASCII letter, as with most symbols, and the
            // character then gets no row.
            QChar letter;
            for (int32_t k = 0; k < s.length(); ++k) {
                const UChar u = s.charAt(k);
                if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
                    letter = QChar(u).toUpper();
                    break;
                }
            }
            if (letter.isNull())
                continue;
            seen.insert(character);
            rows.append({character, QString(letter)});
        }
    }
    return rows;
}

}  // namespace qimora
