/*
 * Corrects the ToUnicode maps of a finished PDF, so that its text reads back as the characters
 * that were drawn and not as radicals that merely share their glyph. byFont() first gathers the
 * drawn text per PostScript name; repairToUnicode() then takes that list, finds each uncompressed
 * map, ties it to a font through fontOfMap(), and passes it through parseCMap(), rebuild() and
 * writeCMap(). Maps change length, so the cross-reference offsets are shifted at the end. The PDF
 * is handled as plain bytes in the layout Qt writes, and a map that does not fit the expected form
 * is left as it was.
 */
#include "report/PdfTextLayer.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cctype>

using namespace Qt::Literals::StringLiterals;

namespace qimora::PdfTextLayer {

namespace {

// The CJK Radicals Supplement (U+2E80..U+2EFF) has almost no decompositions: the character a
// radical stands for is the first unified ideograph the CJK font draws with the same glyph.
const QHash<char32_t, char32_t> &supplementTable() {
    // Built on the first call and kept for the rest of the run, since it looks up a whole block of
    // ideographs. Without a usable font it stays empty, and commonCharacter() then returns such
    // radicals unchanged.
    static const QHash<char32_t, char32_t> table = [] {
        QHash<char32_t, char32_t> t;
        QFont font(u"Noto Sans CJK SC"_s);
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            return t;
        QString ideographs;
        for (char32_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs += QChar(char16_t(c));
        // All these characters lie in the basic plane, one UTF-16 unit each, so the glyph at index
        // i belongs to U+4E00 + i.
        const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
        QHash<quint32, char32_t> byGlyph;
        // Goes backwards because insert() replaces: when several ideographs share a glyph, the
        // lowest code point is written last and wins. Glyph 0 means the font lacks the character
        // and would tie unrelated characters together.
        for (qsizetype i = glyphs.size() - 1; i >= 0; --i) {
            if (glyphs[i] != 0)
                byGlyph.insert(glyphs[i], char32_t(0x4E00 + i));
        }
        QString radicals;
        for (char32_t c = 0x2E80; c <= 0x2EFF; ++c)
            radicals += QChar(char16_t(c));
        const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
            const auto it = byGlyph.constFind(radicalGlyphs[i]);
            if (radicalGlyphs[i] != 0 && it != byGlyph.constEnd())
                t.insert(char32_t(0x2E80 + i), *it);
        }
        return t;
    }();
    return table;
}

// The code points of a UTF-16 hex value ("91D1", "D842DFB7", "00660069").
QList<char32_t> codePoints(const QByteArray &hex) {
    QList<char32_t> out;
    // Each UTF-16 unit takes four digits. Any other length gives an empty list, which writeCMap()
    // leaves out and parseCMap() refuses as the start of a range.
    if (hex.size() % 4 != 0)
        return out;
    QString units;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        units += QChar(char16_t(hex.mid(i, 4).toUInt(&ok, 16)));
        if (!ok)
            return {};
    }
    // toUcs4() joins surrogate pairs, so D842 DFB7 becomes the single code point U+20BB7.
    for (const char32_t c : units.toUcs4())
        out.append(c);
    return out;
}

// The reverse of codePoints(): a character above U+FFFF becomes two units, and each unit is padded
// to four digits ("f" is 0066), without which the values could not be split again.
QByteArray utf16Hex(const QList<char32_t> &codePoints) {
    QByteArray out;
    for (const char32_t c : codePoints) {
        const QString units = QString::fromUcs4(&c, 1);
        for (const QChar u : units)
            out += QByteArray::number(u.unicode(), 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

using CMap = QMap<uint, QList<char32_t>>;  // glyph number (CID) -> the characters it stands for

// The bfchar and bfrange entries of one CMap; false when a line is not understood.
bool parseCMap(const QByteArray &cmap, CMap *out) {
    // The third group is either a bracketed list with one value per glyph number or a single start
    // value that counts upwards.
    static const QRegularExpression range(
        uR"(^<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(\[.*\]|<[0-9A-Fa-f]+>)\s*$)"_s);
    static const QRegularExpression single(uR"(^<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*$)"_s);
    static const QRegularExpression value(uR"(<([0-9A-Fa-f]+)>)"_s);
    // Lines outside a section are skipped. Inside one, each line has to be exactly one entry; a
    // blank line fails as well, and the caller then leaves the whole map alone rather than write
    // back half of it.
    enum { None, Range, Char } section = None;
    for (const QByteArray &raw : cmap.split('\n')) {
        const QByteArray t = raw.trimmed();
        if (t.endsWith("beginbfrange")) {
            section = Range;
        } else if (t.endsWith("beginbfchar")) {
            section = Char;
        } else if (t == "endbfrange" || t == "endbfchar") {
            section = None;
        } else if (section == Char) {
            const auto m = single.match(QString::fromLatin1(t));
            if (!m.hasMatch())
                return false;
            out->insert(m.captured(1).toUInt(nullptr, 16), codePoints(m.captured(2).toLatin1()));
        } else if (section == Range) {
            const auto m = range.match(QString::fromLatin1(t));
            if (!m.hasMatch())
                return false;
            const uint first = m.captured(1).toUInt(nullptr, 16);
            const uint last = m.captured(2).toUInt(nullptr, 16);
            // Limits a range to 65536 numbers, so that a damaged line cannot fill memory.
            if (last < first || last - first > 0xFFFF)
                return false;
            const QString target = m.captured(3);
            if (target.startsWith(u'[')) {
                uint cid = first;
                // Ends at whichever runs out first, the list or the range: <0003> <0005> [<0041>
                // <0042>] sets 3 and 4 and leaves 5 unmapped.
                for (auto it = value.globalMatch(target); it.hasNext() && cid <= last; ++cid)
                    out->insert(cid, codePoints(it.next().captured(1).toLatin1()));
            } else {
                const QList<char32_t> start =
                    codePoints(target.mid(1, target.size() - 2).toLatin1());
                // Counting upwards is defined here for one character only. <0010> <0012> <0041>
                // gives 10 to A, 11 to B and 12 to C (numbers in hex).
                if (start.size() != 1)
                    return false;
                for (uint i = 0; i <= last - first; ++i)
                    out->insert(first + i, {start.first() + i});
            }
        }
    }
    return true;
}

// The CMap with its entries replaced: the text up to its code space kept, then the entries as
// bfchar blocks (at most 100 entries each), then the end of the CMap.
QByteArray writeCMap(const QByteArray &original, const CMap &map) {
    const qsizetype head = original.indexOf("endcodespacerange");
    const qsizetype tail = original.indexOf("endcmap");
    // An empty result tells repairToUnicode() to keep the original map.
    if (head < 0 || tail < 0)
        return {};
    // 17 is the length of "endcodespacerange". The old entries between here and "endcmap" are not
    // copied, since the map already holds them.
    QByteArray out = original.left(head + 17) + '\n';
    QList<QByteArray> entries;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it->isEmpty())
            continue;
        // Four digits make the two-byte glyph numbers: 3 is written as <0003>.
        entries.append('<' + QByteArray::number(it.key(), 16).toUpper().rightJustified(4, '0') +
                       "> <" + utf16Hex(*it) + '>');
    }
    // 250 entries become blocks of 100, 100 and 50, each headed by its own count.
    for (qsizetype i = 0; i < entries.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, entries.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            out += entries[k] + '\n';
        out += "endbfchar\n";
    }
    out += original.mid(tail);
    return out;
}

// The text of object `number` ("N 0 obj" ... "endobj"), empty when there is none.
QByteArray objectText(const QByteArray &pdf, const QByteArray &number) {
    // The line break in front keeps a search for object 2 from stopping at "12 0 obj".
    const QByteArray head = '\n' + number + " 0 obj";
    const qsizetype at = pdf.indexOf(head);
    if (at < 0)
        return {};
    const qsizetype end = pdf.indexOf("endobj", at);
    return end < 0 ? QByteArray() : pdf.mid(at, end - at);
}

// The glyph numbers a CIDFont's /W array lists.
QList<uint> widthCids(const QByteArray &cidFont) {
    // Reads the array character by character; depth is 0 in the outer array and 1 inside a width
    // list. "[10 12 700 3 [500 600]]" gives 10, 11 and 12 from the range, then 3 and 4 because the
    // list after 3 holds two widths. The widths themselves are only counted.
    QList<uint> out;
    const qsizetype w = cidFont.indexOf("/W");
    if (w < 0)
        return out;
    qsizetype at = cidFont.indexOf('[', w);
    if (at < 0)
        return out;
    // Tokens of the outer array: "c [w ...]" or "cFirst cLast w".
    QList<QByteArray> pending;
    int depth = 0;
    QByteArray token;
    qsizetype inner = 0;
    for (++at; at < cidFont.size(); ++at) {
        const char c = cidFont.at(at);
        if (c == '[') {
            ++depth;
            inner = 0;
            continue;
        }
        if (c == ']') {
            if (depth == 0)
                break;
            // The last width may stand right against the bracket with no space to end it, so it is
            // counted here.
            if (!token.isEmpty()) {
                ++inner;
                token.clear();
            }
            --depth;
            if (!pending.isEmpty()) {
                // The number just before the bracket is the first glyph number of the list.
                const uint first = pending.takeLast().toUInt();
                for (qsizetype i = 0; i < inner; ++i)
                    out.append(first + uint(i));
            }
            pending.clear();
            continue;
        }
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!space) {
            token += c;
            continue;
        }
        if (token.isEmpty())
            continue;
        if (depth > 0) {
            ++inner;
        } else {
            pending.append(token);
            if (pending.size() == 3) {
                const uint first = pending[0].toUInt();
                const uint last = pending[1].toUInt();
                // The second condition bounds the loop when the two numbers are far apart or
                // damaged.
                for (uint cid = first; cid <= last && cid - first <= 0xFFFF; ++cid)
                    out.append(cid);
                pending.clear();
            }
        }
        token.clear();
    }
    return out;
}

// The data of an uncompressed stream object's text, empty when it has none or is compressed.
QByteArray streamData(const QByteArray &object) {
    // Accepts a direct length only. In "/Length 12 0 R" the number is a reference; the \d in the
    // lookahead also stops the match from falling back to "1".
    static const QRegularExpression lengthRe(uR"(/Length\s+(\d+)(?!\d|\s+\d+\s+R))"_s);
    const qsizetype kw = object.indexOf("stream");
    if (kw < 0 || object.left(kw).contains("/Filter"))
        return {};
    const auto lm = lengthRe.match(QString::fromLatin1(object.left(kw)));
    if (!lm.hasMatch())
        return {};
    // Six characters for "stream"; the line end after the keyword is not part of the data, and
    // counting it would shift every bit setBits() reads.
    qsizetype start = kw + 6;
    if (object.mid(start, 2) == "\r\n")
        start += 2;
    else if (start < object.size() && object.at(start) == '\n')
        start += 1;
    return object.mid(start, lm.captured(1).toLongLong());
}

// The numbers of the bits set in a bit string, the first bit the high bit of the first byte.
QList<uint> setBits(const QByteArray &bits) {
    QList<uint> out;
    for (qsizetype i = 0; i < bits.size(); ++i)
        for (int b = 0; b < 8; ++b)
            if (uchar(bits.at(i)) & (0x80 >> b))
                out.append(uint(i * 8 + b));
    return out;
}

// One font's glyphs for its drawn characters.
class GlyphIndex {
public:
    // Sorts the drawn text by glyph once, so that rebuild() can ask which characters a glyph was
    // really used for. Control characters such as line breaks are passed over.
    explicit GlyphIndex(const FontText &drawn) : m_font(drawn.font) {
        for (const char32_t c : drawn.text.toUcs4()) {
            if (c < 0x20)
                continue;
            const quint32 g = glyph(c);
            if (g == 0)
                continue;  // drawn by a fallback font
            // Several characters can share a glyph, a radical and its ideograph for example. A
            // glyph enters m_order only after it has a character here, so rebuild() can take the
            // first one without a check.
            QList<char32_t> &chars = m_drawn[g];
            if (!chars.contains(c))
                chars.append(c);
            if (!m_order.contains(g))
                m_order.append(g);
        }
    }
    // Returns 0 when the font has no glyph for the character. rebuild() also asks for characters
    // that were not drawn; those are cached but do not enter m_drawn or m_order.
    quint32 glyph(char32_t c) {
        const auto it = m_glyphs.constFind(c);
        if (it != m_glyphs.constEnd())
            return *it;
        const QList<quint32> g = m_font.glyphIndexesForString(QString::fromUcs4(&c, 1));
        const quint32 out = g.isEmpty() ? 0 : g.first();  // a surrogate pair: its first
        m_glyphs.insert(c, out);
        return out;
    }
    // The characters drawn with a glyph, in the order first drawn.
    QList<char32_t> drawn(quint32 glyph) const { return m_drawn.value(glyph); }
    // The glyphs drawn, in the order first drawn.
    const QList<quint32> &order() const { return m_order; }

private:
    QRawFont m_font;
    QHash<char32_t, quint32> m_glyphs;
    QHash<quint32, QList<char32_t>> m_drawn;
    QList<quint32> m_order;
};

// The map of one font rebuilt from its glyphs; the number of entries changed or added.
int rebuild(CMap &map, const QList<uint> &cids, const FontText *drawn) {
    int changed = 0;
    // Without the drawn text there is no evidence of which character was meant, so only radicals
    // are exchanged for their common characters.
    if (!drawn) {
        for (QList<char32_t> &v : map) {
            for (char32_t &c : v) {
                const char32_t fixed = commonCharacter(c);
                changed += fixed != c;
                c = fixed;
            }
        }
        return changed;
    }
    GlyphIndex index(*drawn);
    QSet<quint32> mapped;
    for (QList<char32_t> &v : map) {
        // Entries for several characters, such as a ligature, and empty ones stay as they are.
        if (v.size() != 1)
            continue;
        // The map's own numbers are not compared with the font's glyph numbers. The link runs
        // through the character: the one the map names is looked up in the font, and its glyph
        // tells what was drawn.
        const quint32 g = index.glyph(v.first());
        mapped.insert(g);
        const QList<char32_t> chars = index.drawn(g);
        char32_t wanted = chars.isEmpty() ? commonCharacter(v.first()) : chars.first();
        // If the map says U+2F00 and the text drew U+4E00 with the same glyph, the entry becomes
        // U+4E00. If U+2F00 was drawn too, the entry is already right for part of the text and
        // stays.
        if (chars.contains(v.first()))
            wanted = v.first();
        if (wanted != v.first()) {
            v = {wanted};
            ++changed;
        }
    }
    // Glyphs the map left out take their numbers in the order they were first drawn.
    QList<uint> missing;
    for (uint cid : cids) {
        // Number 0 is the glyph for missing characters. The same number can come from both /W and
        // the CIDSet, hence the check for duplicates.
        if (cid != 0 && !map.contains(cid) && !missing.contains(cid))
            missing.append(cid);
    }
    std::sort(missing.begin(), missing.end());
    QList<quint32> unmapped;
    for (quint32 g : index.order()) {
        if (!mapped.contains(g))
            unmapped.append(g);
    }
    // The pairing rests on order alone, so it is made only when both lists have the same length;
    // with one too many on either side, characters could land on the wrong glyphs. Missing numbers
    // 7 and 12 with unmapped glyphs drawn first for A and then for B give 7 to A and 12 to B.
    if (!missing.isEmpty() && missing.size() == unmapped.size()) {
        for (qsizetype i = 0; i < missing.size(); ++i) {
            map.insert(missing[i], {index.drawn(unmapped[i]).first()});
            ++changed;
        }
    }
    return changed;
}

// The font whose ToUnicode map is object `number`: its BaseFont and the glyph numbers its
// descendant lists.
bool fontOfMap(const QByteArray &pdf, const QByteArray &number, QString *baseFont,
               QList<uint> *cids) {
    static const QRegularExpression base(uR"(/BaseFont\s*/([^\s/<>\[\]()]+))"_s);
    static const QRegularExpression descendant(uR"(/DescendantFonts\s*\[\s*(\d+)\s+0\s+R)"_s);
    const QByteArray ref = "/ToUnicode " + number + " 0 R";
    const qsizetype hit = pdf.indexOf(ref);
    if (hit < 0)
        return false;
    // Reads from the start of the font object up to its /ToUnicode key, so the other two keys are
    // found only if they stand before it.
    const qsizetype objStart = pdf.lastIndexOf(" 0 obj", hit);
    if (objStart < 0)
        return false;
    const QString dict = QString::fromLatin1(pdf.mid(objStart, hit - objStart));
    const auto b = base.match(dict);
    const auto d = descendant.match(dict);
    if (!b.hasMatch())
        return false;
    *baseFont = b.captured(1);
    // Turns "ABCDEF+SomeFont" into "SomeFont", the form that can equal a PostScript name from
    // byFont().
    if (const qsizetype plus = baseFont->indexOf(u'+'); plus == 6)
        *baseFont = baseFont->mid(plus + 1);  // a subset tag
    // A font without a descendant still counts as found; its list of glyph numbers stays empty,
    // and rebuild() then corrects existing entries but adds none.
    if (d.hasMatch()) {
        const QByteArray cidFont = objectText(pdf, d.captured(1).toLatin1());
        *cids = widthCids(cidFont);
        // Fonts whose glyphs share one width list none in /W: the descriptor's CIDSet has them.
        static const QRegularExpression descriptor(uR"(/FontDescriptor\s+(\d+)\s+0\s+R)"_s);
        static const QRegularExpression cidSet(uR"(/CIDSet\s+(\d+)\s+0\s+R)"_s);
        const auto fd = descriptor.match(QString::fromLatin1(cidFont));
        const auto cs =
            fd.hasMatch()
                ? cidSet.match(QString::fromLatin1(objectText(pdf, fd.captured(1).toLatin1())))
                : QRegularExpressionMatch();
        // A CIDSet that is absent, or whose stream is compressed, adds nothing.
        if (cs.hasMatch())
            *cids += setBits(streamData(objectText(pdf, cs.captured(1).toLatin1())));
    }
    return true;
}

// One replaced map. The position is counted in the file before any change, because the old
// cross-reference offsets are compared with it; the delta is negative when the map got shorter.
struct Edit {
    qsizetype at;     // where the replaced part began
    qsizetype delta;  // how much longer it became
};

}  // namespace

