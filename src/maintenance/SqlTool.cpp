#include "maintenance/SqlTool.h"

#include "data/Rights.h"
#include "core/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace qimora::SqlTool {

namespace {

bool containsAny(const QString &upper, std::initializer_list<const char16_t *> words) {
    for (const char16_t *w : words)
        if (upper.contains(QStringView(w)))
            return true;
    return false;
}

QString valueText(const QVariant &v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
        case QMetaType::Double:
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
        default:
            return v.toString();
    }
}

// The text followed by blanks up to width plus one; a text wider than width gets none.
QString padded(const QString &text, int width) {
    const int w = Gbk::width(text);
    return w > width ? text : text + QString(width + 1 - w, u' ');
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The statements of a text as the engine splits them, each with its literals and quoted names
// emptied and its comments blanked, so that what is left shows only its keywords. An unterminated
// literal or comment runs to the end of the text (the engine refuses it).
// *firstEnd receives the place of the ';' that ends the first statement, or -1. With keepNames a
// quoted name keeps its text (without the quotes), so that the name it stands for can be looked at.
QStringList bareStatements(const QString &sql, Engine engine, qsizetype *firstEnd = nullptr,
                           bool keepNames = false) {
    if (firstEnd)
        *firstEnd = -1;
    const bool pg = engine == Engine::PostgreSQL;
    QStringList out;
    QString current;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipQuoted = [&](QChar close, bool doubled, bool backslash) {
        ++i;
        while (i < n) {
            const QChar c = sql.at(i);
            if (backslash && c == u'\\') {
                i += 2;
                continue;
            }
            if (c == close) {
                if (doubled && i + 1 < n && sql.at(i + 1) == close) {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        const QChar before = i > 0 ? sql.at(i - 1) : QChar();
        if (c == u'-' && next == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            current += u' ';
        } else if (c == u'/' && next == u'*') {
            int depth = 0;
            while (i < n) {
                if (sql.at(i) == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql.at(i) == u'*' && i + 1 < n && sql.at(i + 1) == u'/') {
                    i += 2;
                    if (--depth == 0 || !pg)  // only PostgreSQL nests comments
                        break;
                } else {
                    ++i;
                }
            }
            current += u' ';
        } else if (c == u'\'') {
            // PostgreSQL's E'...' takes backslash escapes.
            const bool escaped =
                pg && (before == u'e' || before == u'E') && (i < 2 || !isWordChar(sql.at(i - 2)));
            skipQuoted(u'\'', true, escaped);
            current += u"''"_s;
        } else if (c == u'"' || (!pg && (c == u'`' || c == u'['))) {
            const qsizetype start = i;
            skipQuoted(c == u'[' ? QChar(u']') : c, c != u'[', false);
            if (keepNames) {
                // A blank on each side keeps a quoted name a word of its own.
                current += u' ' + sql.mid(start + 1, qMax<qsizetype>(0, i - start - 2)) + u' ';
            } else {
                current += u"\"\""_s;
            }
        } else if (pg && c == u'$' && !isWordChar(before) && !next.isDigit()) {
            // A dollar-quoted string: $tag$ ... $tag$ (the tag may be empty).
            qsizetype end = i + 1;
            while (end < n && isWordChar(sql.at(end)) && sql.at(end) != u'$')
                ++end;
            if (end < n && sql.at(end) == u'$') {
                const QString tag = sql.mid(i, end - i + 1);
                const qsizetype close = sql.indexOf(tag, end + 1);
                i = close < 0 ? n : close + tag.size();
                current += u"''"_s;
            } else {
                current += c;
                ++i;
            }
        } else if (c == u';') {
            if (firstEnd && *firstEnd < 0)
                *firstEnd = i;
            out << current.trimmed();
            current.clear();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    out << current.trimmed();
    out.removeAll(QString());
    return out;
}

// Runs work with the connection unable to change anything: SQLite's query_only, or a server
// transaction that is read-only, times out and is rolled back (taking along whatever the text
// set in it).
void readOnly(Database &db, const std::function<void()> &work) {
    if (db.dialect().isPostgres()) {
        Transaction tx(db);
        db.exec(u"SET TRANSACTION READ ONLY"_s);
        db.exec(u"SET LOCAL statement_timeout = %1"_s.arg(statementTimeoutMs));
        work();
        return;  // rolled back
    }
    db.exec(u"PRAGMA query_only = ON"_s);
    try {
        work();
    } catch (...) {
        db.exec(u"PRAGMA query_only = OFF"_s);
        throw;
    }
    db.exec(u"PRAGMA query_only = OFF"_s);
}

// Server functions that reach outside the account set (the server's files, other databases) or
// run a text as a statement, where no look at the statement can see what they run.
bool reachesOutside(const QString &word) {
    static const QStringList names{u"lo_import"_s,
                                   u"lo_export"_s,
                                   u"pg_read_file"_s,
                                   u"pg_read_binary_file"_s,
                                   u"pg_stat_file"_s,
                                   u"pg_logdir_ls"_s,
                                   u"query_to_xml"_s,
                                   u"query_to_xmlschema"_s,
                                   u"query_to_xml_and_xmlschema"_s,
                                   u"ts_stat"_s};
    // pg_ls_dir and the other listings of a server folder, dblink and dblink_exec, ..., and
    // adminpack's pg_file_write and its siblings.
    static const QStringList families{u"pg_ls_"_s, u"dblink"_s, u"pg_file_"_s};
    if (names.contains(word))
        return true;
    for (const QString &family : families)
        if (word.startsWith(family))
            return true;
    return false;
}

// The words of a statement (names, keywords, numbers), in lower case.
QStringList words(const QString &statement) {
    QStringList out;
    QString word;
    for (const QChar c : statement) {
        if (isWordChar(c)) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            out << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        out << word;
    return out;
}

// What a CREATE or ALTER statement makes that the tool never makes: a function or procedure
// (its body is a text that runs later), an extension or language (which brings such functions), a
// foreign server or table (another database), or the server's own settings file (ALTER SYSTEM).
QString refusedDefinition(const QStringList &words) {
    if (words.isEmpty())
        return {};
    if (words.first() == u"alter"_s)
        return words.size() > 1 && words.at(1) == u"system"_s ? u"ALTER SYSTEM"_s : QString();
    if (words.first() != u"create"_s)
        return {};
    static const QStringList skipped{u"or"_s, u"replace"_s, u"trusted"_s, u"procedural"_s};
    static const QStringList never{u"function"_s, u"procedure"_s, u"extension"_s,
                                   u"language"_s, u"server"_s,    u"foreign"_s};
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (skipped.contains(words.at(i)))
            continue;
        return never.contains(words.at(i)) ? u"CREATE "_s + words.at(i).toUpper() : QString();
    }
    return {};
}

}  // namespace

QString refusal(const QString &sql, Engine engine) {
    const QStringList statements = bareStatements(sql, engine);
    if (statements.size() > 1)
        return u"只能执行一条语句"_s;
    if (statements.isEmpty())
        return {};
    static const QStringList never{u"BEGIN"_s,    u"START"_s,  u"COMMIT"_s,    u"END"_s,
                                   u"ROLLBACK"_s, u"ABORT"_s,  u"SAVEPOINT"_s, u"RELEASE"_s,
                                   u"ATTACH"_s,   u"DETACH"_s, u"PRAGMA"_s,    u"SET"_s,
                                   u"RESET"_s,    u"VACUUM"_s, u"COPY"_s,      u"DO"_s};
    const QString first = statements.first();
    qsizetype end = 0;
    while (end < first.size() && first.at(end).isLetter())
        ++end;
    const QString keyword = first.left(end).toUpper();
    if (never.contains(keyword))
        return u"数据分析工具不执行 %1 语句"_s.arg(keyword);

    // The names a statement uses, quoted ones included ("pg_read_file"(...)); PostgreSQL's
    // U&"..." names may spell any name in escapes and are not run at all.
    if (first.contains(u"U&\"\""_s, Qt::CaseInsensitive))
        return u"数据分析工具不执行含 U& 转义名称的语句"_s;
    const QStringList named = words(bareStatements(sql, engine, nullptr, true).value(0));
    if (const QString what = refusedDefinition(named); !what.isEmpty())
        return u"数据分析工具不执行 %1 语句"_s.arg(what);
    for (const QString &word : named)
        if (reachesOutside(word))
            return u"数据分析工具不执行访问服务器文件或其他数据库的函数 %1"_s.arg(word);
    return {};
}

Kind kind(const QString &text) {
    const QString upper = text.toUpper();
    if (containsAny(upper, {u"UPDATE", u"DELETE", u"INSERT", u"ALTER"}))
        return Kind::Change;
    return upper.contains(u"SELECT"_s) ? Kind::Query : Kind::Expression;
}

Result run(Database &db, const QString &text) {
    Result r;
    const Kind k = kind(text);
    QString sql = k == Kind::Expression ? u"select "_s + text : text;
    if (const QString why = refusal(sql, db.engine()); !why.isEmpty()) {
        r.error = why;
        r.refused = true;
        return r;
    }
    // The one statement without the ';' that ends it and what follows (blanks, comments), which
    // SQLite would take for a second statement.
    qsizetype end = -1;
    bareStatements(sql, db.engine(), &end);
    if (end >= 0)
        sql.truncate(end);
    try {
        switch (k) {
            case Kind::Expression:
                readOnly(db, [&] {
                    QSqlQuery q = db.query(sql);
                    const QString value = q.next() ? valueText(q.value(0)) : QString();
                    r.block = text + u"\n="_s + value;
                    r.outcome = Result::Appended;
                });
                break;
            case Kind::Query:
                readOnly(db, [&] {
                    QSqlQuery q = db.query(sql);
                    const QSqlRecord record = q.record();
                    const int columns = record.count();
                    QList<QStringList> rows;
                    while (q.next()) {
                        if (rows.size() == maxRows) {
                            r.truncated = true;
                            break;
                        }
                        QStringList row;
                        row.reserve(columns);
                        for (int c = 0; c < columns; ++c)
                            row << valueText(q.value(c));
                        rows << row;
                    }
                    if (rows.isEmpty()) {
                        r.outcome = Result::NoRows;
                        return;
                    }
                    // A text column is as wide as declared where the engine says so; otherwise (and
                    // for numbers and dates) as its widest value or its title.
                    QList<int> widths;
                    for (int c = 0; c < columns; ++c) {
                        const QSqlField field = record.field(c);
                        int w = 0;
                        if (field.metaType().id() == QMetaType::QString && field.length() > 0) {
                            w = field.length();
                        } else {
                            w = Gbk::width(field.name());
                            for (const QStringList &row : std::as_const(rows))
                                w = qMax(w, Gbk::width(row.at(c)));
                        }
                        widths << w;
                    }
                    QString title;
                    for (int c = 0; c < columns; ++c)
                        title += padded(record.fieldName(c), widths.at(c));
                    QStringList lines{title, QString(Gbk::width(title), u'=')};
                    for (const QStringList &row : std::as_const(rows)) {
                        QString line;
                        for (int c = 0; c < columns; ++c)
                            line += padded(row.at(c), widths.at(c));
                        lines << line;
                    }
                    if (r.truncated)
                        lines << u"……（只显示前 %1 行）"_s.arg(maxRows);
                    r.block = lines.join(u'\n');
                    r.outcome = Result::Appended;
                });
                break;
            case Kind::Change: {
                Transaction tx(db);
                db.exec(sql);
                tx.commit();
                r.outcome = Result::Changed;
                break;
            }
        }
    } catch (const DbError &e) {
        r = Result{};
        r.error = e.message();
    }
    return r;
}

QString appended(const QString &box, const QString &block) {
    return box.isEmpty() ? block : box + u"\n\n"_s + block;
}

bool mayUse(Database &db, const QString &operatorCode) {
    return Rights::mayUse(db, operatorCode, u"N1"_s);
}

}  // namespace qimora::SqlTool
