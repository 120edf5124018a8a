#pragma once

#include "data/Database.h"

#include <QString>

namespace qimora {

class IniFile;

// The account set: one database with the full schema and its initial rows.
namespace AccountSet {

// Creates every table and index and the initial rows (administrator, company row, print formats,
// import tables, short-spelling initials) in an empty database, in one transaction.
void create(Database &db);

// The database the settings name: data/data.db of the program folder, or with sfdz = "T" the
// value of Tdbdz (an SQLite file or a postgresql:// URL).
QString target(const IniFile &settings);
// data/data.db of the program folder: the file backup, restore and compaction work on.
QString defaultFile();

// Opens the database the settings name. A missing default file is created with a new account
// set; a missing file named by Tdbdz is an error. Returns false with the reason in *error.
bool openOrCreate(Database &db, const IniFile &settings, QString *error);

// Copies the default print templates and the receipt layout into PrintFormat/ of the program
// folder where they are missing.
void installDefaultFiles();

}  // namespace AccountSet

}  // namespace qimora
