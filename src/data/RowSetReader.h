#pragma once

#include "data/ColumnStore.h"
#include "data/RowReader.h"

#include <QSqlRecord>
#include <QStringDecoder>

#include <memory>
#include <vector>

namespace qimora {

class Database;

// Reads the rows of a query into the column stores of a row set, one row into one slot.
//
// On SQLite the rows after the first are read from the statement itself (RowReader): QtSql would
// make a QVariant of every value of every row, which costs more than SQLite's own reading; here
// numbers go straight into their column and texts are decoded from UTF-8 into the column's
// buffer. The first row, and every row on a server, come through QtSql and are converted to the
// column's kind.
//
// Rows in order of a key (a column whose values are unique and never null): on SQLite one
// statement ordered by it; on a server in pages of that order, each the next range of the key
// ("key > the last one read ... limit n"), which the key's index answers at once, where a
// server would otherwise sort the whole result before it sends the first row.
class RowSetReader {
public:
    // Runs the query (throws DbError).
    RowSetReader(Database &db, const QString &sql, const QVariantList &values = {});
    // The rows of `select` (a query without "order by") in order of keyField.
    RowSetReader(Database &db, const QString &select, const QVariantList &values,
                 const QString &keyField);
    Q_DISABLE_COPY_MOVE(RowSetReader)

    // The query's fields.
    QSqlRecord record() const { return m_reader->query().record(); }
    // Which store each field of the query goes into (by field number).
    void setColumns(std::vector<int> storeOfField) { m_storeOf = std::move(storeOfField); }

    // Moves to the next row; false at the end. Throws DbError when the engine gives up.
    bool next();
    // The current row's values into `slot` of the stores (which hold it, null).
    void read(std::vector<ColumnStore> &stores, quint32 slot);

    static constexpr int kFirstPage = 1000;  // rows of a server's first page
    static constexpr int kPage = 10000;      // rows of every page after it

private:
    void readStatementRow(std::vector<ColumnStore> &stores, quint32 slot, sqlite3_stmt *stmt);
    void readQtRow(std::vector<ColumnStore> &stores, quint32 slot);

    Database &m_db;
    std::unique_ptr<RowReader> m_reader;
    std::vector<int> m_storeOf;
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    // Paged reading (a server's rows in key order): the page after a full one starts after the
    // last key read.
    QString m_nextPageSql;  // empty: one statement
    QVariantList m_values;
    QVariant m_lastKey;
    int m_keyField = -1;
    int m_pageSize = 0;
    int m_inPage = 0;
};

}  // namespace qimora
