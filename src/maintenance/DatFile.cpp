/*
 * Writes and reads the program's table export format. DatWriter builds the payload in memory,
 * column descriptions first and then one tagged value after another, and finish puts the header
 * with length and checksum in front. DatFile::decode goes the opposite way: it checks the header,
 * then walks the payload with a Reader and returns either the whole table or a reason. Both sides
 * must agree on field order, integer widths and type codes, so a change to one needs the same
 * change in the other.
 */
#include "maintenance/DatFile.h"

#include <QCryptographicHash>
#include <QDate>
#include <QLocale>
#include <QtEndian>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

constexpr char kMagic[8] = {'Q', 'I', 'M', 'O', 'D', 'A', 'T', 0x1A};
// Magic, version, flags, payload length and MD5, in file order; the checksum therefore starts at
// byte 20, which decode reaches as kHeaderSize - 16.
constexpr qsizetype kHeaderSize = 8 + 2 + 2 + 8 + 16;
constexpr int kMaxNameLength = 128;

template <typename T>
void put(QByteArray &out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// The length counts UTF-8 bytes, not characters: "AB" becomes 02 00 00 00 41 42, and a Chinese
// character of three bytes adds 3 to it.
void putString(QByteArray &out, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    put<quint32>(out, quint32(utf8.size()));
    out.append(utf8);
}

// These numbers are stored in files and mirrored by typeFromCode; renumbering one would make
// existing files read as other types.
quint8 typeCode(ColumnType type) {
    switch (type) {
        case ColumnType::Text:
            return 1;
        case ColumnType::Decimal:
            return 2;
        case ColumnType::Date:
            return 3;
        case ColumnType::Bool:
            return 4;
        case ColumnType::Integer:
            return 5;
    }
    return 1;
}

// Leaves *type unset for an unknown code, so the result must be checked before the type is used.
bool typeFromCode(quint8 code, ColumnType *type) {
    switch (code) {
        case 1:
            *type = ColumnType::Text;
            return true;
        case 2:
            *type = ColumnType::Decimal;
            return true;
        case 3:
            *type = ColumnType::Date;
            return true;
        case 4:
            *type = ColumnType::Bool;
            return true;
        case 5:
            *type = ColumnType::Integer;
            return true;
    }
    return false;
}

// A bounds-checked cursor over the payload: every read fails instead of passing the end.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype remaining() const { return m_bytes.size() - m_pos; }

    template <typename T>
    bool get(T *value) {
        // Comparing with what remains, before the position moves, means a failed read changes
        // neither the value nor the position.
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        *value = qFromLittleEndian<T>(m_bytes.data() + m_pos);
        m_pos += sizeof(T);
        return true;
    }

    bool getString(QString *text) {
        quint32 size = 0;
        // The length just read comes from the file, so it is held against the remaining bytes
        // before any text is made. On failure the four length bytes are already consumed; decode
        // gives up at that point.
        if (!get(&size) || qsizetype(size) > remaining())
            return false;
        *text = QString::fromUtf8(m_bytes.data() + m_pos, qsizetype(size));
        m_pos += qsizetype(size);
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

QString damaged() {
    return u"文件已损坏或不完整"_s;
}

}  // namespace

DatWriter::DatWriter(const QString &table, const QList<Column> &columns) : m_columns(columns) {
    putString(m_payload, table);
    put<quint32>(m_payload, quint32(columns.size()));
    for (const Column &c : columns) {
        putString(m_payload, c.name);
        put<quint8>(m_payload, typeCode(c.type));
        put<quint32>(m_payload, quint32(qMax(0, c.width)));
    }
    // The row count is not known yet, so its place is remembered and a zero holds it until finish.
    // For table "T" with one column "A" that place is 5 + 4 + 10 = 19.
    m_rowCountAt = m_payload.size();
    put<quint32>(m_payload, 0);
}

void DatWriter::addRow(const QVariantList &values) {
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        // A list shorter than the columns is filled up with empty values and surplus values are
        // ignored, so each row has exactly the column count that decode expects.
        const QVariant v = i < values.size() ? values.at(i) : QVariant();
        if (v.isNull()) {
            put<quint8>(m_payload, 0);
            continue;
        }
        put<quint8>(m_payload, 1);
        // The column's declared type picks the encoding, not the type of the variant, since decode
        // has only the declared type to go by. An Integer takes 9 bytes with its tag, an empty
        // value 1.
        switch (m_columns.at(i).type) {
            case ColumnType::Text:
                putString(m_payload, v.toString());
                break;
            case ColumnType::Decimal:
                // Exact as the engine gives it: a server's numeric arrives as text, SQLite's as a
                // double written in its shortest exact form.
                putString(m_payload,
                          v.typeId() == QMetaType::Double
                              ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
                              : v.toString());
                break;
            case ColumnType::Date:
                put<qint64>(m_payload, v.toDate().toJulianDay());
                break;
            case ColumnType::Bool:
                put<quint8>(m_payload, v.toBool() ? 1 : 0);
                break;
            case ColumnType::Integer:
                put<qint64>(m_payload, v.toLongLong());
                break;
        }
    }
    ++m_rows;
}

