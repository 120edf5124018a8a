#pragma once

// Rows written straight into the document tables, as the document windows would have stored
// them: the reports only read, so their tests need no posting.
#include "data/Database.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>

namespace qimora::test {

// Inserts one row into table with the given columns (names from the test, values bound).
inline void insertRow(Database &db, const QString &table, const QVariantMap &values) {
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, values.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values.values());
}

// A document header: number, date, approval mark (a null QVariant leaves SH unset) and figures.
inline void insertDocument(Database &db, const QString &table, const QString &id, const QDate &date,
                           const QVariant &sh, QVariantMap figures = {}) {
    figures.insert(QStringLiteral("ID"), id);
    figures.insert(QStringLiteral("RQ"), date);
    if (!sh.isNull())
        figures.insert(QStringLiteral("SH"), sh);
    insertRow(db, table, figures);
}

}  // namespace qimora::test
