#pragma once

#include "report/TableSource.h"

#include <QString>

namespace qimora {

enum class SheetFormat {
    Xls,  // Excel 97-2003 workbook (BIFF8), at most 65,536 rows per sheet
    Xlsx  // Office Open XML workbook
};

// The workbook a list is exported into, without any dialog: row 1 the title merged over all
// columns in the title font; row 2 the display labels; from row 3 one row per model row, each
// value written as its plain text, the column's number format chosen by its kind ("yyyy.mm.dd",
// "hh:mm:ss", "0.00", "0_ ", "@"); thin borders on the header and data cells; columns fitted to
// their contents; A1 selected. An existing file is replaced. Returns false with the reason in
// *error (an unwritable path, a list too long for an .xls sheet).
bool exportTable(const QString &path, SheetFormat format, const TableSource &source,
                 const QString &title, const QString &titleFont, int titleFontSize,
                 QString *error = nullptr);

// Rows an .xls sheet can hold, title and header rows included.
constexpr int kXlsMaxRows = 65536;

}  // namespace qimora