QByteArray DatWriter::finish() {
    // Must come before the hash below: the count is part of the payload, and filling it in
    // afterwards would make the checksum wrong. m_rows is a quint32, the same four bytes the
    // constructor set aside.
    qToLittleEndian(m_rows, m_payload.data() + m_rowCountAt);
    QByteArray out;
    out.reserve(kHeaderSize + m_payload.size());
    out.append(kMagic, sizeof kMagic);
    put<quint16>(out, DatFile::version);
    put<quint16>(out, 0);
    put<quint64>(out, quint64(m_payload.size()));
    out.append(QCryptographicHash::hash(m_payload, QCryptographicHash::Md5));
    out.append(m_payload);
    return out;
}

namespace DatFile {

Result<TableData> decode(const QByteArray &bytes) {
    auto fail = [](const QString &why) { return Result<TableData>(Outcome::failure(why)); };
    // Tested before the header size, so a short foreign file is reported as not ours, and only a
    // file that starts with the magic as damaged.
    if (bytes.size() < qsizetype(sizeof kMagic) ||
        std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return fail(u"不是本程序导出的数据文件"_s);
    if (bytes.size() < kHeaderSize)
        return fail(damaged());
    Reader header(QByteArrayView(bytes).sliced(sizeof kMagic));
    quint16 fileVersion = 0;
    quint16 flags = 0;
    quint64 length = 0;
    // The results can be ignored: the size check above guarantees the 12 bytes these three reads
    // take after the magic.
    header.get(&fileVersion);
    header.get(&flags);
    header.get(&length);
    // Decided before length and checksum, so a file of another version is named as such instead of
    // being called damaged.
    if (fileVersion != version || flags != 0)
        return fail(u"数据文件的版本 %1 不是本程序能读的版本 %2"_s.arg(fileVersion).arg(version));
    // The length must match exactly: a 136-byte file has to state 100. Both a cut file and one
    // with bytes added fail here.
    if (length != quint64(bytes.size() - kHeaderSize))
        return fail(damaged());
    const QByteArrayView payload = QByteArrayView(bytes).sliced(kHeaderSize);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // (A fuzzing build reads on past a wrong checksum, to reach the parser below.)
    if (QCryptographicHash::hash(payload, QCryptographicHash::Md5) !=
        QByteArrayView(bytes).sliced(kHeaderSize - 16, 16))
        return fail(damaged());
#endif

    // From here on the bytes are what this program wrote; the checks still hold every read
    // inside the payload, whatever a file says.
    Reader in(payload);
    // Filled step by step, but returned only at the very end; each failure in between returns a
    // reason and drops what was read.
    TableData out;
    quint32 columnCount = 0;
    if (!in.getString(&out.table) || !in.get(&columnCount) || columnCount == 0 ||
        columnCount > quint32(maxColumns))
        return fail(damaged());
    // columns and types grow together, so index c means the same column in both and in every row
    // below.
    for (quint32 c = 0; c < columnCount; ++c) {
        QString name;
        quint8 code = 0;
        quint32 width = 0;
        ColumnType type;
        if (!in.getString(&name) || name.isEmpty() || name.size() > kMaxNameLength ||
            !in.get(&code) || !typeFromCode(code, &type) || !in.get(&width))
            return fail(damaged());
        out.columns << name;
        out.types << type;
    }
    // The check that follows multiplies in 64 bits, where a 32-bit count times at most 4096
    // columns cannot overflow. With 3 columns and 10 rows, at least 30 bytes must remain.
    quint32 rowCount = 0;
    if (!in.get(&rowCount))
        return fail(damaged());
    // Every value takes at least its tag byte: a count the rest cannot hold is damage, and no
    // memory is reserved for rows that cannot be there.
    if (quint64(rowCount) * columnCount > quint64(in.remaining()))
        return fail(damaged());
    out.rows.reserve(rowCount);
    for (quint32 r = 0; r < rowCount; ++r) {
        QVariantList row;
        row.reserve(columnCount);
        for (quint32 c = 0; c < columnCount; ++c) {
            quint8 tag = 0;
            if (!in.get(&tag) || tag > 1)
                return fail(damaged());
            if (tag == 0) {
                // An untyped null stands for empty in a column of any type, which keeps an empty
                // text apart from no value.
                row << QVariant();
                continue;
            }
            bool ok = true;
            switch (out.types.at(c)) {
                case ColumnType::Text: {
                    QString s;
                    ok = in.getString(&s);
                    row << s;
                    break;
                }
                case ColumnType::Decimal: {
                    // The number's text; the import checks it against its column.
                    QString s;
                    ok = in.getString(&s);
                    row << s;
                    break;
                }
                case ColumnType::Date: {
                    qint64 day = 0;
                    ok = in.get(&day);
                    const QDate date = QDate::fromJulianDay(day);
                    // Keeps the result of the read in the test, so a date made from the initial 0
                    // cannot hide a short read; a day outside QDate's range is refused too.
                    ok = ok && date.isValid();
                    row << date;
                    break;
                }
                case ColumnType::Bool: {
                    quint8 b = 0;
                    ok = in.get(&b) && b <= 1;
                    row << bool(b);
                    break;
                }
                case ColumnType::Integer: {
                    qint64 n = 0;
                    ok = in.get(&n);
                    row << qlonglong(n);
                    break;
                }
            }
            if (!ok)
                return fail(damaged());
        }
        out.rows << std::move(row);
    }
    // Bytes left after the last row mean the counts and the content disagree, so the table is
    // refused even though every row parsed.
    if (in.remaining() != 0)
        return fail(damaged());
    return out;
}

}  // namespace DatFile

}  // namespace qimora
