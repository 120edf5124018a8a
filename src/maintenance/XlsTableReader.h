#pragma once

#include "core/Outcome.h"
#include "maintenance/TableData.h"

#include <QString>

namespace qimora {

// Reads one worksheet of an Excel 97-2003 workbook (.xls) with FreeXL: the first row holds the
// column names, every further row is a row of the table. Number cells come as double (qlonglong
// for whole numbers FreeXL keeps as integers), text as QString, date cells as QDate, empty cells
// as null. The worksheet name matches without regard to case, as the spreadsheet program does.
//
// FreeXL believes the lengths a file gives, and a damaged or crafted workbook can make it read
// past its buffers. On Unix it therefore reads in a child process that hands back only plain
// values; a reading that crashes or does not finish within a minute is a refused file, and the
// program itself is never touched.
namespace XlsTableReader {

// The table, or the reason (in Chinese, for the operator) when the file is no workbook, is
// damaged, has no worksheet of that name or no column names.
Result<TableData> read(const QString &file, const QString &sheet);

// The same reading in this process, without the child: what the child runs, and what a fuzz
// target runs to see the reading itself.
Result<TableData> readInProcess(const QString &file, const QString &sheet);

}  // namespace XlsTableReader

}  // namespace qimora
