#pragma once

#include "data/RowSetColumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace qimora {

class Database;

// Writes the tracked changes of a row set to its table, one statement a row, inside the caller's
// transaction; every value is bound. Rows are given as their values in column order: what they
// hold now and, for changed and deleted rows, what they held when loaded (the key that finds
// them). Only the written columns go to the table (the query returned them and they are not
// calculated). Throws DbError when a statement fails or a key field is missing.
class RowSetWriter {
public:
    RowSetWriter(Database &db, const QString &table, const QStringList &keyFields,
                 const QList<RowSetColumn> &columns, const std::vector<bool> &written);

    // The non-null written values of a new row; nothing for a row without any.
    void insert(const QVariantList &now) const;
    // The written columns whose value changed, keyed by the loaded values.
    void update(const QVariantList &now, const QVariantList &was) const;
    void remove(const QVariantList &was) const;

private:
    void refuseCaselessTwin(const QVariantList &now, const QVariantList *was) const;
    void appendKey(QString &sql, QVariantList &bound, const QVariantList &was) const;
    int columnOf(const QString &field) const;

    Database &m_db;
    QString m_table;
    QStringList m_keys;
    const QList<RowSetColumn> &m_columns;
    const std::vector<bool> &m_written;
};

}  // namespace qimora
