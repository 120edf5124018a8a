#include "data/RowSetModel.h"

#include "data/Database.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringMatcher>
#include <QTimer>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
constexpr int kFirstBatch = 1000;  // rows read by load() itself
constexpr int kChunk = 5000;       // rows read per idle turn afterwards

RowSetColumn column(const QString &field, const QString &title, RowSetColumn::Kind kind) {
    RowSetColumn c;
    c.field = field;
    c.title = title;
    c.kind = kind;
    return c;
}
}  // namespace

RowSetColumn RowSetColumn::text(const QString &field, const QString &title, int maxLength) {
    RowSetColumn c = column(field, title, Text);
    c.maxLength = maxLength;
    return c;
}

RowSetColumn RowSetColumn::number(const QString &field, const QString &title,
                                  const QString &format) {
    RowSetColumn c = column(field, title, Number);
    c.format = format;
    return c;
}

RowSetColumn RowSetColumn::integer(const QString &field, const QString &title) {
    RowSetColumn c = column(field, title, Number);
    c.integral = true;
    return c;
}

RowSetColumn RowSetColumn::date(const QString &field, const QString &title) {
    return column(field, title, Date);
}

RowSetColumn RowSetColumn::boolean(const QString &field, const QString &title) {
    return column(field, title, Bool);
}

RowSetModel::RowSetModel(QObject *parent)
    : QAbstractTableModel(parent), m_fetchTimer(new QTimer(this)) {
    m_fetchTimer->setInterval(0);
    connect(m_fetchTimer, &QTimer::timeout, this, [this] { fetchChunk(kChunk); });
}

RowSetModel::~RowSetModel() = default;

void RowSetModel::setColumns(const QList<RowSetColumn> &columns) {
    stopFetching();
    beginResetModel();
    m_columns = columns;
    m_stored.assign(size_t(m_columns.size()), false);
    m_rows.clear();
    m_deleted.clear();
    m_visible.clear();
    m_searchDirty = true;
    resolveFilterColumns();
    endResetModel();
    Q_EMIT rowsReset();
}

int RowSetModel::fieldIndex(const QString &field) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// --- conversion and display -----------------------------------------------------------------

