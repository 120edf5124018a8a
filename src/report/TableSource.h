#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QVariant>

namespace qimora {

// One visible column of a list as export and table print see it.
struct TableColumn {
    // The data type of the field; decides the spreadsheet number format of the column.
    enum Kind {
        Text,      // string, memo: "@"
        Float,     // floating point, currency, decimal: "0.00"
        Integer,   // small/large integer, word: "0_ "
        Date,      // date: "yyyy.mm.dd"
        DateTime,  // date and time: "yyyy.mm.dd"
        Time,      // time: "hh:mm:ss"
        Other      // boolean and anything else: no number format
    };

    int modelColumn = 0;  // column of the model that holds the values
    QString title;        // display label ("商品编码")
    QString field;        // field name ("BM"); expressions and templates use it
    QString format;       // display format of the list ("#0.00"), empty: the value as it is
    Kind kind = Text;
    int width = 0;  // width in the grid, screen pixels (96 per inch); 0: measured on the values
};

// What a list hands to export and table print, independent of the grid that shows it: the model
// (which already holds only the rows the filter lets through, in display order) and its visible
// columns in display order. Raw values are read with Qt::EditRole.
struct TableSource {
    const QAbstractItemModel *model = nullptr;
    QList<TableColumn> columns;

    int rowCount() const;
    int columnCount() const { return int(columns.size()); }
    // Raw value (Qt::EditRole) of visible column `column` in `row`.
    QVariant value(int row, int column) const;
    // The plain text of the value, as a spreadsheet cell receives it: numbers without grouping in
    // their shortest exact form, dates "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss".
    QString plainText(int row, int column) const;
    // The value shown with the column's display format ("#0.00"), as a printed table shows it.
    QString displayText(int row, int column) const;
    // Index of the visible column whose field is `field` (case-insensitive), or -1.
    int indexOfField(const QString &field) const;

    // Every column of the model, titled by its horizontal header (Qt::DisplayRole), the field name
    // taken from the header's Qt::UserRole when set (else the title), the kind guessed from the
    // first non-empty value of the column.
    static TableSource fromModel(const QAbstractItemModel *model);
    // The kind that suits a value (QDate: Date, double: Float, int: Integer, ...).
    static TableColumn::Kind kindOf(const QVariant &value);
};

}  // namespace qimora
