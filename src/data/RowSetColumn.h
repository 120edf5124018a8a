#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qimora {

// One column of a row set. The same definition drives the grid (title, format, hidden, editors).
struct RowSetColumn {
    enum Kind { Text, Number, Date, Bool };

    QString field;            // column name in the query; matched without regard to case
    QString title;            // header text; empty: the field name
    Kind kind = Text;         // values are held as QString, double, QDate or bool (or null)
    QString format;           // display format of numbers: "#0.00" or "0.00" (two decimals), ""
    bool readOnly = false;    // the operator cannot edit it (code may still setValue)
    bool hidden = false;      // kept in the rows and written, but not shown by a grid
    int maxLength = 0;        // longest text accepted (0: any); longer texts are refused
    QStringList choices;      // a drop-down list of these texts in the grid
    bool button = false;      // a "..." button in the grid cell (DataGrid::buttonClicked)
    bool calculated = false;  // never written to the table (a value the window computes)
    int width = 0;            // grid column width in pixels (0: from the title)
    bool integral = false;    // a Number column of whole numbers (exported with "0_ ")

    // Shorthands for the column tables of the windows.
    static RowSetColumn text(const QString &field, const QString &title, int maxLength = 0);
    static RowSetColumn number(const QString &field, const QString &title,
                               const QString &format = {});
    static RowSetColumn integer(const QString &field, const QString &title);
    static RowSetColumn date(const QString &field, const QString &title);
    static RowSetColumn boolean(const QString &field, const QString &title);
    RowSetColumn &setReadOnly(bool on = true) {
        readOnly = on;
        return *this;
    }
    RowSetColumn &setHidden(bool on = true) {
        hidden = on;
        return *this;
    }
    RowSetColumn &setChoices(const QStringList &list) {
        choices = list;
        return *this;
    }
    RowSetColumn &setButton(bool on = true) {
        button = on;
        return *this;
    }
    RowSetColumn &setCalculated(bool on = true) {
        calculated = on;
        return *this;
    }
    RowSetColumn &setWidth(int w) {
        width = w;
        return *this;
    }

    // A value converted to a kind; ok is false when text does not convert. Empty texts and
    // values that are no number or date become null.
    static QVariant convert(Kind kind, const QVariant &value, bool *ok = nullptr);
    // Display text of a value under this column's kind and format.
    QString display(const QVariant &value) const;
};

}  // namespace qimora