QVariant RowSetModel::convert(RowSetColumn::Kind kind, const QVariant &value, bool *ok) {
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    switch (kind) {
        case RowSetColumn::Text: {
            if (type == QMetaType::QString)
                return value.toString().isEmpty() ? QVariant() : value;
            if (type == QMetaType::QDate)
                return value.toDate().toString(u"yyyy-MM-dd"_s);
            const QString s = value.toString();
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        case RowSetColumn::Number: {
            if (type == QMetaType::Double)
                return value;
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                type == QMetaType::ULongLong || type == QMetaType::Float || type == QMetaType::Bool)
                return value.toDouble();
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            bool good = false;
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
        case RowSetColumn::Date: {
            if (type == QMetaType::QDate)
                return value.toDate().isValid() ? value : QVariant();
            if (type == QMetaType::QDateTime)
                return value.toDateTime().date();
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            QDate d = QDate::fromString(QStringView(s).left(10), Qt::ISODate);
            static const QString formats[] = {u"yyyy-M-d"_s, u"yyyy/M/d"_s, u"yyyy.M.d"_s,
                                              u"yyyyMMdd"_s};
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
        case RowSetColumn::Bool: {
            if (type == QMetaType::Bool)
                return value;
            if (type == QMetaType::QString) {
                const QString s = value.toString().trimmed().toLower();
                if (s == u"true"_s || s == u"t"_s || s == u"1"_s || s == u"yes"_s || s == u"-1"_s)
                    return true;
                if (s == u"false"_s || s == u"f"_s || s == u"0"_s || s == u"no"_s || s.isEmpty())
                    return false;
                if (ok)
                    *ok = false;
                return {};
            }
            return value.toDouble() != 0.0;
        }
    }
    return value;
}

namespace {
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
    if (std::fabs(d) < 1e15 && d == std::floor(d))
        return QString::number(qint64(d));
    QString s = QString::number(d, 'f', 6);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}
}  // namespace

QString RowSetModel::formatValue(const RowSetColumn &column, const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (column.kind) {
        case RowSetColumn::Number: {
            const double d = value.toDouble();
            const int decimals = decimalsOf(column.format);
            return decimals < 0 ? plainNumber(d) : QString::number(d, 'f', decimals);
        }
        case RowSetColumn::Date:
            return value.toDate().toString(u"yyyy-MM-dd"_s);
        case RowSetColumn::Bool:
            return value.toBool() ? u"True"_s : u"False"_s;
        case RowSetColumn::Text:
            break;
    }
    return value.toString();
}

// --- loading ----------------------------------------------------------------------------------

void RowSetModel::resolveFilterColumns() {
    m_filterColumns.clear();
    for (const QString &f : std::as_const(m_filterFields)) {
        const int c = fieldIndex(f);
        if (c >= 0)
            m_filterColumns.push_back(c);
    }
}

// The rest of a query being read: the rows beyond the first batch come in chunks while the event
// loop is idle (and at once whenever a caller needs them all).
struct RowSetModel::Pending {
    QSqlQuery query;
    std::vector<int> map;  // query field -> column
    std::vector<RowSetColumn::Kind> kinds;
};

void RowSetModel::load(Database &db, const QString &sql, const QVariantList &values) {
    stopFetching();
    auto pending = std::make_unique<Pending>();
    pending->query = db.query(sql, values);
    const QSqlRecord record = pending->query.record();

    beginResetModel();
    m_rows.clear();
    m_deleted.clear();
    m_visible.clear();
    m_searchDirty = true;
    m_stored.assign(size_t(m_columns.size()), false);

    // Map the query's fields onto the columns; fields not defined become hidden columns.
    pending->map.assign(size_t(record.count()), -1);
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        int c = fieldIndex(name);
        if (c < 0) {
            RowSetColumn extra;
            extra.field = name;
            extra.hidden = true;
            const int type = record.field(i).metaType().id();
            extra.integral = type == QMetaType::Int || type == QMetaType::LongLong;
            if (type == QMetaType::Double || extra.integral)
                extra.kind = RowSetColumn::Number;
            else if (type == QMetaType::QDate || type == QMetaType::QDateTime)
                extra.kind = RowSetColumn::Date;
            else if (type == QMetaType::Bool)
                extra.kind = RowSetColumn::Bool;
            m_columns.append(extra);
            m_stored.push_back(false);
            c = int(m_columns.size()) - 1;
        }
        pending->map[size_t(i)] = c;
        m_stored[size_t(c)] = !m_columns.at(c).calculated;
    }
    resolveFilterColumns();
    for (int i = 0; i < record.count(); ++i)
        pending->kinds.push_back(m_columns.at(pending->map[size_t(i)]).kind);
    m_pending = std::move(pending);
    try {
        readRows(m_incremental ? kFirstBatch : std::numeric_limits<int>::max());
    } catch (...) {
        m_pending.reset();
        endResetModel();
        throw;
    }
    m_searchDirty = true;
    computeVisible();
    endResetModel();
    Q_EMIT rowsReset();
    if (m_pending)
        m_fetchTimer->start();
    else
        Q_EMIT fetchFinished();
}

int RowSetModel::readRows(int max) {
    if (!m_pending)
        return 0;
    QSqlQuery &q = m_pending->query;
    const int width = int(m_columns.size());
    const int fields = int(m_pending->map.size());
    const bool search = !m_filterColumns.empty();
    int n = 0;
    while (n < max && q.next()) {
        Row row;
        row.values.resize(width);
        for (int i = 0; i < fields; ++i)
            row.values[m_pending->map[size_t(i)]] =
                convert(m_pending->kinds[size_t(i)], q.value(i));
        if (search)
            rebuildSearch(row);
        m_rows.push_back(std::move(row));
        ++n;
    }
    if (n < max) {
        if (q.lastError().isValid())
            m_lastError = q.lastError().text();
        m_pending.reset();
        m_fetchTimer->stop();
    }
    if (n > 0)
        m_searchDirty = true;
    return n;
}

