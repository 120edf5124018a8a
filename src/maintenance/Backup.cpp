#include "maintenance/Backup.h"

#include "core/InstallSettings.h"
#include "data/AccountSet.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "documents/framework/GoodsLookup.h"
#include "maintenance/MaintenanceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace qimora::Backup {

namespace {

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

QString canonical(const QString &file) {
    const QFileInfo info(file);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Removes an SQLite file with its journal files.
bool removeDatabaseFile(const QString &file) {
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(file + suffix);
    return !QFile::exists(file) || QFile::remove(file);
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Flushes a file (or a folder's entries) to the disk, so that a rename after it never makes a
// name point at data still in the cache.
bool syncPath(const QString &path) {
#ifndef Q_OS_UNIX
    Q_UNUSED(path);
    return true;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

// Moves from over to in one step (rename(2)): to is at every moment either the old or the new
// file, never missing.
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr) {
    syncPath(from);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        setError(error, u"无法替换文件 %1：%2"_s.arg(QDir::toNativeSeparators(to), systemError()));
        return false;
    }
    syncPath(QFileInfo(to).absolutePath());
    return true;
}

// An empty file only its owner may read, made before anything is written into it.
bool createPrivateFile(const QString &file, QString *error) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
        setError(error,
                 u"无法创建文件 %1：%2"_s.arg(QDir::toNativeSeparators(file), f.errorString()));
        return false;
    }
    return true;
}

// Copies a file byte for byte into a new file only its owner may read, flushed to the disk.
bool copyPrivately(const QString &from, const QString &to, QString *error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error,
                 u"无法读取文件 %1：%2"_s.arg(QDir::toNativeSeparators(from), in.errorString()));
        return false;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
        setError(error,
                 u"无法创建文件 %1：%2"_s.arg(QDir::toNativeSeparators(to), out.errorString()));
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            setError(error, u"无法读取文件 %1：%2"_s.arg(QDir::toNativeSeparators(from),
                                                         in.errorString()));
            out.close();
            out.remove();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            setError(error,
                     u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(to), out.errorString()));
            out.close();
            out.remove();
            return false;
        }
    }
    if (!out.flush() || !syncPath(to)) {
        setError(error,
                 u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(to), out.errorString()));
        out.close();
        out.remove();
        return false;
    }
    return true;
}

// A statement's text with its blanks and letter case evened out, so that the same definition
// written on one line or on several compares equal.
QString evened(const QString &sql) {
    return sql.simplified().toLower();
}

// Every table, view and trigger an account set of this program holds, by "type name" (lower
// case), with its definition: those of a new account set with its search index, made once in a
// scratch file. An account set is made by the schema as code alone, so nothing else belongs there.
const QHash<QString, QString> &ownObjects() {
    static const QHash<QString, QString> objects = [] {
        QHash<QString, QString> out;
        QTemporaryDir dir;
        Database scratch;
        if (!dir.isValid() || !scratch.open(dir.filePath(u"schema.db"_s), {}, true))
            return out;
        try {
            Schema::create(scratch);
            GoodsLookup::ensureSearchIndex(scratch);
            QSqlQuery q = scratch.query(
                u"select type, name, sql from sqlite_master where type in "
                u"('table','view','trigger')"_s);
            while (q.next())
                out.insert(q.value(0).toString() + u' ' + q.value(1).toString().toLower(),
                           evened(q.value(2).toString()));
        } catch (const DbError &e) {
            qCWarning(lcMaintenance) << "schema objects not listed:" << e.message();
        }
        return out;
    }();
    return objects;
}

// The first table, view or trigger of the open database that this program does not make (a
// trigger or view also when its definition is not the program's), as "触发器 name" and the like;
// empty when there is none. A trigger of its own would run at the next save of whatever table it
// names.
QString foreignObject(Database &db) {
    const QHash<QString, QString> &own = ownObjects();
    QSqlQuery q = db.query(
        u"select type, name, sql from sqlite_master where type in ('table','view','trigger') "
        u"order by type, name"_s);
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        if (type == u"table"_s && name.startsWith(u"sqlite_"_s, Qt::CaseInsensitive))
            continue;  // the engine's own: sequences, statistics
        const auto it = own.constFind(type + u' ' + name.toLower());
        // A table may be of an earlier version (its columns are checked by name); a view or a
        // trigger is the program's only as the program writes it.
        if (it != own.constEnd() && (type == u"table"_s || *it == evened(q.value(2).toString())))
            continue;
        const QString kind = type == u"trigger"_s ? u"触发器"_s
                             : type == u"view"_s  ? u"视图"_s
                                                  : u"数据表"_s;
        return kind + u' ' + name;
    }
    return {};
}

