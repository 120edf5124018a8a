#pragma once

#include "data/ColumnStore.h"
#include "data/RowReader.h"

#include <QSqlRecord>
#include <QStringDecoder>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qimora {

class Database;

// Rows that come in groups of a unique key (the lines of documents, by the document's date and
// number), for reading in pages of groups (RowSetReader).
struct GroupedRows {
    // The groups' key fields (keyFields, unique together), without "order by".
    QString groups;
    QVariantList groupValues;
    // The groups' order, most significant first.
    QStringList keyFields;
    // The rows of the groups from `first` to `last` (both keys in keyFields order, both
    // included), in order; both empty: the rows of every group.
    std::function<std::pair<QString, QVariantList>(const QVariantList &first,
                                                   const QVariantList &last)>
        rowsOf;
};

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
//
// Rows in groups (GroupedRows): on SQLite the rows of every group in one statement; on a server
// the keys of the next page of groups first (the key's index answers them at once), then the
// rows of those groups, so a page never splits a group and a group without rows ends nothing.
class RowSetReader {
public:
    // Runs the query (throws DbError).
    RowSetReader(Database &db, const QString &sql, const QVariantList &values = {});
    // The rows of `select` (a query without "order by") in order of keyField.
    RowSetReader(Database &db, const QString &select, const QVariantList &values,
                 const QString &keyField);
    // The rows of `rows`, in order of their groups.
    RowSetReader(Database &db, const GroupedRows &rows);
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
    static constexpr int kFirstGroups = 100;  // groups of a server's first page
    static constexpr int kGroups = 1000;      // groups of every page after it

private:
    // The rows of the next page of groups; false when no group is left.
    bool openGroupPage();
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
    // Paged reading by groups: more pages while the last one was full.
    GroupedRows m_grouped;
    QVariantList m_lastGroup;  // empty: before the first page
    bool m_moreGroups = false;
};

}  // namespace qimora
