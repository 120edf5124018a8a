#pragma once

#include "data/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qimora {

enum class ColumnType { Text, Decimal, Date, Bool, Integer };

// A column and its gloss: the schema is the glossary of the short column names.
struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 0;             // text columns: at most this many characters; 0: unbounded
    bool zeroDefault = false;  // DEFAULT 0: running totals and document figures
    QString caption;           // the title the windows give it ("账户欠款"); empty where none
    QString meaning;           // what it holds ("debt on account")
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QString key;          // primary key column, or empty (line tables, bm_gsxx)
    QStringList indexed;  // columns with an index of their own ("SH, RQ": one of several)
    // Codes and login names people type: compared without regard to case (Dialect::caseless),
    // served by an expression index on lower(column) named ix_<table>_<column>_ci.
    QStringList caseless;
    // A key of several columns (the kept sums: kind, day, ...); the table then has no single key.
    // On SQLite the rows are stored in its order (WITHOUT ROWID), so a range of days is read in
    // one pass.
    QStringList compositeKey;
    // Columns whose values are unique where set (NULL repeats freely on both engines), served by
    // a unique index named ux_<table>_<column>.
    QStringList unique;

    const ColumnDef *column(const QString &name) const;
};

// The tables of an account set as code. Names are written as the windows spell them; both engines
// match them without regard to case. Schema::version is written into the meta table and tells an
// upgrade what an account set already holds.
namespace Schema {

constexpr int version = 7;
// The meta table: one row per setting of the account set itself, ("version", "1") among them.
inline constexpr auto metaTable = "qimora_meta";

const QList<TableDef> &tables();
// nullptr when the name (matched without regard to case) is no table of the schema.
const TableDef *table(const QString &name);

// The gloss of a column for a tool tip: "账户欠款：debt on account". With a table, that table's
// column; without one (a field of a report), each different gloss of the tables that have a column
// of that name, once, with those tables named when they differ. Empty for a name no table has.
QString gloss(const QString &column, const QString &table = {});

// "BM VARCHAR(50) NOT NULL PRIMARY KEY", "KCSL NUMERIC(18,4) DEFAULT 0": also for ALTER TABLE.
QString columnSql(const ColumnDef &column, const Dialect &dialect, bool primaryKey = false);
QString createTableSql(const TableDef &table, const Dialect &dialect);
// The name of the index of an entry of `indexed`: ix_<table>_<its first column>.
QString indexName(const TableDef &table, const QString &indexed);
// The indexes of `indexed` in its order, then the caseless expression and the unique indexes.
QStringList createIndexSql(const TableDef &table);
// The caseless expression indexes alone ("CREATE INDEX IF NOT EXISTS ...": also for an upgrade).
QStringList createCaselessIndexSql(const TableDef &table);
// The unique indexes alone ("CREATE UNIQUE INDEX IF NOT EXISTS ...": also for an upgrade).
QStringList createUniqueIndexSql(const TableDef &table);
// Every statement that makes an empty database an account set without rows: tables, indexes and
// the meta table with its version row.
QStringList createStatements(const Dialect &dialect);

// Runs createStatements() in one transaction.
void create(Database &db);
// The version row of the meta table; 0 when the database has none (an older account set).
int storedVersion(Database &db);

}  // namespace Schema

}  // namespace qimora
