#include "data/RowSetReader.h"

#include "data/Database.h"
#include "data/RowSetColumn.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

RowSetReader::RowSetReader(Database &db, const QString &sql, const QVariantList &values)
    : m_db(db), m_reader(std::make_unique<RowReader>(db, sql, values)) {}

RowSetReader::RowSetReader(Database &db, const QString &select, const QVariantList &values,
                           const QString &keyField)
    : m_db(db) {
    const QString order = u" order by "_s + keyField;
    if (!db.dialect().isPostgres()) {
        m_reader = std::make_unique<RowReader>(db, select + order, values);
        return;
    }
    m_reader = std::make_unique<RowReader>(
        db, select + order + u" limit "_s + QString::number(kFirstPage), values);
    m_nextPageSql = u"select * from ("_s + select + u") as page where "_s + keyField + u" > ?"_s +
                    order + u" limit "_s + QString::number(kPage);
    m_values = values;
    m_keyField = m_reader->query().record().indexOf(keyField);
    if (m_keyField < 0)
        throw DbError(u"缺少关键字段：%1"_s.arg(keyField));
    m_pageSize = kFirstPage;
}

RowSetReader::RowSetReader(Database &db, const GroupedRows &rows) : m_db(db), m_grouped(rows) {
    if (!db.dialect().isPostgres()) {
        const auto [sql, values] = rows.rowsOf({}, {});
        m_reader = std::make_unique<RowReader>(db, sql, values);
        return;
    }
    m_moreGroups = true;
    if (!openGroupPage()) {
        // No group at all: the rows of every group (none) give the query's fields.
        const auto [sql, values] = rows.rowsOf({}, {});
        m_reader = std::make_unique<RowReader>(db, sql, values);
    }
}

bool RowSetReader::openGroupPage() {
    m_reader.reset();  // the page's query ends before the next one runs
    if (!m_moreGroups)
        return false;
    const QStringList &key = m_grouped.keyFields;
    const QString order = key.join(u", "_s);
    const int limit = m_lastGroup.isEmpty() ? kFirstGroups : kGroups;
    QString sql = u"select "_s + order + u" from ("_s + m_grouped.groups + u") as g"_s;
    QVariantList values = m_grouped.groupValues;
    if (!m_lastGroup.isEmpty()) {
        // The groups after the last one read; the leading field's index answers the range.
        QStringList marks(key.size(), u"?"_s);
        sql += u" where ("_s + order + u") > ("_s + marks.join(u", "_s) + u')';
        values << m_lastGroup;
    }
    sql += u" order by "_s + order + u" limit "_s + QString::number(limit);
    QVariantList first;
    int groups = 0;
    {
        QSqlQuery q = m_db.query(sql, values);
        const int fields = int(key.size());
        while (q.next()) {
            QVariantList group;
            group.reserve(fields);
            for (int i = 0; i < fields; ++i)
                group << q.value(i);
            if (groups++ == 0)
                first = group;
            m_lastGroup = std::move(group);
        }
    }
    m_moreGroups = groups == limit;
    if (groups == 0)
        return false;
    const auto [rowsSql, rowValues] = m_grouped.rowsOf(first, m_lastGroup);
    m_reader = std::make_unique<RowReader>(m_db, rowsSql, rowValues);
    return true;
}

bool RowSetReader::next() {
    if (!m_reader)
        return false;
    if (!m_grouped.groups.isEmpty()) {
        // Pages of groups: a page without rows (groups without any) does not end the rows.
        while (!m_reader->next())
            if (!openGroupPage())
                return false;
        return true;
    }
    if (m_reader->next()) {
        if (++m_inPage == m_pageSize)
            m_lastKey = m_reader->query().value(m_keyField);
        return true;
    }
    if (m_nextPageSql.isEmpty() || m_inPage < m_pageSize)
        return false;
    // A full page: the rows after its last key. The key was read before the page ended (a
    // query past its end holds no row).
    QVariantList values = m_values;
    values << m_lastKey;
    m_reader.reset();  // the page's query ends before the next one runs
    m_reader = std::make_unique<RowReader>(m_db, m_nextPageSql, values);
    m_pageSize = kPage;
    m_inPage = 0;
    return next();
}