void RowSetModel::fetchChunk(int max) {
    if (!m_pending)
        return;
    const size_t first = m_rows.size();
    readRows(max);
    std::vector<int> shown;
    for (size_t i = first; i < m_rows.size(); ++i)
        if (m_needle.isEmpty() || m_filterColumns.empty() || m_rows[i].search.contains(m_needle))
            shown.push_back(int(i));
    if (!shown.empty()) {
        const int at = rowCount();
        beginInsertRows({}, at, at + int(shown.size()) - 1);
        m_visible.insert(m_visible.end(), shown.begin(), shown.end());
        endInsertRows();
    }
    if (!m_pending)
        Q_EMIT fetchFinished();
}

void RowSetModel::fetchAll() {
    while (m_pending)
        fetchChunk(1 << 30);
}

void RowSetModel::stopFetching() {
    m_pending.reset();
    m_fetchTimer->stop();
}

bool RowSetModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && m_pending != nullptr;
}

void RowSetModel::fetchMore(const QModelIndex &parent) {
    if (!parent.isValid())
        fetchChunk(kChunk);
}

void RowSetModel::clear() {
    stopFetching();
    beginResetModel();
    m_rows.clear();
    m_deleted.clear();
    m_visible.clear();
    m_searchDirty = true;
    endResetModel();
    Q_EMIT rowsReset();
}

// --- values -----------------------------------------------------------------------------------

QVariant RowSetModel::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows[size_t(m_visible[size_t(row)])].values.at(column);
}

QVariant RowSetModel::value(int row, const QString &field) const {
    return value(row, fieldIndex(field));
}

bool RowSetModel::setValue(int row, const QString &field, const QVariant &value) {
    return setValue(row, fieldIndex(field), value);
}

bool RowSetModel::setValue(int row, int column, const QVariant &value) {
    return assign(row, column, value, false);
}

QVariantMap RowSetModel::rowValues(int row) const {
    QVariantMap out;
    if (row < 0 || row >= rowCount())
        return out;
    const Row &r = m_rows[size_t(m_visible[size_t(row)])];
    for (int c = 0; c < m_columns.size(); ++c)
        out.insert(m_columns.at(c).field.toLower(), r.values.at(c));
    return out;
}

bool RowSetModel::assign(int row, int column, const QVariant &value, bool byOperator) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return false;
    const RowSetColumn &col = m_columns.at(column);
    bool ok = true;
    const QVariant v = convert(col.kind, value, &ok);
    if (!ok)
        return false;
    if (col.kind == RowSetColumn::Text && col.maxLength > 0 && v.toString().size() > col.maxLength)
        return false;
    Row &r = m_rows[size_t(m_visible[size_t(row)])];
    if (r.values.at(column) == v && r.values.at(column).isNull() == v.isNull())
        return true;
    if (r.state == Unchanged) {
        r.original = r.values;
        r.state = Updated;
    }
    r.values[column] = v;
    if (r.state == Updated && r.values == r.original) {
        r.state = Unchanged;
        r.original.clear();
    }
    if (std::find(m_filterColumns.begin(), m_filterColumns.end(), column) !=
        m_filterColumns.end()) {
        rebuildSearch(r);
        m_searchDirty = true;
    }
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
    if (byOperator)
        Q_EMIT valueEdited(row, col.field);
    Q_EMIT changed();
    return true;
}

int RowSetModel::appendRow() {
    fetchAll();
    Row r;
    r.values.resize(m_columns.size());
    r.state = Inserted;
    for (auto d = m_appendDefaults.constBegin(); d != m_appendDefaults.constEnd(); ++d) {
        const int c = fieldIndex(d.key());
        if (c >= 0)
            r.values[c] = convert(m_columns.at(c).kind, d.value());
    }
    if (!m_filterColumns.empty())
        rebuildSearch(r);
    m_searchDirty = true;
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back(std::move(r));
    m_visible.push_back(int(m_rows.size()) - 1);
    endInsertRows();
    Q_EMIT rowAppended(row);
    Q_EMIT changed();
    return row;
}

