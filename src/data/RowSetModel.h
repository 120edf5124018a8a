#pragma once

#include "data/ColumnStore.h"
#include "data/RowSetColumn.h"

#include <QAbstractTableModel>
#include <QAnyStringView>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace qimora {

class Database;
class DbError;
struct GroupedRows;
class RowSetWriter;

// The editable row set a window holds until it is saved: rows loaded from a query, typed
// columns, appended/edited/deleted rows tracked against what was loaded, a client-side
// contains-filter and exact sums over the rows the filter keeps.
//
// Row numbers of every function (and of the Qt model interface) count the rows as shown, i.e.
// after the filter. Qt::DisplayRole gives the formatted text ("#0.00"), Qt::EditRole and
// RawValueRole the raw value (double, QDate, bool, QString or null); Bool columns also answer
// Qt::CheckStateRole.
//
// Two ways of reaching the database:
// - held (default): changes stay in the rows until save() writes all of them in one transaction;
// - write-through (setWriteThrough): changed and new rows are written by submit(), which a view
//   calls when the operator leaves a row or commits an edit (Qt's idiom, as QSqlTableModel's
//   OnRowChange strategy), a deletion at once. A refused row stays pending and rowRefused() says
//   which and why, until it is mended or deleted: load() writes the pending rows first and
//   refuses (throws, every row kept) while one is refused; a change of the filter writes them
//   too and keeps a refused one pending. save() still writes whatever is pending, in one
//   transaction.
//
// Rows are held by column (ColumnStore: numbers as hundredths, dates as day numbers, texts end to
// end in one buffer), so a list of articles takes about two hundred bytes a row. A query's rows
// are read into the stores by RowSetReader; the tracked changes are written by RowSetWriter.
// Sums over a column are compensated (Neumaier), so a footer over many rows is exact to the cent.
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Roles { RawValueRole = Qt::UserRole + 1 };
    enum RowState { Unchanged, Inserted, Updated };

    explicit RowSetModel(QObject *parent = nullptr);
    ~RowSetModel() override;
    Q_DISABLE_COPY_MOVE(RowSetModel)

    // --- columns --------------------------------------------------------------------------
    // Column definitions, in display order. Call before load(); drops the rows. Query fields not
    // defined here are appended by load() as hidden text columns (so "select *" keeps them).
    void setColumns(const QList<RowSetColumn> &columns);
    const QList<RowSetColumn> &columns() const { return m_columns; }
    const RowSetColumn &column(int index) const { return m_columns.at(index); }
    int fieldIndex(const QString &field) const;  // -1 when absent; case-insensitive
    QString fieldName(int column) const { return m_columns.at(column).field; }

    // --- loading ----------------------------------------------------------------------------
    // Replaces the rows by the result of the query (values bound to its '?'). Throws DbError,
    // also when the engine fails part way through the rows (those read so far stay).
    // Tracked changes are dropped (write-through: written first; a refusal throws and keeps
    // every row); the filter text stays applied. Every row is read before load() returns,
    // unless incremental loading is on.
    void load(Database &db, const QString &sql, const QVariantList &values = {});
    // load() of the rows of `select` (a query without "order by") in order of keyField, a
    // column whose values are unique and never null (a code). On a server the rows come in
    // pages of the key's order (RowSetReader), so the first screen is there at once.
    void loadByKey(Database &db, const QString &select, const QVariantList &values,
                   const QString &keyField);
    // load() of rows in groups (document lines by document): on a server in pages of groups
    // (RowSetReader), so the first screen does not wait for the order of every row.
    void loadGrouped(Database &db, const GroupedRows &rows);
    // Incremental loading (long master lists): load() reads the first 1,000 rows, the rest come
    // in chunks while the event loop is idle (or when the grid scrolls to them); fetchFinished()
    // says when all are in. Everything that needs all rows (sum, filter, append, save,
    // write-through, totalRowCount, export) reads the rest first; rowCount() counts the rows read
    // so far, so call fetchAll() before walking the rows.
    void setIncrementalLoading(bool on) { m_incremental = on; }
    bool incrementalLoading() const { return m_incremental; }
    // Reads the rest of the loaded query now.
    void fetchAll();
    // Reads every row set still reading to its end (before the account set file is copied,
    // compacted or replaced: an open statement would stop that).
    static void finishAllReading();
    bool isFetching() const { return m_pending != nullptr; }
    // Drops every row and change (the columns stay).
    void clear();

    // --- rows and values ----------------------------------------------------------------------
    int rowCount() const { return int(m_visible.size()); }
    int totalRowCount() {  // ignoring the filter; reads the rest of the query first
        fetchAll();
        return int(m_rows.size());
    }
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int column) const;
    // Sets a value from code: converted to the column's kind; no valueEdited signal.
    // Returns false for an unknown field, a bad row or a value that does not convert.
    bool setValue(int row, const QString &field, const QVariant &value);
    bool setValue(int row, int column, const QVariant &value);
    // All values of a row keyed by lower-case field name.
    QVariantMap rowValues(int row) const;
    // The values of a column in the shown rows first … last straight from its store, without a
    // QVariant each (a grid sizing its columns over every row): each number that is not null, or
    // each text that is not empty, as its Latin-1 or UTF-16 characters (valid during the call).
    // A column of another kind visits nothing.
    void forEachNumber(int column, int first, int last,
                       const std::function<void(double)> &visit) const;
    void forEachText(int column, int first, int last,
                     const std::function<void(QAnyStringView)> &visit) const;

    // Appends an empty row at the end (never in the middle); returns its row number. It stays
    // shown until the filter changes. The row starts with the append defaults.
    int appendRow();
    // Values every appended row starts with (keyed by field). A row holding nothing but these is
    // still empty: never written, not a change.
    void setAppendDefaults(const QVariantMap &defaults) { m_appendDefaults = defaults; }
    QVariantMap appendDefaults() const { return m_appendDefaults; }
    // Appends many rows with one notification (a generated document): stageRow() makes a row
    // that is not shown yet, starting with the append defaults, and returns its handle for
    // setStaged(); appendStaged() adds every staged row at the end, in order, with one
    // rowsInserted and one changed() (no rowAppended), and returns how many it added.
    int stageRow();
    // Sets a value of a staged row by column index, converted to the column's kind.
    bool setStaged(int staged, int column, const QVariant &value);
    // The same without a QVariant, for code that stages many rows: a number (NaN: null) into a
    // number column, a text (empty: null) into a text column; false for a column of another kind.
    bool setStagedNumber(int staged, int column, double value);
    bool setStagedText(int staged, int column, QStringView text);
    int appendStaged();

    // Removes a row. In write-through mode the deletion is written at once; false (and the row
    // stays) when that fails, lastError() says why.
    bool removeRow(int row);

    // --- tracked changes ----------------------------------------------------------------------
    bool hasChanges() const;
    RowState rowState(int row) const;
    // An appended row the operator has not filled in yet (it holds only the append defaults).
    bool isBlankRow(int row) const;
    int insertedCount() const;
    int updatedCount() const;
    int deletedCount() const { return int(m_deleted.size()); }
    // The value a row had when loaded (or last saved); null for an appended row.
    QVariant originalValue(int row, const QString &field) const;

    // --- filter -------------------------------------------------------------------------------
    // The fields the quick filter looks into ("bm", "mc", "jp").
    void setFilterFields(const QStringList &fields);
    // Keeps the rows in which any filter field contains text, ignoring case; "" (or no filter
    // fields) shows all.
    void setFilterText(const QString &text);
    QString filterText() const { return m_filterText; }
    // Row number in the unfiltered set (stable until rows are loaded or removed) and back
    // (-1: not shown).
    int sourceRow(int row) const { return m_visible.at(size_t(row)); }
    int visibleRow(int sourceRow) const;

    // --- sums ---------------------------------------------------------------------------------
    // Sum of the raw values of a column over the rows shown (nulls count 0); not rounded.
    double sum(const QString &field) const;

    // --- writing ------------------------------------------------------------------------------
    // Writes every tracked change (deletions, then updates, then insertions, in row order) to
    // table in one transaction. Updates write only the changed columns, keyed by the loaded
    // values of keyFields; insertions write the non-null values. Calculated columns and columns
    // the query did not return are never written. On failure everything is rolled back, every
    // row and change is kept, lastError() holds the engine's message and false is returned.
    bool save(Database &db, const QString &table, const QStringList &keyFields);
    QString lastError() const { return m_lastError; }
    // The last failure was a key that already holds the value (a duplicate code).
    bool lastErrorIsDuplicateKey() const { return m_lastDuplicate; }
    // What the operator is told about the last refused write: a duplicate code in the shop's
    // words alone, anything else a sentence saying what failed followed by the engine's reason.
    QString refusalText() const;
    static QString duplicateKeyText();
    // The two halves of save() for a caller that writes several row sets in its own
    // transaction: writeChanges() runs the statements (throws DbError, changes no state);
    // acceptChanges() after the commit makes the written rows the loaded state.
    void writeChanges(Database &db, const QString &table, const QStringList &keyFields) const;
    void acceptChanges();

    // Write-through mode (db must outlive the model). Pass nullptr to return to held mode.
    void setWriteThrough(Database *db, const QString &table, const QStringList &keyFields);
    bool isWriteThrough() const { return m_writeDb != nullptr; }
    // Writes the row if it is new or changed (write-through mode; otherwise does nothing and
    // returns true). False with lastError() when the database refuses it; the row stays pending.
    bool postRow(int row);
    // Writes every new or changed row in one transaction (write-through mode): all or, with
    // lastError(), none; the rows stay pending on failure.
    bool postAllRows();
    // Write-through mode: postAllRows(), and on a refusal rowRefused() with the row the database
    // refused. Held mode: nothing to do, true. Views call it when a row is left.
    bool submit() override;

    // The operator cannot edit any cell (pick lists).
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    // Display text of a value under a column's kind and format.
    static QString formatValue(const RowSetColumn &column, const QVariant &value) {
        return column.display(value);
    }
    // A value converted to a column's kind; ok is false when text does not convert.
    static QVariant convert(RowSetColumn::Kind kind, const QVariant &value, bool *ok = nullptr) {
        return RowSetColumn::convert(kind, value, ok);
    }

    // --- QAbstractTableModel ------------------------------------------------------------------
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // The operator changed a cell through the grid (not emitted by setValue).
    void valueEdited(int row, const QString &field);
    // A row was appended (by appendRow), a row removed, or any value changed.
    void rowAppended(int row);
    void rowRemoved();
    void changed();
    // Rows were replaced by load/clear or the filter changed.
    void rowsReset();
    // The last rows of the loaded query have been read.
    void fetchFinished();
    // submit() could not write a row (as shown now): the database's message. The row stays
    // pending.
    void rowRefused(int row, const QString &message);