void RowSetReader::read(std::vector<ColumnStore> &stores, quint32 slot) {
    if (sqlite3_stmt *stmt = m_reader->statement())
        readStatementRow(stores, slot, stmt);
    else
        readQtRow(stores, slot);
}

void RowSetReader::readQtRow(std::vector<ColumnStore> &stores, quint32 slot) {
    const QSqlQuery &q = m_reader->query();
    const int fields = int(m_storeOf.size());
    for (int i = 0; i < fields; ++i) {
        const QVariant v = q.value(i);
        ColumnStore &s = stores[size_t(m_storeOf[size_t(i)])];
        // The common cases without a converted copy: a double, a text. A server's null comes
        // typed, holding 0.
        if (s.kind == RowSetColumn::Number && v.typeId() == QMetaType::Double && !v.isNull()) {
            const double d = *static_cast<const double *>(v.constData());
            s.setNumber(slot, std::isfinite(d) ? d : ColumnStore::kNoNumber);
        } else if (s.kind == RowSetColumn::Text && v.typeId() == QMetaType::QString) {
            s.setValue(slot, v);
        } else {
            s.setValue(slot, RowSetColumn::convert(s.kind, v));
        }
    }
}

void RowSetReader::readStatementRow(std::vector<ColumnStore> &stores, quint32 slot,
                                    sqlite3_stmt *stmt) {
    // Each value taken once from the statement (the one call that locks the connection), then
    // read from the value itself: this thread alone uses the connection while it reads.
    const int fields = int(m_storeOf.size());
    for (int i = 0; i < fields; ++i) {
        ColumnStore &s = stores[size_t(m_storeOf[size_t(i)])];
        sqlite3_value *value = sqlite3_column_value(stmt, i);
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL)
            continue;  // a new slot is null already
        if (s.kind == RowSetColumn::Number && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            const double d = sqlite3_value_double(value);
            s.setNumber(slot, std::isfinite(d) ? d : ColumnStore::kNoNumber);
            continue;
        }
        if (s.kind == RowSetColumn::Text && type == SQLITE_TEXT) {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
            const int length = sqlite3_value_bytes(value);
            if (length == 0)
                continue;
            const auto *in = reinterpret_cast<const unsigned char *>(bytes);
            unsigned char any = 0;
            for (int k = 0; k < length; ++k)
                any |= in[k];
            const qsizetype at = s.chars.size();
            if (any < 0x80) {
                // ASCII: the bytes are the Latin-1 text.
                s.chars.append(bytes, length);
                s.keepText(slot, at, quint32(length));
                continue;
            }
            // Decoded at the end of the buffer (UTF-16 never needs more units than UTF-8 bytes).
            const qsizetype even = at + (at & 1);
            if (s.chars.capacity() < even + 2 * length)
                s.chars.reserve(std::max<qsizetype>(even + 2 * length, s.chars.capacity() * 2));
            s.chars.resize(even + 2 * length);
            auto *start = reinterpret_cast<QChar *>(s.chars.data() + even);
            QChar *end = m_utf8.appendToBuffer(start, QByteArrayView(bytes, length));
            const auto units = quint32(end - start);
            s.chars.resize(even + 2 * qsizetype(units));
            s.keepText(slot, even, units | ColumnStore::kWideText);
            continue;
        }
        // Anything else as QtSql would hand it over, then converted to the column's kind.
        QVariant v;
        switch (type) {
            case SQLITE_INTEGER:
                v = qlonglong(sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_value_double(value);
                break;
            case SQLITE_BLOB:
                v = QByteArray(static_cast<const char *>(sqlite3_value_blob(value)),
                               sqlite3_value_bytes(value));
                break;
            default:
                v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                      sqlite3_value_bytes(value));
                break;
        }
        s.setValue(slot, RowSetColumn::convert(s.kind, v));
    }
}

}  // namespace qimora
