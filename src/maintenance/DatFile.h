#pragma once

#include "core/Outcome.h"
#include "maintenance/TableData.h"

#include <QByteArray>
#include <QString>

namespace qimora {

// The ".dat" file of the import and export window: one table's rows with their column names and
// types, in a format of this program's own.
//
// Layout, every integer little-endian:
//
//   header, 36 bytes
//     magic           8 bytes   "QIMODAT" followed by 0x1A
//     version         u16       1
//     flags           u16       0
//     payload length  u64       bytes that follow the header
//     checksum        16 bytes  MD5 of the payload (against damage, not against intent)
//   payload
//     table name      string
//     column count    u32       1 to 4096
//     per column      string name (1 to 128 characters), u8 type, u32 width (text: characters,
//                     0 unbounded; other types 0)
//                     types: 1 text, 2 decimal, 3 date, 4 yes/no, 5 integer
//     row count       u32
//     per row, per column: u8 tag, 0 empty (NULL) or 1 a value, then the value:
//                     text     string
//                     decimal  string, the number in C notation ("-12.3456")
//                     date     i64, the Julian day
//                     yes/no   u8, 0 or 1
//                     integer  i64
//   string: u32 byte count, then that many bytes of UTF-8
//
// The payload ends exactly after the last row. A reader refuses a file whose magic, version,
// length or checksum is not right, or whose payload does not parse to the end, before it hands
// out a single row: a file from another program, a truncated or a damaged one never imports half.
class DatWriter {
public:
    struct Column {
        QString name;
        ColumnType type = ColumnType::Text;
        int width = 0;
    };
    DatWriter(const QString &table, const QList<Column> &columns);

    // One value per column; a null QVariant is written as empty.
    void addRow(const QVariantList &values);
    // The whole file.
    QByteArray finish();

private:
    QByteArray m_payload;
    QList<Column> m_columns;
    qsizetype m_rowCountAt = 0;
    quint32 m_rows = 0;
};

namespace DatFile {

inline constexpr int version = 1;
inline constexpr int maxColumns = 4096;

// Reads a whole file; the reason (in Chinese, for the operator) when it is no file of this
// format or is damaged.
Result<TableData> decode(const QByteArray &bytes);

}  // namespace DatFile

}  // namespace qimora
