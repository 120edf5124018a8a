/*
 * Steps through a result by two routes: QtSql, or the SQLite statement taken from it. next() picks
 * the route and records it in m_direct, which number() and utf8() follow, so they need a next()
 * that returned true.
 */
#include "data/RowReader.h"

#include "data/Database.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

namespace qimora {

RowReader::RowReader(Database &db, const QString &sql, const QVariantList &values)
    : m_query(db.query(sql, values)) {
    const QVariant handle = m_query.result() ? m_query.result()->handle() : QVariant();
    // The cast is valid only for this handle type; with another driver m_stmt stays null and QtSql
    // reads every row.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        m_stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
    m_texts.resize(size_t(m_query.record().count()));
}

bool RowReader::next() {
    if (m_done)
        return false;
    // QtSql has already stepped to the first row, so stepping the statement here would skip it.
    if (!m_stmt || !m_started) {
        m_started = true;
        if (m_query.next())
            return true;
        m_done = true;
        if (m_query.lastError().isValid())
            throw DbError(m_query.lastError().text(), m_query.lastError().nativeErrorCode());
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_direct = true;
        return true;
    }
    // Stepping a finished statement again could restart it from the first row.
    m_done = true;
    m_direct = false;
    if (rc != SQLITE_DONE) {
        sqlite3 *connection = sqlite3_db_handle(m_stmt);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(connection)),
                      QString::number(sqlite3_extended_errcode(connection)));
    }
    return false;
}

double RowReader::number(int field) const {
    if (m_direct)
        return sqlite3_column_double(m_stmt, field);
    return m_query.value(field).toDouble();
}

QByteArrayView RowReader::utf8(int field) const {
    if (m_direct) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, field));
        // The length is asked after the text, since fetching the text may convert it.
        return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, field)) : QByteArrayView();
    }
    QByteArray &text = m_texts.at(size_t(field));
    text = m_query.value(field).toString().toUtf8();
    return text;
}

}  // namespace qimora
