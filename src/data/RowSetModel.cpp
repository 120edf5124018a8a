/*
 * Holds the rows of a query in one store per column and shows them, filtered, as a Qt table model
 * that can write edits back to a table. A row as shown leads through m_visible to an entry of
 * m_rows, and from there by its slot to the cells in m_stores. load() and its siblings read a
 * first batch, the timer brings the rest in chunks, and methods that write or need the whole set
 * call fetchAll() first. Edits pass through assign(), which keeps a row's values as read in
 * m_original; save() or the write-through methods write them in a transaction and mark rows as
 * saved only after its commit.
 */
#include "data/RowSetModel.h"

#include "data/Database.h"
#include "data/RowSetReader.h"
#include "data/RowSetWriter.h"

#include "core/Log.h"
#include "core/Outcome.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTimer>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
constexpr int kFirstBatch = 1000;  // rows read by load() itself
constexpr int kChunk = 5000;       // rows read per idle turn afterwards
}  // namespace

RowSetModel::RowSetModel(QObject *parent)
    : QAbstractTableModel(parent), m_fetchTimer(new QTimer(this)) {
    // A zero interval fires once the waiting events are handled, so painting and typing go on
    // between two chunks.
    m_fetchTimer->setInterval(0);
    connect(m_fetchTimer, &QTimer::timeout, this, [this] { fetchChunk(kChunk); });
}

RowSetModel::~RowSetModel() = default;

// Rows go together with the old definitions, and edits not yet written are dropped without a
// question, unlike in load() on a write-through list.
void RowSetModel::setColumns(const QList<RowSetColumn> &columns) {
    stopFetching();
    beginResetModel();
    m_columns = columns;
    // No column counts as stored until a query delivers it; start() sets the flags.
    m_stored.assign(size_t(m_columns.size()), false);
    // Must follow the assignment of m_columns, from which it builds the stores.
    resetStorage();
    resolveFilterColumns();
    endResetModel();
    Q_EMIT rowsReset();
}

// The first match wins. An unknown field gives -1, which value() and assign() turn down as out of
// range, so callers may pass the result straight on.
int RowSetModel::fieldIndex(const QString &field) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// --- storage ----------------------------------------------------------------------------------

void RowSetModel::resetStorage() {
    // Slots are numbered from 0 again, so all that refers to a slot has to go at once: an entry
    // left in m_original would pass for the original values of a new row.
    m_rows.clear();
    m_staged.clear();
    m_deleted.clear();
    m_original.clear();
    m_visible.clear();
    m_stores.clear();
    m_slots = 0;
    m_capacity = 0;
    // m_stores[c] belongs to m_columns[c]; the two lists keep the same order and length.
    for (const RowSetColumn &c : std::as_const(m_columns))
        addStore(c.kind);
    m_searchDirty = true;
    m_searchBuffer.clear();
    m_searchBuffer.squeeze();
    m_searchOffsets.clear();
    m_searchOffsets.shrink_to_fit();
}

void RowSetModel::addStore(RowSetColumn::Kind kind) {
    ColumnStore s(kind);
    // A store added later starts at the capacity of the others, because newSlot() checks a single
    // capacity for all of them.
    s.resize(m_capacity);
    m_stores.push_back(std::move(s));
}

// Every store holds m_capacity slots, those past m_slots null; they grow geometrically, so a
// new slot is one increment most of the time.
void RowSetModel::resizeStores(quint32 capacity) {
    for (ColumnStore &s : m_stores)
        s.resize(capacity);
    m_capacity = capacity;
}

// Slots are handed out in rising order and not reused: the slot of a removed row stays taken until
// resetStorage(). From an empty model a query grows the stores to 256, 512, 1024 and so on; a
// loaded list of 10,000 full slots grows by 1250, one of 1000 by the minimum of 256.
quint32 RowSetModel::newSlot() {
    if (m_slots == m_capacity) {
        // Doubling while a query is read; rows the operator appends to a loaded list take an
        // eighth more at a time.
        const quint32 step = m_pending ? m_capacity : m_capacity / 8;
        resizeStores(m_capacity + std::max<quint32>(256, step));
        m_rows.reserve(m_capacity);  // the rows grow with their stores, not on their own
    }
    return m_slots++;
}

// After the last row of a query: the stores give back what they hold beyond the rows, where
// that is much. Giving back copies every store, for a long list the largest copy of its reading
// (and its peak of memory), so slack of up to an eighth stays for rows appended later.
void RowSetModel::trimStores() {
    // With 4096 slots held and 3000 used, the slack of 1096 is above 512 and the stores shrink to
    // 3000; with 4000 used, the slack of 96 stays.
    if (m_capacity - m_slots > m_capacity / 8) {
        resizeStores(m_slots);
        for (ColumnStore &s : m_stores)
            s.shrink();
    } else {
        for (ColumnStore &s : m_stores)
            s.shrinkText();
    }
    if (m_rows.capacity() - m_rows.size() > m_rows.capacity() / 8)
        m_rows.shrink_to_fit();
}

// Takes a slot, not a row number, and checks no range; callers have checked both.
QVariant RowSetModel::cell(quint32 slot, int column) const {
    return m_stores[size_t(column)].value(slot);
}

