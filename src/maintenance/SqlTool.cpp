#include "maintenance/SqlTool.h"

#include "app/Rights.h"
#include "core/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace qimora::SqlTool {

namespace {

bool containsAny(const QString &upper, std::initializer_list<const char16_t *> words) {
    for (const char16_t *w : words)
        if (upper.contains(QStringView(w)))
            return true;
    return false;
}

QString valueText(const QVariant &v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
        case QMetaType::Double:
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
        default:
            return v.toString();
    }
}

// The text followed by blanks up to width plus one; a text wider than width gets none.
QString padded(const QString &text, int width) {
    const int w = Gbk::width(text);
    return w > width ? text : text + QString(width + 1 - w, u' ');
}

}  // namespace

Kind kind(const QString &text) {
    const QString upper = text.toUpper();
    if (containsAny(upper, {u"UPDATE", u"DELETE", u"INSERT", u"ALTER"}))
        return Kind::Change;
    return upper.contains(u"SELECT"_s) ? Kind::Query : Kind::Expression;
}

Result run(Database &db, const QString &text) {
    Result r;
    try {
        switch (kind(text)) {
            case Kind::Expression: {
                QSqlQuery q = db.query(u"select "_s + text);
                const QString value = q.next() ? valueText(q.value(0)) : QString();
                r.block = text + u"\n="_s + value;
                r.outcome = Result::Appended;
                break;
            }
            case Kind::Query: {
                QSqlQuery q = db.query(text);
                const QSqlRecord record = q.record();
                const int columns = record.count();
                QList<QStringList> rows;
                while (q.next()) {
                    if (rows.size() == maxRows) {
                        r.truncated = true;
                        break;
                    }
                    QStringList row;
                    row.reserve(columns);
                    for (int c = 0; c < columns; ++c)
                        row << valueText(q.value(c));
                    rows << row;
                }
                if (rows.isEmpty()) {
                    r.outcome = Result::NoRows;
                    break;
                }
                // A text column is as wide as declared where the engine says so; otherwise (and for
                // numbers and dates) as its widest value or its title.
                QList<int> widths;
                for (int c = 0; c < columns; ++c) {
                    const QSqlField field = record.field(c);
                    int w = 0;
                    if (field.metaType().id() == QMetaType::QString && field.length() > 0) {
                        w = field.length();
                    } else {
                        w = Gbk::width(field.name());
                        for (const QStringList &row : std::as_const(rows))
                            w = qMax(w, Gbk::width(row.at(c)));
                    }
                    widths << w;
                }
                QString title;
                for (int c = 0; c < columns; ++c)
                    title += padded(record.fieldName(c), widths.at(c));
                QStringList lines{title, QString(Gbk::width(title), u'=')};
                for (const QStringList &row : std::as_const(rows)) {
                    QString line;
                    for (int c = 0; c < columns; ++c)
                        line += padded(row.at(c), widths.at(c));
                    lines << line;
                }
                if (r.truncated)
                    lines << u"……（只显示前 %1 行）"_s.arg(maxRows);
                r.block = lines.join(u'\n');
                r.outcome = Result::Appended;
                break;
            }
            case Kind::Change:
                db.exec(text);
                r.outcome = Result::Changed;
                break;
        }
    } catch (const DbError &e) {
        r = Result{};
        r.error = e.message();
    }
    return r;
}

QString appended(const QString &box, const QString &block) {
    return box.isEmpty() ? block : box + u"\n\n"_s + block;
}

bool mayUse(Database &db, const QString &operatorCode) {
    if (Rights::isAdministrator(operatorCode))
        return true;
    const RightEntry *right = Rights::forAction(u"N1"_s);
    const RightStrings s = Rights::byCode(db, operatorCode);
    return right && s.found && Rights::entryAllowed(s[right->column], right->code, operatorCode);
}

}  // namespace qimora::SqlTool