// Opens file (not creating it) and checks it is an account set this program can open: a sound
// SQLite file, a schema version not newer than the program's, every table and column of the
// schema (of an earlier version: every table and its key). *version receives the stored version.
bool checkAccountSet(const QString &file, QString *error, int *version = nullptr) {
    Database check;
    if (!check.open(file)) {
        setError(error, u"不是数据库文件：%1"_s.arg(check.lastError()));
        return false;
    }
    try {
        const QString result = check.scalar(u"PRAGMA quick_check"_s).toString();
        if (result != u"ok"_s) {
            setError(error, u"数据库文件已损坏：%1"_s.arg(result));
            return false;
        }
        const int stored = Schema::storedVersion(check);
        if (stored > Schema::version) {
            setError(error, u"账套的版本（%1）比本程序的（%2）新，请先升级程序"_s.arg(stored).arg(
                                Schema::version));
            return false;
        }
        for (const TableDef &t : Schema::tables()) {
            if (!check.tableExists(t.name)) {
                setError(error, u"不是本系统的账套文件：没有数据表 %1"_s.arg(t.name));
                return false;
            }
            const QStringList have = check.columns(t.name);
            for (const ColumnDef &c : t.columns)
                // An account set of an earlier version lacks the columns added since, which the
                // upgrade after the swap adds; its tables and their keys it has.
                if (!have.contains(c.name, Qt::CaseInsensitive) &&
                    (stored == Schema::version || c.name == t.key)) {
                    setError(error,
                             u"不是本系统的账套文件：数据表 %1 没有字段 %2"_s.arg(t.name, c.name));
                    return false;
                }
        }
        if (const QString foreign = foreignObject(check); !foreign.isEmpty()) {
            setError(error, u"账套文件中有本系统没有的%1，不能恢复"_s.arg(foreign));
            return false;
        }
        if (version)
            *version = stored;
    } catch (const DbError &e) {
        setError(error, u"不是本系统的账套文件：%1"_s.arg(e.message()));
        return false;
    }
    return true;
}

// True when another program (another till) has file open. Only a connection that is alone on
// the file gets an exclusive lock; the probe does not wait for it.
bool openElsewhere(const QString &file) {
    if (!QFileInfo::exists(file))
        return false;
    Database probe;
    if (!probe.open(file))
        return false;
    try {
        probe.exec(u"PRAGMA busy_timeout=0"_s);
        probe.exec(u"PRAGMA locking_mode=EXCLUSIVE"_s);
        probe.exec(u"BEGIN EXCLUSIVE"_s);
        probe.exec(u"COMMIT"_s);
    } catch (const DbError &) {
        return true;
    }
    return false;
}

// Keeps databaseFile under keep as well: a second name for the same file (a hard link) where the
// file system has them, else a copy. databaseFile itself is not touched.
bool keepCopy(const QString &databaseFile, const QString &keep, QString *error) {
    removeDatabaseFile(keep);
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(databaseFile).constData(), QFile::encodeName(keep).constData()) ==
        0)
        return true;
#endif
    return copyPrivately(databaseFile, keep, error);
}

