#pragma once

#include "report/ReportData.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

namespace qimora {

// Sums and counts of master fields over ranges of records (prefix sums, built on first use).
class ReportAggregates {
public:
    explicit ReportAggregates(const ReportData &data) : m_data(data) {}
    // Sum of a field over records [first, last] (inclusive; empty when last < first).
    double sum(const QString &field, int first, int last);

private:
    const ReportData &m_data;
    QHash<QString, QVector<double>> m_prefix;
};

// Where an expression is evaluated: the current record and the range of records SUM and COUNT
// run over.
struct ExpressionScope {
    const ReportData *data = nullptr;
    ReportAggregates *aggregates = nullptr;
    int row = -1;         // current master record, -1 none
    bool inData = false;  // in the data band: the record's fields come before the header's
    int first = 0;        // SUM/COUNT range
    int last = -1;
    int page = 1;
    QDateTime now;
    QString format;  // the item's display format
};

// The expressions of text items: literal text with "[...]" parts. Known parts: [FIELD] (the
// current record, then the header), [DATASET."FIELD"] or [DATASET.FIELD] of a named dataset,
// [SUM(FIELD)], [COUNT], [PAGE#], [TOTALPAGES], [DATE], [TIME]. A name that binds to no column
// of the data prints empty (the designer marks it, unboundNames()); a "[" without "]" prints the
// rest unchanged.
namespace ReportExpression {
QString evaluate(const QString &text, const ExpressionScope &scope);
// The bracketed names of a text that bind to no field of the data (built-ins excepted).
QStringList unboundNames(const QString &text, const ReportData &data);
// The text that stands for [TOTALPAGES] until the page count is known.
QString totalPagesMark();
}  // namespace ReportExpression

}  // namespace qimora
