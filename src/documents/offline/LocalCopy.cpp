/*
 * Keeps a local SQLite copy of selected server tables and tells how fresh it is. refresh()
 * prepares the file, replaces the rows table by table and writes a time stamp in the same
 * transaction. open() accepts a file only if refreshedAt() finds a valid stamp, so the stamp is
 * what marks a copy as filled. ageText() turns that time into words for the user.
 */
#include "documents/offline/LocalCopy.h"

#include "core/ProgramFolder.h"
#include "data/BatchInsert.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::LocalCopy {

namespace {

// Names the row of the metadata table that holds the time stamp. Renaming it would make existing
// copies count as never filled.
constexpr auto refreshedKey = "offline_copy_refreshed";

QString metaTable() {
    return QString::fromLatin1(Schema::metaTable);
}

// Opens (creating) the file with the current schema, in WAL mode.
void openFile(Database &copy, const QString &path) {
    // SQLite can create a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!copy.open(path, {}, true))
        throw DbError(
            u"无法打开本地资料 %1：%2"_s.arg(QDir::toNativeSeparators(path), copy.lastError()));
    copy.query(u"PRAGMA journal_mode=WAL"_s).next();
    // bm_sp stands for the whole schema: without it the file counts as new and gets everything,
    // otherwise only an outdated schema is upgraded.
    if (!copy.tableExists(u"bm_sp"_s))
        Schema::create(copy);
    else if (SchemaUpgrade::needed(copy))
        SchemaUpgrade::run(copy);
}

}  // namespace

QString defaultFile() {
    return ProgramFolder::file(u"data/offline-copy.db"_s);
}

QStringList tables() {
    return {u"bm_sp"_s, u"bm_splb"_s, u"bm_kh"_s, u"bm_gsxx"_s, u"bm_yg"_s, u"gg_dj"_s};
}

// The column order returned here is used for both the SELECT and the insert in refresh(). A table
// the schema does not know gives an empty list.
QStringList columnsOf(const QString &table) {
    // What a till needs of an employee: the number series and the names. The password hash
    // and the rights stay on the server.
    if (table.compare(u"bm_yg"_s, Qt::CaseInsensitive) == 0)
        return {u"BM"_s, u"MC"_s, u"DLMC"_s};
    QStringList out;
    if (const TableDef *t = Schema::table(table)) {
        for (const ColumnDef &c : t->columns)
            out << c.name;
    }
    return out;
}

// The file and its schema are prepared before the transaction starts, so a first refresh that
// fails can leave a file with tables but no stamp, which open() turns down.
void refresh(Database &server, const QString &path) {
    Database copy;
    openFile(copy, path);
    // One consistent view of the server's tables for the whole copy (an SQLite account set is
    // read table by table: a transaction there would take its write lock).
    const bool snapshot = server.dialect().isPostgres();
    if (snapshot)
        server.begin();
    try {
        // PostgreSQL accepts the isolation level only before the first query of a transaction, so
        // this must stay ahead of the reads.
        if (snapshot)
            server.exec(u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"_s);
        // Rows and stamp are committed together: a reader sees the old copy with its old time or
        // the new copy with its new time.
        Transaction tx(copy);
        for (const QString &table : tables()) {
            const QStringList columns = columnsOf(table);
            // Emptying the table first also drops rows that have since been deleted on the server.
            copy.exec(u"DELETE FROM "_s + table);
            QSqlQuery rows =
                server.query(u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + table);
            BatchInsert insert(copy, table, columns);
            QVariantList row;
            row.reserve(columns.size());
            while (rows.next()) {
                row.clear();
                // Values are matched by position, so index i means the same column in the query
                // and in the insert.
                for (int i = 0; i < columns.size(); ++i)
                    row << rows.value(i);
                insert.add(row);
            }
            insert.finish();
        }
        // Deleting before inserting leaves a single stamp row, whether or not there was one
        // before.
        copy.exec(u"DELETE FROM %1 WHERE name = ?"_s.arg(metaTable()),
                  {QString::fromLatin1(refreshedKey)});
        copy.exec(u"INSERT INTO %1 (name, value) VALUES (?, ?)"_s.arg(metaTable()),
                  {QString::fromLatin1(refreshedKey),
                   QDateTime::currentDateTime().toString(Qt::ISODateWithMs)});
        tx.commit();
    } catch (...) {
        // Ends the server's transaction before the error goes on to the caller, so the connection
        // is not left inside it.
        if (snapshot)
            server.rollback();
        throw;
    }
    if (snapshot)
        server.rollback();  // read only: nothing to keep
}

// On failure the reason goes to error, which may be null. A missing file is reported as not yet
// downloaded, not as an opening error.
bool open(Database &copy, const QString &path, QString *error) {
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo::exists(path))
        return failed(u"本地资料尚未下载"_s);
    if (!copy.open(path))
        return failed(u"无法打开本地资料：%1"_s.arg(copy.lastError()));
    try {
        // A file can exist with its tables and still hold no finished refresh; it is closed again
        // and refused.
        if (!refreshedAt(copy).isValid()) {
            copy.close();
            return failed(u"本地资料尚未下载"_s);
        }
    } catch (const DbError &e) {
        copy.close();
        return failed(u"无法读取本地资料：%1"_s.arg(e.message()));
    }
    return true;
}

// A missing table and a missing or unreadable stamp both come out as an invalid time. The stamp
// carries no offset, so it is read back as local time.
QDateTime refreshedAt(Database &copy) {
    if (!copy.tableExists(metaTable()))
        return {};
    const QString stamp = copy.scalar(u"SELECT value FROM %1 WHERE name = ?"_s.arg(metaTable()),
                                      {QString::fromLatin1(refreshedKey)})
                              .toString();
    return QDateTime::fromString(stamp, Qt::ISODateWithMs);
}

QString ageText(const QDateTime &refreshed, const QDateTime &now) {
    if (!refreshed.isValid())
        return u"本地资料尚未下载"_s;
    // Whole minutes, rounded down, and never negative: if the clock was set back, the copy counts
    // as just refreshed.
    const qint64 minutes = std::max<qint64>(0, refreshed.secsTo(now) / 60);
    if (minutes < 1)
        return u"本地资料刚刚更新"_s;
    if (minutes < 60)
        return u"本地资料 %1 分钟前更新"_s.arg(minutes);
    // Hours are used up to two days: 150 minutes give 2 hours, 2879 give 47 hours, and 2880 give 2
    // days.
    if (minutes < 48 * 60)
        return u"本地资料 %1 小时前更新"_s.arg(minutes / 60);
    return u"本地资料 %1 天前更新"_s.arg(minutes / (24 * 60));
}

}  // namespace qimora::LocalCopy
