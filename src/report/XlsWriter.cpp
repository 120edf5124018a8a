/*
 * Builds a BIFF8 workbook with one sheet in memory and saves it as a compound document. The add
 * and set calls collect fonts, styles, shared strings and ready-made cell records; build() then
 * puts the workbook-wide records before the sheet's records and wraps both into sectors. Cells
 * refer to styles and strings by index, so the order in which those tables are written has to
 * match the numbers handed out earlier. Fonts are added before the styles that use them, and
 * styles before their cells. Building changes no state.
 */
#include "report/XlsWriter.h"

#include <QSaveFile>

#include <array>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// Low byte first whatever the host's byte order: 0x0809 is stored as 09 08.
void put16(QByteArray &b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v) {
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

void putDouble(QByteArray &b, double v) {
    quint64 bits;
    // Copies the bit pattern rather than converting the number; 1.0 becomes 00 00 00 00 00 00 F0
    // 3F.
    std::memcpy(&bits, &v, 8);
    put32(b, quint32(bits & 0xFFFFFFFFu));
    put32(b, quint32(bits >> 32));
}

void putUtf16(QByteArray &b, const QString &s) {
    for (QChar c : s)
        put16(b, c.unicode());
}

// A record: type, length, data. Data longer than 8224 bytes is continued in CONTINUE records.
void record(QByteArray &out, quint16 type, const QByteArray &data) {
    constexpr int kMax = 8224;
    qsizetype pos = 0;
    bool first = true;
    // The body runs at least once, so a record without data still gets its header with length 0.
    // 9000 bytes give one record of 8224 and a continuation of 776.
    do {
        const qsizetype n = std::min<qsizetype>(kMax, data.size() - pos);
        put16(out, first ? type : 0x003C);
        put16(out, quint16(n));
        out.append(data.constData() + pos, n);
        pos += n;
        first = false;
    } while (pos < data.size());
}

// A string with a 1-byte (short) or 2-byte length, always stored as UTF-16.
QByteArray unicodeString(const QString &s, bool shortLength) {
    QByteArray b;
    // The cut keeps the length within its field; it counts UTF-16 units, not bytes.
    const QString t = s.left(shortLength ? 255 : 32767);
    if (shortLength)
        b.append(char(t.size()));
    else
        put16(b, quint16(t.size()));
    // Option byte: the characters follow as two bytes each.
    b.append(char(0x01));
    putUtf16(b, t);
    return b;
}

// The shared string table, split into SST and CONTINUE records by the rules of BIFF8: a string
// header never splits; a string whose characters run past a record boundary continues in the
// next CONTINUE record after an option byte.
QByteArray sstRecords(const QStringList &strings, quint32 total) {
    constexpr qsizetype kMax = 8224;
    QList<QByteArray> records;
    QByteArray cur;
    // The total counts every cell that uses a string, the second number only the distinct strings.
    put32(cur, total);
    put32(cur, quint32(strings.size()));
    for (const QString &full : strings) {
        const QString s = full.left(32767);
        // Three bytes of header plus two for a character must fit, otherwise the string starts in
        // a fresh record. At a size of 8219 it still fits, at 8220 it does not.
        if (cur.size() + 3 + 2 > kMax) {  // header and at least one character
            records.append(cur);
            cur.clear();
        }
        put16(cur, quint16(s.size()));
        cur.append(char(0x01));
        qsizetype done = 0;
        while (done < s.size()) {
            // Whole characters only: an odd byte left at the end of a record stays unused, so no
            // UTF-16 unit is split.
            qsizetype room = (kMax - cur.size()) / 2;
            if (room <= 0) {
                records.append(cur);
                cur.clear();
                cur.append(char(0x01));  // the continued characters are UTF-16 as well
                room = (kMax - cur.size()) / 2;
            }
            const qsizetype n = std::min(room, s.size() - done);
            putUtf16(cur, s.mid(done, n));
            done += n;
        }
    }
    records.append(cur);
    QByteArray out;
    for (int i = 0; i < records.size(); ++i) {
        // These headers are written here and not by record(), which would cut at fixed byte counts
        // and leave out the option byte.
        put16(out, i == 0 ? 0x00FC : 0x003C);
        put16(out, quint16(records[i].size()));
        out += records[i];
    }
    return out;
}

// Wraps a stream into a compound document (version 3, 512-byte sectors) as "Workbook".
QByteArray compoundDocument(QByteArray stream) {
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD, kDifat = 0xFFFFFFFC;
    // Streams under 4096 bytes would belong to the mini stream; padding keeps one layout.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    const quint32 streamSectors = (streamSize + 511) / 512;
    // Fills the last sector, so that the directory after it starts on a sector boundary.
    stream.append(QByteArray(qsizetype(streamSectors) * 512 - stream.size(), '\0'));

    // The FAT also has to describe its own sectors and the DIFAT's, so the counts are repeated
    // until they agree. With 127 stream sectors the first pass has 127 + 1 + 1 = 129 sectors and
    // needs 2 FAT sectors; the second has 130, still needs 2, and stops.
    quint32 fatSectors = 1, difatSectors = 0;
    while (true) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + 127) / 128;
        // The header lists the first 109 FAT sectors; each DIFAT sector lists 127 more.
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // Sectors are numbered from 0 after the header: stream, directory, FAT, DIFAT. The parts must
    // be appended to the output in this same order.
    const quint32 dirSector = streamSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    // Each entry names the next sector of its chain. The stream's sectors are consecutive, so
    // entry i holds i + 1 and the last one the end mark.
    QList<quint32> fat(qsizetype(fatSectors) * 128, kFree);
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : kEnd;
    fat[dirSector] = kEnd;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = kFat;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifat;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);  // directory sectors (0 in version 3)
    put32(header, fatSectors);
    put32(header, dirSector);
    put32(header, 0);
    put32(header, 4096);
    put32(header, kEnd);  // no mini FAT
    put32(header, 0);
    put32(header, difatSectors ? firstDifat : kEnd);
    put32(header, difatSectors);
    // Together with the 76 bytes before it, this list of 109 entries fills the header to exactly
    // 512 bytes.
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? firstFat + i : kFree);

    // Makes one 128-byte directory entry. The name field has 64 bytes including the terminating
    // zero, so a name may have at most 31 characters.
    auto dirEntry = [](const QString &name, quint8 type, quint32 child, quint32 start,
                       quint32 size) {
        QByteArray e;
        putUtf16(e, name);
        e.append(QByteArray(64 - e.size(), '\0'));
        // The length is in bytes and includes the terminator: "Workbook" gives (8 + 1) * 2 = 18.
        put16(e, quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));  // black
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        // The root passes 1 here, the index of the "Workbook" entry; that entry has no child.
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir;
    dir += dirEntry(u"Root Entry"_s, 5, 1, kEnd, 0);
    dir += dirEntry(u"Workbook"_s, 2, 0xFFFFFFFF, 0, streamSize);
    QByteArray empty(128, '\0');
    // Sets the three links of an unused entry to "none", since 0 would point to the root. Two such
    // entries bring the directory to 4 * 128 = 512 bytes, one sector.
    std::memset(empty.data() + 68, 0xFF, 12);
    dir += empty;
    dir += empty;

    QByteArray out = header;
    out += stream;
    out += dir;
    for (quint32 v : fat)
        put32(out, v);
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 k = 109 + d * 127 + i;
            put32(out, k < fatSectors ? firstFat + k : kFree);
        }
        // The 128th entry links to the next DIFAT sector, or ends the chain.
        put32(out, d + 1 < difatSectors ? firstDifat + d + 1 : kEnd);
    }
    return out;
}

}  // namespace

