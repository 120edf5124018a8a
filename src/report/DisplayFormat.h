#pragma once

#include <QString>
#include <QVariant>

namespace qimora {

// Display formats of list columns and report items.
namespace DisplayFormat {

// A value shown with a display format: number formats in the "#,##0.00" notation ("#0.00",
// "0.00", "0", "#,##0.00"), date and time formats ("yyyy-MM-dd", "yyyy.mm.dd", "hh:mm:ss"; "mm"
// next to a year or day means the month). An empty format gives plain(value). A number format
// on a text that reads as a number formats that number; any other text stays as it is.
QString apply(const QVariant &value, const QString &format);

// The plain text of a value: numbers in their shortest exact form without grouping ("2", "5.5"),
// dates "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss", booleans "True"/"False", null as "".
QString plain(const QVariant &value);

// A number in the general format: up to 15 significant digits, no exponent for ordinary sizes.
QString general(double value);

}  // namespace DisplayFormat

}  // namespace qimora
