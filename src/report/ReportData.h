#pragma once

#include "report/TableSource.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qimora {

// The data a report runs over: one master dataset (the data band runs once per record) and any
// number of named single-row datasets ("BM_GSXX" the company row, "ZB" the document header).
// Field names are matched without regard to case.
class ReportData {
public:
    void clear();
    // The master dataset: a list (not owned; it must outlive the prepare; every column of its
    // model prints, the grid's hidden ones too) or plain rows (every field).
    void setMaster(const TableSource &source);
    void setMasterRows(const QList<QVariantMap> &rows);
    // A named single-row dataset; setHeader() also makes its fields visible unqualified.
    void setDataset(const QString &name, const QVariantMap &row);
    void setHeader(const QVariantMap &row);

    int rowCount() const;
    // Value of a field of the master record `row`; *found tells whether the field exists.
    QVariant value(int row, const QString &field, bool *found = nullptr) const;
    // Value of a field of a named dataset.
    QVariant datasetValue(const QString &dataset, const QString &field,
                          bool *found = nullptr) const;
    // Value of an unqualified header field.
    QVariant headerValue(const QString &field, bool *found = nullptr) const;

    // The fields the designer offers: master fields, then "DATASET.FIELD" of named datasets.
    QStringList fieldNames() const;
    // Column of a master field, -1 when unknown (fast path for repeated lookups).
    int masterColumn(const QString &field) const;
    QVariant masterValue(int row, int column) const;

private:
    TableSource m_source;
    bool m_useSource = false;
    QList<QVariantMap> m_rows;
    QStringList m_rowFields;                 // field names of the plain rows, first-seen order
    QHash<QString, int> m_fieldIndex;        // lower-case field -> column (source) or index (rows)
    QHash<QString, QVariantMap> m_datasets;  // lower-case name -> row with lower-case keys
    QHash<QString, QString> m_datasetNames;  // lower-case name -> name as given
    QVariantMap m_header;                    // lower-case keys
};

}  // namespace qimora
