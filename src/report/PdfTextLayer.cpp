#include "report/PdfTextLayer.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cctype>

using namespace Qt::Literals::StringLiterals;

namespace qimora::PdfTextLayer {

namespace {

// The CJK Radicals Supplement (U+2E80..U+2EFF) has almost no decompositions: the character a
// radical stands for is the first unified ideograph the CJK font draws with the same glyph.
const QHash<char32_t, char32_t> &supplementTable() {
    static const QHash<char32_t, char32_t> table = [] {
        QHash<char32_t, char32_t> t;
        QFont font(u"Noto Sans CJK SC"_s);
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            return t;
        QString ideographs;
        for (char32_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs += QChar(char16_t(c));
        const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
        QHash<quint32, char32_t> byGlyph;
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

QByteArray hex4(char32_t c) {
    return QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
}

// One value of the map ("91D1", or several UTF-16 units "00660069"), its radicals replaced.
QByteArray fixValue(const QByteArray &hex, int *changed) {
    if (hex.size() % 4 != 0)
        return hex;
    QByteArray out;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const char32_t c = char32_t(hex.mid(i, 4).toUInt(&ok, 16));
        const char32_t fixed = ok ? commonCharacter(c) : c;
        if (fixed != c) {
            ++*changed;
            out += hex4(fixed);
        } else {
            out += hex.mid(i, 4);
        }
    }
    return out;
}

// Rewrites the bfchar and bfrange lines of one CMap.
QByteArray fixCMap(const QByteArray &cmap, int *changed) {
    static const QRegularExpression range(
        uR"(^<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(\[.*\]|<[0-9A-Fa-f]+>)\s*$)"_s);
    static const QRegularExpression single(uR"(^<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*$)"_s);
    static const QRegularExpression value(uR"(<([0-9A-Fa-f]+)>)"_s);
    QList<QByteArray> lines = cmap.split('\n');
    enum { None, Range, Char } section = None;
    for (QByteArray &line : lines) {
        const QByteArray t = line.trimmed();
        if (t.endsWith("beginbfrange")) {
            section = Range;
            continue;
        }
        if (t.endsWith("beginbfchar")) {
            section = Char;
            continue;
        }
        if (t == "endbfrange" || t == "endbfchar") {
            section = None;
            continue;
        }
        const QString text = QString::fromLatin1(t);
        if (section == Char) {
            const auto m = single.match(text);
            if (m.hasMatch())
                line = '<' + m.captured(1).toLatin1() + "> <" +
                       fixValue(m.captured(2).toLatin1(), changed) + '>';
        } else if (section == Range) {
            const auto m = range.match(text);
            if (!m.hasMatch())
                continue;
            const QString target = m.captured(3);
            QByteArray values;
            if (target.startsWith(u'[')) {
                for (auto it = value.globalMatch(target); it.hasNext();)
                    values += '<' + fixValue(it.next().captured(1).toLatin1(), changed) + "> ";
            } else {
                // "<first> <last> <start>": consecutive values; any radical among them turns
                // the range into a list.
                const uint first = m.captured(1).toUInt(nullptr, 16);
                const uint last = m.captured(2).toUInt(nullptr, 16);
                const uint start = target.mid(1, target.size() - 2).toUInt(nullptr, 16);
                if (last < first || last - first > 0xFFFF || target.size() != 6)
                    continue;
                const int before = *changed;
                for (uint i = 0; i <= last - first; ++i)
                    values += '<' + fixValue(hex4(char32_t(start + i)), changed) + "> ";
                if (*changed == before)
                    continue;
            }
            line = '<' + m.captured(1).toLatin1() + "> <" + m.captured(2).toLatin1() + "> [" +
                   values + ']';
        }
    }
    return lines.join('\n');
}

struct Edit {
    qsizetype at;     // where the replaced part began
    qsizetype delta;  // how much longer it became
};

}  // namespace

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

int repairToUnicode(QByteArray &pdf) {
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
        if (dataStart + length > dataEnd)
            continue;
        const int before = changed;
        const QByteArray fixed = fixCMap(pdf.mid(dataStart, length), &changed);
        if (changed == before)
            continue;
        QByteArray newDict = dict;
        newDict.replace(lm.capturedStart(1), lm.capturedLength(1),
                        QByteArray::number(fixed.size()));
        out += pdf.mid(copied, dictStart - copied);
        out += newDict;
        out += pdf.mid(streamKw, dataStart - streamKw);
        out += fixed;
        const qsizetype oldLen = (dataStart + length) - dictStart;
        const qsizetype newLen = newDict.size() + (dataStart - streamKw) + fixed.size();
        edits.append({dictStart, newLen - oldLen});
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
    for (int i = 0; i < count; ++i, p += 20) {
        if (p + 20 > out.size() || out.at(p + 10) != ' ')
            return 0;
        if (out.mid(p + 17, 1) == "n") {
            const qsizetype old = out.mid(p, 10).toLongLong();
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
    const qsizetype oldXref = out.mid(numEnd, digitsEnd - numEnd).toLongLong();
    out.replace(numEnd, digitsEnd - numEnd, QByteArray::number(shifted(oldXref)));
    pdf = out;
    return changed;
}

}  // namespace qimora::PdfTextLayer
