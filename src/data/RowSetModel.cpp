#include "data/RowSetModel.h"

#include "data/Database.h"
#include "data/RowReader.h"
#include "data/Schema.h"

#include "core/FigureText.h"
#include "core/Log.h"
#include "core/Outcome.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTimer>

#include <sqlite3.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
constexpr int kFirstBatch = 1000;  // rows read by load() itself
constexpr int kChunk = 5000;       // rows read per idle turn afterwards
constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();
const double kNoNumber = std::numeric_limits<double>::quiet_NaN();
constexpr qint32 kNoHundredths = std::numeric_limits<qint32>::min();
constexpr size_t kRecentTexts = 256;  // a power of two
// A column shares texts while at least one in this many of its first kProbe texts was shared.
constexpr quint32 kProbe = 4096;
constexpr quint32 kShareRate = 16;

// v as a whole number of hundredths that reads back as exactly v, or kNoHundredths.
qint32 hundredthsOf(double v) {
    const double scaled = std::nearbyint(v * 100.0);
    if (!(std::abs(scaled) < 2147483647.0))
        return kNoHundredths;
    const auto h = qint32(scaled);
    return double(h) / 100.0 == v ? h : kNoHundredths;
}

bool isLatin1(QStringView text) {
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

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
    resetStorage();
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

// --- storage ----------------------------------------------------------------------------------

void RowSetModel::resetStorage() {
    m_rows.clear();
    m_staged.clear();
    m_deleted.clear();
    m_original.clear();
    m_visible.clear();
    m_stores.clear();
    m_slots = 0;
    m_capacity = 0;
    for (const RowSetColumn &c : std::as_const(m_columns))
        addStore(c.kind);
    m_searchDirty = true;
    m_searchBuffer.clear();
    m_searchBuffer.squeeze();
    m_searchOffsets.clear();
    m_searchOffsets.shrink_to_fit();
}

void RowSetModel::Store::resize(quint32 capacity) {
    switch (kind) {
        case RowSetColumn::Number:
            if (exact)
                numbers.resize(capacity, kNoNumber);
            else
                hundredths.resize(capacity, kNoHundredths);
            break;
        case RowSetColumn::Date:
            days.resize(capacity, kNoDay);
            break;
        case RowSetColumn::Bool:
            flags.resize(capacity, qint8(-1));
            break;
        case RowSetColumn::Text:
            texts.resize(capacity, TextRef{});
            break;
    }
}

void RowSetModel::Store::shrink() {
    hundredths.shrink_to_fit();
    numbers.shrink_to_fit();
    days.shrink_to_fit();
    flags.shrink_to_fit();
    texts.shrink_to_fit();
    chars.squeeze();
}

double RowSetModel::Store::number(quint32 slot) const {
    if (exact)
        return numbers[slot];
    const qint32 h = hundredths[slot];
    return h == kNoHundredths ? kNoNumber : double(h) / 100.0;
}

void RowSetModel::Store::setNumber(quint32 slot, double value) {
    if (exact) {
        numbers[slot] = value;
        return;
    }
    const qint32 h = std::isnan(value) ? kNoHundredths : hundredthsOf(value);
    if (h != kNoHundredths || std::isnan(value)) {
        hundredths[slot] = h;
        return;
    }
    // The first value that is no whole number of hundredths: the column holds doubles from now.
    numbers.resize(hundredths.size());
    for (size_t i = 0; i < hundredths.size(); ++i)
        numbers[i] = hundredths[i] == kNoHundredths ? kNoNumber : double(hundredths[i]) / 100.0;
    hundredths = {};
    exact = true;
    numbers[slot] = value;
}

QString RowSetModel::Store::text(TextRef t) const {
    const char *at = chars.constData() + t.offset;
    if (t.length & kWideText)
        return QString(reinterpret_cast<const QChar *>(at), qsizetype(t.length & ~kWideText));
    return QString::fromLatin1(at, qsizetype(t.length));
}

void RowSetModel::Store::appendText(QString &to, TextRef t) const {
    const char *at = chars.constData() + t.offset;
    if (t.length & kWideText)
        to.append(QStringView(reinterpret_cast<const QChar *>(at), qsizetype(t.length & ~kWideText)));
    else
        to.append(QLatin1StringView(at, qsizetype(t.length)));
}

void RowSetModel::Store::setText(quint32 slot, QStringView text) {
    if (text.isEmpty()) {
        texts[slot] = TextRef{};
        return;
    }
    const qsizetype at = chars.size();
    if (isLatin1(text)) {
        chars.resize(at + text.size());
        char *out = chars.data() + at;
        for (QChar c : text)
            *out++ = char(c.unicode());
        keepText(slot, at, quint32(text.size()));
        return;
    }
    const qsizetype even = at + (at & 1);
    chars.resize(even + text.size() * 2);
    memcpy(chars.data() + even, text.data(), size_t(text.size()) * 2);
    keepText(slot, even, quint32(text.size()) | kWideText);
}

void RowSetModel::Store::keepText(quint32 slot, qsizetype at, quint32 length) {
    const QByteArrayView bytes(chars.constData() + at, chars.size() - at);
    const auto same = [&](TextRef t) {
        return t.length == length &&
               memcmp(chars.constData() + t.offset, bytes.data(), size_t(bytes.size())) == 0;
    };
    // A run of one value (rows in order of it) and, while a column repeats itself (a unit, a
    // category, a maker), any of its recent values.
    if (slot > 0 && same(texts[slot - 1])) {
        texts[slot] = texts[slot - 1];
        chars.truncate(at);
        return;
    }
    const TextRef fresh{quint32(at), length};
    if (lookups < kProbe || shared * kShareRate >= lookups) {
        if (recent.empty())
            recent.resize(kRecentTexts);
        TextRef &entry = recent[qHash(bytes) & (kRecentTexts - 1)];
        if (lookups < std::numeric_limits<quint32>::max())
            ++lookups;
        if (entry.length != 0 && same(entry)) {
            ++shared;
            texts[slot] = entry;
            chars.truncate(at);
            return;
        }
        entry = fresh;
    } else if (!recent.empty()) {
        recent = {};  // texts of this column hardly repeat
    }
    texts[slot] = fresh;
}

void RowSetModel::addStore(RowSetColumn::Kind kind) {
    Store s;
    s.kind = kind;
    s.resize(m_capacity);
    m_stores.push_back(std::move(s));
}

// Every store holds m_capacity slots, those past m_slots null; they grow geometrically, so a
// new slot is one increment most of the time.
void RowSetModel::resizeStores(quint32 capacity) {
    for (Store &s : m_stores)
        s.resize(capacity);
    m_capacity = capacity;
}

quint32 RowSetModel::newSlot() {
    if (m_slots == m_capacity) {
        // Doubling while a query is read; rows the operator appends to a loaded list take an
        // eighth more at a time.
        const quint32 step = m_pending ? m_capacity : m_capacity / 8;
        resizeStores(m_capacity + std::max<quint32>(256, step));
    }
    return m_slots++;
}

// After the last row of a query: the stores give back what they hold beyond the rows.
void RowSetModel::trimStores() {
    resizeStores(m_slots);
    for (Store &s : m_stores)
        s.shrink();
    m_rows.shrink_to_fit();
}

QVariant RowSetModel::cell(quint32 slot, int column) const {
    const Store &s = m_stores[size_t(column)];
    switch (s.kind) {
        case RowSetColumn::Number: {
            const double d = s.number(slot);
            return std::isnan(d) ? QVariant() : QVariant(d);
        }
        case RowSetColumn::Date: {
            const qint32 day = s.days[slot];
            return day == kNoDay ? QVariant() : QVariant(QDate::fromJulianDay(day));
        }
        case RowSetColumn::Bool: {
            const qint8 f = s.flags[slot];
            return f < 0 ? QVariant() : QVariant(f != 0);
        }
        case RowSetColumn::Text: {
            const TextRef t = s.texts[slot];
            if (t.length == 0)
                return {};
            return s.text(t);
        }
    }
    return {};
}

// value has been converted to the column's kind already.
void RowSetModel::store(quint32 slot, int column, const QVariant &value) {
    Store &s = m_stores[size_t(column)];
    const bool null = !value.isValid() || value.isNull();
    switch (s.kind) {
        case RowSetColumn::Number:
            s.setNumber(slot, null ? kNoNumber : value.toDouble());
            return;
        case RowSetColumn::Date:
            s.days[slot] = null ? kNoDay : qint32(value.toDate().toJulianDay());
            return;
        case RowSetColumn::Bool:
            s.flags[slot] = null ? qint8(-1) : qint8(value.toBool() ? 1 : 0);
            return;
        case RowSetColumn::Text: {
            if (null) {
                s.texts[slot] = TextRef{};
                return;
            }
            s.setText(slot, value.toString());
            return;
        }
    }
}

QVariantList RowSetModel::slotValues(quint32 slot) const {
    QVariantList out;
    out.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        out.append(cell(slot, c));
    return out;
}

bool RowSetModel::sameValue(quint32 slot, int column, const QVariant &value) const {
    const QVariant now = cell(slot, column);
    return now == value && now.isNull() == value.isNull();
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
//
// On SQLite the rows after the first are read from the statement itself (RowReader): QtSql would
// make a QVariant of every value of every row, which costs more than SQLite's own reading; here
// numbers go straight into their column and texts are decoded from UTF-8 into the column's buffer.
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
    Pending(RowSetModel *model, Database &db, const QString &sql, const QVariantList &values)
        : owner(model), reader(db, sql, values) {
        reading().push_back(owner);
    }
    ~Pending() { std::erase(reading(), owner); }
    Q_DISABLE_COPY_MOVE(Pending)
    RowSetModel *owner;
    RowReader reader;
    std::vector<int> map;  // query field -> column
    QStringDecoder utf8{QStringDecoder::Utf8};
};

void RowSetModel::load(Database &db, const QString &sql, const QVariantList &values) {
    // A write-through list writes what the operator typed before its rows are replaced; a row
    // the database refuses keeps the list as it is, so that it can be mended or deleted.
    int refused = -1;
    if (!writePending(&refused))
        throw DbError(withReason(u"有一行未能保存，列表没有重新读取！"_s, refusalText()),
                      m_lastDuplicate ? u"23505"_s : QString());
    stopFetching();
    auto pending = std::make_unique<Pending>(this, db, sql, values);
    const QSqlRecord record = pending->reader.query().record();

    beginResetModel();
    m_stored.assign(size_t(m_columns.size()), false);
    resetStorage();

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
            addStore(extra.kind);
            c = int(m_columns.size()) - 1;
        }
        pending->map[size_t(i)] = c;
        m_stored[size_t(c)] = !m_columns.at(c).calculated;
    }
    resolveFilterColumns();
    m_pending = std::move(pending);
    clearFailure();
    try {
        readRows(m_incremental ? kFirstBatch : std::numeric_limits<int>::max());
    } catch (...) {
        m_pending.reset();
        endResetModel();
        throw;
    }
    computeVisible();
    endResetModel();
    Q_EMIT rowsReset();
    // The engine gave up part way: the caller shows why instead of a list that looks complete.
    if (!m_pending && !m_lastError.isEmpty())
        throw DbError(m_lastError);
    if (m_pending)
        m_fetchTimer->start();
    else
        Q_EMIT fetchFinished();
}

