#include "documents/framework/GoodsLookup.h"

#include "core/Gtin.h"
#include "data/Database.h"
#include "documents/framework/DocumentLog.h"

#include <QHash>
#include <QSqlRecord>

#include <algorithm>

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

// Whether a text can be answered by the trigram index: three characters or more (shorter texts
// scan).
bool indexable(const QString &text) {
    return text.size() >= 3;
}

// The bar code forms bound in every statement: always four, the text repeated where it has
// fewer, so that the statement's text stays the same.
constexpr int boundForms = 4;
QVariantList formValues(const QString &text) {
    const QStringList forms = barCodeForms(text);
    QVariantList out;
    for (int i = 0; i < boundForms; ++i)
        out << (i < forms.size() ? forms.at(i) : text);
    return out;
}

QString stockCondition(const DocumentKind &kind) {
    return kind.stockedGoodsOnly ? u"kcsl<>0 and "_s : QString();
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
        // A bar code in another form need not hold the text: those come by key.
        const QString phrase = u"\""_s + QString(text).replace(u"\""_s, u"\"\""_s) + u"\""_s;
        QString forms = QString(u"?,"_s).repeated(boundForms);
        forms.chop(1);
        condition = u"(rowid in (select rowid from bm_sp_fts where bm_sp_fts match ?) or txm in ("_s +
                    forms + u")) and "_s + condition;
        values = QVariantList{phrase} + formValues(text) + values;
    }
    return condition;
}

}  // namespace

QStringList barCodeForms(const QString &text) {
    static const QList<int> lengths{8, 12, 13, 14};
    QStringList forms{text};
    if (!lengths.contains(text.size()) || !Gtin::hasValidCheckDigit(text))
        return forms;
    QString number = text;
    while (number.size() > 1 && number.startsWith(u'0'))
        number.remove(0, 1);
    for (int length : lengths) {
        const QString form = number.rightJustified(length, u'0');
        if (form.size() == length && form != text)
            forms << form;
    }
    return forms;
}

QString likeLiteral(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString matchCondition(const Database &db, const DocumentKind &kind) {
    const QString l = like(db);
    const QString literal = u" ? escape '\\'"_s;
    QString forms = QString(u"?,"_s).repeated(boundForms);
    forms.chop(1);
    const QString alternatives = u"(jp "_s + l + literal + u" or bm "_s + l + literal +
                                 u" or txm "_s + l + literal + u" or txm in ("_s + forms + u"))"_s;
    return stockCondition(kind) + alternatives;
}

std::optional<QVariantMap> article(Database &db, const QString &code) {
    // Without regard to case; an article spelled exactly as typed comes first.
    const QList<QSqlRecord> rows =
        db.records(u"select * from bm_sp where "_s + db.dialect().caselessEquals(u"bm"_s) +
                       u" order by case when bm=? then 0 else 1 end"_s,
                   {code, code}, 1);
    if (rows.isEmpty())
        return std::nullopt;
    return recordMap(rows.first());
}

QVariantList matchValues(const QString &text) {
    const QString literal = likeLiteral(text);
    const QString contains = u"%"_s + literal + u"%"_s;
    return QVariantList{contains, literal, contains} + formValues(text);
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

namespace {

// Adds the articles of rows not in out yet, until out holds two (none, one or several).
void takeTwoArticles(QList<QVariantMap> &out, const QList<QSqlRecord> &rows) {
    for (const QSqlRecord &r : rows) {
        QVariantMap row = recordMap(r);
        const QString code = row.value(u"bm"_s).toString();
        const bool seen = std::any_of(out.cbegin(), out.cend(), [&](const QVariantMap &o) {
            return o.value(u"bm"_s).toString() == code;
        });
        if (!seen && out.size() < 2)
            out << row;
    }
}

}  // namespace

QList<QVariantMap> byKey(Database &db, const DocumentKind &kind, const QString &text) {
    QList<QVariantMap> out;
    // The code, or a bar code in any of its forms (an article may come from both branches, so
    // three rows tell two articles apart).
    QString forms = QString(u"?,"_s).repeated(boundForms);
    forms.chop(1);
    const QString stock = stockCondition(kind);
    const QList<QSqlRecord> rows =
        db.records(u"select * from bm_sp where "_s + stock + db.dialect().caselessEquals(u"bm"_s) +
                       u" union all select * from bm_sp where "_s + stock + u"txm in ("_s + forms +
                       u") limit 3"_s,
                   QVariantList{text} + formValues(text), 3);
    takeTwoArticles(out, rows);
    return out;
}

QList<QVariantMap> quickMatch(Database &db, const DocumentKind &kind, const QString &text) {
    QList<QVariantMap> out = byKey(db, kind, text);
    if (!out.isEmpty())
        return out;
    // A search: the first two candidates the index (or the scan) meets decide.
    const QList<QSqlRecord> found = withIndex(db, [&] {
        QVariantList values;
        if (!db.dialect().isPostgres()) {
            values = matchValues(text);
            const QString condition = matchCondition(db, kind);
            if (!indexable(text) || !indexState().value(db.target()))
                return db.records(u"select * from bm_sp where "_s + condition + u" limit 2"_s,
                                  values, 2);
            // The index's candidates one by one, until two pass (a bar code in another form
            // came by key above).
            values.prepend(u"\""_s + QString(text).replace(u"\""_s, u"\"\""_s) + u"\""_s);
            return db.records(u"select bm_sp.* from (select rowid as r from bm_sp_fts where "_s
                              u"bm_sp_fts match ?) f cross join bm_sp on bm_sp.rowid=f.r where "_s +
                                  condition + u" limit 2"_s,
                              values, 2);
        }
        const QString condition = searchCondition(db, kind, text, values);
        // PostgreSQL plans a "limit 2" as a scan that stops at the second match, and walks the
        // whole table when there is only one; planned for every match (the trigram indexes'
        // bitmap) the statement still stops reading at the second row. Planned afresh each
        // time (not kept), for the text at hand.
        QSqlQuery q = db.query(u"with m as materialized (select * from bm_sp where "_s +
                                   condition + u") select * from m limit 2"_s,
                               values);
        QList<QSqlRecord> rows;
        while (q.next())
            rows << q.record();
        return rows;
    });
    takeTwoArticles(out, found);
    return out;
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