// value has been converted to the column's kind already.
void RowSetModel::store(quint32 slot, int column, const QVariant &value) {
    m_stores[size_t(column)].setValue(slot, value);
}

QVariantList RowSetModel::slotValues(quint32 slot) const {
    QVariantList out;
    out.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        out.append(cell(slot, c));
    return out;
}

// Null and non-null count as different even where == finds them equal, so clearing a cell is a
// change.
bool RowSetModel::sameValue(quint32 slot, int column, const QVariant &value) const {
    const QVariant now = cell(slot, column);
    return now == value && now.isNull() == value.isNull();
}

// --- loading ----------------------------------------------------------------------------------

void RowSetModel::resolveFilterColumns() {
    // Filter fields without a column are passed over for now. start() calls this again once the
    // query has added its hidden columns, so a filter may name a field before it is known.
    m_filterColumns.clear();
    for (const QString &f : std::as_const(m_filterFields)) {
        const int c = fieldIndex(f);
        if (c >= 0)
            m_filterColumns.push_back(c);
    }
}

// The rest of a query being read (RowSetReader): the rows beyond the first batch come in chunks
// while the event loop is idle (and at once whenever a caller needs them all).
//
// Every row set still reading is known (reading()), so that work on the account set file can
// first read them to their end: an open statement keeps SQLite from copying or replacing it.
namespace {
std::vector<RowSetModel *> &reading() {
    static std::vector<RowSetModel *> models;
    return models;
}
}  // namespace

struct RowSetModel::Pending {
    // The model is registered in the constructor's body, after the reader is built: if opening the
    // query throws, reading() has no entry that nobody would remove.
    template <typename... Query>
    explicit Pending(RowSetModel *model, Database &db, const Query &...query)
        : owner(model), reader(db, query...) {
        reading().push_back(owner);
    }
    // Removes every entry of this model, so two Pendings of one model must not overlap: the end of
    // the old one would strike the new one off the list as well.
    ~Pending() { std::erase(reading(), owner); }
    // A copy's end would take the model off the list while the original is still reading.
    Q_DISABLE_COPY_MOVE(Pending)
    RowSetModel *owner;
    RowSetReader reader;
};

// The order matters. The edits are written while their rows still exist, and the old query is
// closed before the new Pending is made, as its destructor would otherwise unregister the new one
// too.
void RowSetModel::load(Database &db, const QString &sql, const QVariantList &values) {
    writeBeforeReload();
    stopFetching();
    start(std::make_unique<Pending>(this, db, sql, values));
}

void RowSetModel::loadByKey(Database &db, const QString &select, const QVariantList &values,
                            const QString &keyField) {
    writeBeforeReload();
    stopFetching();
    start(std::make_unique<Pending>(this, db, select, values, keyField));
}

void RowSetModel::loadGrouped(Database &db, const GroupedRows &rows) {
    writeBeforeReload();
    stopFetching();
    start(std::make_unique<Pending>(this, db, rows));
}

// A write-through list writes what the operator typed before its rows are replaced; a row the
// database refuses keeps the list as it is, so that it can be mended or deleted.
void RowSetModel::writeBeforeReload() {
    int refused = -1;
    // Without write-through writePending() returns true at once, so a list that is saved by save()
    // loses its unsaved edits on a reload; its caller has to save first. A duplicate key passes
    // its code on, which lets the caller tell it from other refusals.
    if (!writePending(&refused))
        throw DbError(withReason(u"有一行未能保存，列表没有重新读取！"_s, refusalText()),
                      m_lastDuplicate ? u"23505"_s : QString());
}

// Everything up to endResetModel() happens inside one model reset, as the columns may change along
// with the rows. Hidden columns added by an earlier query stay defined, but count as stored only
// if this query has them too.
void RowSetModel::start(std::unique_ptr<Pending> pending) {
    const QSqlRecord record = pending->reader.record();

    beginResetModel();
    m_stored.assign(size_t(m_columns.size()), false);
    resetStorage();

    // Map the query's fields onto the columns; fields not defined become hidden columns.
    std::vector<int> map(size_t(record.count()), -1);  // query field -> column
    // With the columns "code" and "name", a query giving NAME and id yields the map {1, 2}: NAME
    // is found without regard to case, and id becomes the new hidden column 2.
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        int c = fieldIndex(name);
        if (c < 0) {
            RowSetColumn extra;
            extra.field = name;
            extra.hidden = true;
            const int type = record.field(i).metaType().id();
            // Whole numbers get the kind Number as well; integral only remembers that they had no
            // decimals.
            extra.integral = type == QMetaType::Int || type == QMetaType::LongLong;
            if (type == QMetaType::Double || extra.integral)
                extra.kind = RowSetColumn::Number;
            else if (type == QMetaType::QDate || type == QMetaType::QDateTime)
                extra.kind = RowSetColumn::Date;
            else if (type == QMetaType::Bool)
                extra.kind = RowSetColumn::Bool;
            // Column, flag and store are added together, so that one index fits all three lists.
            m_columns.append(extra);
            m_stored.push_back(false);
            addStore(extra.kind);
            c = int(m_columns.size()) - 1;
        }
        map[size_t(i)] = c;
        // Calculated columns are left out even when the query delivers them. The flags go to
        // RowSetWriter with the columns.
        m_stored[size_t(c)] = !m_columns.at(c).calculated;
    }
    pending->reader.setColumns(std::move(map));
    resolveFilterColumns();
    // Has to be set before reading: readRows() works on it, and newSlot() doubles the stores only
    // while it is there.
    m_pending = std::move(pending);
    // An error found in m_lastError after the reading is then sure to come from this query.
    clearFailure();
    try {
        readRows(m_incremental ? kFirstBatch : std::numeric_limits<int>::max());
    } catch (...) {
        // A DbError from next() is dealt with in readRows(); any other exception ends here. The
        // reset is closed before the exception goes on, since attached views wait for its end.
        m_pending.reset();
        endResetModel();
        throw;
    }
    // The filter text outlives a reload, so the new rows are filtered by it at once.
    computeVisible();
    endResetModel();
    Q_EMIT rowsReset();
    // The engine gave up part way: the caller shows why instead of a list that looks complete.
    if (!m_pending && !m_lastError.isEmpty())
        throw DbError(m_lastError);
    // fetchFinished() is emitted here when the first batch held all rows, otherwise by the
    // fetchChunk() that reaches the end.
    if (m_pending)
        m_fetchTimer->start();
    else
        Q_EMIT fetchFinished();
}

