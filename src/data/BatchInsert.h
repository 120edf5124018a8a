#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <initializer_list>

namespace qimora {

// Many rows into one table, fast: rows are collected and written rowsPerStatement at a time
// through one multi-row INSERT, the rest by finish() in pieces of 2^k rows, so that a table
// needs only a few statement texts, each prepared once by the connection and reused. Run it
// inside a Transaction. table and columns are identifiers from the program's fixed lists.
// Errors are thrown as DbError. rowsPerStatement 0: as many as the engines' limits on bound
// values allow.
//
//     BatchInsert ins(db, u"BM_JP"_s, {u"MC"_s, u"JP"_s});
//     for (...) ins.add({character, letter});
//     ins.finish();
class BatchInsert {
public:
    BatchInsert(Database &db, const QString &table, const QStringList &columns,
                int rowsPerStatement = 50);
    // Writes what is left unless an exception is passing through.
    ~BatchInsert() noexcept(false);
    Q_DISABLE_COPY_MOVE(BatchInsert)

    void add(std::initializer_list<QVariant> row);
    void add(const QVariantList &row);
    // Writes the rows still collected.
    void finish();
    qsizetype rowsWritten() const { return m_written; }

private:
    QString statement(int rows) const;
    // Writes the first rows collected rows.
    void write(int rows);

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QVariantList m_values;
    int m_rows = 0;
    qsizetype m_written = 0;
};

}  // namespace qimora
