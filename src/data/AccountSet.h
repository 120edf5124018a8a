#pragma once

#include "core/Settings.h"
#include "data/Database.h"

#include <QString>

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
// anything else is named in the error, and no new account set is made over it. A new file is
// created readable by its owner only. An existing file is never overwritten. Returns false with a
// message naming the database (never a password) and the engine's reason in *error. On success
// the default files are installed (installDefaultFiles()).
bool openOrCreate(Database &db, const Settings &settings, QString *error);

// Makes data/, backup/ and PrintFormat/ in the program folder and copies every file under the
// resource folder :/PrintFormat (default templates, receipt layout) into PrintFormat/ where it is
// missing; a file already there is kept.
void installDefaultFiles();

}  // namespace AccountSet

}  // namespace qimora