// Closes db and puts replacement (a checked account set of version replacementVersion) in the
// place of databaseFile by one rename, so the name always holds a whole database. The replaced
// file is kept as databaseFile.old until the new one has opened (and, when it is of an older
// version, been upgraded); if it fails to, the old file is renamed back. db is opened again in
// every case.
bool swapIn(Database &db, const QString &replacement, int replacementVersion,
            const QString &databaseFile, QString *error) {
    const QString target = db.target();
    const bool wasOpen = db.isOpen();
    db.close();
    auto reopen = [&] {
        if (wasOpen && !db.isOpen())
            db.open(target, InstallSettings::databasePassword());
    };
    // A till still working on the file would go on writing into the replaced file, and its
    // sales would be lost with it.
    if (openElsewhere(databaseFile)) {
        reopen();
        setError(error, u"账套文件正在被其它程序使用，请先退出其它收银台：%1"_s.arg(databaseFile));
        return false;
    }
    // The last connection to close writes the log back into the file; a log still there holds
    // transactions the file lacks, and would be applied to the new file.
    if (QFileInfo(databaseFile + u"-wal"_s).size() > 0) {
        reopen();
        setError(error, u"账套文件的日志没有写回，请重新启动程序后再试：%1"_s.arg(databaseFile));
        return false;
    }
    const QString old = databaseFile + u".old"_s;
    const bool hadFile = QFile::exists(databaseFile);
    if (hadFile && !keepCopy(databaseFile, old, error)) {
        removeDatabaseFile(old);
        reopen();
        return false;
    }
    QFile::remove(databaseFile + u"-wal"_s);
    QFile::remove(databaseFile + u"-shm"_s);
    QString reason;
    const bool swapped = replaceFile(replacement, databaseFile, &reason);
    bool ok = swapped;
    if (ok && wasOpen && !db.open(target, InstallSettings::databasePassword())) {
        ok = false;
        reason = db.lastError();
    }
    if (ok && replacementVersion < Schema::version) {
        // An account set of an earlier version: a copy as it came, then the upgrade, as at
        // start-up.
        Database upgrade;
        const bool own = !wasOpen || canonical(target) != canonical(databaseFile);
        Database &d = own ? upgrade : db;
        if (own && !upgrade.open(databaseFile, InstallSettings::databasePassword())) {
            ok = false;
            reason = upgrade.lastError();
        }
        if (ok) {
            try {
                AccountSet::upgrade(d);
            } catch (const DbError &e) {
                ok = false;
                reason = e.message();
            }
        }
    }
    if (!ok) {
        db.close();
        if (!swapped) {
            QFile::remove(old);  // a second name of the file still in place
        } else if (hadFile && QFile::exists(old)) {
            QFile::remove(databaseFile + u"-wal"_s);
            QFile::remove(databaseFile + u"-shm"_s);
            replaceFile(old, databaseFile);
        }
        reopen();
        setError(error, reason);
        return false;
    }
    removeDatabaseFile(old);
    return true;
}

}  // namespace

QString datedName(const QDate &day) {
    return day.toString(u"yyyyMMdd"_s);
}

QString freeName(const QString &file, const QDateTime &now) {
    if (!QFileInfo::exists(file))
        return file;
    const QFileInfo info(file);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem =
        file.left(file.size() - suffix.size()) + u'-' + now.time().toString(u"HHmmss"_s);
    QString candidate = stem + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + u'-' + QString::number(n) + suffix;
    return candidate;
}

bool copyDatabase(Database &db, const QString &source, const QString &destination, QString *error) {
    // What earlier copies left when they were cut short, beside the account set and in the
    // folder of this copy, goes first.
    for (const QString &folder :
         {QFileInfo(source).absolutePath(), QFileInfo(destination).absolutePath()}) {
        const AccountSet::FolderLock lock(folder);
        AccountSet::removeStaleCopies(folder, lock);
    }
    const QString part = destination + u".part"_s;
    removeDatabaseFile(part);
    if (!createPrivateFile(part, error))
        return false;
    try {
        const bool useOpen = db.isOpen() && db.engine() == Engine::SQLite &&
                             db.transactionDepth() == 0 &&
                             canonical(db.sqliteFile()) == canonical(source);
        if (useOpen) {
            db.exec(u"VACUUM INTO ?"_s, {part});
        } else {
            Database own;
            if (!own.open(source)) {
                removeDatabaseFile(part);
                setError(error, own.lastError());
                return false;
            }
            own.exec(u"VACUUM INTO ?"_s, {part});
        }
    } catch (const DbError &e) {
        removeDatabaseFile(part);
        setError(error, e.message());
        return false;
    }
    if (!syncPath(part)) {
        removeDatabaseFile(part);
        setError(error,
                 u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(part), systemError()));
        return false;
    }
    if (!replaceFile(part, destination, error)) {
        removeDatabaseFile(part);
        return false;
    }
    return true;
}

bool isAccountSet(const QString &file, QString *error) {
    if (!QFileInfo(file).isFile()) {
        setError(error, u"文件不存在：%1"_s.arg(file));
        return false;
    }
    const QTemporaryDir dir;
    const QString copy = dir.filePath(u"check.db"_s);
    if (!dir.isValid() || !copyPrivately(file, copy, error))
        return false;
    const bool ok = checkAccountSet(copy, error);
    removeDatabaseFile(copy);
    return ok;
}