bool RowSetModel::removeRow(int row) {
    if (m_writeDb)
        fetchAll();  // no statement runs beside the open query
    if (row < 0 || row >= rowCount())
        return false;
    const int src = m_visible[size_t(row)];
    Row &r = m_rows[size_t(src)];
    if (r.state != Inserted) {
        if (m_writeDb) {
            try {
                Transaction tx(*m_writeDb);
                writeDelete(*m_writeDb, m_writeTable, m_writeKeys, r);
                tx.commit();
            } catch (const DbError &e) {
                m_lastError = e.message();
                return false;
            }
        } else {
            m_deleted.push_back(r);
        }
    }
    beginRemoveRows({}, row, row);
    m_searchDirty = true;
    m_rows.erase(m_rows.begin() + src);
    m_visible.erase(m_visible.begin() + row);
    for (int &v : m_visible)
        if (v > src)
            --v;
    endRemoveRows();
    Q_EMIT rowRemoved();
    Q_EMIT changed();
    return true;
}

// --- tracked changes --------------------------------------------------------------------------

bool RowSetModel::isBlankRow(int row) const {
    if (row < 0 || row >= rowCount())
        return false;
    const Row &r = m_rows.at(size_t(sourceRow(row)));
    return r.state == Inserted && isEmptyRow(r);
}

