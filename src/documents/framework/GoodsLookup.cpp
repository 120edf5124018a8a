#include "documents/framework/GoodsLookup.h"

#include "data/Database.h"
#include "documents/framework/DocumentLog.h"

#include <QHash>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace qimora::GoodsLookup {

namespace {

QVariantMap recordMap(const QSqlRecord &rec) {
    QVariantMap out;
    for (int i = 0; i < rec.count(); ++i)
        out.insert(rec.fieldName(i).toLower(), rec.value(i));
    return out;
}

QString like(const Database &db) {
    return db.dialect().isPostgres() ? u"ilike"_s : u"like"_s;
}

// Whether a text can be answered by the trigram index: three characters or more and none of the
// LIKE wildcards (shorter texts scan).
bool indexable(const QString &text) {
    return text.size() >= 3 && !text.contains(u'%') && !text.contains(u'_');
}

QHash<QString, bool> &indexState() {
    static QHash<QString, bool> state;  // by database target: index in use
    return state;
}

bool ensureSqliteIndex(Database &db) {
    const bool exists =
        db.scalar(u"select count(*) from sqlite_master where name='bm_sp_fts'"_s).toInt() > 0;
    const bool triggers = db.scalar(
                                u"select count(*) from sqlite_master where type='trigger' and "
                                u"name in ('bm_sp_fts_ai','bm_sp_fts_ad','bm_sp_fts_au')"_s)
                              .toInt() == 3;
    Transaction tx(db);
    if (!exists)
        db.exec(
            u"create virtual table bm_sp_fts using fts5(bm, jp, txm, content='bm_sp', "
            u"content_rowid='rowid', tokenize='trigram')"_s);
    if (!triggers) {
        db.exec(u"drop trigger if exists bm_sp_fts_ai"_s);
        db.exec(u"drop trigger if exists bm_sp_fts_ad"_s);
        db.exec(u"drop trigger if exists bm_sp_fts_au"_s);
        db.exec(
            u"create trigger bm_sp_fts_ai after insert on bm_sp begin "
            u"insert into bm_sp_fts(rowid,bm,jp,txm) values (new.rowid,new.bm,new.jp,new.txm); "
            u"end"_s);
        db.exec(
            u"create trigger bm_sp_fts_ad after delete on bm_sp begin "
            u"insert into bm_sp_fts(bm_sp_fts,rowid,bm,jp,txm) "
            u"values ('delete',old.rowid,old.bm,old.jp,old.txm); end"_s);
        db.exec(
            u"create trigger bm_sp_fts_au after update of bm,jp,txm on bm_sp begin "
            u"insert into bm_sp_fts(bm_sp_fts,rowid,bm,jp,txm) "
            u"values ('delete',old.rowid,old.bm,old.jp,old.txm); "
            u"insert into bm_sp_fts(rowid,bm,jp,txm) values (new.rowid,new.bm,new.jp,new.txm); "
            u"end"_s);
    }
    // The index holds the rows of bm_sp under their row numbers; a compaction may renumber them.
    const QString articles =
        db.scalar(u"select count(*)||':'||coalesce(sum(rowid),0) from bm_sp"_s).toString();
    const QString indexed =
        db.scalar(u"select count(*)||':'||coalesce(sum(id),0) from bm_sp_fts_docsize"_s).toString();
    if (!exists || !triggers || articles != indexed)
        db.exec(u"insert into bm_sp_fts(bm_sp_fts) values('rebuild')"_s);
    tx.commit();
    return true;
}

bool ensurePostgresIndex(Database &db) {
    QString schema = db.scalar(
                           u"select extnamespace::regnamespace::text from pg_extension "
                           u"where extname='pg_trgm'"_s)
                         .toString();
    if (schema.isEmpty()) {
        db.exec(u"create extension if not exists pg_trgm schema public"_s);
        schema = db.scalar(
                       u"select extnamespace::regnamespace::text from pg_extension "
                       u"where extname='pg_trgm'"_s)
                     .toString();
    }
    if (schema.isEmpty())
        return false;
    const QString quoted = u"\""_s + QString(schema).remove(u'"') + u"\""_s;
    for (const QString &column : {u"bm"_s, u"jp"_s, u"txm"_s}) {
        db.exec(u"create index if not exists ix_bm_sp_"_s + column +
                u"_trgm on bm_sp using gin ("_s + column + u" "_s + quoted + u".gin_trgm_ops)"_s);
    }
    return true;
}

// The plain condition, checked on every row; with the index the candidates come from it.
QString searchCondition(const Database &db, const DocumentKind &kind, const QString &text,
                        QVariantList &values);

}  // namespace