void RowSetModel::readQtRow(quint32 slot) {
    const QSqlQuery &q = m_pending->reader.query();
    const int fields = int(m_pending->map.size());
    for (int i = 0; i < fields; ++i) {
        const int c = m_pending->map[size_t(i)];
        const QVariant v = q.value(i);
        Store &s = m_stores[size_t(c)];
        // The common cases without a converted copy: a double, a text. A server's null comes
        // typed, holding 0.
        if (s.kind == RowSetColumn::Number && v.typeId() == QMetaType::Double && !v.isNull()) {
            const double d = *static_cast<const double *>(v.constData());
            s.setNumber(slot, std::isfinite(d) ? d : kNoNumber);
        } else if (s.kind == RowSetColumn::Text && v.typeId() == QMetaType::QString) {
            store(slot, c, v);
        } else {
            store(slot, c, convert(s.kind, v));
        }
    }
}

void RowSetModel::readSqliteRow(quint32 slot, sqlite3_stmt *stmt) {
    const int fields = int(m_pending->map.size());
    for (int i = 0; i < fields; ++i) {
        const int c = m_pending->map[size_t(i)];
        Store &s = m_stores[size_t(c)];
        const int type = sqlite3_column_type(stmt, i);
        if (type == SQLITE_NULL)
            continue;  // a new slot is null already
        if (s.kind == RowSetColumn::Number && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            const double d = sqlite3_column_double(stmt, i);
            s.setNumber(slot, std::isfinite(d) ? d : kNoNumber);
            continue;
        }
        if (s.kind == RowSetColumn::Text && type == SQLITE_TEXT) {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            const int length = sqlite3_column_bytes(stmt, i);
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
            QChar *end = m_pending->utf8.appendToBuffer(start, QByteArrayView(bytes, length));
            const auto units = quint32(end - start);
            s.chars.resize(even + 2 * qsizetype(units));
            s.keepText(slot, even, units | kWideText);
            continue;
        }
        // Anything else as QtSql would hand it over, then converted to the column's kind.
        QVariant v;
        switch (type) {
            case SQLITE_INTEGER:
                v = qlonglong(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(stmt, i);
                break;
            case SQLITE_BLOB:
                v = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                               sqlite3_column_bytes(stmt, i));
                break;
            default:
                v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                      sqlite3_column_bytes(stmt, i));
                break;
        }
        store(slot, c, convert(s.kind, v));
    }
}

