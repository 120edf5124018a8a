/*
 * Turns a QVariant into the text shown for it. apply() picks the path: no format or no value goes
 * to plain(), a format made of number placeholders goes to formatNumber(), and what is left is
 * rewritten by qtDateFormat() and used as a Qt date pattern. plain() is also the way out when a
 * number format meets a value that does not read as a number, and it leaves floating-point values
 * to general(). The functions share no state.
 */
#include "report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora::DisplayFormat {

namespace {

bool isNumberFormat(const QString &format) {
    for (QChar c : format) {
        if (c != u'0' && c != u'#' && c != u'.' && c != u',' && c != u'_' && c != u' ')
            return false;
    }
    // At least one digit placeholder is needed, so a format of separators alone is not taken for a
    // number.
    return format.contains(u'0') || format.contains(u'#');
}

// Works on the absolute value and puts the sign back last, which keeps the minus out of the
// grouping: -1234.5 with "#,##0.00" becomes "1234.50", then "1,234.50", then "-1,234.50".
QString formatNumber(double v, const QString &format) {
    const qsizetype dot = format.indexOf(u'.');
    int decimals = 0;
    int minDecimals = 0;
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < format.size(); ++i) {
            if (format[i] == u'0') {
                ++decimals;
                ++minDecimals;
            } else if (format[i] == u'#') {
                ++decimals;
            }
        }
    }
    const QString intPart = dot >= 0 ? format.left(dot) : format;
    const bool grouping = intPart.contains(u',');
    const bool leadingZero = intPart.contains(u'0');
    QString text = QString::number(std::abs(v), 'f', decimals);
    // Optional decimals ('#') drop trailing zeros down to the required ones.
    if (decimals > minDecimals) {
        qsizetype keep = text.size();
        const qsizetype point = text.indexOf(u'.');
        // With "#.##", 2.5 starts as "2.50" and is cut to "2.5"; 2 starts as "2.00", loses both
        // zeros here and then its bare point below.
        while (keep > point + 1 + minDecimals && text[keep - 1] == u'0')
            --keep;
        if (keep == point + 1)
            --keep;
        text.truncate(keep);
    }
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    QString whole = text.left(point);
    const QString frac = text.mid(point);
    // "#.##" shows 0.5 as ".5", but 0 keeps its digit because nothing follows it and the text
    // would be empty.
    if (!leadingZero && whole == u"0"_s && !frac.isEmpty())
        whole.clear();
    if (grouping) {
        // Runs from the right so that commas already inserted do not move the positions still to
        // come.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    text = whole + frac;
    // A value that rounds to nothing but zeros gets no minus: -0.001 with "0.00" is "0.00".
    const bool negative = v < 0 && text.contains(QRegularExpression(u"[1-9]"_s));
    if (format.endsWith(u"_ "_s))
        text += u' ';
    return negative ? u'-' + text : text;
}

QString qtDateFormat(QString format) {
    // "mm" after a year or day (or before one) is the month; after an hour it is the minute.
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'm' || format[i] == u'M') {
            qsizetype j = i;
            while (j < format.size() && (format[j] == u'm' || format[j] == u'M'))
                ++j;
            // Four characters back are enough to see an hour across its separator: "hh:" before
            // "mm" gives minutes, "yyy-" gives months.
            const QString before = out.right(4);
            const bool afterHour = before.contains(u'h') || before.contains(u'H');
            out += QString(j - i, afterHour ? u'm' : u'M');
            i = j - 1;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

QString general(double value) {
    // Negative zero compares equal to 0 too, so it shows without a sign.
    if (value == 0)
        return u"0"_s;
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        const double a = std::abs(value);
        if (a >= 1e-4 && a < 1e15) {
            s = QString::number(value, 'f', 15);
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    return s;
}

QString plain(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return general(value.toDouble());
        case QMetaType::QDate:
            return value.toDate().toString(u"yyyy-MM-dd"_s);
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            if (dt.time() == QTime(0, 0))
                return dt.date().toString(u"yyyy-MM-dd"_s);
            return dt.toString(u"yyyy-MM-dd hh:mm:ss"_s);
        }
        case QMetaType::QTime:
            return value.toTime().toString(u"hh:mm:ss"_s);
        case QMetaType::Bool:
            return value.toBool() ? u"True"_s : u"False"_s;
        default:
            return value.toString();
    }
}

QString apply(const QVariant &value, const QString &format) {
    if (format.isEmpty() || !value.isValid() || value.isNull())
        return plain(value);
    if (isNumberFormat(format)) {
        bool ok = false;
        double v = 0;
        switch (value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                v = value.toDouble(&ok);
                break;
            default:
                // Text is read in the C locale: " 12.5 " counts as 12.5, while "1,234" does not
                // convert and comes back unchanged.
                v = value.toString().trimmed().toDouble(&ok);
                break;
        }
        return ok ? formatNumber(v, format) : plain(value);
    }
    const QString qtFormat = qtDateFormat(format);
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(qtFormat);
        case QMetaType::QDateTime:
            return value.toDateTime().toString(qtFormat);
        case QMetaType::QTime:
            return value.toTime().toString(qtFormat);
        default: {
            const QString text = value.toString();
            // Tried before the plain date so that a time in the text is kept for the pattern.
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
            if (dt.isValid())
                return dt.toString(qtFormat);
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid())
                return d.toString(qtFormat);
            return text;
        }
    }
}

}  // namespace qimora::DisplayFormat
