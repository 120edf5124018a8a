#pragma once

#include "report/TableExport.h"

#include <QString>

class QWidget;

namespace qimora {

// The export of every "导出[&O]" button: the save dialog "另存为" through FileChooser (the title
// as proposed name, "Excel 97-2003 工作簿 (*.xls)" offered first, "Excel 工作簿 (*.xlsx)" as the
// other choice); cancel does nothing; then the workbook, the hourglass while it is written, and
// "导出成功！" or the failure's message through Prompt. A list too long for .xls is refused with a
// message proposing .xlsx. Returns whether a file was written.
//
// Callers pass their window caption, "黑体" and 18.
bool ExportToExcel(QWidget *parent, const TableSource &source, const QString &title,
                   const QString &titleFont = QStringLiteral("黑体"), int titleFontSize = 18);

}  // namespace qimora
