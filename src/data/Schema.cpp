#include "data/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

const ColumnDef *TableDef::column(const QString &name) const {
    for (const ColumnDef &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace Schema {

namespace {

ColumnDef text(const QString &name, int width) {
    return {name, ColumnType::Text, width, false};
}
// Decimal without a default: prices and factors an empty value must not pretend to know.
ColumnDef dec(const QString &name) {
    return {name, ColumnType::Decimal, 0, false};
}
// Decimal that starts at 0: running totals and document figures.
ColumnDef zero(const QString &name) {
    return {name, ColumnType::Decimal, 0, true};
}
ColumnDef date(const QString &name) {
    return {name, ColumnType::Date, 0, false};
}
ColumnDef yesNo(const QString &name) {
    return {name, ColumnType::Bool, 0, false};
}
ColumnDef integer(const QString &name) {
    return {name, ColumnType::Integer, 0, false};
}

// The remark box of a line document's header takes 100 characters.
constexpr int remarkWidth = 100;

// Document numbers are 16 characters (date, operator code, sequence).
ColumnDef docId() {
    return text(u"ID"_s, 16);
}

// Columns copied from an article into a goods line keep the article's widths, so a long name
// or maker fits the line as it fits the article.
QList<ColumnDef> articleCopy() {
    return {text(u"SPBM"_s, 50), text(u"SPMC"_s, 100), text(u"TXM"_s, 50),
            text(u"XH"_s, 50),   text(u"DW"_s, 100),   text(u"SCCJ"_s, 100)};
}

TableDef purchaseHeader(const QString &name, const QString &paidColumn) {
    return {name,
            {docId(), date(u"RQ"_s), text(u"GHSBM"_s, 50), text(u"GHSMC"_s, 50), text(u"JBR"_s, 50),
             text(u"ZDR"_s, 50), zero(u"ZSL"_s), zero(u"ZJE"_s), zero(paidColumn), zero(u"QK"_s),
             zero(u"HK"_s), text(u"BZ"_s, remarkWidth), text(u"SH"_s, 50)},
            u"ID"_s,
            {u"RQ"_s, u"GHSBM"_s}};
}

TableDef purchaseLines(const QString &name) {
    QList<ColumnDef> cols{docId()};
    cols << articleCopy();
    cols << zero(u"SL"_s) << zero(u"DJ"_s) << zero(u"JE"_s) << text(u"BZ"_s, 50);
    return {name, cols, {}, {u"ID"_s, u"SPBM"_s}};
}

TableDef salesLines(const QString &name) {
    QList<ColumnDef> cols{docId()};
    cols << articleCopy();
    // ZK, the discount factor, has no default: 0 would price the line at nothing.
    cols << zero(u"ZQDJ"_s) << zero(u"SL"_s) << dec(u"ZK"_s) << zero(u"DJ"_s) << zero(u"JE"_s)
         << zero(u"JJ"_s) << zero(u"ML"_s) << text(u"BZ"_s, 50);
    return {name, cols, {}, {u"ID"_s, u"SPBM"_s}};
}

TableDef settlementLines(const QString &name) {
    return {name,
            {docId(), text(u"DJLX"_s, 50), text(u"DJ_ID"_s, 50), date(u"RQ"_s), text(u"JBR"_s, 50),
             text(u"ZDR"_s, 50), zero(u"ZSL"_s), zero(u"ZJE"_s), zero(u"SS"_s), zero(u"QK"_s),
             zero(u"BCSK"_s), text(u"BZ"_s, 50)},
            {},
            {u"ID"_s, u"DJ_ID"_s}};
}

TableDef cashDocument(const QString &name) {
    return {name,
            {docId(), text(u"XM"_s, 50), date(u"RQ"_s), zero(u"JE"_s), text(u"BZ"_s, 200)},
            u"ID"_s,
            {u"RQ"_s}};
}

QList<TableDef> buildTables() {
    QList<TableDef> t;
    // Master tables.
    t << TableDef{u"bm_sp"_s,
                  {text(u"BM"_s, 50), text(u"MC"_s, 100), text(u"TXM"_s, 50), text(u"XH"_s, 50),
                   text(u"DW"_s, 100), text(u"SCCJ"_s, 100), text(u"BZ"_s, 200), zero(u"KCSL"_s),
                   zero(u"CBJJ"_s), zero(u"KCJE"_s), dec(u"JJ"_s), dec(u"LSJ"_s), dec(u"SJ1"_s),
                   dec(u"SJ2"_s), dec(u"SJ3"_s), dec(u"SJ4"_s), dec(u"SJ5"_s), text(u"JP"_s, 50),
                   text(u"LB"_s, 50),
                   // Reorder points: the lowest stock before reordering and the stock a reorder
                   // fills up to; empty means the article is not watched.
                   dec(u"ZDKC"_s), dec(u"ZGKC"_s)},
                  u"BM"_s,
                  {u"TXM"_s, u"LB"_s, u"JP"_s},
                  {u"BM"_s}};
    t << TableDef{u"bm_splb"_s, {text(u"BM"_s, 50), text(u"MC"_s, 50)}, u"BM"_s, {}};
    t << TableDef{u"bm_kh"_s,
                  {text(u"BM"_s, 50),  text(u"MC"_s, 50),  text(u"LJ"_s, 50), text(u"XB"_s, 50),
                   text(u"DH"_s, 50),  text(u"QQ"_s, 50),  date(u"SR"_s),     date(u"SRBAK"_s),
                   text(u"DW"_s, 100), text(u"DZ"_s, 100), text(u"JP"_s, 50), text(u"JG"_s, 50),
                   dec(u"ZK"_s),       zero(u"ZJF"_s),     zero(u"DXJF"_s),   zero(u"SYJF"_s),
                   zero(u"LJXF"_s),    zero(u"ZHYE"_s),    zero(u"ZHQK"_s),   text(u"BZ"_s, 50)},
                  u"BM"_s,
                  {u"JP"_s},
                  {u"BM"_s}};
    t << TableDef{u"bm_ghs"_s,
                  {text(u"BM"_s, 50), text(u"MC"_s, 50), text(u"LXR"_s, 50), text(u"DH"_s, 50),
                   text(u"DZ"_s, 50), zero(u"LJJE"_s), zero(u"ZHQK"_s), text(u"BZ"_s, 50)},
                  u"BM"_s,
                  {},
                  {u"BM"_s}};
    // MM holds a password hash (about 100 characters), the rights columns at least 68.
    t << TableDef{u"bm_yg"_s,
                  {text(u"BM"_s, 50), text(u"MC"_s, 50), text(u"DLMC"_s, 50), text(u"MM"_s, 0),
                   text(u"DH"_s, 50), text(u"DZ"_s, 50), date(u"SR"_s), date(u"SRBZ"_s),
                   text(u"BZ"_s, 50), text(u"QX1"_s, 0), text(u"QX2"_s, 0), text(u"QX3"_s, 0),
                   text(u"QX4"_s, 0), text(u"QX5"_s, 0)},
                  u"BM"_s,
                  {},
                  {u"BM"_s, u"DLMC"_s}};
    t << TableDef{u"bm_gsxx"_s,
                  {text(u"GSMC"_s, 0), text(u"DH"_s, 0), text(u"DZ"_s, 0), text(u"MR_GHS"_s, 0),
                   text(u"MR_GHSMC"_s, 0), text(u"MR_KH"_s, 0), text(u"MR_KHMC"_s, 0),
                   text(u"LOG"_s, 0), text(u"BF"_s, 0), integer(u"XJF"_s)},
                  {},
                  {}};
    t << TableDef{
        u"bm_xm"_s, {text(u"BM"_s, 50), text(u"MC"_s, 50), yesNo(u"SZ"_s)}, u"BM"_s, {}, {u"BM"_s}};
    t << TableDef{u"BM_JP"_s, {text(u"MC"_s, 10), text(u"JP"_s, 10)}, u"MC"_s, {}};
    t << TableDef{
        u"gg_dj"_s, {text(u"DM"_s, 10), text(u"MC"_s, 50), text(u"DZ"_s, 100)}, u"DM"_s, {}};
    t << TableDef{
        u"gg_xtb"_s, {text(u"MC"_s, 50), text(u"SM"_s, 50), text(u"XZ"_s, 1)}, u"MC"_s, {}};

    // Documents.
    t << purchaseHeader(u"rkd_zb"_s, u"SF"_s) << purchaseLines(u"rkd_mx"_s);
    t << purchaseHeader(u"thd_zb"_s, u"SS"_s) << purchaseLines(u"thd_mx"_s);
    t << TableDef{u"xsd_zb"_s,
                  {docId(), date(u"RQ"_s), text(u"KHBM"_s, 50), text(u"KHMC"_s, 50),
                   text(u"JBR"_s, 50), text(u"ZDR"_s, 50), zero(u"ZSL"_s), zero(u"ZJE"_s),
                   zero(u"SK"_s), zero(u"ZL"_s), zero(u"SS"_s), zero(u"QK"_s), zero(u"HK"_s),
                   zero(u"ZML"_s), zero(u"JF"_s), text(u"BZ"_s, remarkWidth), text(u"SH"_s, 50),
                   // A sale made by a till while the server was out of reach: the id the till
                   // gave it, so the hand-over posts it once whatever fails in between. NULL
                   // for a sale made on the server.
                   text(u"LXID"_s, 50)},
                  u"ID"_s,
                  {u"RQ"_s, u"KHBM"_s},
                  {},
                  {u"LXID"_s}};
    t << salesLines(u"xsd_mx"_s);
    t << TableDef{u"xtd_zb"_s,
                  {docId(), date(u"RQ"_s), text(u"KHBM"_s, 50), text(u"KHMC"_s, 50),
                   text(u"JBR"_s, 50), text(u"ZDR"_s, 50), zero(u"ZSL"_s), zero(u"ZJE"_s),
                   zero(u"SF"_s), zero(u"QK"_s), zero(u"HK"_s), zero(u"JF"_s),
                   text(u"BZ"_s, remarkWidth), text(u"SH"_s, 50), zero(u"ZML"_s)},
                  u"ID"_s,
                  {u"RQ"_s, u"KHBM"_s}};
    t << salesLines(u"xtd_mx"_s);
    t << TableDef{u"pdd_zb"_s,
                  {docId(), date(u"RQ"_s), text(u"JBR"_s, 50), text(u"ZDR"_s, 50), zero(u"ZSL"_s),
                   zero(u"ZJE"_s), text(u"BZ"_s, remarkWidth), text(u"SH"_s, 50)},
                  u"ID"_s,
                  {u"RQ"_s}};
    {
        QList<ColumnDef> cols{docId()};
        cols << articleCopy();
        cols << zero(u"SL"_s) << zero(u"XSL"_s) << zero(u"YKSL"_s) << zero(u"JE"_s)
             << zero(u"XJE"_s) << zero(u"YKJE"_s) << text(u"BZ"_s, 50);
        t << TableDef{u"pdd_mx"_s, cols, {}, {u"ID"_s, u"SPBM"_s}};
    }
    t << TableDef{u"skd_zb"_s,
                  {docId(), date(u"RQ"_s), text(u"KHBM"_s, 50), text(u"KHMC"_s, 50),
                   text(u"JBR"_s, 50), text(u"ZDR"_s, 50), zero(u"SS"_s), zero(u"CS"_s),
                   text(u"BZ"_s, remarkWidth), text(u"SH"_s, 50)},
                  u"ID"_s,
                  {u"RQ"_s, u"KHBM"_s}};
    t << settlementLines(u"skd_mx"_s);
    t << TableDef{
        u"fkd_zb"_s,
        {docId(), date(u"RQ"_s), text(u"GHSBM"_s, 50), text(u"GHSMC"_s, 50), text(u"JBR"_s, 50),
         text(u"ZDR"_s, 50), zero(u"SS"_s), text(u"BZ"_s, remarkWidth), text(u"SH"_s, 50)},
        u"ID"_s,
        {u"RQ"_s, u"GHSBM"_s}};
    t << settlementLines(u"fkd_mx"_s);
    t << cashDocument(u"srd_zb"_s) << cashDocument(u"zcd_zb"_s);
    t << TableDef{u"czd_zb"_s,
                  {docId(), date(u"RQ"_s), text(u"KH"_s, 50), zero(u"JE"_s), text(u"BZ"_s, 200),
                   text(u"SH"_s, 50)},
                  u"ID"_s,
                  {u"RQ"_s, u"KH"_s}};
    t << TableDef{u"djf_zb"_s,
                  {text(u"ID"_s, 50), date(u"RQ"_s), text(u"KH"_s, 50), zero(u"BCJF"_s),
                   text(u"BZ"_s, 200), text(u"SH"_s, 50)},
                  u"ID"_s,
                  {u"RQ"_s, u"KH"_s}};
    return t;
}

QString typeSql(const ColumnDef &c, const Dialect &d) {
    switch (c.type) {
        case ColumnType::Text:
            return d.textType(c.width);
        case ColumnType::Decimal:
            return d.decimalType();
        case ColumnType::Date:
            return d.dateType();
        case ColumnType::Bool:
            return d.boolType();
        case ColumnType::Integer:
            return u"INTEGER"_s;
    }
    return u"TEXT"_s;
}

}  // namespace

const QList<TableDef> &tables() {
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef *table(const QString &name) {
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QString columnSql(const ColumnDef &column, const Dialect &dialect, bool primaryKey) {
    QString sql = column.name + u' ' + typeSql(column, dialect);
    if (primaryKey)
        sql += u" NOT NULL PRIMARY KEY"_s;
    if (column.zeroDefault)
        sql += u" DEFAULT 0"_s;
    return sql;
}

QString createTableSql(const TableDef &table, const Dialect &dialect) {
    QStringList cols;
    for (const ColumnDef &c : table.columns)
        cols << columnSql(c, dialect, !table.key.isEmpty() && c.name == table.key);
    return u"CREATE TABLE "_s + table.name + u" ("_s + cols.join(u", "_s) + u')';
}

QStringList createIndexSql(const TableDef &table) {
    QStringList out;
    for (const QString &c : table.indexed) {
        out << u"CREATE INDEX ix_%1_%2 ON %1 (%2)"_s.arg(table.name.toLower(), c.toLower());
    }
    out << createCaselessIndexSql(table);
    out << createUniqueIndexSql(table);
    return out;
}

QStringList createUniqueIndexSql(const TableDef &table) {
    QStringList out;
    for (const QString &c : table.unique) {
        out << u"CREATE UNIQUE INDEX IF NOT EXISTS ux_%1_%2 ON %1 (%2)"_s.arg(table.name.toLower(),
                                                                              c.toLower());
    }
    return out;
}

QStringList createCaselessIndexSql(const TableDef &table) {
    QStringList out;
    const Dialect any;  // lower() reads alike on both engines
    for (const QString &c : table.caseless) {
        out << u"CREATE INDEX IF NOT EXISTS ix_%1_%2_ci ON %1 (%3)"_s.arg(
            table.name.toLower(), c.toLower(), any.caseless(c.toLower()));
    }
    return out;
}

QStringList createStatements(const Dialect &dialect) {
    QStringList out;
    for (const TableDef &t : tables()) {
        out << createTableSql(t, dialect);
        out << createIndexSql(t);
    }
    out << u"CREATE TABLE %1 (name %2 NOT NULL PRIMARY KEY, value %3)"_s.arg(
        QLatin1StringView(metaTable), dialect.textType(50), dialect.textType(0));
    return out;
}

void create(Database &db) {
    Transaction tx(db);
    for (const QString &sql : createStatements(db.dialect()))
        db.exec(sql);
    db.exec(u"INSERT INTO %1 (name, value) VALUES (?, ?)"_s.arg(QLatin1StringView(metaTable)),
            {u"version"_s, QString::number(version)});
    tx.commit();
}

int storedVersion(Database &db) {
    if (!db.tableExists(QLatin1StringView(metaTable)))
        return 0;
    return db
        .scalar(u"SELECT value FROM %1 WHERE name=?"_s.arg(QLatin1StringView(metaTable)),
                {u"version"_s}, 0)
        .toInt();
}

}  // namespace Schema

}  // namespace qimora
