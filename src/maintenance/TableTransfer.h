#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qimora {

// Whole tables between the account set and files in one folder, for the import and export
// window: every table listed in gg_xtb, one file per table named after it.
//
// "Excel" is an Excel 97-2003 workbook (.xls) whose worksheet "sheet1" holds the column names in
// its first row and one row per table row below; "Dat" is the file of DatFile.h, which keeps the
// column types as well. A table name from gg_xtb is used only when it names a table of the schema,
// and the column names of a file only where they match a column of that table: neither is ever
// put into a statement as it was read.
//
// An import reads the whole file before it writes anything, and each table imports in one
// transaction: a file that cannot be read, a value that does not fit its column or a duplicate
// key leaves that table as it was, while the tables before it in the list stay imported. A
// replacing import deletes the table's rows in the same transaction, so a missing or bad file
// never empties a table.
namespace TableTransfer {

enum class Format { Excel, Dat };
enum class Mode { Append, Replace };

// ".xls" or ".dat".
QString suffix(Format format);
// The folder, a separator unless the folder text already ends with one, the table, the suffix.
QString fileFor(const QString &folder, const QString &table, Format format);

// The table names of gg_xtb, in the order of their names (the same on every engine and run).
QStringList listedTables(Database &db);
// Sets the selection mark XZ of every gg_xtb row to "F".
void clearSelectionMarks(Database &db);

// The most rows a table may have for "Excel": one worksheet holds 65536 rows, the column names
// take the first.
inline constexpr int maxExcelRows = 65535;

// Writes one table to file, replacing an existing file only once the new one is complete.
// Throws DbError with the reason.
void exportTable(Database &db, const QString &table, const QString &file, Format format);
// Reads file into the table; false when the file does not exist (nothing done). Throws DbError
// with the reason; the table is then as it was.
bool importTable(Database &db, const QString &table, const QString &file, Format format, Mode mode);

// The whole list, in order, stopping at the first failure. progress(number, count) is called
// before each table with its number from 1. Returns the empty string on success, else the
// reason (naming the table and the file).
using Progress = std::function<void(int number, int count)>;
QString exportAll(Database &db, const QString &folder, Format format, const Progress &progress);
QString importAll(Database &db, const QString &folder, Format format, Mode mode,
                  const Progress &progress);

}  // namespace TableTransfer

}  // namespace qimora
