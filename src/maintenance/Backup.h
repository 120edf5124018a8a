#pragma once

#include <QDate>
#include <QString>

namespace qimora {

class Database;

// Copies of the account set file as a whole: backup, restore, compaction and the backup made on
// leaving the program. A copy is made by SQLite itself (VACUUM INTO), so a copy taken while the
// program works is always a complete, consistent database. The database in use is only replaced
// by a file that has been copied completely and checked to be an account set.
namespace Backup {

// "yyyymmdd" of the day: the name the program proposes for a backup.
QString datedName(const QDate &day = QDate::currentDate());

// Writes a consistent copy of the SQLite database file source to destination, replacing an
// existing file only once the copy is complete. db is used when it is the open connection to
// source; otherwise source is opened on its own.
bool copyDatabase(Database &db, const QString &source, const QString &destination,
                  QString *error = nullptr);

// True when the file is an SQLite database holding the tables of an account set. Opens a
// private copy, never the file itself, so the file is left as it was.
bool isAccountSet(const QString &file, QString *error = nullptr);

// Replaces databaseFile by a copy of backupFile. The chosen file is copied beside the database
// and checked first; a file that is not an account set is refused and nothing changes. db is
// closed for the swap and opened again in every case.
bool restore(Database &db, const QString &backupFile, const QString &databaseFile,
             QString *error = nullptr);

// Compacts databaseFile: a compacted copy is written to temp.db in its folder, checked, and then
// swapped in. On failure the database stays as it was and no temp.db is left behind. db is
// closed for the swap and opened again in every case.
bool compact(Database &db, const QString &databaseFile, QString *error = nullptr);

// The backup made when the program closes, into the folder bf of the company row (the file name
// appended to it directly) or, when that folder does not exist, into backup/ of the program
// folder.
struct ExitBackupResult {
    bool usedFallback = false;  // bf named no folder
    bool ok = false;
    QString file;
    QString error;
};
ExitBackupResult exitBackup(Database &db, const QString &databaseFile, const QString &programFolder,
                            const QDate &day = QDate::currentDate());

}  // namespace Backup

}  // namespace qimora
