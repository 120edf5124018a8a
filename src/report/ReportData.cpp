/*
 * Holds the rows and named records a report reads, and answers lookups by field name without
 * regard to case. The master data comes either from a list's model or from plain rows; setting one
 * drops the other. Both fill the same index from lower-case name to column number, so
 * masterColumn() and masterValue() serve either form. Named datasets and the header are kept apart
 * from the master, and a new master leaves them in place.
 */
#include "report/ReportData.h"

#include "data/RowSetModel.h"

namespace qimora {

namespace {
// Names that differ only in case become one entry: the map visits "JJ" before "jj", so the value
// of "jj" is kept.
QVariantMap lowerKeys(const QVariantMap &row) {
    QVariantMap out;
    for (auto it = row.begin(); it != row.end(); ++it)
        out.insert(it.key().toLower(), it.value());
    return out;
}
}  // namespace

void ReportData::clear() {
    m_source = {};
    m_useSource = false;
    m_rows.clear();
    m_rowFields.clear();
    m_fieldIndex.clear();
    m_datasets.clear();
    m_datasetNames.clear();
    m_header.clear();
}

void ReportData::setMaster(const TableSource &source) {
    m_source = source;
    m_useSource = true;
    m_rows.clear();
    m_rowFields.clear();
    m_fieldIndex.clear();
    // With no model the index stays empty: masterColumn() gives -1 for every name, and value()
    // returns an invalid QVariant before the model is touched.
    if (!source.model)
        return;
    // Every column of the data set, shown or hidden: the sales lines hide JJ, ML and ID, and a
    // template still prints them. (Export and the table print keep to the visible columns.)
    for (int c = 0; c < source.columns.size(); ++c) {
        const QString key = source.columns[c].field.toLower();
        // The first column with a name wins. The number stored is the model's column, not the
        // position in the column list.
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, source.columns[c].modelColumn);
    }
    if (const auto *rows = qobject_cast<const RowSetModel *>(source.model)) {
        for (int c = 0; c < rows->columnCount(); ++c) {
            const QString key = rows->fieldName(c).toLower();
            if (!key.isEmpty() && !m_fieldIndex.contains(key))
                m_fieldIndex.insert(key, c);
        }
    }
}

void ReportData::setMasterRows(const QList<QVariantMap> &rows) {
    m_source = {};
    m_useSource = false;
    m_fieldIndex.clear();
    m_rowFields.clear();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const QVariantMap &r : rows) {
        for (auto it = r.begin(); it != r.end(); ++it) {
            const QString key = it.key().toLower();
            // Rows may carry different fields, so the index is their union: {A, B} followed by {B,
            // C} gives A 0, B 1, C 2.
            if (!m_fieldIndex.contains(key)) {
                m_fieldIndex.insert(key, int(m_rowFields.size()));
                m_rowFields.append(it.key());
            }
        }
        m_rows.append(lowerKeys(r));
    }
}

void ReportData::setDataset(const QString &name, const QVariantMap &row) {
    m_datasets.insert(name.toLower(), lowerKeys(row));
    m_datasetNames.insert(name.toLower(), name);
}

void ReportData::setHeader(const QVariantMap &row) {
    m_header = lowerKeys(row);
    // Header fields are reachable through datasetValue() too, and fieldNames() lists them under
    // ZB.
    setDataset(QStringLiteral("ZB"), row);
}

int ReportData::rowCount() const {
    return m_useSource ? m_source.rowCount() : int(m_rows.size());
}

int ReportData::masterColumn(const QString &field) const {
    return m_fieldIndex.value(field.toLower(), -1);
}

QVariant ReportData::masterValue(int row, int column) const {
    if (column < 0 || row < 0 || row >= rowCount())
        return {};
    if (m_useSource) {
        const QAbstractItemModel *m = m_source.model;
        return m->data(m->index(row, column), Qt::EditRole);
    }
    // Here the column is a position in m_rowFields, turned back into a name; a record without that
    // field gives an invalid QVariant.
    return m_rows[row].value(m_rowFields.value(column).toLower());
}

// *found speaks of the field only: it is true for a known field even when the row is out of range.
QVariant ReportData::value(int row, const QString &field, bool *found) const {
    const int column = masterColumn(field);
    if (found)
        *found = column >= 0;
    return masterValue(row, column);
}

QVariant ReportData::datasetValue(const QString &dataset, const QString &field, bool *found) const {
    const auto ds = m_datasets.constFind(dataset.toLower());
    if (ds == m_datasets.constEnd()) {
        if (found)
            *found = false;
        return {};
    }
    const auto v = ds->constFind(field.toLower());
    if (found)
        *found = v != ds->constEnd();
    return v != ds->constEnd() ? *v : QVariant();
}

QVariant ReportData::headerValue(const QString &field, bool *found) const {
    const auto v = m_header.constFind(field.toLower());
    if (found)
        *found = v != m_header.constEnd();
    return v != m_header.constEnd() ? *v : QVariant();
}

QStringList ReportData::fieldNames() const {
    QStringList names;
    if (m_useSource) {
        for (const TableColumn &c : m_source.columns)
            names.append(c.field);
        if (const auto *rows = qobject_cast<const RowSetModel *>(m_source.model)) {
            for (int c = 0; c < rows->columnCount(); ++c) {
                if (!names.contains(rows->fieldName(c), Qt::CaseInsensitive))
                    names.append(rows->fieldName(c));
            }
        }
    } else {
        names = m_rowFields;
    }
    // A QHash has no fixed order, so the order of the datasets in the list must not be relied on.
    for (auto it = m_datasets.begin(); it != m_datasets.end(); ++it) {
        const QString ds = m_datasetNames.value(it.key()).toUpper();
        for (auto f = it->begin(); f != it->end(); ++f)
            names.append(ds + u'.' + f.key().toUpper());
    }
    return names;
}

}  // namespace qimora