bool RowSetModel::isEmptyRow(const Row &row) const {
    for (int c = 0; c < row.values.size(); ++c) {
        const QVariant &v = row.values.at(c);
        if (v.isNull())
            continue;
        bool found = false;
        for (auto d = m_appendDefaults.constBegin(); d != m_appendDefaults.constEnd(); ++d) {
            if (d.key().compare(m_columns.at(c).field, Qt::CaseInsensitive) == 0 &&
                convert(m_columns.at(c).kind, d.value()) == v) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool RowSetModel::hasChanges() const {
    if (!m_deleted.empty())
        return true;
    for (const Row &r : m_rows)
        if (r.state == Updated || (r.state == Inserted && !isEmptyRow(r)))
            return true;
    return false;
}

RowSetModel::RowState RowSetModel::rowState(int row) const {
    if (row < 0 || row >= rowCount())
        return Unchanged;
    return m_rows[size_t(m_visible[size_t(row)])].state;
}

int RowSetModel::insertedCount() const {
    int n = 0;
    for (const Row &r : m_rows)
        if (r.state == Inserted && !isEmptyRow(r))
            ++n;
    return n;
}

int RowSetModel::updatedCount() const {
    int n = 0;
    for (const Row &r : m_rows)
        if (r.state == Updated)
            ++n;
    return n;
}

QVariant RowSetModel::originalValue(int row, const QString &field) const {
    const int c = fieldIndex(field);
    if (row < 0 || row >= rowCount() || c < 0)
        return {};
    const Row &r = m_rows[size_t(m_visible[size_t(row)])];
    if (r.state == Inserted)
        return {};
    return r.original.isEmpty() ? r.values.at(c) : r.original.at(c);
}

// --- filter -----------------------------------------------------------------------------------

void RowSetModel::rebuildSearch(Row &row) const {
    QString text;
    for (int c : m_filterColumns) {
        const QVariant &v = row.values.at(c);
        if (!v.isNull()) {
            if (m_columns.at(c).kind == RowSetColumn::Text)
                text += v.toString();
            else
                text += formatValue(m_columns.at(c), v);
        }
        text += u'\n';
    }
    row.search = std::move(text).toLower();  // in place: the text is not shared
}

void RowSetModel::ensureSearchBuffer() {
    if (!m_searchDirty)
        return;
    qsizetype total = 0;
    for (const Row &r : m_rows)
        total += r.search.size();
    m_searchBuffer.clear();
    m_searchBuffer.reserve(total);
    m_searchOffsets.clear();
    m_searchOffsets.reserve(m_rows.size() + 1);
    for (const Row &r : m_rows) {
        m_searchOffsets.push_back(m_searchBuffer.size());
        m_searchBuffer += r.search;
    }
    m_searchOffsets.push_back(m_searchBuffer.size());
    m_searchDirty = false;
}

void RowSetModel::computeVisible() {
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    if (m_needle.isEmpty() || m_filterColumns.empty()) {
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_visible.push_back(int(i));
        return;
    }
    // One pass of a Boyer-Moore matcher over all rows; a hit keeps its row and the scan goes
    // on at the next row. The '\n' after every field keeps a hit inside one field.
    ensureSearchBuffer();
    const QStringMatcher matcher(m_needle, Qt::CaseSensitive);
    qsizetype pos = 0;
    size_t row = 0;
    const size_t rows = m_rows.size();
    while (row < rows) {
        pos = matcher.indexIn(m_searchBuffer, pos);
        if (pos < 0)
            break;
        while (m_searchOffsets[row + 1] <= pos)
            ++row;
        m_visible.push_back(int(row));
        ++row;
        pos = row < rows ? m_searchOffsets[row] : m_searchBuffer.size();
    }
}

void RowSetModel::setFilterFields(const QStringList &fields) {
    fetchAll();
    m_filterFields = fields;
    resolveFilterColumns();
    for (Row &r : m_rows)
        rebuildSearch(r);
    m_searchDirty = true;
    applyFilter();
}

void RowSetModel::setFilterText(const QString &text) {
    fetchAll();
    m_filterText = text;
    m_needle = text.toLower();
    applyFilter();
}

void RowSetModel::applyFilter() {
    beginResetModel();
    computeVisible();
    endResetModel();
    Q_EMIT rowsReset();
}

int RowSetModel::visibleRow(int sourceRow) const {
    const auto it = std::find(m_visible.begin(), m_visible.end(), sourceRow);
    return it == m_visible.end() ? -1 : int(it - m_visible.begin());
}

double RowSetModel::sum(const QString &field) const {
    const_cast<RowSetModel *>(this)->fetchAll();  // the rows of the query are part of the set
    const int c = fieldIndex(field);
    if (c < 0)
        return 0.0;
    double total = 0.0;
    for (int src : m_visible) {
        const QVariant &v = m_rows[size_t(src)].values.at(c);
        if (!v.isNull())
            total += v.toDouble();
    }
    return total;
}

// --- writing ----------------------------------------------------------------------------------

QVariant RowSetModel::keyValue(const Row &row, int column) const {
    return row.original.isEmpty() ? row.values.at(column) : row.original.at(column);
}

namespace {
void appendKeyCondition(QString &sql, QVariantList &bound, const QString &field,
                        const QVariant &value, bool first) {
    sql += first ? u" where "_s : u" and "_s;
    if (value.isNull()) {
        sql += field + u" is null"_s;
    } else {
        sql += field + u"=?"_s;
        bound << value;
    }
}
}  // namespace

void RowSetModel::writeDelete(Database &db, const QString &table, const QStringList &keys,
                              const Row &row) const {
    QString sql = u"delete from "_s + table;
    QVariantList bound;
    bool first = true;
    for (const QString &k : keys) {
        const int c = fieldIndex(k);
        if (c < 0)
            throw DbError(u"缺少关键字段：%1"_s.arg(k));
        appendKeyCondition(sql, bound, m_columns.at(c).field, keyValue(row, c), first);
        first = false;
    }
    db.exec(sql, bound);
}

void RowSetModel::writeRow(Database &db, const QString &table, const QStringList &keys,
                           const Row &row) const {
    if (row.state == Inserted) {
        if (isEmptyRow(row))
            return;
        QStringList names;
        QStringList marks;
        QVariantList bound;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_stored[size_t(c)] || row.values.at(c).isNull())
                continue;
            names << m_columns.at(c).field;
            marks << u"?"_s;
            bound << row.values.at(c);
        }
        if (names.isEmpty())
            return;
        db.exec(u"insert into "_s + table + u" ("_s + names.join(u',') + u") values ("_s +
                    marks.join(u',') + u")"_s,
                bound);
        return;
    }
    if (row.state != Updated)
        return;
    QStringList sets;
    QVariantList bound;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_stored[size_t(c)])
            continue;
        const QVariant &now = row.values.at(c);
        const QVariant &was = row.original.at(c);
        if (now == was && now.isNull() == was.isNull())
            continue;
        sets << m_columns.at(c).field + u"=?"_s;
        bound << now;
    }
    if (sets.isEmpty())
        return;
    QString sql = u"update "_s + table + u" set "_s + sets.join(u',');
    bool first = true;
    for (const QString &k : keys) {
        const int c = fieldIndex(k);
        if (c < 0)
            throw DbError(u"缺少关键字段：%1"_s.arg(k));
        appendKeyCondition(sql, bound, m_columns.at(c).field, keyValue(row, c), first);
        first = false;
    }
    db.exec(sql, bound);
}

