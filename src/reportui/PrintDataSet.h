#pragma once

#include "report/TableSource.h"

#include <QPageLayout>
#include <QString>

class QWidget;

namespace qimora {

// Prints a list as a plain table (tableReport()) into the modal preview, from which the operator
// prints. Callers pass their window caption, no page header or footer, alignment 0, paper 9; the
// goods window portrait, the reports and the stock detail landscape.
void PrintDataSet(const QString &title, const QString &pageHeader, const QString &pageFooter,
                  int alignment, int paper, QPageLayout::Orientation orientation,
                  const TableSource &source, QWidget *parent = nullptr);

}  // namespace qimora