private:
    // One row: where its values are kept and what happened to it. Slots are never reused while
    // the rows stay loaded, so a deleted row keeps its values for the delete statement.
    struct Row {
        quint32 slot = 0;
        RowState state = Unchanged;
    };
    struct Pending;
    void writeBeforeReload();
    void start(std::unique_ptr<Pending> pending);
    int readRows(int max);
    void fetchChunk(int max);
    void stopFetching();
    void resetStorage();
    quint32 newSlot();
    void resizeStores(quint32 capacity);
    void trimStores();
    void addStore(RowSetColumn::Kind kind);
    QVariant cell(quint32 slot, int column) const;
    void store(quint32 slot, int column, const QVariant &value);
    QVariantList slotValues(quint32 slot) const;
    bool sameValue(quint32 slot, int column, const QVariant &value) const;
    QString searchText(quint32 slot) const;
    void computeVisible();
    void applyFilter();
    void ensureSearchBuffer();
    bool assign(int row, int column, const QVariant &value, bool byOperator);
    QVariant keyValue(const Row &row, int column) const;
    void resolveFilterColumns();
    RowSetWriter throughWriter() const;
    void writeRow(const RowSetWriter &writer, const Row &row) const;
    void writeDelete(const RowSetWriter &writer, const Row &row) const;
    bool isEmptyRow(const Row &row) const;
    bool isPending(const Row &row) const;
    void markSaved(Row &row);
    bool writePending(int *refusedRow);
    void noteFailure(const DbError &e, const char *what, const QString &table = {});
    void clearFailure() {
        m_lastError.clear();
        m_lastDuplicate = false;
    }
    void writePendingQuietly();

    QList<RowSetColumn> m_columns;
    std::vector<bool> m_stored;   // per column: the query returned it
    std::vector<ColumnStore> m_stores;  // per column
    quint32 m_slots = 0;          // slots in use
    quint32 m_capacity = 0;       // slots every store holds
    std::vector<Row> m_rows;
    std::vector<Row> m_deleted;
    std::vector<quint32> m_staged;            // slots of the rows stageRow() made, not shown yet
    QHash<quint32, QVariantList> m_original;  // loaded values of the updated rows, by slot
    std::vector<int> m_visible;
    QStringList m_filterFields;
    std::vector<int> m_filterColumns;
    QString m_filterText;
    QString m_needle;
    // The lower-case search texts of all rows (m_rows order) end to end, each field followed by
    // '\n', scanned in one pass; built when a filter is first applied.
    QString m_searchBuffer;
    std::vector<qsizetype> m_searchOffsets;  // start of each row's text, plus the end
    bool m_searchDirty = true;
    QString m_shownNeedle;  // the needle m_visible was found for, while no row changed since
    QString m_lastError;
    bool m_lastDuplicate = false;
    Database *m_writeDb = nullptr;
    QString m_writeTable;
    QStringList m_writeKeys;
    bool m_readOnly = false;
    QVariantMap m_appendDefaults;
    std::unique_ptr<Pending> m_pending;
    bool m_incremental = false;
    QTimer *m_fetchTimer;
};

}  // namespace qimora