bool ensureSearchIndex(Database &db) {
    const QString key = db.target();
    auto it = indexState().constFind(key);
    if (it != indexState().constEnd())
        return it.value();
    bool ok = false;
    try {
        ok = db.dialect().isPostgres() ? ensurePostgresIndex(db) : ensureSqliteIndex(db);
    } catch (const DbError &e) {
        // Matching works without the index, only slower.
        qCWarning(lcDocuments).noquote() << "search index" << e.message();
        ok = false;
    }
    indexState().insert(key, ok);
    return ok;
}

namespace {

QString searchCondition(const Database &db, const DocumentKind &kind, const QString &text,
                        QVariantList &values) {
    values = matchValues(text);
    QString condition = matchCondition(db, kind);
    if (!db.dialect().isPostgres() && indexable(text) && indexState().value(db.target())) {
        // Candidates: the rows holding the text anywhere in bm, jp or txm (a trigram phrase is
        // a contains-match ignoring case); the plain condition then decides.
        const QString phrase = u"\""_s + QString(text).replace(u"\""_s, u"\"\""_s) + u"\""_s;
        condition =
            u"rowid in (select rowid from bm_sp_fts where bm_sp_fts match ?) and "_s + condition;
        values.prepend(phrase);
    }
    return condition;
}

}  // namespace

QString matchCondition(const Database &db, const DocumentKind &kind) {
    const QString l = like(db);
    const QString alternatives =
        u"(jp "_s + l + u" ? or bm "_s + l + u" ? or txm "_s + l + u" ?)"_s;
    return kind.stockedGoodsOnly ? u"kcsl<>0 and "_s + alternatives : alternatives;
}

std::optional<QVariantMap> article(Database &db, const QString &code) {
    // Without regard to case; an article spelled exactly as typed comes first.
    QSqlQuery q = db.query(u"select * from bm_sp where "_s + db.dialect().caselessEquals(u"bm"_s) +
                               u" order by case when bm=? then 0 else 1 end"_s,
                           {code, code});
    if (!q.next())
        return std::nullopt;
    return recordMap(q.record());
}

QVariantList matchValues(const QString &text) {
    const QString contains = u"%"_s + text + u"%"_s;
    return {contains, text, contains};
}

namespace {

// Runs a search with the index; should the index have gone (a restored file), once more without.
template <class F>
auto withIndex(Database &db, F run) {
    ensureSearchIndex(db);
    try {
        return run();
    } catch (const DbError &e) {
        if (!indexState().value(db.target()))
            throw;
        qCWarning(lcDocuments).noquote() << "search index" << e.message();
        indexState().insert(db.target(), false);
        return run();
    }
}

}  // namespace

QString matchSql(Database &db, const DocumentKind &kind, const QString &text,
                 QVariantList *values) {
    ensureSearchIndex(db);
    QVariantList v;
    const QString sql =
        u"select * from bm_sp where "_s + searchCondition(db, kind, text, v) + u" order by bm"_s;
    if (values)
        *values = v;
    return sql;
}

int count(Database &db, const DocumentKind &kind, const QString &text) {
    return withIndex(db, [&] {
        QVariantList values;
        const QString condition = searchCondition(db, kind, text, values);
        return db.scalar(u"select count(bm) from bm_sp where "_s + condition, values, 0).toInt();
    });
}

QList<QVariantMap> matches(Database &db, const DocumentKind &kind, const QString &text, int limit) {
    return withIndex(db, [&] {
        QVariantList values;
        QString sql = u"select * from bm_sp where "_s + searchCondition(db, kind, text, values) +
                      u" order by bm"_s;
        if (limit > 0)
            sql += u" limit "_s + QString::number(limit);
        QSqlQuery q = db.query(sql, values);
        QList<QVariantMap> out;
        while (q.next())
            out << recordMap(q.record());
        return out;
    });
}

QString categorySql(const DocumentKind &kind, const QString &key) {
    QStringList where;
    if (kind.stockedGoodsOnly)
        where << u"kcsl<>0"_s;
    if (key != u"%")
        where << u"lb like ?"_s;
    return u"select * from bm_sp"_s +
           (where.isEmpty() ? QString() : u" where "_s + where.join(u" and "_s)) +
           u" order by bm"_s;
}

QVariantList categoryValues(const QString &key) {
    if (key == u"%")
        return {};
    return {QString(key + u"%"_s)};
}

}  // namespace qimora::GoodsLookup
