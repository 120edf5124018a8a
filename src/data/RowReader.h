#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <vector>

struct sqlite3_stmt;

namespace qimora {

class Database;

// Reads the rows of a query one after another, for code that sums many rows itself. On SQLite
// the rows after the first come straight from the statement (QSqlResult::handle()), without a
// QVariant for every value; the first row, which QtSql fetched when the query ran, and every row
// on a server are read through QtSql. Throws DbError when the query fails, or when the engine
// gives up part way through the rows.
class RowReader {
public:
    RowReader(Database &db, const QString &sql, const QVariantList &values = {});
    Q_DISABLE_COPY_MOVE(RowReader)

    bool next();
    // A number column; null (or a text that is no number) reads as 0.
    double number(int field) const;
    // A text column as UTF-8; null reads as empty. Valid until the next call of next().
    QByteArrayView utf8(int field) const;

    // For readers of their own: the query (its record, and the current row when statement() is
    // null), and the SQLite statement while the current row is read straight from it.
    const QSqlQuery &query() const { return m_query; }
    sqlite3_stmt *statement() const { return m_direct ? m_stmt : nullptr; }

private:
    QSqlQuery m_query;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_started = false;
    bool m_done = false;
    bool m_direct = false;  // the current row is read from m_stmt
    mutable std::vector<QByteArray> m_texts;
};

}  // namespace qimora
