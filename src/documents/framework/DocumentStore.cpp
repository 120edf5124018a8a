#include "documents/framework/DocumentStore.h"

#include "core/FigureText.h"

#include "core/LineArithmetic.h"
#include "data/BatchInsert.h"
#include "data/Database.h"
#include "data/ReportSums.h"
#include "data/RowSetModel.h"
#include "data/Schema.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/Posting.h"
#include "documents/sales/SalesPayment.h"
#include "documents/settlements/Settlements.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

QVariantMap recordMap(const QSqlRecord &rec) {
    QVariantMap out;
    for (int i = 0; i < rec.count(); ++i)
        out.insert(rec.fieldName(i).toUpper(), rec.value(i));
    return out;
}

QVariant valueOf(const QVariantMap &row, const QString &column) {
    auto it = row.constFind(column);
    if (it != row.constEnd())
        return it.value();
    for (it = row.constBegin(); it != row.constEnd(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

bool isEmptyValue(const QVariant &v) {
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool isBlankText(const QVariant &v) {
    return isEmptyValue(v) || v.toString().trimmed().isEmpty();
}

// A figure is stored with the four decimals its column keeps, on either engine (a difference
// worked out in binary, 69.6 - 60, would reach SQLite as 9.59999999999999).
QVariant kept(const QVariant &v) {
    if (v.typeId() != QMetaType::Double)
        return v;
    const double d = v.toDouble();
    return std::isfinite(d) ? QVariant(LineArithmetic::round4(d)) : v;
}

bool isNumericColumn(const QString &table, const QString &column) {
    const TableDef *t = Schema::table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    return c && (c->type == ColumnType::Decimal || c->type == ColumnType::Integer);
}

// The value written into a column: a figure with the column's four decimals; a text typed into a
// figure column becomes its number. A text that is no number is refused: SQLite would keep it
// and count only its leading digits ("1,5x" as 1) in every sum.
QVariant storedValue(const QString &table, const QString &column, const QVariant &v) {
    if (v.typeId() != QMetaType::QString || !isNumericColumn(table, column))
        return kept(v);
    const QString text = v.toString();
    if (text.trimmed().isEmpty())
        return QVariant();
    const std::optional<double> d = FigureText::parse(text);
    if (!d)
        throw DbError(u"“%1”不是数字"_s.arg(text.trimmed()));
    return LineArithmetic::round4(*d);
}

// The figure a header holds in a column as it would be stored; nullopt when empty.
std::optional<double> figureOf(const QString &table, const QVariantMap &header,
                               const QString &column) {
    const QVariant v = storedValue(table, column, valueOf(header, column));
    if (isEmptyValue(v))
        return std::nullopt;
    return v.toDouble();
}

// Receipts and payments settle the kind: its QK follows HK.
bool tracksSettlement(const DocumentKind &kind) {
    return kind.hasPayment() && kind.settledColumns.contains(u"QK"_s) &&
           kind.settledColumns.contains(u"HK"_s);
}

}  // namespace

double DocumentStore::unpaid(const DocumentKind &kind, double total,
                             std::optional<double> payment) {
    if (kind.lineRule == LineRule::Sales)
        return SalesPayment::split(total, payment).open;
    return LineArithmetic::openAmount(total, payment);
}

DocumentStore::DocumentStore(Database &db, const DocumentKind &kind) : m_db(db), m_kind(kind) {}

std::optional<QVariantMap> DocumentStore::header(const QString &id) const {
    QSqlQuery q = m_db.query(u"select * from "_s + m_kind.headerTable + u" where id=?"_s, {id});
    if (!q.next())
        return std::nullopt;
    return recordMap(q.record());
}

QList<QVariantMap> DocumentStore::lines(const QString &id) const {
    QList<QVariantMap> out;
    if (!m_kind.hasLines())
        return out;
    QSqlQuery q = m_db.query(u"select * from "_s + m_kind.lineTable + u" where id=?"_s, {id});
    while (q.next())
        out << recordMap(q.record());
    return out;
}

void DocumentStore::loadLines(RowSetModel &model, const QString &id) const {
    model.load(m_db, u"select * from "_s + m_kind.lineTable + u" where id=?"_s, {id});
}

QString DocumentStore::approvalMark(const QString &id) const {
    if (!m_kind.headerColumns.contains(u"SH"_s))
        return {};
    return m_db.scalar(u"select sh from "_s + m_kind.headerTable + u" where id=?"_s, {id})
        .toString()
        .trimmed();
}

QList<QVariantMap> DocumentStore::linesOf(const RowSetModel &model) {
    QList<QVariantMap> out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantMap line;
        const QVariantMap raw = model.rowValues(r);
        for (auto it = raw.constBegin(); it != raw.constEnd(); ++it)
            line.insert(it.key().toUpper(), it.value());
        out << line;
    }
    return out;
}

void DocumentStore::save(const QVariantMap &header, const QList<QVariantMap> &lines, bool asNew) {
    const QString requested = valueOf(header, u"ID"_s).toString();
    if (requested.isEmpty())
        throw DbError(u"单号为空"_s);
    QString id;
    m_keptApproved = false;
    m_db.inTransaction([&] {
        id = requested;
        write(id, header, lines, asNew);
    });
    m_savedNumber = id;
}

QString DocumentStore::takeNextNumber(const QString &taken) {
    const QString number = DocumentNumber::nextFree(m_db, m_kind, taken);
    if (number.isEmpty())
        throw NumberTaken(u"单号%1已被使用"_s.arg(taken));
    return number;
}

void DocumentStore::write(QString &id, const QVariantMap &header, const QList<QVariantMap> &lines,
                          bool asNew) {
    const bool hasSh = m_kind.headerColumns.contains(u"SH"_s);
    const bool settles = tracksSettlement(m_kind);
    // Lock the header row (PostgreSQL) so an approval on another till waits for this save.
    const QString lockClause = m_db.dialect().isPostgres() ? u" for update"_s : QString();
    const QString party = settles ? m_kind.partyCodeColumn.toLower() : u"id"_s;
    QSqlQuery existing =
        m_db.query(u"select "_s + (hasSh ? u"sh"_s : u"id"_s) + u","_s + party + u","_s +
                       (settles ? u"coalesce(hk,0)"_s : u"0"_s) + u" from "_s + m_kind.headerTable +
                       u" where id=?"_s + lockClause,
                   {id});
    bool stored = existing.next();
    const bool approved =
        stored && !asNew && hasSh && existing.value(0).toString().trimmed() == u"T";
    const QString storedParty = stored ? existing.value(1).toString() : QString();
    double settled = stored ? existing.value(2).toDouble() : 0.0;
    m_keptApproved = approved;
    existing.finish();
    if (stored && asNew) {
        id = takeNextNumber(id);
        stored = false;
        settled = 0;
    }
    if (settles && stored && !approved &&
        storedParty.compare(valueOf(header, m_kind.partyCodeColumn).toString().trimmed(),
                            Qt::CaseInsensitive) != 0) {
        // Moved to another party, a settled document would leave the receipt that settled it
        // charging (or, cancelled, crediting) the wrong one.
        const SettledState state = Settlements::settledState(m_db, m_kind, id);
        if (state.isSettled())
            throw Refused(Settlements::refusalText(m_kind, state, false));
    }

    QStringList columns;
    QVariantList values;
    for (const QString &c : m_kind.headerColumns) {
        if (c == u"ID" || m_kind.columnsNotSaved.contains(c))
            continue;
        if (c == u"SH" && stored)
            continue;
        if (approved && !m_kind.approvedEditableColumns.contains(c))
            continue;
        QVariant v = valueOf(header, c);
        if (c == u"QK" && settles) {
            // From the stored HK, never from the caller's copy of it.
            const std::optional<double> total = figureOf(m_kind.headerTable, header, u"ZJE"_s);
            v = LineArithmetic::round4(
                unpaid(m_kind, total.value_or(0.0),
                       figureOf(m_kind.headerTable, header, m_kind.paymentColumn)) -
                settled);
        }
        if (c == u"SH") {
            const QString mark = v.toString().trimmed();
            v = mark.isEmpty() ? u"F"_s : mark;
        }
        columns << c;
        values << storedValue(m_kind.headerTable, c, v);
    }

    if (approved && m_kind.approvedEditableColumns.contains(u"JF"_s)) {
        // The points stay editable while approved (双倍积分 after the sale): the customer gets
        // the change now, as cancelling takes back the points then stored.
        const QVariant points = storedValue(m_kind.headerTable, u"JF"_s, valueOf(header, u"JF"_s));
        const PostingStatement s = Posting::customerPointsChanged(
            m_kind,
            m_kind.lineRule == LineRule::SalesReturn ? Posting::Sign::Minus : Posting::Sign::Plus);
        const QVariant value = LineArithmetic::number(points);
        m_db.exec(s.sql, {value, id, value, id, id});
    }

    if (stored) {
        if (!columns.isEmpty()) {
            QStringList sets;
            for (const QString &c : columns)
                sets << c.toLower() + u"=?"_s;
            values << id;
            // An approved document may move to another date: the reports' kept sums move along.
            ReportSums sums(m_db, approved ? m_kind.code : QString(), id);
            m_db.exec(
                u"update "_s + m_kind.headerTable + u" set "_s + sets.join(u',') + u" where id=?"_s,
                values);
            sums.apply();
        }
    } else {
        QStringList lower{u"id"_s};
        QStringList marks{u"?"_s};
        for (const QString &c : columns) {
            lower << c.toLower();
            marks << u"?"_s;
        }
        const QString insert = u"insert into "_s + m_kind.headerTable + u" ("_s + lower.join(u',') +
                               u") values ("_s + marks.join(u',') + u")"_s;
        // Two tills may insert under one number at the same moment; the key lets one in and
        // the other takes the next number, within a savepoint so its transaction goes on.
        constexpr int attempts = 64;
        for (int attempt = 1;; ++attempt) {
            try {
                Transaction attemptTx(m_db);
                m_db.exec(insert, QVariantList{id} + values);
                attemptTx.commit();
                break;
            } catch (const DbError &e) {
                if (!asNew || !e.isDuplicateKey() || attempt >= attempts)
                    throw;
            }
            id = takeNextNumber(id);
        }
    }

    if (m_kind.hasLines() && !approved) {
        m_db.exec(u"delete from "_s + m_kind.lineTable + u" where id=?"_s, {id});
        QStringList lineColumns;
        for (const QString &c : m_kind.lineColumns)
            lineColumns << c.toLower();
        // The lines go in a few multi-row statements, not one a line.
        BatchInsert insert(m_db, m_kind.lineTable, lineColumns, 0);
        const bool namesDocuments = m_kind.lineColumns.contains(u"DJ_ID"_s);
        for (const QVariantMap &line : lines) {
            QVariantList lineValues;
            bool empty = true;
            for (const QString &c : m_kind.lineColumns) {
                if (c == u"ID") {
                    lineValues << id;
                    continue;
                }
                const QVariant v = valueOf(line, c);
                if (!isEmptyValue(v))
                    empty = false;
                lineValues << storedValue(m_kind.lineTable, c, v);
            }
            // A settlement line settles the document it names; one naming none would count
            // its amount in the line reports and nowhere else.
            if (namesDocuments && isBlankText(valueOf(line, u"DJ_ID"_s)))
                continue;
            if (!empty)
                insert.add(lineValues);
        }
        insert.finish();
    }
}

DocumentStore::DeleteResult DocumentStore::remove(const QString &id) {
    if (id.isEmpty())
        return DeleteResult::Empty;
    Transaction tx(m_db);
    // An approved document's posting stays with it: the recharge's money, the redemption's
    // points, the goods' stock. It is cancelled first, then deleted.
    if (isApproved(id))
        return DeleteResult::RefusedApproved;
    if (tracksSettlement(m_kind)) {
        const SettledState state = Settlements::settledState(m_db, m_kind, id);
        if (state.isSettled())
            throw Refused(Settlements::refusalText(m_kind, state, true));
    }
    m_db.exec(u"delete from "_s + m_kind.headerTable + u" where id=?"_s, {id});
    if (m_kind.hasLines())
        m_db.exec(u"delete from "_s + m_kind.lineTable + u" where id=?"_s, {id});
    tx.commit();
    return DeleteResult::Deleted;
}

}  // namespace qimora
