#pragma once

#include "data/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qimora {

// The rows of one table as a file holds them: column names as the file spells them, and per row
// one value per column. A value is a null QVariant (empty), a QString, a double, a qlonglong, a
// bool or a QDate; the import converts it to the type of the table's own column.
struct TableData {
    QString table;             // the table the file says it holds; empty when it does not say
    QStringList columns;       // as the file spells them
    QList<ColumnType> types;   // per column, as the file declares it (Text when it does not)
    QList<QVariantList> rows;  // each exactly columns.size() values
};

}  // namespace qimora
