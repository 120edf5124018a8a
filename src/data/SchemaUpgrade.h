#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>

namespace qimora {

// Brings an account set made by an earlier version of this program up to Schema::version. Start-up
// runs it on every open, the upgrade window runs it on demand; running it again changes nothing.
//
// The upgrade has two halves, both in one transaction:
//  - the numbered steps: what the schema as code cannot say by itself (a wider column on a server,
//    a key, rows a new version expects), each run once, for the versions after the stored one;
//  - the structure: every table, column and index of the schema that the database lacks is added.
// A database whose stored version is newer than the program's is refused (DbError): this program
// would not know what it holds.
namespace SchemaUpgrade {

// What the upgrade did, one line per step or added piece, in order; empty when nothing was to do.
QStringList run(Database &db);

// Whether the database needs run(): an older version, or a table, column or index missing.
bool needed(Database &db);

}  // namespace SchemaUpgrade

}  // namespace qimora