XlsWriter::XlsWriter(const QString &sheetName) : m_sheetName(sheetName.left(31)) {
    // Font 0 is the default font; its size is kept in twentieths of a point, like that of the
    // added fonts.
    m_fonts.append(Font{defaultFontFamily(), kDefaultFontPoints * 20, false});
}

int XlsWriter::addFont(const QString &family, double points, bool bold) {
    m_fonts.append(Font{family, int(std::lround(points * 20)), bold});
    // Position in m_fonts, which is also the order in which globals() writes the font records.
    const int record = int(m_fonts.size()) - 1;
    // Font index 4 does not exist in BIFF: the fifth record is index 5.
    return record >= 4 ? record + 1 : record;
}

int XlsWriter::addStyle(int font, const QString &numFormat, bool border, HAlign h, VAlign v) {
    // 0 is the general format, used when no format is given; 2 and 49 are built in and need no
    // format record.
    int format = 0;
    if (numFormat == u"0.00"_s)
        format = 2;
    else if (numFormat == u"@"_s)
        format = 49;
    else if (!numFormat.isEmpty()) {
        // A custom format is stored once and reused. Numbers start at 164, and globals() writes
        // them by the same rule.
        qsizetype i = m_formats.indexOf(numFormat);
        if (i < 0) {
            m_formats.append(numFormat);
            i = m_formats.size() - 1;
        }
        format = 164 + int(i);
    }
    m_styles.append(Style{font, format, border, h, v});
    // globals() writes 16 formats of its own before the added styles, so the first style gets
    // index 16. Equal styles are not merged.
    return 16 + int(m_styles.size()) - 1;
}

