#include "data/SchemaUpgrade.h"

#include "data/ReportSums.h"
#include "data/Schema.h"

#include <QHash>
#include <QSqlQuery>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace qimora::SchemaUpgrade {

namespace {

struct Step {
    int version;           // the version this step brings the account set to
    const char16_t *what;  // shown in the upgrade window's outcome list
    std::function<void(Database &)> run;
};

// Version 2: remarks and widths agree with their boxes; typed codes and login names are served
// by their caseless indexes.
void toVersion2(Database &db) {
    for (const TableDef &t : Schema::tables()) {
        if (!db.tableExists(t.name))
            continue;
        for (const QString &sql : Schema::createCaselessIndexSql(t))
            db.exec(sql);
        // SQLite does not enforce a width; a server column is widened to the schema's.
        if (!db.dialect().isPostgres() || !t.name.endsWith(u"_zb"_s))
            continue;
        const ColumnDef *bz = t.column(u"BZ"_s);
        if (!bz || bz->width <= 0)
            continue;
        // Only a narrower column is widened: an unbounded or wider one stays as it is.
        const QVariant width = db.scalar(
            u"SELECT a.atttypmod - 4 FROM pg_catalog.pg_attribute a "
            u"JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            u"JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            u"WHERE n.nspname = current_schema() AND c.relname = ? AND a.attname = 'bz'"_s,
            {t.name.toLower()});
        if (!width.isNull() && width.toInt() > 0 && width.toInt() < bz->width)
            db.exec(u"ALTER TABLE %1 ALTER COLUMN bz TYPE %2"_s.arg(
                t.name, db.dialect().textType(bz->width)));
    }
}

bool hasPrimaryKey(Database &db, const QString &table) {
    const QVariant n =
        db.dialect().isPostgres()
            ? db.scalar(
                  u"SELECT COUNT(*) FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid "
                  u"JOIN pg_namespace n ON n.oid = t.relnamespace WHERE i.indisprimary "
                  u"AND n.nspname = current_schema() AND lower(t.relname) = lower(?)"_s,
                  {table})
            : db.scalar(u"SELECT COUNT(*) FROM pragma_table_info(?) WHERE pk > 0"_s, {table});
    return n.toInt() > 0;
}

// Version 3: print formats. gg_dj is keyed by DM, one format row per print code: of several rows
// of a code the first one stays (the one printing found first), rows without a code go. SQLite
// cannot add a key to a table, so the table is rebuilt with its rows.
void toVersion3(Database &db) {
    // The goods labels have a print code of their own.
    db.exec(
        u"INSERT INTO gg_dj (DM, MC, DZ) SELECT ?, ?, ? WHERE NOT EXISTS "
        u"(SELECT 1 FROM gg_dj WHERE DM = ?)"_s,
        {u"spbq"_s, u"商品标签"_s, u"spbq.frf"_s, u"spbq"_s});
    if (hasPrimaryKey(db, u"gg_dj"_s))
        return;
    if (db.dialect().isPostgres()) {
        db.exec(u"DELETE FROM gg_dj WHERE DM IS NULL"_s);
        db.exec(u"DELETE FROM gg_dj a USING gg_dj b WHERE a.DM = b.DM AND a.ctid > b.ctid"_s);
        db.exec(u"ALTER TABLE gg_dj ADD PRIMARY KEY (DM)"_s);
        return;
    }
    db.exec(u"ALTER TABLE gg_dj RENAME TO gg_dj_old"_s);
    db.exec(Schema::createTableSql(*Schema::table(u"gg_dj"_s), db.dialect()));
    db.exec(
        u"INSERT INTO gg_dj (DM, MC, DZ) SELECT DM, MC, DZ FROM gg_dj_old WHERE rowid IN "
        u"(SELECT MIN(rowid) FROM gg_dj_old WHERE DM IS NOT NULL GROUP BY DM)"_s);
    db.exec(u"DROP TABLE gg_dj_old"_s);
}

// Version 4: reports. The points-redemption query prints under a code of its own. (No index of
// several columns leads with a line table's ID: the lines of a document would come back ordered
// by its other columns instead of as they were entered.)
void toVersion4(Database &db) {
    if (db.scalar(u"SELECT COUNT(*) FROM gg_dj WHERE DM = ?"_s, {u"bb_djf"_s}, 0).toInt() == 0)
        db.exec(u"INSERT INTO gg_dj (DM, MC, DZ) VALUES (?, ?, ?)"_s,
                {u"bb_djf"_s, u"积分兑现单查询"_s, u"bb_djf.frf"_s});
}

// Version 5: a company row without a default customer gets the walk-in customer "零售客户"
// (made when the account set has none under its code), so a sale can be made at once.
void toVersion5(Database &db) {
    const QString unset = u" where MR_KH is null or trim(MR_KH)=''"_s;
    if (db.scalar(u"select count(*) from bm_gsxx"_s + unset).toInt() == 0)
        return;
    const QString code = u"LSKH"_s;
    QSqlQuery existing = db.query(u"select MC from bm_kh where BM=?"_s, {code});
    QString name = u"零售客户"_s;
    if (existing.next())
        name = existing.value(0).toString();
    else
        db.exec(u"INSERT INTO bm_kh (BM, MC, JP, JG, ZK) VALUES (?, ?, ?, ?, ?)"_s,
                {code, name, u"lskh"_s, u"原价"_s, QVariant(1)});
    db.exec(u"update bm_gsxx set MR_KH=?, MR_KHMC=?"_s + unset, {code, name});
}

// Version 6: the reports' kept sums per day (hz_zb, hz_mx, hz_sp) are made from the approved
// documents the account set holds; the approvals keep them from then on.
void toVersion6(Database &db) {
    ReportSums::rebuild(db);
}

// Version 7: a sale a till made while the server was out of reach is stored once: its till's id
// (xsd_zb.LXID, added by the structure) is unique.
void toVersion7(Database &db) {
    for (const TableDef &t : Schema::tables()) {
        for (const QString &sql : Schema::createUniqueIndexSql(t))
            db.exec(sql);
    }
}

const QList<Step> &steps() {
    static const QList<Step> all{
        {2, u"版本 2", toVersion2}, {3, u"版本 3", toVersion3}, {4, u"版本 4", toVersion4},
        {5, u"版本 5", toVersion5}, {6, u"版本 6", toVersion6}, {7, u"版本 7", toVersion7},
    };
    return all;
}

QString metaTable() {
    return QString::fromLatin1(Schema::metaTable);
}

// "table.column" (lower case) of every index by its first column: an index counts by what it
// covers, not by its name (a copied account set may name its indexes otherwise).
QStringList existingIndexes(Database &db) {
    QStringList out;
    QSqlQuery q = db.dialect().isPostgres()
                      ? db.query(
                            u"SELECT t.relname, a.attname FROM pg_index i "
                            u"JOIN pg_class t ON t.oid = i.indrelid "
                            u"JOIN pg_namespace n ON n.oid = t.relnamespace "
                            u"JOIN pg_attribute a ON a.attrelid = t.oid "
                            u"AND a.attnum = i.indkey[0] "
                            u"WHERE n.nspname = current_schema()"_s)
                      : db.query(
                            u"SELECT m.tbl_name, ii.name FROM sqlite_master m, "
                            u"pragma_index_info(m.name) ii "
                            u"WHERE m.type = 'index' AND ii.seqno = 0"_s);
    while (q.next())
        out << (q.value(0).toString() + u'.' + q.value(1).toString()).toLower();
    return out;
}

// Every table of the account set with its columns, lower-case, in one read of the catalog (a
// start-up on a distant server would otherwise wait for two answers a table).
QHash<QString, QStringList> existingColumns(Database &db) {
    QHash<QString, QStringList> out;
    QSqlQuery q = db.dialect().isPostgres()
                      ? db.query(
                            u"SELECT c.relname, a.attname FROM pg_catalog.pg_attribute a "
                            u"JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                            u"JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                            u"WHERE n.nspname = current_schema() AND c.relkind IN ('r','p','v') "
                            u"AND a.attnum > 0 AND NOT a.attisdropped"_s)
                      : db.query(
                            u"SELECT m.name, p.name FROM sqlite_master m, "
                            u"pragma_table_info(m.name) p WHERE m.type = 'table'"_s);
    while (q.next())
        out[q.value(0).toString().toLower()] << q.value(1).toString().toLower();
    return out;
}

// The structural half: tables, columns and indexes the database lacks. With apply false it only
// lists them.
QStringList structure(Database &db, bool apply) {
    QStringList done;
    const QStringList indexes = existingIndexes(db);
    const QHash<QString, QStringList> tables = existingColumns(db);
    for (const TableDef &t : Schema::tables()) {
        if (!tables.contains(t.name.toLower())) {
            done << u"新建数据表 %1"_s.arg(t.name);
            if (apply) {
                db.exec(Schema::createTableSql(t, db.dialect()));
                for (const QString &sql : Schema::createIndexSql(t))
                    db.exec(sql);
            }
            continue;
        }
        const QStringList have = tables.value(t.name.toLower());
        for (const ColumnDef &c : t.columns) {
            if (have.contains(c.name.toLower()))
                continue;
            done << u"数据表 %1 增加字段 %2"_s.arg(t.name, c.name);
            if (apply)
                db.exec(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(t.name,
                                                              Schema::columnSql(c, db.dialect())));
        }
        const QStringList create = Schema::createIndexSql(t);
        for (qsizetype i = 0; i < t.indexed.size(); ++i) {
            if (indexes.contains((t.name + u'.' + t.indexed.at(i).section(u',', 0, 0)).toLower()))
                continue;
            done << u"数据表 %1 增加索引 %2"_s.arg(t.name, t.indexed.at(i));
            if (apply)
                db.exec(create.at(i));
        }
    }
    if (!tables.contains(metaTable().toLower())) {
        done << u"新建数据表 %1"_s.arg(metaTable());
        if (apply)
            db.exec(u"CREATE TABLE %1 (name %2 NOT NULL PRIMARY KEY, value %3)"_s.arg(
                metaTable(), db.dialect().textType(50), db.dialect().textType(0)));
    }
    return done;
}

void checkNotNewer(int stored) {
    if (stored > Schema::version)
        throw DbError(
            u"帐套版本 %1 比程序的版本 %2 新，请使用新版程序"_s.arg(stored).arg(Schema::version));
}

// An account set without a version row was made before versions were kept: version 1.
int effectiveVersion(Database &db) {
    return qMax(1, Schema::storedVersion(db));
}

}  // namespace

bool needed(Database &db) {
    const int stored = effectiveVersion(db);
    checkNotNewer(stored);
    return stored < Schema::version || !structure(db, false).isEmpty();
}

QStringList run(Database &db) {
    Transaction tx(db);
    const int stored = effectiveVersion(db);
    checkNotNewer(stored);
    QStringList done;
    // Structure first, so a step may rely on every column of the current schema.
    done << structure(db, true);
    for (const Step &s : steps()) {
        if (s.version <= stored)
            continue;
        s.run(db);
        done << QString::fromUtf16(s.what);
    }
    if (stored != Schema::storedVersion(db) || stored < Schema::version) {
        db.exec(u"DELETE FROM %1 WHERE name = ?"_s.arg(metaTable()), {u"version"_s});
        db.exec(u"INSERT INTO %1 (name, value) VALUES (?, ?)"_s.arg(metaTable()),
                {u"version"_s, QString::number(Schema::version)});
    }
    tx.commit();
    return done;
}

}  // namespace qimora::SchemaUpgrade
