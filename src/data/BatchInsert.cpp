#include "data/BatchInsert.h"

#include <QSqlError>

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

BatchInsert::BatchInsert(Database &db, const QString &table, const QStringList &columns,
                         int rowsPerStatement)
    : m_db(db), m_table(table), m_columns(columns) {
    // Well below the engines' limits on bound values per statement.
    m_rowsPerStatement =
        std::clamp(rowsPerStatement, 1, std::max(1, 2000 / std::max(1, int(columns.size()))));
    m_values.reserve(m_rowsPerStatement * columns.size());
}

BatchInsert::~BatchInsert() noexcept(false) {
    if (std::uncaught_exceptions() == 0)
        finish();
}

QString BatchInsert::statement(int rows) const {
    QString one = u"("_s + QString(u"?,"_s).repeated(m_columns.size());
    one.chop(1);
    one += u')';
    QString sql = u"INSERT INTO %1 (%2) VALUES "_s.arg(m_table, m_columns.join(u','));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += u',';
        sql += one;
    }
    return sql;
}

void BatchInsert::add(std::initializer_list<QVariant> row) {
    Q_ASSERT(qsizetype(row.size()) == m_columns.size());
    for (const QVariant &v : row)
        m_values.append(v);
    if (++m_rows == m_rowsPerStatement)
        writeFull();
}

void BatchInsert::add(const QVariantList &row) {
    Q_ASSERT(row.size() == m_columns.size());
    m_values.append(row);
    if (++m_rows == m_rowsPerStatement)
        writeFull();
}

void BatchInsert::writeFull() {
    if (!m_prepared) {
        if (!m_db.isOpen())
            throw DbError(u"数据库未连接"_s);
        m_full = QSqlQuery(m_db.handle());
        m_full.setForwardOnly(true);
        if (!m_full.prepare(statement(m_rowsPerStatement)))
            throw DbError(m_full.lastError().databaseText().isEmpty()
                              ? m_full.lastError().text()
                              : m_full.lastError().databaseText());
        m_prepared = true;
    }
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_full.bindValue(int(i), m_values[i]);
    if (!m_full.exec()) {
        const QSqlError e = m_full.lastError();
        m_values.clear();
        m_rows = 0;
        throw DbError(e.databaseText().isEmpty() ? e.text() : e.databaseText(),
                      e.nativeErrorCode());
    }
    m_written += m_rows;
    m_values.clear();
    m_rows = 0;
}

void BatchInsert::finish() {
    if (m_rows == 0)
        return;
    const int rows = m_rows;
    const QVariantList values = m_values;
    m_values.clear();
    m_rows = 0;
    m_db.exec(statement(rows), values);
    m_written += rows;
}

}  // namespace qimora
