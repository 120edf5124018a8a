#pragma once

// Rows written straight into the document tables, as the document windows would have stored
// them: the reports only read, so their tests need no posting.
#include "data/Rights.h"
#include "data/Database.h"
#include "data/ReportSums.h"
#include "support/TestShop.h"

#include <QHash>

#include <QDate>
#include <QStringList>
#include <QVariantMap>

namespace qimora::test {

// Inserts one row into table with the given columns (names from the test, values bound). A
// document row is counted in the reports' kept sums, as its approval would have counted it.
inline void insertRow(Database &db, const QString &table, const QVariantMap &values) {
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, values.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values.values());
    if (ReportSums::madeFrom(table))
        ReportSums::rebuild(db);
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

// An employee 001 李四 (login ls) whose rights strings are all "QX-99," (no menu entry but
// those the test gives) except the given columns, signed in.
inline void signInWithRights(TestShop &shop, const QHash<int, QString> &strings) {
    QVariantMap row{{QStringLiteral("BM"), QStringLiteral("001")},
                    {QStringLiteral("MC"), QStringLiteral("李四")},
                    {QStringLiteral("DLMC"), QStringLiteral("ls")}};
    for (int column = 1; column <= 5; ++column)
        row.insert(Rights::columnName(column), strings.value(column, QStringLiteral("QX-99,")));
    insertRow(shop.db(), QStringLiteral("bm_yg"), row);
    shop.signIn(QStringLiteral("001"), QStringLiteral("李四"), QStringLiteral("ls"));
}

}  // namespace qimora::test