// Writes the start common to the cell records and widens the used range. `length` covers the six
// bytes of row, column and style plus the data the caller appends next. The callers have checked
// the range, so the 16-bit casts lose nothing.
void XlsWriter::cellHeader(quint16 type, quint16 length, int row, int col, int style) {
    put16(m_cells, type);
    put16(m_cells, length);
    put16(m_cells, quint16(row));
    put16(m_cells, quint16(col));
    put16(m_cells, quint16(style));
    m_lastRow = std::max(m_lastRow, row);
    m_lastCol = std::max(m_lastCol, col);
}

void XlsWriter::setExactString(int row, int col, const QString &text, int style) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return;
    if (!text.isEmpty()) {
        setString(row, col, text, style);
        return;
    }
    // An empty text would become a blank cell in setString(). Here the cell holds a string of one
    // zero character instead, so it still counts as text.
    cellHeader(0x0204, 10, row, col, style);  // LABEL
    put16(m_cells, 1);
    m_cells.append(char(0));  // compressed: one byte a character
    m_cells.append(char(0));
}

void XlsWriter::setString(int row, int col, const QString &text, int style) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return;
    const QString t = text.left(32767);
    if (t.isEmpty()) {
        setBlank(row, col, style);
        return;
    }
    // The same text is stored once and shared by index. Three cells with "A" add one entry to
    // m_sst but raise m_sstTotal by 3.
    auto it = m_sstIndex.constFind(t);
    quint32 index;
    if (it == m_sstIndex.constEnd()) {
        index = quint32(m_sst.size());
        m_sst.append(t);
        m_sstIndex.insert(t, index);
    } else {
        index = *it;
    }
    ++m_sstTotal;
    cellHeader(0x00FD, 10, row, col, style);
    put32(m_cells, index);
}

void XlsWriter::setNumber(int row, int col, double value, int style) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return;
    cellHeader(0x0203, 14, row, col, style);
    putDouble(m_cells, value);
}

void XlsWriter::setBlank(int row, int col, int style) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return;
    cellHeader(0x0201, 6, row, col, style);
}

void XlsWriter::setRowHeight(int row, double points) {
    if (row >= 0 && row < kMaxRows)
        m_heights.insert(row, quint16(std::clamp(points, 1.0, 409.0) * 20));
}

void XlsWriter::merge(int firstRow, int firstCol, int lastRow, int lastCol) {
    // Both ends are inclusive. The record wants the two rows first and then the two columns,
    // unlike the parameters.
    m_merges.append({quint16(firstRow), quint16(lastRow), quint16(firstCol), quint16(lastCol)});
}

void XlsWriter::setColumnWidth(int col, double chars) {
    if (col >= 0 && col < kMaxCols)
        m_widths.insert(col, quint16(std::clamp(chars, 0.0, 255.0) * 256));
}

// `sheetOffset` is the position in the stream where the sheet's records begin. It is always
// written as four bytes, so its value does not change the size of the result, which build() relies
// on.
QByteArray XlsWriter::globals(quint32 sheetOffset) const {
    QByteArray out;
    QByteArray b;
    put16(b, 0x0600);
    put16(b, 0x0005);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    record(out, 0x0809, b);

    b.clear();
    put16(b, 1200);  // UTF-16
    record(out, 0x0042, b);

    b.clear();
    put16(b, 0);
    put16(b, 0);
    put16(b, 0x3000);
    put16(b, 0x2000);
    put16(b, 0x0038);
    put16(b, 0);
    put16(b, 0);
    put16(b, 1);
    put16(b, 0x0258);
    record(out, 0x003D, b);

    // The default font, the fonts added after it, then copies of the default up to four.
    QList<Font> fonts;
    fonts.append(m_fonts.first());
    for (qsizetype i = 1; i < m_fonts.size(); ++i)
        fonts.append(m_fonts[i]);
    // At least four font records are written, so the skipped index 4 never falls inside the
    // padding. With one added font there are two fonts and two copies.
    while (fonts.size() < 4)
        fonts.append(m_fonts.first());
    for (const Font &f : fonts) {
        b.clear();
        put16(b, quint16(f.twips));
        put16(b, 0);
        put16(b, 0x7FFF);
        put16(b, f.bold ? 700 : 400);
        put16(b, 0);
        b.append(char(0));
        b.append(char(0));
        b.append(char(134));  // GB2312 character set
        b.append(char(0));
        b += unicodeString(f.family, true);
        record(out, 0x0031, b);
    }

    for (int i = 0; i < m_formats.size(); ++i) {
        b.clear();
        put16(b, quint16(164 + i));
        b += unicodeString(m_formats[i], false);
        record(out, 0x041E, b);
    }

    // Appends one cell format record. The calls below fix the numbering: 15 style formats (0 to
    // 14), the default cell format 15, then the added styles from 16 on in the order of
    // addStyle().
    auto xf = [&](int font, int format, bool styleXf, bool border, int h, int v) {
        QByteArray x;
        put16(x, quint16(font));
        put16(x, quint16(format));
        put16(x, styleXf ? 0xFFF5 : 0x0001);
        // Horizontal alignment takes bits 0 to 2, vertical alignment bits 4 to 6.
        x.append(char((h & 7) | ((v & 7) << 4)));
        x.append(char(0));
        x.append(char(0));
        x.append(char(styleXf ? 0x00 : 0xF8));
        const quint32 side = border ? 1 : 0;
        const quint32 color = border ? 8 : 0;
        // Four bits of line style for each of the four sides, then the colours of two sides; the
        // next value holds the other two. With a border this is 0x04081111, without one 0.
        put32(x, side | side << 4 | side << 8 | side << 12 | color << 16 | color << 23);
        put32(x, color | color << 7);
        put16(x, 0x20C0);
        record(out, 0x00E0, x);
    };
    for (int i = 0; i < 15; ++i)
        xf(0, 0, true, false, 0, 2);
    xf(0, 0, false, false, 0, 2);
    for (const Style &s : m_styles)
        xf(s.font, s.format, false, s.border, s.h, s.v);

    b.clear();
    put16(b, 0x8000);
    b.append(char(0));
    b.append(char(0xFF));
    record(out, 0x0293, b);

    b.clear();
    put32(b, sheetOffset);
    b.append(char(0));
    b.append(char(0));
    b += unicodeString(m_sheetName, true);
    record(out, 0x0085, b);

    out += sstRecords(m_sst, m_sstTotal);
    record(out, 0x000A, {});
    return out;
}

