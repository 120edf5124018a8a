/*
 * Turns a report text with bracketed parts into the text that is printed. evaluate() copies the
 * literal stretches and hands each bracketed part to evaluatePart(), which tries the built-in
 * names, then SUM, and at last a field lookup through fieldValue(). SUM draws on the prefix sums
 * that ReportAggregates keeps per field, so repeated totals over different ranges don't walk the
 * records again. unboundNames() scans a text the same way but checks names without a current
 * record, so the two scans and their lists of built-ins have to stay in step.
 */
#include "report/ReportExpression.h"

#include "report/DisplayFormat.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

// The first call for a field builds its running totals, and later calls subtract two of them.
// Values 2, 3, 5 give the prefix 0, 2, 5, 10, so records 1 to 2 sum to 10 - 2 = 8. The table is
// never rebuilt, so an instance must not outlive a change of the rows.
double ReportAggregates::sum(const QString &field, int first, int last) {
    const QString key = field.toLower();
    auto it = m_prefix.find(key);
    if (it == m_prefix.end()) {
        const int rows = m_data.rowCount();
        const int column = m_data.masterColumn(field);
        QVector<double> prefix(rows + 1, 0.0);
        for (int r = 0; r < rows; ++r) {
            double v = 0;
            if (column >= 0) {
                const QVariant value = m_data.masterValue(r, column);
                bool ok = false;
                v = value.toDouble(&ok);
                // Text that doesn't convert directly gets a second try without its surrounding
                // blanks; what still isn't a number counts as 0.
                if (!ok)
                    v = value.toString().trimmed().toDouble(&ok);
                if (!ok)
                    v = 0;
            }
            prefix[r + 1] = prefix[r] + v;
        }
        it = m_prefix.insert(key, prefix);
    }
    const QVector<double> &p = *it;
    first = std::max(first, 0);
    // The prefix has one entry more than there are records, so size - 2 is the last record.
    // Without records this gives -1 and the sum is 0.
    last = std::min(last, int(p.size()) - 2);
    if (last < first)
        return 0;
    return p[last + 1] - p[first];
}