// Gives the ordinary character for a radical and returns other characters unchanged. Kangxi
// radicals have compatibility decompositions, so normalization is enough: U+2F00 becomes U+4E00.
// In the supplement block that is tried first, and the glyph table is consulted only where it
// changes nothing.
char32_t commonCharacter(char32_t c) {
    if (c >= 0x2F00 && c <= 0x2FDF) {
        const QString n = QString(QChar(char16_t(c))).normalized(QString::NormalizationForm_KC);
        return n.size() == 1 ? char32_t(n.at(0).unicode()) : c;
    }
    if (c >= 0x2E80 && c <= 0x2EFF) {
        const QString n = QString(QChar(char16_t(c))).normalized(QString::NormalizationForm_KC);
        if (n.size() == 1 && n.at(0).unicode() != c)
            return char32_t(n.at(0).unicode());
        return supplementTable().value(c, c);
    }
    return c;
}

// Reads the OpenType "name" table directly: the record count at byte 2, the start of the strings
// at byte 4, then records of 12 bytes from byte 6. In a record, the platform is at 0, the name
// number at 6, the length at 8 and the string offset at 10. Name 6 is the PostScript name.
QString postscriptName(const QRawFont &font) {
    const QByteArray table = font.fontTable("name");
    auto u16 = [&](qsizetype at) {
        // Big-endian, and 0 past the end of the table, so an absent table has no records and gives
        // an empty name.
        return at + 2 <= table.size() ? (uchar(table[at]) << 8) | uchar(table[at + 1]) : 0;
    };
    const int count = u16(2);
    const int strings = u16(4);
    QString latin;
    for (int i = 0; i < count; ++i) {
        const qsizetype r = 6 + 12 * qsizetype(i);
        if (u16(r + 6) != 6)
            continue;
        const int platform = u16(r);
        const int length = u16(r + 8);
        const QByteArray bytes = table.mid(strings + u16(r + 10), length);
        // Unicode and Windows records hold big-endian UTF-16 and are returned at once; a Macintosh
        // record is kept in case none of them follows.
        if (platform == 3 || platform == 0) {
            QString out;
            for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                out += QChar(char16_t((uchar(bytes[k]) << 8) | uchar(bytes[k + 1])));
            return out;
        }
        if (platform == 1 && latin.isEmpty())
            latin = QString::fromLatin1(bytes);
    }
    return latin;
}

