#pragma once

#include "report/TableSource.h"

#include <QString>

class QWidget;

namespace qimora {

class Database;

namespace ReportOutput {

enum class PrintPath {
    Template,  // the template of the print code was previewed ("打印成功" when printed from it)
    Table      // the plain table of the list (no template, or it could not be used)
};

// "打印[&P]" of the report windows and the stock detail: the template that gg_dj names for the
// code, previewed over the listed rows; without a row, with an empty or unreadable template
// file, or when the engine fails, the list is printed as a plain table instead (the caption as
// title, no page header, A4 landscape) and the reason is logged (qimora.reports); a damaged
// template file is also told to the operator ("打印格式文件已损坏：…").
PrintPath printList(Database &db, const QString &code, const QString &caption,
                    const TableSource &rows, QWidget *parent);

// Why the code's template cannot be printed (no gg_dj row, an empty DZ, a missing or broken
// file); empty when it can.
QString templateProblem(Database &db, const QString &code);

}  // namespace ReportOutput

}  // namespace qimora
