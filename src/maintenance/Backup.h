#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qimora {

class Database;

// Copies of the account set file as a whole: backup, restore, compaction and the backup made on
// leaving the program. A copy is made by SQLite itself (VACUUM INTO), so a copy taken while the
// program works is always a complete, consistent database; every file written here is readable
// by its owner only (0600) and reaches the disk before it gets its final name.
//
// The database in use is only replaced by a file that has been copied completely and checked to
// be an account set this program can open (isAccountSet), and only by one rename over it, so
// data.db is at every moment a whole database. The file it replaces is kept as data.db.old until
// the new one has opened; nothing here deletes the only copy of an account set.
//
// A manual backup never replaces an earlier one: a name already taken gets the time of day
// (freeName). The exit backup is one a day: the day's file is replaced by a later exit's, and
// the exit backups of days before the last keepDays are removed. Every copy first removes what
// copies cut short left in its folder (AccountSet::removeStaleCopies).
namespace Backup {

// "yyyymmdd" of the day: the name the program proposes for a backup.
QString datedName(const QDate &day = QDate::currentDate());

// file when no file of that name exists; otherwise the same name with "-hhmmss" of now before
// its suffix ("20261221.bak" -> "20261221-153012.bak"), and a number after that while that name
// is taken as well.
QString freeName(const QString &file, const QDateTime &now = QDateTime::currentDateTime());

// Writes a consistent copy of the SQLite database file source to destination, replacing an
// existing file only once the copy is complete. db is used when it is the open connection to
// source; otherwise source is opened on its own.
bool copyDatabase(Database &db, const QString &source, const QString &destination,
                  QString *error = nullptr);

// True when the file is an account set this program can open: a sound SQLite database whose
// schema version is not newer than Schema::version and which holds every table and column of
// Schema::tables(). *error says what it lacks. Opens a private copy, never the file itself, so
// the file is left as it was.
bool isAccountSet(const QString &file, QString *error = nullptr);

// Replaces databaseFile by a copy of backupFile. The chosen file is copied beside the database
// and checked first (isAccountSet); a file that is not one is refused and nothing changes, as is
// a database another program holds open. An account set of an earlier version is upgraded
// (SchemaUpgrade) once swapped in, after a copy of it as it came (databaseFile.v<N>.bak). db is
// closed for the swap and opened again in every case.
//
// With keepFolder, the account set being replaced is first copied there as
// "恢复前yyyymmdd.bak" (freeName), and *kept receives that file; when the copy fails nothing is
// replaced.
bool restore(Database &db, const QString &backupFile, const QString &databaseFile,
             QString *error = nullptr, const QString &keepFolder = {}, QString *kept = nullptr);

// Compacts databaseFile: a compacted copy is written to temp.db in its folder, checked, and then
// swapped in. On failure the database stays as it was and no temp.db is left behind. db is
// closed for the swap and opened again in every case.
bool compact(Database &db, const QString &databaseFile, QString *error = nullptr);

// The backup made when the program closes, into the folder bf of the company row (with or
// without its final separator) or, when that folder does not exist, into backup/ of the program
// folder. Its name is that of the day, "yyyymmdd.bak", replacing an earlier exit's copy of the
// day through a temporary file and a rename; then the exit backups of that folder older than
// keepDays days (today counted) are removed (removeOldExitBackups).
struct ExitBackupResult {
    bool usedFallback = false;  // bf named no folder
    bool ok = false;
    QString file;
    QString error;
};
ExitBackupResult exitBackup(Database &db, const QString &databaseFile, const QString &programFolder,
                            const QDateTime &now = QDateTime::currentDateTime(), int keepDays = 30);

// Removes from folder the exit backups ("yyyymmdd.bak", nothing else) of days before the last
// keepDays (today counted); returns the files removed.
QStringList removeOldExitBackups(const QString &folder, const QDate &today, int keepDays);

}  // namespace Backup

}  // namespace qimora