bool restore(Database &db, const QString &backupFile, const QString &databaseFile, QString *error,
             const QString &keepFolder, QString *kept) {
    if (!QFileInfo(backupFile).isFile()) {
        setError(error, u"文件不存在：%1"_s.arg(backupFile));
        return false;
    }
    // The account set in use holds its latest work in its log beside it: a copy of the file
    // alone would put an older state in its place.
    if (canonical(backupFile) == canonical(databaseFile)) {
        setError(error, u"所选文件就是正在使用的帐套，请选择备份文件：%1"_s.arg(
                            QDir::toNativeSeparators(backupFile)));
        return false;
    }
    const QString incoming = QFileInfo(databaseFile).absoluteDir().filePath(u"restore.tmp"_s);
    removeDatabaseFile(incoming);
    if (!copyPrivately(backupFile, incoming, error)) {
        removeDatabaseFile(incoming);
        return false;
    }
    // A file still in use by a program (or copied with its log) has part of its rows in the log
    // beside it; the check below opens the copy with its log and writes the log into it.
    if (QFileInfo(backupFile + u"-wal"_s).size() > 0 &&
        !copyPrivately(backupFile + u"-wal"_s, incoming + u"-wal"_s, error)) {
        removeDatabaseFile(incoming);
        return false;
    }
    int version = 0;
    bool ok = checkAccountSet(incoming, error, &version);
    // The check may leave journal files of its own beside the copy.
    QFile::remove(incoming + u"-wal"_s);
    QFile::remove(incoming + u"-shm"_s);
    // The account set being replaced stays as a backup of its own: once swapped out, data.db.old
    // is removed, and it would otherwise be lost.
    if (ok && !keepFolder.isEmpty() && QFileInfo::exists(databaseFile)) {
        const QDateTime now = QDateTime::currentDateTime();
        const QString keep = freeName(
            QDir(keepFolder).filePath(u"恢复前"_s + datedName(now.date()) + u".bak"_s), now);
        QString reason;
        if (!QDir().mkpath(keepFolder) || !copyDatabase(db, databaseFile, keep, &reason)) {
            setError(error, u"无法备份当前帐套，帐套保持原样：%1"_s.arg(
                                reason.isEmpty() ? QDir::toNativeSeparators(keepFolder) : reason));
            ok = false;
        } else if (kept) {
            *kept = keep;
        }
    }
    if (ok)
        ok = swapIn(db, incoming, version, databaseFile, error);
    removeDatabaseFile(incoming);
    return ok;
}

bool compact(Database &db, const QString &databaseFile, QString *error) {
    if (!QFileInfo::exists(databaseFile)) {
        setError(error, u"数据库文件不存在：%1"_s.arg(databaseFile));
        return false;
    }
    const QString temp = QFileInfo(databaseFile).absoluteDir().filePath(u"temp.db"_s);
    if (!removeDatabaseFile(temp)) {
        setError(error, u"无法删除文件：%1"_s.arg(temp));
        return false;
    }
    int version = 0;
    bool ok = copyDatabase(db, databaseFile, temp, error) && checkAccountSet(temp, error, &version);
    QFile::remove(temp + u"-wal"_s);
    QFile::remove(temp + u"-shm"_s);
    if (ok)
        ok = swapIn(db, temp, version, databaseFile, error);
    removeDatabaseFile(temp);
    return ok;
}

QStringList removeOldExitBackups(const QString &folder, const QDate &today, int keepDays) {
    QStringList removed;
    static const QRegularExpression dated(u"^(\\d{8})\\.bak$"_s);
    const QDate first = today.addDays(-(qMax(1, keepDays) - 1));
    const QDir dir(folder);
    for (const QString &name : dir.entryList({u"*.bak"_s}, QDir::Files)) {
        const QRegularExpressionMatch m = dated.match(name);
        if (!m.hasMatch())
            continue;
        const QDate day = QDate::fromString(m.captured(1), u"yyyyMMdd"_s);
        if (day.isValid() && day < first && QFile::remove(dir.filePath(name)))
            removed << dir.filePath(name);
    }
    return removed;
}

ExitBackupResult exitBackup(Database &db, const QString &databaseFile, const QString &programFolder,
                            const QDateTime &now, int keepDays) {
    ExitBackupResult result;
    QString folder;
    try {
        folder = db.scalar(u"select BF from bm_gsxx"_s).toString();
    } catch (const DbError &e) {
        result.error = e.message();
        return result;
    }
    const QString name = datedName(now.date()) + u".bak"_s;
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // A folder named with or without its final separator is the same folder.
        result.file = QDir(folder).filePath(name);
    } else {
        result.usedFallback = true;
        result.file = QDir(programFolder).filePath(u"backup/"_s + name);
    }
    if (!QFileInfo(QFileInfo(result.file).absolutePath()).isDir()) {
        result.error = u"备份目录不存在：%1"_s.arg(QFileInfo(result.file).absolutePath());
        return result;
    }
    // One exit backup a day: the day's copy replaces the one of an earlier exit.
    result.ok = copyDatabase(db, databaseFile, result.file, &result.error);
    if (result.ok)
        removeOldExitBackups(QFileInfo(result.file).absolutePath(), now.date(), keepDays);
    return result;
}

}  // namespace qimora::Backup
