/*
 * Inline helpers that put articles and suppliers straight into the database, read single values
 * back by code, and make writes to a table fail on demand. failUpdatesOf and dropFailure work as a
 * pair on one derived trigger name. The article and supplier helpers write no document rows, so a
 * test starts from stock and balances it has chosen itself.
 */
#pragma once

// Small helpers shared by the document tests (included, not a test of its own).

#include "data/Database.h"
#include "support/TestShop.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace qimora::test {

// The selling price is set to twice jj and the cost price is derived from the stock: 10 pieces
// worth 40 give a cbjj of 4. With no stock there is nothing to divide by, so kcje itself becomes
// cbjj.
inline void addArticle(Database &db, const QString &bm, const QString &mc, double jj, double kcsl,
                       double kcje, const QString &txm = {}, const QString &jp = {},
                       const QString &lb = {}) {
    db.exec(QStringLiteral("insert into bm_sp (bm,mc,txm,jp,lb,jj,lsj,kcsl,kcje,cbjj) "
                           "values (?,?,?,?,?,?,?,?,?,?)"),
            {bm, mc, txm, jp, lb, jj, jj * 2, kcsl, kcje, kcsl != 0 ? kcje / kcsl : kcje});
}

inline void addSupplier(Database &db, const QString &bm, const QString &mc, double ljje = 0,
                        double zhqk = 0) {
    db.exec(QStringLiteral("insert into bm_ghs (bm,mc,ljje,zhqk) values (?,?,?,?)"),
            {bm, mc, ljje, zhqk});
}

// Table and column names cannot be bound as parameters, so they are joined into the text; only the
// key is bound.
inline QVariant field(Database &db, const QString &table, const QString &column,
                      const QString &key) {
    return db.scalar(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                         QStringLiteral(" where bm=?"),
                     {key});
}

inline double stock(Database &db, const QString &bm, const QString &column) {
    return field(db, QStringLiteral("bm_sp"), column, bm).toDouble();
}

// Makes every update of table fail ("x"), on either engine.
inline void failUpdatesOf(Database &db, const QString &table,
                          const QString &event = QStringLiteral("UPDATE")) {
    // The name carries table and event, such as fail_bm_sp_update, so dropFailure needs the same
    // two arguments to find the trigger.
    const QString name = QStringLiteral("fail_") + table + QStringLiteral("_") + event.toLower();
    if (db.dialect().isPostgres()) {
        // PostgreSQL triggers can only call a function. "or replace" lets several tables fail in
        // one test through the same function.
        db.exec(
            QStringLiteral("create or replace function qimora_fail() returns trigger "
                           "language plpgsql as $$ begin raise exception 'x'; end $$"));
        db.exec(QStringLiteral("create trigger ") + name + QStringLiteral(" before ") + event +
                QStringLiteral(" on ") + table +
                QStringLiteral(" for each row execute function qimora_fail()"));
    } else {
        db.exec(QStringLiteral("create trigger ") + name + QStringLiteral(" before ") + event +
                QStringLiteral(" on ") + table +
                QStringLiteral(" begin select raise(abort,'x'); end"));
    }
}

inline void dropFailure(Database &db, const QString &table,
                        const QString &event = QStringLiteral("UPDATE")) {
    const QString name = QStringLiteral("fail_") + table + QStringLiteral("_") + event.toLower();
    // PostgreSQL needs the table to drop a trigger, while SQLite's syntax takes the name alone.
    db.exec(db.dialect().isPostgres()
                ? QStringLiteral("drop trigger ") + name + QStringLiteral(" on ") + table
                : QStringLiteral("drop trigger ") + name);
}

}  // namespace qimora::test
