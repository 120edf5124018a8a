/*
 * Reads a list through its columns: a visible column position is mapped to a model column, the raw
 * value is fetched, and the text forms are derived from that value by DisplayFormat. A source can
 * be filled by hand or built from a model's headers and values. The model is only pointed to, so
 * it must outlive the source.
 */
#include "report/TableSource.h"

#include "report/DisplayFormat.h"

namespace qimora {

int TableSource::rowCount() const {
    return model ? model->rowCount() : 0;
}

QVariant TableSource::value(int row, int column) const {
    // `column` is a position in `columns`, not a model column; only it is checked here, so the
    // caller keeps `row` below rowCount().
    if (!model || column < 0 || column >= columns.size())
        return {};
    return model->data(model->index(row, columns[column].modelColumn), Qt::EditRole);
}

QString TableSource::plainText(int row, int column) const {
    return DisplayFormat::plain(value(row, column));
}

QString TableSource::displayText(int row, int column) const {
    // Checked before value() does the same, because the format is read from `columns[column]` as
    // well.
    if (column < 0 || column >= columns.size())
        return {};
    return DisplayFormat::apply(value(row, column), columns[column].format);
}

int TableSource::indexOfField(const QString &field) const {
    // With duplicate field names the first column wins.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TableColumn::Kind TableSource::kindOf(const QVariant &value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return TableColumn::Float;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return TableColumn::Integer;
        case QMetaType::QDate:
            return TableColumn::Date;
        case QMetaType::QDateTime:
            return TableColumn::DateTime;
        case QMetaType::QTime:
            return TableColumn::Time;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return TableColumn::Text;
        // Booleans and invalid values end up here.
        default:
            return TableColumn::Other;
    }
}

TableSource TableSource::fromModel(const QAbstractItemModel *model) {
    TableSource source;
    source.model = model;
    if (!model)
        return source;
    for (int c = 0; c < model->columnCount(); ++c) {
        TableColumn col;
        col.modelColumn = c;
        col.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString field = model->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        col.field = field.isEmpty() ? col.title : field;
        // Stays Text when the column has no rows or only null values.
        col.kind = TableColumn::Text;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QVariant v = model->data(model->index(r, c), Qt::EditRole);
            if (v.isValid() && !v.isNull()) {
                col.kind = kindOf(v);
                // One value decides: a column starting with null, then 3, then 2.5 becomes
                // Integer.
                break;
            }
        }
        source.columns.append(col);
    }
    return source;
}

}  // namespace qimora