int RowSetModel::readRows(int max) {
    if (!m_pending)
        return 0;
    Pending &p = *m_pending;
    int n = 0;
    bool done = false;
    QString failure;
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
        if (sqlite3_stmt *stmt = p.reader.statement())
            readSqliteRow(newSlot(), stmt);
        else
            readQtRow(newSlot());
        m_rows.push_back(Row{m_slots - 1, Unchanged});
        ++n;
    }
    if (done) {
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

void RowSetModel::fetchChunk(int max) {
    if (!m_pending)
        return;
    const size_t first = m_rows.size();
    readRows(max);
    const bool filtered = !m_needle.isEmpty() && !m_filterColumns.empty();
    std::vector<int> shown;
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

void RowSetModel::finishAllReading() {
    while (!reading().empty())
        reading().back()->fetchAll();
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
    resetStorage();
    endResetModel();
    Q_EMIT rowsReset();
}

// --- values -----------------------------------------------------------------------------------

QVariant RowSetModel::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return {};
    return cell(m_rows[size_t(m_visible[size_t(row)])].slot, column);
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
    const quint32 slot = m_rows[size_t(m_visible[size_t(row)])].slot;
    for (int c = 0; c < m_columns.size(); ++c)
        out.insert(m_columns.at(c).field.toLower(), cell(slot, c));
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
    if (sameValue(r.slot, column, v))
        return true;
    if (r.state == Unchanged) {
        m_original.insert(r.slot, slotValues(r.slot));
        r.state = Updated;
    }
    store(r.slot, column, v);
    if (r.state == Updated && slotValues(r.slot) == m_original.value(r.slot)) {
        r.state = Unchanged;
        m_original.remove(r.slot);
    }
    if (std::find(m_filterColumns.begin(), m_filterColumns.end(), column) != m_filterColumns.end())
        m_searchDirty = true;
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
    if (byOperator)
        Q_EMIT valueEdited(row, col.field);
    Q_EMIT changed();
    return true;
}

int RowSetModel::appendRow() {
    fetchAll();
    const quint32 slot = newSlot();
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

int RowSetModel::stageRow() {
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
    store(m_staged[size_t(staged)], column, v);
    return true;
}

int RowSetModel::appendStaged() {
    const int count = int(m_staged.size());
    if (count == 0)
        return 0;
    m_searchDirty = true;
    const int first = rowCount();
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

bool RowSetModel::removeRow(int row) {
    if (m_writeDb)
        fetchAll();  // no statement runs beside the open query
    if (row < 0 || row >= rowCount())
        return false;
    const int src = m_visible[size_t(row)];
    const Row r = m_rows[size_t(src)];
    if (r.state != Inserted) {
        if (m_writeDb) {
            try {
                Transaction tx(*m_writeDb);
                writeDelete(*m_writeDb, m_writeTable, m_writeKeys, r);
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
    for (int c = 0; c < m_columns.size(); ++c) {
        const QVariant v = cell(row.slot, c);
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
    return r.state == Inserted ? QVariant() : keyValue(r, c);
}

// --- filter -----------------------------------------------------------------------------------

QString RowSetModel::searchText(quint32 slot) const {
    QString text;
    for (int c : m_filterColumns) {
        const QVariant v = cell(slot, c);
        if (!v.isNull()) {
            if (m_columns.at(c).kind == RowSetColumn::Text)
                text += v.toString();
            else
                text += formatValue(m_columns.at(c), v);
        }
        text += u'\n';
    }
    return std::move(text).toLower();
}

void RowSetModel::ensureSearchBuffer() {
    if (!m_searchDirty)
        return;
    m_searchBuffer.clear();
    m_searchOffsets.clear();
    m_searchOffsets.reserve(m_rows.size() + 1);
    // The texts as they are, then lower case in one pass; where lower case changes a length
    // (a few letters outside Latin-1 do) each row is lowered on its own.
    bool plain = true;
    for (const Row &r : m_rows) {
        m_searchOffsets.push_back(m_searchBuffer.size());
        for (int c : m_filterColumns) {
            const Store &s = m_stores[size_t(c)];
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

void RowSetModel::computeVisible() {
    // The rows shown for a longer needle are among those shown now (typing on): only those are
    // searched again, as long as no row changed since they were found.
    const bool narrowing = !m_searchDirty && !m_shownNeedle.isEmpty() &&
                           m_needle.contains(m_shownNeedle) && !m_filterColumns.empty();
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
            ++pos;
            continue;
        }
        while (m_searchOffsets[row + 1] <= pos)
            ++row;
        m_visible.push_back(int(row));
        ++row;
        pos = row < rows ? m_searchOffsets[row] : buffer.size();
    }
}

void RowSetModel::setFilterFields(const QStringList &fields) {
    fetchAll();
    m_filterFields = fields;
    resolveFilterColumns();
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
    writePendingQuietly();  // the rows shown change: the cursor leaves the current row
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
    const Store &s = m_stores[size_t(c)];
    if (s.kind == RowSetColumn::Number && !s.exact) {
        // Hundredths add up exactly.
        qint64 total = 0;
        for (int src : m_visible) {
            const qint32 h = s.hundredths[m_rows[size_t(src)].slot];
            if (h != kNoHundredths)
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
            v = x.toDouble();
        }
        const double t = total + v;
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
    const auto it = m_original.constFind(row.slot);
    return it == m_original.constEnd() ? cell(row.slot, column) : it->at(column);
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

// A code that is a table's key and compared without regard to case (articles, customers,
// suppliers, employees, categories ...) may not differ from another row's only in case: every
// look-up would find one of the two. Checked for a new row and a changed code.
void RowSetModel::refuseCaselessTwin(Database &db, const QString &table, const QStringList &keys,
                                     const Row &row) const {
    const TableDef *def = Schema::table(table);
    if (!def || keys.size() != 1 || def->key.compare(keys.first(), Qt::CaseInsensitive) != 0 ||
        !def->caseless.contains(def->key, Qt::CaseInsensitive))
        return;
    const int c = fieldIndex(def->key);
    if (c < 0)
        return;
    const QVariant code = cell(row.slot, c);
    if (code.isNull())
        return;
    QString sql = u"select "_s + def->key + u" from "_s + table + u" where "_s +
                  db.dialect().caselessEquals(def->key) + u" and "_s + def->key + u"<>?"_s;
    QVariantList values{code, code};
    if (row.state == Updated) {
        const QVariant was = keyValue(row, c);
        if (was == code)
            return;
        // The row itself, stored under its old spelling ("a1" respelt "A1"), is no twin.
        sql += u" and "_s + def->key + u"<>?"_s;
        values << was;
    }
    const QVariant twin = db.scalar(sql, values);
    if (twin.isValid() && !twin.isNull())
        throw DbError(
            u"编码“%1”与已有的编码“%2”只有大小写不同"_s.arg(code.toString(), twin.toString()),
            u"23505"_s);
}

void RowSetModel::writeRow(Database &db, const QString &table, const QStringList &keys,
                           const Row &row) const {
    if (row.state == Inserted || row.state == Updated)
        refuseCaselessTwin(db, table, keys, row);
    if (row.state == Inserted) {
        if (isEmptyRow(row))
            return;
        QStringList names;
        QStringList marks;
        QVariantList bound;
        for (int c = 0; c < m_columns.size(); ++c) {
            const QVariant v = cell(row.slot, c);
            if (!m_stored[size_t(c)] || v.isNull())
                continue;
            names << m_columns.at(c).field;
            marks << u"?"_s;
            bound << v;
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
    const QVariantList was = m_original.value(row.slot);
    QStringList sets;
    QVariantList bound;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_stored[size_t(c)])
            continue;
        const QVariant now = cell(row.slot, c);
        const QVariant before = c < was.size() ? was.at(c) : QVariant();
        if (now == before && now.isNull() == before.isNull())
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
    m_original.remove(row.slot);
}

void RowSetModel::acceptChanges() {
    for (const Row &r : m_deleted)
        m_original.remove(r.slot);
    m_deleted.clear();
    for (Row &r : m_rows)
        if (!(r.state == Inserted && isEmptyRow(r)))
            markSaved(r);
}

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
        noteFailure(DbError(QString::fromUtf8(e.what())), "saved", table);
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
    if (!isPending(r))
        return true;
    clearFailure();
    try {
        Transaction tx(*m_writeDb);
        writeRow(*m_writeDb, m_writeTable, m_writeKeys, r);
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
        for (size_t i : pending) {
            current = i;
            writeRow(*m_writeDb, m_writeTable, m_writeKeys, m_rows[i]);
        }
        tx.commit();
    } catch (const DbError &e) {
        noteFailure(e, "written");
        *refusedRow = visibleRow(int(current));
        return false;
    }
    for (size_t i : pending)
        markSaved(m_rows[i]);
    return true;
}

bool RowSetModel::postAllRows() {
    int refused = -1;
    return writePending(&refused);
}

bool RowSetModel::submit() {
    int refused = -1;
    if (writePending(&refused))
        return true;
    Q_EMIT rowRefused(refused, refusalText());
    return false;
}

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
            if (col.kind == RowSetColumn::Bool)
                return {};
            return formatValue(col, value(index.row(), index.column()));
        case Qt::EditRole:
        case RawValueRole:
            return value(index.row(), index.column());
        case Qt::CheckStateRole:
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