void RowSetModel::writeChanges(Database &db, const QString &table,
                               const QStringList &keyFields) const {
    const_cast<RowSetModel *>(this)->fetchAll();  // no write beside the open query
    for (const Row &r : m_deleted)
        writeDelete(db, table, keyFields, r);
    for (const Row &r : m_rows)
        writeRow(db, table, keyFields, r);
}

void RowSetModel::markSaved(Row &row) {
    row.state = Unchanged;
    row.original.clear();
}

void RowSetModel::acceptChanges() {
    m_deleted.clear();
    for (Row &r : m_rows)
        if (!(r.state == Inserted && isEmptyRow(r)))
            markSaved(r);
}

bool RowSetModel::save(Database &db, const QString &table, const QStringList &keyFields) {
    fetchAll();
    m_lastError.clear();
    try {
        Transaction tx(db);
        writeChanges(db, table, keyFields);
        tx.commit();
    } catch (const DbError &e) {
        m_lastError = e.message();
        return false;
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
    acceptChanges();
    return true;
}

void RowSetModel::setWriteThrough(Database *db, const QString &table,
                                  const QStringList &keyFields) {
    m_writeDb = db;
    m_writeTable = table;
    m_writeKeys = keyFields;
}

bool RowSetModel::postRow(int row) {
    fetchAll();
    if (!m_writeDb || row < 0 || row >= rowCount())
        return true;
    Row &r = m_rows[size_t(m_visible[size_t(row)])];
    if (r.state == Unchanged || (r.state == Inserted && isEmptyRow(r)))
        return true;
    m_lastError.clear();
    try {
        Transaction tx(*m_writeDb);
        writeRow(*m_writeDb, m_writeTable, m_writeKeys, r);
        tx.commit();
    } catch (const DbError &e) {
        m_lastError = e.message();
        return false;
    }
    markSaved(r);
    return true;
}

bool RowSetModel::postAllRows() {
    fetchAll();
    if (!m_writeDb)
        return true;
    std::vector<Row *> pending;
    for (Row &r : m_rows)
        if (!(r.state == Unchanged || (r.state == Inserted && isEmptyRow(r))))
            pending.push_back(&r);
    if (pending.empty())
        return true;
    m_lastError.clear();
    try {
        Transaction tx(*m_writeDb);
        for (Row *r : pending)
            writeRow(*m_writeDb, m_writeTable, m_writeKeys, *r);
        tx.commit();
    } catch (const DbError &e) {
        m_lastError = e.message();
        return false;
    }
    for (Row *r : pending)
        markSaved(*r);
    return true;
}

// --- QAbstractTableModel ----------------------------------------------------------------------

int RowSetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rowCount();
}

int RowSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    const RowSetColumn &col = m_columns.at(index.column());
    const QVariant &v = m_rows[size_t(m_visible[size_t(index.row())])].values.at(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return col.kind == RowSetColumn::Bool ? QVariant() : QVariant(formatValue(col, v));
        case Qt::EditRole:
        case RawValueRole:
            return v;
        case Qt::CheckStateRole:
            if (col.kind == RowSetColumn::Bool)
                return v.toBool() ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (col.kind == RowSetColumn::Number)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

bool RowSetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (role == Qt::CheckStateRole) {
        if (m_columns.at(index.column()).kind != RowSetColumn::Bool)
            return false;
        return assign(index.row(), index.column(), value.toInt() == Qt::Checked, true);
    }
    if (role != Qt::EditRole)
        return false;
    return assign(index.row(), index.column(), value, true);
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows carry no numbers: the grid's row header is only the current-row indicator.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const RowSetColumn &c = m_columns.at(section);
    if (role == Qt::DisplayRole)
        return c.title.isEmpty() ? c.field : c.title;
    if (role == Qt::UserRole)
        return c.field;  // the field name, as TableSource::fromModel reads it
    return {};
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const RowSetColumn &c = m_columns.at(index.column());
    if (m_readOnly || c.readOnly)
        return f;
    return f | (c.kind == RowSetColumn::Bool ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

}  // namespace qimora
