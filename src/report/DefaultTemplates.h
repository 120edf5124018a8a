#pragma once

#include "report/ReportTemplate.h"

#include <QString>
#include <QStringList>

namespace qimora {

// The templates that come with a new program folder (PrintFormat/<code>.frf): one per print
// code, laid out from the columns of that kind's lines or list. The shipped files are generated
// from here (tests/report/tst_DefaultTemplates checks that they match).
namespace DefaultTemplates {
// Every print code that has a default template; "spbq" is the goods label on a 40×30 mm roll,
// "spbq_a4" (a file offered for the same code) the A4 sheet of 3×8 labels.
QStringList codes();
// The default template of a code (an empty template for an unknown code).
ReportTemplate build(const QString &code);
}  // namespace DefaultTemplates

}  // namespace qimora
