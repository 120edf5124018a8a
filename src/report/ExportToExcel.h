#pragma once

#include "report/TableSource.h"

#include <QString>

class QWidget;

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

// The export of every "导出[&O]" button: the save dialog "另存为" through FileChooser (the title
// as proposed name, "Excel files (*.xls)" offered first, "Excel 工作簿 (*.xlsx)" as the other
// choice); cancel does nothing; then the workbook, the hourglass while it is written, and
// "导出成功！" or the failure's message through Prompt. A list too long for .xls is refused with a
// message proposing .xlsx. Returns whether a file was written.
//
// Callers pass their window caption, "黑体" and 18. Defined in the documents module (it speaks
// through Prompt and FileChooser of the ui module): call it from documents or a later module.
bool ExportToExcel(QWidget *parent, const TableSource &source, const QString &title,
                   const QString &titleFont = QStringLiteral("黑体"), int titleFontSize = 18);

}  // namespace qimora
