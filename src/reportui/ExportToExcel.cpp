/*
 * Asks for a target file, settles the format, checks the row limit of .xls and writes the table,
 * reporting the outcome to the user. An extension in the path outranks the chosen filter; the
 * filter counts only when the path ends in neither .xls nor .xlsx.
 */
#include "reportui/ExportToExcel.h"

#include "ui/FileChooser.h"
#include "ui/Prompt.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

bool ExportToExcel(QWidget *parent, const TableSource &source, const QString &title,
                   const QString &titleFont, int titleFontSize) {
    const QString xls = u"Excel 97-2003 工作簿 (*.xls)"_s;
    const QString xlsx = u"Excel 工作簿 (*.xlsx)"_s;
    QString chosen = xls;
    QString path = FileChooser::save(parent, u"另存为"_s, title, xls + u";;"_s + xlsx, &chosen);
    if (path.isEmpty())
        return false;
    SheetFormat format = SheetFormat::Xls;
    if (path.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        format = SheetFormat::Xlsx;
    else if (path.endsWith(u".xls"_s, Qt::CaseInsensitive))
        format = SheetFormat::Xls;
    else if (chosen == xlsx) {
        format = SheetFormat::Xlsx;
        path += u".xlsx"_s;
    } else {
        path += u".xls"_s;
    }
    // Two rows are counted on top of the data. With the limit of 65536 named in the message, 65534
    // data rows still pass and 65535 are refused.
    if (format == SheetFormat::Xls && source.rowCount() + 2 > kXlsMaxRows) {
        Prompt::warning(
            u"列表共有%1行，超过了Excel 97-2003 工作簿（*.xls）的上限65536行，"
            u"请选择“Excel 工作簿 (*.xlsx)”格式导出。"_s.arg(source.rowCount()));
        return false;
    }
    // Lets the windows repaint after the file dialog before the export blocks the event loop.
    QCoreApplication::processEvents();
    QString error;
    bool ok = false;
    {
        // The inner scope ends the wait cursor before a message box opens.
        const WaitCursor wait;
        ok = exportTable(path, format, source, title, titleFont, titleFontSize, &error);
    }
    if (!ok) {
        Prompt::error(error);
        return false;
    }
    Prompt::info(u"导出成功！"_s);
    return true;
}

}  // namespace qimora