namespace ReportExpression {

// The control characters on both sides keep the plain word TOTALPAGES in a text from matching the
// mark.
QString totalPagesMark() {
    return u"\x01TOTALPAGES\x01"_s;
}

namespace {

// Strips one pair of quotes. The size check keeps a lone quote from counting as both the opening
// and the closing one.
QString unquote(QString s) {
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
        s = s.mid(1, s.size() - 2);
    return s;
}

// The flag known tells a field that exists but is empty from a name that binds to nothing; both
// return an empty string.
QString fieldValue(const QString &name, const ExpressionScope &scope, bool *known) {
    const ReportData *d = scope.data;
    *known = false;
    if (!d)
        return {};
    bool found = false;
    const qsizetype dot = name.indexOf(u'.');
    if (dot > 0) {
        const QString ds = name.left(dot).trimmed();
        const QString field = unquote(name.mid(dot + 1));
        QVariant v = d->datasetValue(ds, field, &found);
        if (!found && scope.row >= 0)
            v = d->value(scope.row, field, &found);  // "Query_MX."SPMC"": the master dataset
        if (found) {
            *known = true;
            return DisplayFormat::apply(v, scope.format);
        }
        return {};
    }
    const QString field = unquote(name);
    QVariant v;
    // Which side wins when the record and the header share a field name depends on the band; the
    // other side is the fallback.
    if (scope.inData && scope.row >= 0) {
        v = d->value(scope.row, field, &found);
        if (!found)
            v = d->headerValue(field, &found);
    } else {
        v = d->headerValue(field, &found);
        if (!found && scope.row >= 0)
            v = d->value(scope.row, field, &found);
    }
    if (!found)
        return {};
    *known = true;
    return DisplayFormat::apply(v, scope.format);
}

// Built-in names are matched first and in any case, so they hide a data field of the same name.
QString evaluatePart(const QString &raw, const ExpressionScope &scope) {
    const QString name = raw.trimmed();
    const QString upper = name.toUpper();
    if (upper == u"PAGE#"_s)
        return QString::number(scope.page);
    if (upper == u"TOTALPAGES"_s)
        return totalPagesMark();
    if (upper == u"DATE"_s)
        return scope.format.isEmpty() ? scope.now.date().toString(u"yyyy-MM-dd"_s)
                                      : DisplayFormat::apply(scope.now.date(), scope.format);
    if (upper == u"TIME"_s)
        return scope.format.isEmpty() ? scope.now.time().toString(u"hh:mm:ss"_s)
                                      : DisplayFormat::apply(scope.now.time(), scope.format);
    // Both ends are inclusive: 3 to 7 counts 5, and the default range 0 to -1 counts 0.
    if (upper == u"COUNT"_s || upper == u"COUNT()"_s)
        return QString::number(std::max(0, scope.last - scope.first + 1));
    if (upper.startsWith(u"SUM"_s) && upper.endsWith(u')')) {
        const QString inner = name.mid(3).trimmed();
        if (inner.startsWith(u'(') && scope.aggregates) {
            // For SUM(Orders."QTY") the steps leave Orders."QTY", then "QTY", then QTY. The
            // dataset prefix is dropped because the total runs over the master records. A name
            // that is no master column falls through to the field lookup below.
            QString field = inner.mid(1, inner.size() - 2).trimmed();
            const qsizetype dot = field.indexOf(u'.');
            if (dot > 0)
                field = field.mid(dot + 1);
            field = unquote(field);
            if (scope.data && scope.data->masterColumn(field) >= 0) {
                const double s = scope.aggregates->sum(field, scope.first, scope.last);
                return scope.format.isEmpty() ? DisplayFormat::general(s)
                                              : DisplayFormat::apply(s, scope.format);
            }
        }
    }
    bool known = false;
    const QString v = fieldValue(name, scope, &known);
    return known ? v : QString();
}

// SUM is absent here because unboundNames() checks its argument instead.
bool builtIn(const QString &name) {
    const QString upper = name.trimmed().toUpper();
    return upper == u"PAGE#"_s || upper == u"TOTALPAGES"_s || upper == u"DATE"_s ||
           upper == u"TIME"_s || upper == u"COUNT"_s || upper == u"COUNT()"_s;
}

// Whether a field name binds to the master, the header or a named dataset, whatever the row.
bool bound(const ReportData &data, const QString &rawName) {
    const QString name = rawName.trimmed();
    bool found = false;
    const qsizetype dot = name.indexOf(u'.');
    if (dot > 0) {
        const QString field = unquote(name.mid(dot + 1));
        data.datasetValue(name.left(dot).trimmed(), field, &found);
        return found || data.masterColumn(field) >= 0;
    }
    const QString field = unquote(name);
    data.headerValue(field, &found);
    return found || data.masterColumn(field) >= 0;
}

}  // namespace

// Names come back in text order, and a repeated name is listed each time. For a SUM the argument
// is checked, but the whole expression is reported.
QStringList unboundNames(const QString &text, const ReportData &data) {
    QStringList names;
    qsizetype open = text.indexOf(u'[');
    while (open >= 0) {
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            break;
        const QString name = text.mid(open + 1, close - open - 1).trimmed();
        QString field = name;
        if (name.toUpper().startsWith(u"SUM"_s) && name.endsWith(u')')) {
            field = name.mid(3).trimmed();
            if (field.startsWith(u'('))
                field = field.mid(1, field.size() - 2).trimmed();
            const qsizetype dot = field.indexOf(u'.');
            if (dot > 0)
                field = field.mid(dot + 1);
        }
        if (!builtIn(name) && !bound(data, field))
            names.append(name);
        open = text.indexOf(u'[', close + 1);
    }
    return names;
}

QString evaluate(const QString &text, const ExpressionScope &scope) {
    qsizetype open = text.indexOf(u'[');
    if (open < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (open >= 0) {
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            break;
        // Inserted values are not scanned again, so brackets inside the data print as they are.
        out += QStringView(text).mid(pos, open - pos);
        out += evaluatePart(text.mid(open + 1, close - open - 1), scope);
        pos = close + 1;
        open = text.indexOf(u'[', pos);
    }
    // After an unclosed bracket pos still stands behind the last complete part, so this copies the
    // bracket and what follows it.
    out += QStringView(text).mid(pos);
    return out;
}

}  // namespace ReportExpression

}  // namespace qimora