// Appends up to max rows to m_rows and the stores and returns how many. It tells the views nothing
// and leaves m_visible alone; that is up to start() and fetchChunk().
int RowSetModel::readRows(int max) {
    if (!m_pending)
        return 0;
    Pending &p = *m_pending;
    int n = 0;
    bool done = false;
    QString failure;
    // The end shows only when one more row is asked for. A query of exactly 1000 rows is therefore
    // still pending after the first batch, and the next chunk reads 0 rows and closes it.
    while (n < max) {
        try {
            if (!p.reader.next()) {
                done = true;
                break;
            }
        } catch (const DbError &e) {
            done = true;
            failure = e.message();
            break;
        }
        p.reader.read(m_stores, newSlot());
        // newSlot() has just raised m_slots, so the slot filled above is m_slots - 1.
        m_rows.push_back(Row{m_slots - 1, Unchanged});
        ++n;
    }
    if (done) {
        // Ends p as well, which must not be used below this line.
        m_pending.reset();
        m_fetchTimer->stop();
        trimStores();
        if (!failure.isEmpty()) {
            // The rows read so far stay; lastError() says the list is not complete.
            m_lastError = failure;
            qCWarning(lcDb) << "rows not read to the end:" << failure;
        }
    }
    if (n > 0)
        m_searchDirty = true;
    return n;
}

// Reads first and announces afterwards: only rows that pass the filter are inserted into the view,
// always behind those shown, so row numbers a caller already holds stay valid and m_visible stays
// in ascending order.
void RowSetModel::fetchChunk(int max) {
    if (!m_pending)
        return;
    const size_t first = m_rows.size();
    readRows(max);
    const bool filtered = !m_needle.isEmpty() && !m_filterColumns.empty();
    std::vector<int> shown;
    // New rows are checked one by one with searchText(), as the search buffer does not contain
    // them yet.
    for (size_t i = first; i < m_rows.size(); ++i)
        if (!filtered || searchText(m_rows[i].slot).contains(m_needle))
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

// Ends because fetchAll() destroys the model's Pending, whose destructor takes the model off the
// list.
void RowSetModel::finishAllReading() {
    while (!reading().empty())
        reading().back()->fetchAll();
}

// Emits the same signals as reading in chunks, fetchFinished() included, and the row count may
// grow. Methods that add a row or check a row number call it before they use rowCount().
void RowSetModel::fetchAll() {
    while (m_pending)
        fetchChunk(1 << 30);
}

// Gives up the rest of the query without fetchFinished(); the rows read so far stay.
void RowSetModel::stopFetching() {
    m_pending.reset();
    m_fetchTimer->stop();
}

bool RowSetModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && m_pending != nullptr;
}

// A view scrolled to its end gets the next chunk right away and need not wait for the timer.
void RowSetModel::fetchMore(const QModelIndex &parent) {
    if (!parent.isValid())
        fetchChunk(kChunk);
}

// Columns, filter and write-through settings stay; rows go with their unwritten edits.
void RowSetModel::clear() {
    stopFetching();
    beginResetModel();
    resetStorage();
    endResetModel();
    Q_EMIT rowsReset();
}

// --- values -----------------------------------------------------------------------------------

QVariant RowSetModel::value(int row, int column) const {
    // Gives an invalid QVariant for a bad row or column, so an unknown field reads like an empty
    // cell.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return {};
    // If the filter shows the rows 3 and 7 of m_rows, row 1 is m_visible[1] = 7, and the cell is
    // at m_rows[7].slot.
    return cell(m_rows[size_t(m_visible[size_t(row)])].slot, column);
}

QVariant RowSetModel::value(int row, const QString &field) const {
    return value(row, fieldIndex(field));
}

bool RowSetModel::setValue(int row, const QString &field, const QVariant &value) {
    return setValue(row, fieldIndex(field), value);
}

// Goes by the same checks as an edit in the grid, but raises no valueEdited() and does not look at
// readOnly.
bool RowSetModel::setValue(int row, int column, const QVariant &value) {
    return assign(row, column, value, false);
}

