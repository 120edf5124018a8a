#pragma once

#include "report/TableSource.h"

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace qimora {

class ReportTemplate;

// Paper codes of the printer driver; 9 is A4.
constexpr int kPaperA4 = 9;

// Margins of the table print, inside what printers can print.
constexpr double kTableMarginMm = 10;
// The widest a column measured on its values gets (longer values wrap).
constexpr double kMeasuredColumnMaxMm = 60;

// The plain table of a list as a report template: the title centred (黑体 20 px bold) as report
// title; the page header text (宋体 14 px) when given, centred for alignment 0 or 1 and right-
// aligned otherwise; a column header row framed on all sides on every page; one framed row per
// model row with every visible column (values in the column's display format); the page footer
// "第[PAGE#]页", or the given footer followed by "    第[PAGE#]页" (Arial 13 px). Margins of
// kTableMarginMm; paper by code (9: A4) and orientation. Columns keep the grid's widths (or
// their values' width, up to kMeasuredColumnMaxMm) and their font; a value longer than its column
// wraps and its row grows, while a number column is widened to its widest figure, which never
// breaks. A table more than 20 percent wider than the page is turned to the other orientation
// when that is wider; what is still wider prints its further columns on pages of their own
// (columnStrips), each strip led by the key columns (keyColumns: the first column and the name,
// a field MC or ending in MC, which then follows the first).
ReportTemplate tableReport(const QString &title, const QString &pageHeader,
                           const QString &pageFooter, int headerAlignment, int paper,
                           QPageLayout::Orientation orientation, const TableSource &source);
// The same on a page the operator set up (paper, orientation, margins); turnWhenWide: turn the
// page for a wide table as above.
ReportTemplate tableReport(const QString &title, const QString &pageHeader,
                           const QString &pageFooter, int headerAlignment,
                           QPageSize::PageSizeId paper, QPageLayout::Orientation orientation,
                           const QMarginsF &margins, const TableSource &source,
                           bool turnWhenWide = false);
// The printed width of each column, mm: the grid's width, else measured on the title and every
// value.
QList<double> tableColumnWidths(const TableSource &source);

}  // namespace qimora
