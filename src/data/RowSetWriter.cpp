/*
 * Builds one SQL statement for one row and runs it through the Database. insert() and update()
 * first pass refuseCaselessTwin(), so a clash in spelling is refused before anything is written;
 * update() and remove() share appendKey() for their where clause. The value lists, m_columns and
 * m_written are read by the same index, so their order has to agree.
 */
#include "data/RowSetWriter.h"

#include "data/Database.h"
#include "data/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

// m_columns and m_written are kept as references while the table name and key fields are copied,
// so the caller's column list and flags have to outlive the writer.
RowSetWriter::RowSetWriter(Database &db, const QString &table, const QStringList &keyFields,
                           const QList<RowSetColumn> &columns, const std::vector<bool> &written)
    : m_db(db), m_table(table), m_keys(keyFields), m_columns(columns), m_written(written) {}

int RowSetWriter::columnOf(const QString &field) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Adds its values behind those already in bound, so the caller must have bound every earlier mark
// first. A null key value becomes "is null" and binds nothing, because "=" with null matches no
// row in SQL.
void RowSetWriter::appendKey(QString &sql, QVariantList &bound, const QVariantList &was) const {
    bool first = true;
    for (const QString &k : m_keys) {
        const int c = columnOf(k);
        if (c < 0)
            throw DbError(u"缺少关键字段：%1"_s.arg(k));
        const QString &field = m_columns.at(c).field;
        const QVariant value = c < was.size() ? was.at(c) : QVariant();
        sql += first ? u" where "_s : u" and "_s;
        if (value.isNull()) {
            sql += field + u" is null"_s;
        } else {
            sql += field + u"=?"_s;
            bound << value;
        }
        first = false;
    }
}

void RowSetWriter::remove(const QVariantList &was) const {
    QString sql = u"delete from "_s + m_table;
    QVariantList bound;
    appendKey(sql, bound, was);
    m_db.exec(sql, bound);
}

// A code that is a table's key and compared without regard to case (articles, customers,
// suppliers, employees, categories ...) may not differ from another row's only in case: every
// look-up would find one of the two. Checked for a new row (was null) and a changed code.
void RowSetWriter::refuseCaselessTwin(const QVariantList &now, const QVariantList *was) const {
    const TableDef *def = Schema::table(m_table);
    // Only a table keyed by one field that the schema lists as caseless is checked. In bm_yg that
    // is BM, although DLMC is listed too.
    if (!def || m_keys.size() != 1 || def->key.compare(m_keys.first(), Qt::CaseInsensitive) != 0 ||
        !def->caseless.contains(def->key, Qt::CaseInsensitive))
        return;
    const int c = columnOf(def->key);
    if (c < 0)
        return;
    const QVariant code = now.at(c);
    if (code.isNull())
        return;
    // The code is bound twice: "a1" finds a stored "A1" but not another "a1", an exact duplicate
    // being left to the primary key.
    QString sql = u"select "_s + def->key + u" from "_s + m_table + u" where "_s +
                  m_db.dialect().caselessEquals(def->key) + u" and "_s + def->key + u"<>?"_s;
    QVariantList values{code, code};
    if (was) {
        const QVariant before = c < was->size() ? was->at(c) : QVariant();
        if (before == code)
            return;
        // The row itself, stored under its old spelling ("a1" respelt "A1"), is no twin.
        sql += u" and "_s + def->key + u"<>?"_s;
        values << before;
    }
    const QVariant twin = m_db.scalar(sql, values);
    if (twin.isValid() && !twin.isNull())
        throw DbError(
            u"编码“%1”与已有的编码“%2”只有大小写不同"_s.arg(code.toString(), twin.toString()),
            u"23505"_s);
}

void RowSetWriter::insert(const QVariantList &now) const {
    refuseCaselessTwin(now, nullptr);
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (int c = 0; c < m_columns.size(); ++c) {
        const QVariant &v = now.at(c);
        // Null values are left out instead of being bound, so a column declared with DEFAULT 0
        // starts at 0 and not at null.
        if (!m_written[size_t(c)] || v.isNull())
            continue;
        names << m_columns.at(c).field;
        marks << u"?"_s;
        bound << v;
    }
    if (names.isEmpty())
        return;
    m_db.exec(u"insert into "_s + m_table + u" ("_s + names.join(u',') + u") values ("_s +
                  marks.join(u',') + u")"_s,
              bound);
}

void RowSetWriter::update(const QVariantList &now, const QVariantList &was) const {
    refuseCaselessTwin(now, &was);
    QStringList sets;
    QVariantList bound;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_written[size_t(c)])
            continue;
        const QVariant &value = now.at(c);
        const QVariant before = c < was.size() ? was.at(c) : QVariant();
        // Null state is compared separately because QVariant equality looks at the stored value: a
        // null number and 0 of the same type compare equal.
        if (value == before && value.isNull() == before.isNull())
            continue;
        sets << m_columns.at(c).field + u"=?"_s;
        bound << value;
    }
    if (sets.isEmpty())
        return;
    QString sql = u"update "_s + m_table + u" set "_s + sets.join(u',');
    // The key comes from the loaded values, so a row respelt from "a1" to "A1" is still found as
    // "a1".
    appendKey(sql, bound, was);
    m_db.exec(sql, bound);
}

}  // namespace qimora
