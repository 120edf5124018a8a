#pragma once

#include "report/TableSource.h"

#include <QPageLayout>
#include <QString>

namespace qimora {

class ReportTemplate;

// Paper codes of the printer driver; 9 is A4.
constexpr int kPaperA4 = 9;

// The plain table of a list as a report template: the title centred (黑体 20 px bold) as report
// title; the page header text (宋体 14 px) when given, centred for alignment 0 or 1 and right-
// aligned otherwise; a column header row framed on all sides on every page; one framed row per
// model row with every visible column (values in the column's display format); the page footer
// "第[PAGE#]页", or the given footer followed by "    第[PAGE#]页" (Arial 13 px). No margins;
// columns share the printable width by their contents; paper by code (9: A4) and orientation.
// A table more than 20 percent wider than the page is turned to the other orientation when that
// is wider; a table still wider than the page is narrowed together with its body font.
ReportTemplate tableReport(const QString &title, const QString &pageHeader,
                           const QString &pageFooter, int headerAlignment, int paper,
                           QPageLayout::Orientation orientation, const TableSource &source);

}  // namespace qimora