// Passes the numbers of the shown rows first to last, both included, without a QVariant for each
// cell. Nulls are left out, and rows of the query not read yet are not visited. visit must not
// change the model, whose store is held by reference here.
void RowSetModel::forEachNumber(int column, int first, int last,
                                const std::function<void(double)> &visit) const {
    if (column < 0 || column >= m_columns.size() ||
        m_columns.at(column).kind != RowSetColumn::Number)
        return;
    const ColumnStore &s = m_stores[size_t(column)];
    // Clamped at both ends, so a range reaching past the list is cut to it, and an empty one
    // visits nothing.
    last = std::min(last, rowCount() - 1);
    for (int r = std::max(first, 0); r <= last; ++r) {
        const double d = s.number(m_rows[size_t(m_visible[size_t(r)])].slot);
        if (!std::isnan(d))
            visit(d);
    }
}

// The text counterpart of forEachNumber(), with the same range rules; empty texts are left out.
// The views point into the store's own characters, so visit must copy what it wants to keep.
void RowSetModel::forEachText(int column, int first, int last,
                              const std::function<void(QAnyStringView)> &visit) const {
    if (column < 0 || column >= m_columns.size() ||
        m_columns.at(column).kind != RowSetColumn::Text)
        return;
    const ColumnStore &s = m_stores[size_t(column)];
    last = std::min(last, rowCount() - 1);
    for (int r = std::max(first, 0); r <= last; ++r) {
        // The length carries a flag: with kWideText set the characters are UTF-16, otherwise
        // Latin-1. The flag must be masked out to get the count, which is in characters, while
        // offset counts bytes.
        const ColumnStore::TextRef t = s.texts[m_rows[size_t(m_visible[size_t(r)])].slot];
        if (t.length == 0)
            continue;
        const char *at = s.chars.constData() + t.offset;
        if (t.length & ColumnStore::kWideText)
            visit(QStringView(reinterpret_cast<const QChar *>(at),
                              qsizetype(t.length & ~ColumnStore::kWideText)));
        else
            visit(QLatin1StringView(at, qsizetype(t.length)));
    }
}

// Keys are the field names in lower case, so look-ups must use lower case too. Hidden columns and
// null values are included.
QVariantMap RowSetModel::rowValues(int row) const {
    QVariantMap out;
    if (row < 0 || row >= rowCount())
        return out;
    const quint32 slot = m_rows[size_t(m_visible[size_t(row)])].slot;
    for (int c = 0; c < m_columns.size(); ++c)
        out.insert(m_columns.at(c).field.toLower(), cell(slot, c));
    return out;
}

// The one way to change a cell of a listed row, for code and operator alike. Returns false if the
// value is refused and nothing has changed, true if the cell now holds it, even when it did
// before.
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
    // An equal value raises no signal and leaves the row's state alone.
    if (sameValue(r.slot, column, v))
        return true;
    // The first change copies the whole row before the new value is stored. Inserted rows get no
    // copy, as the table has nothing to compare them with.
    if (r.state == Unchanged) {
        m_original.insert(r.slot, slotValues(r.slot));
        r.state = Updated;
    }
    store(r.slot, column, v);
    // A row changed back is no longer pending: 5 to 7 makes it Updated, 7 to 5 makes it Unchanged
    // again, and nothing is written for it.
    if (r.state == Updated && slotValues(r.slot) == m_original.value(r.slot)) {
        r.state = Unchanged;
        m_original.remove(r.slot);
    }
    if (std::find(m_filterColumns.begin(), m_filterColumns.end(), column) != m_filterColumns.end())
        m_searchDirty = true;
    // Slots called from here on may add or remove rows, so the reference r is not used any more.
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
    // Only edits by the operator raise this, so a handler may set other cells with setValue()
    // without being called again for them.
    if (byOperator)
        Q_EMIT valueEdited(row, col.field);
    Q_EMIT changed();
    return true;
}

// Adds an empty row with the defaults at the end and returns its number. It is shown even if it
// does not match the filter, until the filter is applied again.
int RowSetModel::appendRow() {
    // The rest of the query comes first, so that the new row stands behind all its rows.
    fetchAll();
    const quint32 slot = newSlot();
    // Filled in before the insertion is announced, so views see the defaults at once. Defaults for
    // unknown fields are passed over.
    for (auto d = m_appendDefaults.constBegin(); d != m_appendDefaults.constEnd(); ++d) {
        const int c = fieldIndex(d.key());
        if (c >= 0)
            store(slot, c, convert(m_columns.at(c).kind, d.value()));
    }
    m_searchDirty = true;
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back(Row{slot, Inserted});
    m_visible.push_back(int(m_rows.size()) - 1);
    endInsertRows();
    Q_EMIT rowAppended(row);
    Q_EMIT changed();
    return row;
}

// For adding many rows at once: a staged row has a slot but no entry in m_rows, so views,
// hasChanges() and save() do not know it before appendStaged(). Returns its place among the staged
// rows, not a row number.
int RowSetModel::stageRow() {
    // Needed for the first staged row only: a new query drops the staged rows, so while there are
    // some nothing is left to read.
    if (m_staged.empty())
        fetchAll();
    const quint32 slot = newSlot();
    for (auto d = m_appendDefaults.constBegin(); d != m_appendDefaults.constEnd(); ++d) {
        const int c = fieldIndex(d.key());
        if (c >= 0)
            store(slot, c, convert(m_columns.at(c).kind, d.value()));
    }
    m_staged.push_back(slot);
    return int(m_staged.size()) - 1;
}