QByteArray XlsWriter::sheet() const {
    QByteArray out;
    QByteArray b;
    put16(b, 0x0600);
    put16(b, 0x0010);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    record(out, 0x0809, b);

    // The keys come from a hash or map lookup, so they are sorted to write the columns in
    // ascending order.
    QList<int> cols = m_widths.keys();
    std::sort(cols.begin(), cols.end());
    for (int c : cols) {
        b.clear();
        put16(b, quint16(c));
        put16(b, quint16(c));
        put16(b, m_widths.value(c));
        // Format 15, the default cell format written by globals().
        put16(b, 15);
        put16(b, 0x0002);  // custom width
        put16(b, 0);
        record(out, 0x007D, b);
    }

    b.clear();
    put32(b, 0);
    // The end of the used range is exclusive, hence last row and last column plus one.
    put32(b, quint32(m_lastRow + 1));
    put16(b, 0);
    put16(b, quint16(m_lastCol + 1));
    put16(b, 0);
    record(out, 0x0200, b);

    QList<int> rows = m_heights.keys();
    std::sort(rows.begin(), rows.end());
    for (int r : rows) {
        b.clear();
        put16(b, quint16(r));
        put16(b, 0);
        put16(b, quint16(m_lastCol + 1));
        put16(b, m_heights.value(r));
        put16(b, 0);
        put16(b, 0);
        put16(b, 0x0140);  // custom height
        put16(b, 15);
        record(out, 0x0208, b);
    }
    // The cell records were completed by the set calls and follow in the order of those calls.
    out += m_cells;

    b.clear();
    put16(b, 0x06B6);
    put16(b, 0);
    put16(b, 0);
    put32(b, 0x40);
    put16(b, 0);
    put16(b, 0);
    put32(b, 0);
    record(out, 0x023E, b);

    b.clear();  // A1 selected
    b.append(char(3));
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);
    put16(b, 1);
    put16(b, 0);
    put16(b, 0);
    b.append(char(0));
    b.append(char(0));
    record(out, 0x001D, b);

    if (!m_merges.isEmpty()) {
        b.clear();
        put16(b, quint16(m_merges.size()));
        for (const auto &m : m_merges) {
            for (quint16 v : m)
                put16(b, v);
        }
        record(out, 0x00E5, b);
    }
    // An empty record closes the sheet, as it does the globals.
    record(out, 0x000A, {});
    return out;
}

QByteArray XlsWriter::build() const {
    // The first pass only measures: the sheet starts right after the globals, and their size is
    // the same with the real offset in place of 0.
    const QByteArray first = globals(0);
    const QByteArray stream = globals(quint32(first.size())) + sheet();
    return compoundDocument(stream);
}

bool XlsWriter::save(const QString &path, QString *error) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The data goes to a temporary file until commit(), so a failure leaves an existing file at
    // the path as it was. An error while writing also makes commit() fail, which is why it is
    // reported there.
    f.write(build());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace qimora
