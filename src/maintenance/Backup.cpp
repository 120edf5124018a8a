#include "maintenance/Backup.h"

#include "core/InstallSettings.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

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

// Removes an SQLite file with its journal files.
bool removeDatabaseFile(const QString &file) {
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(file + suffix);
    return !QFile::exists(file) || QFile::remove(file);
}

// Moves from over to, replacing to in one step.
bool replaceFile(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The tables every account set holds.
const QStringList &requiredTables() {
    static const QStringList tables = {u"bm_yg"_s, u"bm_gsxx"_s, u"bm_sp"_s,
                                       u"bm_kh"_s, u"xsd_zb"_s,  u"xsd_mx"_s};
    return tables;
}

// Opens file (not creating it) and checks it is a sound account set.
bool checkAccountSet(const QString &file, QString *error) {
    Database check;
    if (!check.open(file)) {
        setError(error, check.lastError());
        return false;
    }
    try {
        const QString result = check.scalar(u"PRAGMA quick_check"_s).toString();
        if (result != u"ok"_s) {
            setError(error, result);
            return false;
        }
        for (const QString &table : requiredTables())
            if (!check.tableExists(table)) {
                setError(error, u"不是本系统的账套文件"_s);
                return false;
            }
    } catch (const DbError &e) {
        setError(error, e.message());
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

// Closes db, puts replacement in the place of databaseFile (keeping the old file until the
// connection is open again) and reopens db. On failure the old file is put back.
bool swapIn(Database &db, const QString &replacement, const QString &databaseFile, QString *error) {
    const QString target = db.target();
    const bool wasOpen = db.isOpen();
    db.close();
    // A till still working on the file would go on writing into the replaced file, and its
    // sales would be lost with it.
    if (openElsewhere(databaseFile)) {
        if (wasOpen)
            db.open(target, InstallSettings::databasePassword());
        setError(error, u"账套文件正在被其它程序使用，请先退出其它收银台：%1"_s.arg(databaseFile));
        return false;
    }
    const QString old = databaseFile + u".old"_s;
    removeDatabaseFile(old);
    const bool hadFile = QFile::exists(databaseFile);
    bool ok = true;
    QString reason;
    if (hadFile && !replaceFile(databaseFile, old)) {
        ok = false;
        reason = u"无法替换数据库文件：%1"_s.arg(databaseFile);
    }
    if (ok) {
        // Journal files of the closed database belong to the old file.
        QFile::remove(databaseFile + u"-wal"_s);
        QFile::remove(databaseFile + u"-shm"_s);
        if (!replaceFile(replacement, databaseFile)) {
            ok = false;
            reason = u"无法替换数据库文件：%1"_s.arg(databaseFile);
            if (hadFile)
                replaceFile(old, databaseFile);
        }
    }
    if (ok && wasOpen && !db.open(target, InstallSettings::databasePassword())) {
        ok = false;
        reason = db.lastError();
        removeDatabaseFile(databaseFile);
        if (hadFile)
            replaceFile(old, databaseFile);
    }
    if (ok)
        removeDatabaseFile(old);
    if (!db.isOpen() && wasOpen)
        db.open(target, InstallSettings::databasePassword());
    if (!ok)
        setError(error, reason);
    return ok;
}

}  // namespace

QString datedName(const QDate &day) {
    return day.toString(u"yyyyMMdd"_s);
}

bool copyDatabase(Database &db, const QString &source, const QString &destination, QString *error) {
    const QString part = destination + u".part"_s;
    removeDatabaseFile(part);
    try {
        const bool useOpen = db.isOpen() && db.engine() == Engine::SQLite &&
                             db.transactionDepth() == 0 &&
                             canonical(db.sqliteFile()) == canonical(source);
        if (useOpen) {
            db.exec(u"VACUUM INTO ?"_s, {part});
        } else {
            Database own;
            if (!own.open(source)) {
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
    if (!replaceFile(part, destination)) {
        removeDatabaseFile(part);
        setError(error, u"无法写入文件：%1"_s.arg(destination));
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
    if (!dir.isValid() || !QFile::copy(file, copy)) {
        setError(error, u"无法读取文件：%1"_s.arg(file));
        return false;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool ok = checkAccountSet(copy, error);
    removeDatabaseFile(copy);
    return ok;
}

bool restore(Database &db, const QString &backupFile, const QString &databaseFile, QString *error) {
    const QString incoming = QFileInfo(databaseFile).absoluteDir().filePath(u"restore.tmp"_s);
    removeDatabaseFile(incoming);
    if (!QFile::copy(backupFile, incoming)) {
        setError(error, u"无法读取文件：%1"_s.arg(backupFile));
        return false;
    }
    QFile::setPermissions(incoming, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!checkAccountSet(incoming, error)) {
        removeDatabaseFile(incoming);
        return false;
    }
    const bool ok = swapIn(db, incoming, databaseFile, error);
    removeDatabaseFile(incoming);
    return ok;
}

bool compact(Database &db, const QString &databaseFile, QString *error) {
    const QString temp = QFileInfo(databaseFile).absoluteDir().filePath(u"temp.db"_s);
    if (!removeDatabaseFile(temp)) {
        setError(error, u"无法删除文件：%1"_s.arg(temp));
        return false;
    }
    if (!QFileInfo::exists(databaseFile)) {
        setError(error, u"数据库文件不存在：%1"_s.arg(databaseFile));
        return false;
    }
    bool ok = copyDatabase(db, databaseFile, temp, error) && checkAccountSet(temp, error);
    if (ok)
        ok = swapIn(db, temp, databaseFile, error);
    removeDatabaseFile(temp);
    return ok;
}

ExitBackupResult exitBackup(Database &db, const QString &databaseFile, const QString &programFolder,
                            const QDate &day) {
    ExitBackupResult result;
    QString folder;
    try {
        folder = db.scalar(u"select BF from bm_gsxx"_s).toString();
    } catch (const DbError &e) {
        result.error = e.message();
        return result;
    }
    const QString name = datedName(day) + u".bak"_s;
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        result.file = folder + name;
    } else {
        result.usedFallback = true;
        result.file = QDir(programFolder).filePath(u"backup/"_s + name);
    }
    if (!QFileInfo(QFileInfo(result.file).absolutePath()).isDir()) {
        result.error = u"备份目录不存在：%1"_s.arg(QFileInfo(result.file).absolutePath());
        return result;
    }
    result.ok = copyDatabase(db, databaseFile, result.file, &result.error);
    return result;
}

}  // namespace qimora::Backup
