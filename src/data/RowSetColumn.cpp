/*
 * Describes the columns of a row set and carries values between their stored and shown forms. The
 * factory functions fix a column's kind, convert() turns whatever value arrives into the type of
 * that kind, and display() turns a converted value into text. An empty value is an invalid
 * QVariant throughout and shows as an empty string.
 */
#include "data/RowSetColumn.h"

#include "core/FigureText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
RowSetColumn make(const QString &field, const QString &title, RowSetColumn::Kind kind) {
    RowSetColumn c;
    c.field = field;
    c.title = title;
    c.kind = kind;
    return c;
}
}  // namespace

RowSetColumn RowSetColumn::text(const QString &field, const QString &title, int maxLength) {
    RowSetColumn c = make(field, title, Text);
    c.maxLength = maxLength;
    return c;
}

RowSetColumn RowSetColumn::number(const QString &field, const QString &title,
                                  const QString &format) {
    RowSetColumn c = make(field, title, Number);
    c.format = format;
    return c;
}

// Shares the Number kind and differs only by the flag. convert() is given the kind alone, so it
// does not round 1.5 for such a column.
RowSetColumn RowSetColumn::integer(const QString &field, const QString &title) {
    RowSetColumn c = make(field, title, Number);
    c.integral = true;
    return c;
}

RowSetColumn RowSetColumn::date(const QString &field, const QString &title) {
    return make(field, title, Date);
}

RowSetColumn RowSetColumn::boolean(const QString &field, const QString &title) {
    return make(field, title, Bool);
}

// Null input gives null with ok true; ok turns false only for text that cannot be read as the
// number, date or truth value asked for. A caller must look at ok to tell bad text from an empty
// value.
QVariant RowSetColumn::convert(Kind kind, const QVariant &value, bool *ok) {
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    switch (kind) {
        case Text: {
            // An empty string becomes null, so both count as no value. Spaces are not trimmed here
            // and remain a text.
            if (type == QMetaType::QString)
                return value.toString().isEmpty() ? QVariant() : value;
            if (type == QMetaType::QDate)
                return value.toDate().toString(u"yyyy-MM-dd"_s);
            const QString s = value.toString();
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        case Number: {
            // An infinite or NaN double becomes null without clearing ok, unlike unreadable text
            // below.
            if (type == QMetaType::Double)
                return std::isfinite(value.toDouble()) ? value : QVariant();
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                type == QMetaType::ULongLong || type == QMetaType::Float || type == QMetaType::Bool)
                return value.toDouble();
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            if (const std::optional<double> typed = FigureText::parse(s))
                return *typed;
            bool good = false;
            // The C locale comes before the system's, so a decimal point is tried as such on every
            // machine first.
            double d = QLocale::c().toDouble(s, &good);
            if (!good)
                d = QLocale::system().toDouble(s, &good);
            if (!good || !std::isfinite(d)) {
                if (ok)
                    *ok = false;
                return {};
            }
            return d;
        }
        case Date: {
            if (type == QMetaType::QDate)
                return value.toDate().isValid() ? value : QVariant();
            if (type == QMetaType::QDateTime)
                return value.toDateTime().date();
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            // Ten characters cut off a time of day: "2024-03-05 14:30:00" is read as 2024-03-05.
            QDate d = QDate::fromString(QStringView(s).left(10), Qt::ISODate);
            static const QString formats[] = {u"yyyy-M-d"_s, u"yyyy/M/d"_s, u"yyyy.M.d"_s,
                                              u"yyyyMMdd"_s};
            // These formats must fit the whole text, so "2024/3/5" is read but "2024/3/5 10:00"
            // fails. The first format that gives a valid date wins.
            for (const QString &f : formats) {
                if (d.isValid())
                    break;
                d = QDate::fromString(s, f);
            }
            if (!d.isValid()) {
                if (ok)
                    *ok = false;
                return {};
            }
            return d;
        }
        case Bool: {
            if (type == QMetaType::Bool)
                return value;
            if (type == QMetaType::QString) {
                const QString s = value.toString().trimmed().toLower();
                if (s == u"true"_s || s == u"t"_s || s == u"1"_s || s == u"yes"_s || s == u"-1"_s)
                    return true;
                // Empty text means false here, while a null value has already been returned as
                // null above.
                if (s == u"false"_s || s == u"f"_s || s == u"0"_s || s == u"no"_s || s.isEmpty())
                    return false;
                if (ok)
                    *ok = false;
                return {};
            }
            return value.toDouble() != 0.0;
        }
    }
    // Each case above returns, so only a kind without a case would get here, with its value
    // unchanged.
    return value;
}

namespace {
// Counts the 0 and # places after the point: "0.00" and "0.0#" both give 2, "0" gives 0. An empty
// format gives -1, which sends display() to plainNumber().
int decimalsOf(const QString &format) {
    const int dot = format.indexOf(u'.');
    if (dot < 0)
        return format.isEmpty() ? -1 : 0;
    int n = 0;
    for (int i = dot + 1; i < format.size(); ++i)
        if (format.at(i) == u'0' || format.at(i) == u'#')
            ++n;
    return n;
}

QString plainNumber(double d) {
    // Whole numbers print without a point, 12.0 as "12"; the bound keeps the cast within the range
    // of qint64.
    if (std::fabs(d) < 1e15 && d == std::floor(d))
        return QString::number(qint64(d));
    QString s = QString::number(d, 'f', 6);
    // Trailing zeros go before the point does: 2.5 becomes "2.500000" and then "2.5". The point
    // stops the loop, so zeros of the whole part survive, and a tiny 0.0000001 ends as "0".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}
}  // namespace

QString RowSetColumn::display(const QVariant &value) const {
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
        case Number: {
            const double d = value.toDouble();
            const int decimals = decimalsOf(format);
            // Places marked # are filled like those marked 0, so 1.5 under "0.##" shows as "1.50".
            return decimals < 0 ? plainNumber(d) : QString::number(d, 'f', decimals);
        }
        case Date:
            return value.toDate().toString(u"yyyy-MM-dd"_s);
        case Bool:
            return value.toBool() ? u"True"_s : u"False"_s;
        case Text:
            break;
    }
    return value.toString();
}

}  // namespace qimora