bool RowSetModel::setStaged(int staged, int column, const QVariant &value) {
    if (staged < 0 || size_t(staged) >= m_staged.size() || column < 0 || column >= m_columns.size())
        return false;
    bool ok = true;
    const QVariant v = convert(m_columns.at(column).kind, value, &ok);
    if (!ok)
        return false;
    // No signal and no original values here, as no view shows the row yet.
    store(m_staged[size_t(staged)], column, v);
    return true;
}

// Spares the QVariant and the conversion of setStaged(). NaN and infinity are stored as no number.
bool RowSetModel::setStagedNumber(int staged, int column, double value) {
    if (staged < 0 || size_t(staged) >= m_staged.size() || column < 0 ||
        column >= m_columns.size() || m_columns.at(column).kind != RowSetColumn::Number)
        return false;
    m_stores[size_t(column)].setNumber(m_staged[size_t(staged)],
                                       std::isfinite(value) ? value : ColumnStore::kNoNumber);
    return true;
}

bool RowSetModel::setStagedText(int staged, int column, QStringView text) {
    if (staged < 0 || size_t(staged) >= m_staged.size() || column < 0 ||
        column >= m_columns.size() || m_columns.at(column).kind != RowSetColumn::Text)
        return false;
    m_stores[size_t(column)].setText(m_staged[size_t(staged)], text);
    return true;
}

int RowSetModel::appendStaged() {
    const int count = int(m_staged.size());
    if (count == 0)
        return 0;
    m_searchDirty = true;
    const int first = rowCount();
    // One insertion for the whole batch, and one changed() at the end; rowAppended() is not
    // emitted for these rows.
    beginInsertRows({}, first, first + count - 1);
    m_rows.reserve(m_rows.size() + m_staged.size());
    m_visible.reserve(m_visible.size() + m_staged.size());
    for (quint32 slot : m_staged) {
        m_rows.push_back(Row{slot, Inserted});
        m_visible.push_back(int(m_rows.size()) - 1);
    }
    m_staged.clear();
    endInsertRows();
    Q_EMIT changed();
    return count;
}

