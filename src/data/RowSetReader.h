#pragma once

#include "data/ColumnStore.h"
#include "data/RowReader.h"

#include <QSqlRecord>
#include <QStringDecoder>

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
class RowSetReader {
public:
    // Runs the query (throws DbError).
    RowSetReader(Database &db, const QString &sql, const QVariantList &values = {});
    Q_DISABLE_COPY_MOVE(RowSetReader)

    // The query's fields.
    QSqlRecord record() const { return m_reader.query().record(); }
    // Which store each field of the query goes into (by field number).
    void setColumns(std::vector<int> storeOfField) { m_storeOf = std::move(storeOfField); }

    // Moves to the next row; false at the end. Throws DbError when the engine gives up.
    bool next() { return m_reader.next(); }
    // The current row's values into `slot` of the stores (which hold it, null).
    void read(std::vector<ColumnStore> &stores, quint32 slot);

private:
    void readStatementRow(std::vector<ColumnStore> &stores, quint32 slot, sqlite3_stmt *stmt);
    void readQtRow(std::vector<ColumnStore> &stores, quint32 slot);

    RowReader m_reader;
    std::vector<int> m_storeOf;
    QStringDecoder m_utf8{QStringDecoder::Utf8};
};

}  // namespace qimora
