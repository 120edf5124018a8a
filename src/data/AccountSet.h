#pragma once

#include "core/Settings.h"
#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace qimora {

// The account set: one database with the full schema and its initial rows.
namespace AccountSet {

// Creates every table and index and the initial rows (administrator, company row, print formats,
// import tables, short-spelling initials) in an empty database, in one transaction.
void create(Database &db);

// The database the settings name: data/data.db of the program folder, or with sfdz = "T" the
// value of Tdbdz (an SQLite file, a relative path taken from the program folder, or a
// postgresql:// URL).
QString target(const Settings &settings);
// data/data.db of the program folder: the file backup, restore and compaction work on.
QString defaultFile();

// Opens the database the settings name, with the installation's database password. A missing
// default file (data/data.db) is created with a new account set; a missing file named by Tdbdz
// is an error. A database without bm_yg (an empty server database or an empty file) gets a new
// account set; a file holding other tables, a file that is not a database and a server that
// cannot be reached are errors, and so is a file (or its folder) the program may not write. A
// missing data/data.db beside what a cut-short restore or compaction left (data.db.old,
// restore.tmp, temp.db, a .part copy) is no first start: a sound data.db.old is renamed back,
// anything else is named in the error, and no new account set is made over it. Stale copies
// (removeStaleCopies) in data/ and backup/ are removed first. An older account set is upgraded
// (upgrade()). A new file is
// created readable by its owner only. An existing file is never overwritten. Returns false with a
// message naming the database (never a password) and the engine's reason in *error. On success
// the default files are installed (installDefaultFiles()).
bool openOrCreate(Database &db, const Settings &settings, QString *error);

// Brings an account set of an earlier version up to the current schema (SchemaUpgrade), once:
// on an SQLite file a copy of it as it was is kept first beside it, "<file>.v<N>.bak" (N its
// version), and without that copy nothing is changed. Start-up and restore both upgrade through
// here. Throws DbError whose message begins "帐套升级失败" and gives the reason; on a server a
// connection whose role may not alter the tables is told the role that owns them. Does nothing
// for a current account set.
void upgrade(Database &db);

// Copies of the account set written into a folder (backups, the copy kept before an upgrade, a
// compaction's temp.db) are written as "<name>.part" and renamed when whole; a copy cut short
// leaves its ".part". While a program writes copies into a folder it holds the folder's lock
// (the file qimora-copy.lock there); a lock whose program is gone is taken over.
class FolderLock {
public:
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    Q_DISABLE_COPY_MOVE(FolderLock)
    // False while another running program holds it.
    bool held() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};

// Removes the ".part" files of copies cut short that this program names itself (a dated backup
// "yyyymmdd.bak.part" with its "-hhmmss" forms, "恢复前yyyymmdd.bak.part", "temp.db.part",
// "data.db.v<N>.bak.part"), nothing else, and only with the folder's lock held by the caller.
// Returns the files removed.
QStringList removeStaleCopies(const QString &folder, const FolderLock &lock);

// Makes data/, backup/ and PrintFormat/ in the program folder and copies every file under the
// resource folder :/PrintFormat (default templates, receipt layout) into PrintFormat/ where it is
// missing; a file already there is kept.
void installDefaultFiles();

}  // namespace AccountSet

}  // namespace qimora
