/*
 * Collects rows as one flat list of bound values and sends them to a table in multi-row INSERTs.
 * Each add() appends a row and calls write() once the batch is full; finish(), which the
 * destructor also runs, writes the remainder. Values must follow the order of m_columns, row after
 * row, because statement() only emits placeholders by count.
 */
#include "data/BatchInsert.h"

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

BatchInsert::BatchInsert(Database &db, const QString &table, const QStringList &columns,
                         int rowsPerStatement)
    : m_db(db), m_table(table), m_columns(columns) {
    // Well below the engines' limits on bound values per statement.
    const int most = std::max(1, 2000 / std::max(1, int(columns.size())));
    // Wide tables get fewer rows than asked: with 50 columns most is 2000 / 50 = 40, so the
    // default of 50 rows becomes 40.
    m_rowsPerStatement = rowsPerStatement <= 0 ? most : std::clamp(rowsPerStatement, 1, most);
    m_values.reserve(m_rowsPerStatement * columns.size());
}

BatchInsert::~BatchInsert() noexcept(false) {
    // finish() may throw, and a second exception during unwinding would end the program.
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
        write(m_rows);
}

void BatchInsert::add(const QVariantList &row) {
    Q_ASSERT(row.size() == m_columns.size());
    m_values.append(row);
    if (++m_rows == m_rowsPerStatement)
        write(m_rows);
}

void BatchInsert::write(int rows) {
    const qsizetype count = rows * m_columns.size();
    QVariantList values;
    if (rows == m_rows) {
        values.swap(m_values);
        m_values.reserve(count);
    } else {
        values = m_values.mid(0, count);
        m_values.remove(0, count);
    }
    m_rows -= rows;
    try {
        m_db.exec(statement(rows), values);
    } catch (const DbError &) {
        // Dropping the collected rows keeps the destructor's finish() from sending them again when
        // the caller catches the error.
        m_values.clear();
        m_rows = 0;
        throw;
    }
    m_written += rows;
}

void BatchInsert::finish() {
    // 13 rows: 8, 4 and 1.
    while (m_rows > 0) {
        int piece = 1;
        while (piece * 2 <= m_rows)
            piece *= 2;
        write(piece);
    }
}

}  // namespace qimora