// With write-through the row is deleted from the table at once, and stays in the list if the
// database refuses; otherwise it is kept in m_deleted until save().
bool RowSetModel::removeRow(int row) {
    if (m_writeDb)
        fetchAll();  // no statement runs beside the open query
    if (row < 0 || row >= rowCount())
        return false;
    const int src = m_visible[size_t(row)];
    const Row r = m_rows[size_t(src)];
    // An inserted row was never written, so it simply disappears from the list.
    if (r.state != Inserted) {
        if (m_writeDb) {
            try {
                Transaction tx(*m_writeDb);
                writeDelete(throughWriter(), r);
                tx.commit();
            } catch (const DbError &e) {
                noteFailure(e, "deleted");
                return false;
            }
            m_original.remove(r.slot);
        } else {
            m_deleted.push_back(r);  // keeps its slot (and original values) for save()
        }
    }
    // The views are told only after the database has agreed, as a removal once begun cannot be
    // called off.
    beginRemoveRows({}, row, row);
    m_searchDirty = true;
    m_rows.erase(m_rows.begin() + src);
    m_visible.erase(m_visible.begin() + row);
    // m_visible holds indexes into m_rows, and those behind the removed row move down by one: {0,
    // 2, 5} without its second row becomes {0, 4}.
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

// A row is empty if each cell, in hidden columns too, is null or equal to its default. With a
// default of 1 for "qty", a row holding only that 1 is empty; with qty at 2 it is not.
bool RowSetModel::isEmptyRow(const Row &row) const {
    for (int c = 0; c < m_columns.size(); ++c) {
        const QVariant v = cell(row.slot, c);
        if (v.isNull())
            continue;
        bool found = false;
        for (auto d = m_appendDefaults.constBegin(); d != m_appendDefaults.constEnd(); ++d) {
            // Compared after conversion, since the cell holds the converted default.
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

// Empty inserted rows are not pending, so a blank line at the end of a grid neither counts as a
// change nor gets written.
bool RowSetModel::isPending(const Row &row) const {
    return row.state == Updated || (row.state == Inserted && !isEmptyRow(row));
}

bool RowSetModel::hasChanges() const {
    if (!m_deleted.empty())
        return true;
    for (const Row &r : m_rows)
        if (isPending(r))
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
    // An inserted row has no original value, so null is returned instead of what was typed.
    return r.state == Inserted ? QVariant() : keyValue(r, c);
}

// --- filter -----------------------------------------------------------------------------------

QString RowSetModel::searchText(quint32 slot) const {
    // Must build the same text per row as ensureSearchBuffer(), since both are searched for the
    // same needle.
    QString text;
    for (int c : m_filterColumns) {
        const QVariant v = cell(slot, c);
        if (!v.isNull()) {
            if (m_columns.at(c).kind == RowSetColumn::Text)
                text += v.toString();
            else
                text += formatValue(m_columns.at(c), v);
        }
        // Ends null fields too. "ab" and "cd" give "ab\ncd\n", in which "bc" is not found.
        text += u'\n';
    }
    return std::move(text).toLower();
}

// Puts the search texts of all rows into one string, rebuilt only after m_searchDirty was set;
// whatever changes m_rows or a filter column has to set it.
void RowSetModel::ensureSearchBuffer() {
    if (!m_searchDirty)
        return;
    m_searchBuffer.clear();
    m_searchOffsets.clear();
    // Row i reaches from offset i to offset i + 1, hence one entry more than rows. The rows "Ab"
    // and "C" give "ab\nc\n" with the offsets 0, 3 and 5.
    m_searchOffsets.reserve(m_rows.size() + 1);
    // The texts as they are, then lower case in one pass; where lower case changes a length
    // (a few letters outside Latin-1 do) each row is lowered on its own.
    bool plain = true;
    for (const Row &r : m_rows) {
        m_searchOffsets.push_back(m_searchBuffer.size());
        for (int c : m_filterColumns) {
            const ColumnStore &s = m_stores[size_t(c)];
            if (s.kind == RowSetColumn::Text) {
                s.appendText(m_searchBuffer, s.texts[r.slot]);
            } else {
                const QVariant v = cell(r.slot, c);
                if (!v.isNull())
                    m_searchBuffer.append(formatValue(m_columns.at(c), v));
            }
            m_searchBuffer.append(u'\n');
        }
    }
    m_searchOffsets.push_back(m_searchBuffer.size());
    QString lower = m_searchBuffer.toLower();
    // The offsets were taken before lowering and hold only if the length stays. U+0130, for one,
    // becomes two characters and would shift all rows behind it; then the offsets are taken anew,
    // row by row.
    if (lower.size() != m_searchBuffer.size())
        plain = false;
    if (plain) {
        m_searchBuffer = std::move(lower);
    } else {
        m_searchBuffer.clear();
        m_searchOffsets.clear();
        for (const Row &r : m_rows) {
            m_searchOffsets.push_back(m_searchBuffer.size());
            m_searchBuffer += searchText(r.slot);
        }
        m_searchOffsets.push_back(m_searchBuffer.size());
    }
    m_searchBuffer.squeeze();
    m_searchDirty = false;
}

// Fills m_visible with ascending indexes into m_rows. It sends no signals, so callers wrap it in a
// model reset.
void RowSetModel::computeVisible() {
    // The rows shown for a longer needle are among those shown now (typing on): only those are
    // searched again, as long as no row changed since they were found.
    const bool narrowing = !m_searchDirty && !m_shownNeedle.isEmpty() &&
                           m_needle.contains(m_shownNeedle) && !m_filterColumns.empty();
    // Whether the search can be narrowed is settled above, as it depends on the old needle and on
    // the dirty flag that ensureSearchBuffer() clears. Left empty, this tells the next call that
    // m_visible is no filter result.
    m_shownNeedle.clear();
    if (m_needle.isEmpty() || m_filterColumns.empty()) {
        m_visible.resize(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_visible[i] = int(i);
        return;
    }
    ensureSearchBuffer();
    m_shownNeedle = m_needle;
    const QStringView buffer(m_searchBuffer);
    const QStringView needle(m_needle);
    if (narrowing) {
        // From "a" to "ab" or "ba" only the rows already shown are looked at, each within its own
        // part of the buffer.
        std::erase_if(m_visible, [&](int row) {
            const qsizetype from = m_searchOffsets[size_t(row)];
            return buffer.sliced(from, m_searchOffsets[size_t(row) + 1] - from).indexOf(needle) <
                   0;
        });
        return;
    }
    m_visible.clear();
    // One pass over all rows: the needle's first character found by Qt's vectorised search, the
    // rest compared where it stands; a hit keeps its row and the scan goes on at the next row.
    // The '\n' after every field keeps a hit inside one field.
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    qsizetype pos = 0;
    size_t row = 0;
    const size_t rows = m_rows.size();
    while (row < rows) {
        pos = buffer.indexOf(first, pos);
        if (pos < 0)
            break;
        if (!buffer.sliced(pos + 1).startsWith(rest)) {
            // Only one character further, as the needle may begin right behind a false start.
            ++pos;
            continue;
        }
        // Finds the row of the hit by moving forward only. With the offsets 0, 3, 5, 8 and a hit
        // at 5, row goes from 1 to 2, since 5 <= 5 but 8 > 5. The last offset is the buffer's
        // size, so the loop stops in time.
        while (m_searchOffsets[row + 1] <= pos)
            ++row;
        m_visible.push_back(int(row));
        ++row;
        // Skipping the rest of the row keeps it from being listed twice.
        pos = row < rows ? m_searchOffsets[row] : buffer.size();
    }
}

void RowSetModel::setFilterFields(const QStringList &fields) {
    fetchAll();
    m_filterFields = fields;
    resolveFilterColumns();
    // The buffer still holds the texts of the former fields.
    m_searchDirty = true;
    applyFilter();
}

void RowSetModel::setFilterText(const QString &text) {
    fetchAll();
    m_filterText = text;
    // The search texts are lower case, so the needle must be too.
    m_needle = text.toLower();
    applyFilter();
}

void RowSetModel::applyFilter() {
    writePendingQuietly();  // the rows shown change: the cursor leaves the current row
    // Begun only after the write, which may read the query to its end and insert rows; an
    // insertion must not fall inside a reset.
    beginResetModel();
    computeVisible();
    endResetModel();
    Q_EMIT rowsReset();
}

int RowSetModel::visibleRow(int sourceRow) const {
    const auto it = std::find(m_visible.begin(), m_visible.end(), sourceRow);
    return it == m_visible.end() ? -1 : int(it - m_visible.begin());
}

// Adds up the rows the filter shows, not all rows. Nulls are left out, and an unknown field gives
// 0.
double RowSetModel::sum(const QString &field) const {
    const_cast<RowSetModel *>(this)->fetchAll();  // the rows of the query are part of the set
    const int c = fieldIndex(field);
    if (c < 0)
        return 0.0;
    const ColumnStore &s = m_stores[size_t(c)];
    // As long as the column is not exact, its amounts are whole hundredths: 0.10 and 0.20 are
    // added as 10 + 20 = 30 and give 0.3. The 64-bit total has room for any number of 32-bit
    // amounts a list can hold.
    if (s.kind == RowSetColumn::Number && !s.exact) {
        // Hundredths add up exactly.
        qint64 total = 0;
        for (int src : m_visible) {
            const qint32 h = s.hundredths[m_rows[size_t(src)].slot];
            if (h != ColumnStore::kNoHundredths)
                total += h;
        }
        return double(total) / 100.0;
    }
    // Neumaier's compensated sum: the rounding error of every addition is carried along, so
    // 100,000 amounts of two decimals add up to what they add up to on paper.
    double total = 0.0;
    double carry = 0.0;
    for (int src : m_visible) {
        const quint32 slot = m_rows[size_t(src)].slot;
        double v = 0.0;
        if (s.kind == RowSetColumn::Number) {
            v = s.number(slot);
            if (std::isnan(v))
                continue;
        } else {
            const QVariant x = cell(slot, c);
            if (x.isNull())
                continue;
            // Columns of other kinds go by QVariant's conversion: true counts as 1, text that is
            // no number as 0.
            v = x.toDouble();
        }
        const double t = total + v;
        // The smaller of the two loses its low digits in the addition, so the error is worked out
        // from the larger one. For 1, 1e100, 1, -1e100 total ends at 0 and carry at 2, and 2 is
        // returned.
        if (std::fabs(total) >= std::fabs(v))
            carry += (total - t) + v;
        else
            carry += (v - t) + total;
        total = t;
    }
    return total + carry;
}

// --- writing ----------------------------------------------------------------------------------

QVariant RowSetModel::keyValue(const Row &row, int column) const {
    // The value as it was read: an edited row has it in m_original, for others the cell itself
    // still holds it.
    const auto it = m_original.constFind(row.slot);
    return it == m_original.constEnd() ? cell(row.slot, column) : it->at(column);
}

void RowSetModel::writeRow(const RowSetWriter &writer, const Row &row) const {
    if (row.state == Inserted) {
        if (!isEmptyRow(row))
            writer.insert(slotValues(row.slot));
    } else if (row.state == Updated) {
        writer.update(slotValues(row.slot), m_original.value(row.slot));
    }
}

// An edited row is deleted by its values as read. If code A1 was changed to B2 and the row then
// deleted, the table still knows it as A1.
void RowSetModel::writeDelete(const RowSetWriter &writer, const Row &row) const {
    const auto it = m_original.constFind(row.slot);
    writer.remove(it == m_original.constEnd() ? slotValues(row.slot) : *it);
}

// Needs m_writeDb to be set; callers check that first.
RowSetWriter RowSetModel::throughWriter() const {
    return RowSetWriter(*m_writeDb, m_writeTable, m_writeKeys, m_columns, m_stored);
}

// Writes without a transaction of its own and leaves the rows pending. A caller with a wider
// transaction opens it before, and calls acceptChanges() after its commit.
void RowSetModel::writeChanges(Database &db, const QString &table,
                               const QStringList &keyFields) const {
    const_cast<RowSetModel *>(this)->fetchAll();  // no write beside the open query
    const RowSetWriter writer(db, table, keyFields, m_columns, m_stored);
    // Deletions go first, so that a new row can take over the key of a deleted one in the same
    // save.
    for (const Row &r : m_deleted)
        writeDelete(writer, r);
    for (const Row &r : m_rows)
        writeRow(writer, r);
}

void RowSetModel::markSaved(Row &row) {
    row.state = Unchanged;
    m_original.remove(row.slot);
}

// To be called only after the commit: it drops the original values, without which a changed row
// can no longer be told from an unchanged one.
void RowSetModel::acceptChanges() {
    for (const Row &r : m_deleted)
        m_original.remove(r.slot);
    m_deleted.clear();
    // Empty inserted rows were not written and stay Inserted; filled in later, they still have to
    // be inserted and not updated.
    for (Row &r : m_rows)
        if (!(r.state == Inserted && isEmptyRow(r)))
            markSaved(r);
}

// All or nothing: on a failure the rows stay pending with their original values, and the operator
// can mend them and save again.
bool RowSetModel::save(Database &db, const QString &table, const QStringList &keyFields) {
    fetchAll();
    clearFailure();
    try {
        Transaction tx(db);
        writeChanges(db, table, keyFields);
        tx.commit();
    } catch (const DbError &e) {
        noteFailure(e, "saved", table);
        return false;
    } catch (const std::exception &e) {
        // Other exceptions are wrapped, so that the failure is logged and kept for the caller in
        // the same way.
        noteFailure(DbError(QString::fromUtf8(e.what())), "saved", table);
        return false;
    }
    acceptChanges();
    return true;
}

// The database is not owned and has to outlive its use here; a null pointer switches write-through
// off.
void RowSetModel::setWriteThrough(Database *db, const QString &table,
                                  const QStringList &keyFields) {
    m_writeDb = db;
    m_writeTable = table;
    m_writeKeys = keyFields;
}

// True also means that there was nothing to write, be it for lack of write-through, a bad row
// number or a row that is not pending.
bool RowSetModel::postRow(int row) {
    fetchAll();
    if (!m_writeDb || row < 0 || row >= rowCount())
        return true;
    // Taken after fetchAll(), which may move m_rows in memory.
    Row &r = m_rows[size_t(m_visible[size_t(row)])];
    if (!isPending(r))
        return true;
    clearFailure();
    try {
        Transaction tx(*m_writeDb);
        writeRow(throughWriter(), r);
        tx.commit();
    } catch (const DbError &e) {
        noteFailure(e, "written");
        return false;
    }
    markSaved(r);
    return true;
}

// Writes every pending row in one transaction; on a refusal *refusedRow is the row (as shown,
// -1 when hidden by the filter) whose statement failed, and nothing is written.
bool RowSetModel::writePending(int *refusedRow) {
    *refusedRow = -1;
    if (!m_writeDb)
        return true;
    // Only rows read so far can have changed; the rest of the query is read before anything is
    // written (no statement runs beside the open query).
    std::vector<size_t> pending;
    // Indexes, not references: the fetchAll() below may move the rows in memory but only adds
    // behind them.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (isPending(m_rows[i]))
            pending.push_back(i);
    if (pending.empty())
        return true;
    fetchAll();
    clearFailure();
    size_t current = pending.front();
    try {
        Transaction tx(*m_writeDb);
        const RowSetWriter writer = throughWriter();
        for (size_t i : pending) {
            // Remembers the row being written for the error report. If the commit itself fails, it
            // is the last one.
            current = i;
            writeRow(writer, m_rows[i]);
        }
        tx.commit();
    } catch (const DbError &e) {
        noteFailure(e, "written");
        *refusedRow = visibleRow(int(current));
        return false;
    }
    // Only after the commit, so a refusal leaves the rows before the refused one pending as well.
    for (size_t i : pending)
        markSaved(m_rows[i]);
    return true;
}

bool RowSetModel::postAllRows() {
    int refused = -1;
    return writePending(&refused);
}

// Like postAllRows(), but a refusal is also announced by rowRefused(), with the row and a text for
// the operator. The row is -1 if the filter hides it.
bool RowSetModel::submit() {
    int refused = -1;
    if (writePending(&refused))
        return true;
    Q_EMIT rowRefused(refused, refusalText());
    return false;
}

// Keeps the message and whether it was a duplicate key, from which refusalText() makes its text.
// Without a table name the log gives the write-through table.
void RowSetModel::noteFailure(const DbError &e, const char *what, const QString &table) {
    m_lastError = e.message();
    m_lastDuplicate = e.isDuplicateKey();
    qCWarning(lcDb).noquote() << "rows of" << (table.isEmpty() ? m_writeTable : table) << "not"
                              << what << "(" << e.code() << "):" << m_lastError;
}

QString RowSetModel::duplicateKeyText() {
    return u"编码存在重复无法保存，请删除重复后重试"_s;
}

QString RowSetModel::refusalText() const {
    if (m_lastDuplicate)
        return duplicateKeyText();
    return withReason(u"当前行未能保存！"_s, m_lastError);
}

void RowSetModel::writePendingQuietly() {
    // Before the rows shown change; a refusal (logged) leaves the rows pending for Save.
    if (!m_writeDb || m_rows.empty())
        return;
    int refused = -1;
    writePending(&refused);
}

// --- QAbstractTableModel ----------------------------------------------------------------------

int RowSetModel::rowCount(const QModelIndex &parent) const {
    // A table has no child rows, so a valid parent counts 0; the same goes for the columns below.
    return parent.isValid() ? 0 : rowCount();
}

int RowSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    const RowSetColumn &col = m_columns.at(index.column());
    switch (role) {
        case Qt::DisplayRole:
            // Bool cells show a check box and no text beside it.
            if (col.kind == RowSetColumn::Bool)
                return {};
            return formatValue(col, value(index.row(), index.column()));
        case Qt::EditRole:
        case RawValueRole:
            return value(index.row(), index.column());
        case Qt::CheckStateRole:
            // A null is shown as unchecked.
            if (col.kind == RowSetColumn::Bool)
                return value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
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
    // Read-only columns are stopped here, through flags(); assign() itself does not check them.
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
    // Bool cells are switched by their check box and open no editor.
    return f | (c.kind == RowSetColumn::Bool ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

}  // namespace qimora