// Joins the text of fonts that differ in key but share a PostScript name, such as two sizes of one
// face, since the name is what a PDF font is matched by. Text is appended in drawing order, which
// rebuild() needs when it hands out missing numbers.
QList<FontText> byFont(const QList<ReportRenderer::DrawnText> &drawn) {
    QList<FontText> out;
    QHash<QString, qsizetype> at;
    QHash<QString, QString> nameOf;  // QFont::key() -> PostScript name
    for (const ReportRenderer::DrawnText &d : drawn) {
        const QString key = d.font.key();
        auto name = nameOf.constFind(key);
        QRawFont raw;
        if (name == nameOf.constEnd()) {
            raw = QRawFont::fromFont(d.font);
            // An empty name is stored as well, so a font that gives none is examined once and its
            // text skipped from then on.
            name = nameOf.insert(key, raw.isValid() ? postscriptName(raw) : QString());
        }
        if (name->isEmpty())
            continue;
        auto it = at.constFind(*name);
        if (it == at.constEnd()) {
            if (!raw.isValid())
                raw = QRawFont::fromFont(d.font);
            it = at.insert(*name, out.size());
            out.append({raw, *name, {}});
        }
        out[*it].text += d.text;
    }
    return out;
}

// Returns the number of entries changed or added. The new file is put together in a separate
// buffer and replaces pdf at the very end, so each early return leaves the caller's bytes
// untouched.
int repairToUnicode(QByteArray &pdf, const QList<FontText> &drawn) {
    int changed = 0;
    QList<Edit> edits;
    QByteArray out;
    out.reserve(pdf.size() + 1024);
    qsizetype copied = 0;
    static const QRegularExpression lengthRe(uR"(/Length\s+(\d+))"_s);
    for (qsizetype pos = pdf.indexOf("begincmap"); pos >= 0;
         pos = pdf.indexOf("begincmap", pos + 1)) {
        const qsizetype streamKw = pdf.lastIndexOf("stream", pos);
        const qsizetype dictStart = pdf.lastIndexOf("<<", streamKw);
        // Also covers a dictionary that was not found, because -1 is below copied, and one that
        // begins in a part already written out.
        if (streamKw < 0 || dictStart < copied)
            continue;
        qsizetype dataStart = streamKw + 6;
        if (pdf.mid(dataStart, 2) == "\r\n")
            dataStart += 2;
        else if (pdf.at(dataStart) == '\n')
            dataStart += 1;
        const qsizetype dataEnd = pdf.indexOf("endstream", pos);
        if (dataEnd < 0)
            break;
        const QByteArray dict = pdf.mid(dictStart, streamKw - dictStart);
        if (dict.contains("/Filter"))
            continue;  // a compressed map: not ours to read
        const auto lm = lengthRe.match(QString::fromLatin1(dict));
        if (!lm.hasMatch())
            continue;
        const qsizetype length = lm.captured(1).toLongLong();
        // A length that runs past "endstream" does not describe this stream.
        if (dataStart + length > dataEnd)
            continue;
        // The map's object, the font it belongs to, and what was drawn in that font.
        const qsizetype objKw = pdf.lastIndexOf(" 0 obj", dictStart);
        // Walks back over the digits before " 0 obj": "12 0 obj" gives the number "12".
        qsizetype numStart = objKw;
        while (numStart > 0 && std::isdigit(static_cast<unsigned char>(pdf.at(numStart - 1))))
            --numStart;
        if (objKw < 0 || numStart == objKw)
            continue;
        const QByteArray number = pdf.mid(numStart, objKw - numStart);
        QString baseFont;
        QList<uint> cids;
        const FontText *font = nullptr;
        if (fontOfMap(pdf, number, &baseFont, &cids)) {
            // When no drawn font has this name, font stays null and rebuild() falls back to
            // exchanging radicals.
            for (const FontText &f : drawn)
                if (f.postscriptName == baseFont)
                    font = &f;
        }
        const QByteArray original = pdf.mid(dataStart, length);
        CMap map;
        if (!parseCMap(original, &map))
            continue;
        const int fixes = rebuild(map, cids, font);
        if (fixes == 0)
            continue;
        const QByteArray fixed = writeCMap(original, map);
        if (fixed.isEmpty())
            continue;
        changed += fixes;
        QByteArray newDict = dict;
        // The dictionary was matched as Latin-1, one character per byte, so the match positions
        // are byte positions too.
        newDict.replace(lm.capturedStart(1), lm.capturedLength(1),
                        QByteArray::number(fixed.size()));
        out += pdf.mid(copied, dictStart - copied);
        out += newDict;
        out += pdf.mid(streamKw, dataStart - streamKw);
        out += fixed;
        const qsizetype oldLen = (dataStart + length) - dictStart;
        const qsizetype newLen = newDict.size() + (dataStart - streamKw) + fixed.size();
        // If the data grows from 950 to 1010 bytes, /Length gains a digit as well, and the delta
        // is 61.
        edits.append({dictStart, newLen - oldLen});
        // The untouched bytes from here on are copied by the next edit or after the loop.
        copied = dataStart + length;
        pos = copied;
    }
    if (edits.isEmpty())
        return 0;
    out += pdf.mid(copied);

    // Objects after an edit moved: correct the cross-reference table and startxref.
    auto shifted = [&](qsizetype offset) {
        qsizetype d = 0;
        for (const Edit &e : edits) {
            // An object starts before its own dictionary, so its own edit does not move it. With
            // edits of +61 at 1000 and -10 at 5000, offset 3000 becomes 3061 and 8000 becomes
            // 8051.
            if (offset > e.at)
                d += e.delta;
        }
        return offset + d;
    };
    const qsizetype sx = out.lastIndexOf("startxref");
    const qsizetype xref = out.lastIndexOf("\nxref", sx);
    if (sx < 0 || xref < 0)
        return 0;  // not the layout Qt writes: keep the file as it was
    qsizetype p = out.indexOf('\n', xref + 1) + 1;  // "0 N" line
    const qsizetype headerEnd = out.indexOf('\n', p);
    const QList<QByteArray> head = out.mid(p, headerEnd - p).trimmed().split(' ');
    if (head.size() != 2)
        return 0;
    const int count = head[1].toInt();
    p = headerEnd + 1;
    // Each entry takes exactly 20 bytes: a ten-digit offset, a space, a five-digit generation, a
    // space, the letter n or f, and a two-byte line end.
    for (int i = 0; i < count; ++i, p += 20) {
        if (p + 20 > out.size() || out.at(p + 10) != ' ')
            return 0;
        // Entries marked f are free and hold an object number instead of an offset, so they must
        // not be shifted.
        if (out.mid(p + 17, 1) == "n") {
            const qsizetype old = out.mid(p, 10).toLongLong();
            // Padding to ten digits keeps the entry's width, on which the step of 20 depends.
            out.replace(p, 10, QByteArray::number(shifted(old)).rightJustified(10, '0'));
        }
    }
    const qsizetype numStart = sx + 9;
    qsizetype numEnd = numStart;
    while (numEnd < out.size() &&
           (out.at(numEnd) == '\n' || out.at(numEnd) == '\r' || out.at(numEnd) == ' '))
        ++numEnd;
    qsizetype digitsEnd = numEnd;
    while (digitsEnd < out.size() && std::isdigit(static_cast<unsigned char>(out.at(digitsEnd))))
        ++digitsEnd;
    // The table itself moved as well, and readers find it through this number.
    const qsizetype oldXref = out.mid(numEnd, digitsEnd - numEnd).toLongLong();
    out.replace(numEnd, digitsEnd - numEnd, QByteArray::number(shifted(oldXref)));
    pdf = out;
    return changed;
}

}  // namespace qimora::PdfTextLayer
