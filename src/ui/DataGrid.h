#pragma once

#include "data/RowSetModel.h"
#include "report/TableSource.h"

#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <vector>

namespace qimora {

class GridFooter;

// The grid of every list of the program: a QTableView over a RowSetModel whose column
// definitions (RowSetColumn) give titles, "#0.00" display formats, hidden and read-only columns,
// check columns (Bool), drop-down lists (choices) and "..." buttons (button). Under the rows it
// shows a footer row aligned with the columns (also when scrolled sideways): sums of chosen
// columns, fixed texts such as "合 计：", or the row count.
//
// Keys: Enter moves to the next editable cell of the row, then to the first editable cell of the
// next row (setEnterMovesToNextCell(false) turns that off). Numbers are edited in a box that
// refuses text. Ctrl+Enter on a "..." cell (editing it or not) presses its button.
// columnEntered/columnLeft follow the current cell from column to column.
//
// The grid calls the model's submit() when the cursor leaves a row (the model writes through for
// write-through lists); a row the model reports refused (rowRefused) is shown with the
// database's message through Prompt and made current again.
class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;
    Q_DISABLE_COPY_MOVE(DataGrid)

    // The rows shown; the model's hidden columns are hidden and its widths applied after every
    // load. The model is not owned.
    void setRowSet(RowSetModel *model);
    RowSetModel *rowSet() const { return m_model; }
    // The width that shows every visible column at its own width without horizontal scrolling.
    // A grid narrower than that lets its text columns give way, down to what their title and a
    // short value need (a bar code keeps its width); when even that cannot show every column,
    // they stay that narrow and the grid scrolls to the rest.
    //
    // A figure or a document number is never cut: no column is narrower than its footer text and
    // its widest figure (a number, or a text of digits and Latin letters such as a document
    // number, a code or a bar code), whatever its own width, and none gives way below that.
    int contentWidth() const;
    // The least width of a visible column: what its footer and its widest figure need.
    int figureWidth(int column) const;

    // --- footer ---------------------------------------------------------------------------------
    // A fixed text under a column ("合 计：").
    void setFooterText(const QString &field, const QString &text);
    // The sum of a column over the rows shown, formatted ("#0.00": two decimals).
    void setFooterSum(const QString &field, const QString &format = QStringLiteral("#0.00"));
    // The number of rows shown, under a column.
    void setFooterCount(const QString &field);
    void clearFooter();
    bool hasFooter() const { return !m_footerCells.isEmpty(); }
    // The sum of a column over the rows shown, rounded to two decimals (what document headers
    // take as their totals).
    double footerSum(const QString &field) const;
    // The text the footer shows under a column (empty when none).
    QString footerText(const QString &field) const;
    QWidget *footer() const;

    // --- current cell
    // -----------------------------------------------------------------------------
    int currentRow() const;  // -1 when none
    void setCurrentRow(int row);
    QString currentField() const;
    void setCurrentCell(int row, const QString &field);

    // --- editing
    // ---------------------------------------------------------------------------------- Ends an
    // open cell editor, writing its text into the row (before Save).
    void finishEditing();
    // Appends a row at the end (after posting the current one in write-through mode) and makes
    // its first editable cell current. Returns the new row, -1 when the current row could not be
    // posted.
    int appendRow();
    // Deletes the current row without a question, after the delete check (when set) allowed it.
    // In write-through mode the deletion is written at once; a refusal is shown through Prompt.
    bool deleteCurrentRow();
    // Asked before a row is deleted; false cancels (the check shows its own message).
    void setDeleteCheck(std::function<bool(int row)> check) { m_deleteCheck = std::move(check); }
    // Ends the open editor and submits the model (write-through lists write their pending rows);
    // a refusal is shown. False when the model refused.
    bool postCurrentRow();
    // The Enter key: next editable cell, then the next row.
    void moveToNextCell();
    void setEnterMovesToNextCell(bool on) { m_enterMoves = on; }
    // A cell editor is open (a value typed now is committed while it closes).
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Down on the last row appends a row, as the navigator's insert does (grids that take new
    // rows; a blank appended row is not followed by another). Such a grid also appends on
    // Insert, and when it has no rows, Down or a typed character starts the first one.
    void setAppendOnDown(bool on) { m_appendOnDown = on; }

    // --- output -------------------------------------------------------------------------------
    // The visible columns and the rows shown, for ExportToExcel and PrintDataSet.
    TableSource tableSource() const;

Q_SIGNALS:
    void columnEntered(const QString &field);
    void columnLeft(const QString &field);
    void currentRowChanged(int row, int previousRow);
    // The "..." button of a button column was pressed in the cell of row.
    void buttonClicked(const QString &field, int row);
    // A row was appended by appendRow() (the navigator's insert) and made current.
    void rowAppended(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class GridFooter;
    friend class GridDelegate;
    struct FooterCell {
        enum Kind { Text, Sum, Count };
        Kind kind = Text;
        QString text;
        QString format;
    };

    void applyColumns();
    void fitColumns();
    int ownWidth(int column) const;
    int narrowestWidth(int column) const;
    // Widens the figure widths for the values of rows first … last (all columns); true when one
    // grew.
    bool measureFigures(int first, int last);
    // The footer texts' widths (sums and counts only with sums); true when one changed.
    bool measureFooter(bool sums);
    int textWidth(const QString &text) const;
    void showRefusal(int row, const QString &message);
    void placeFooter();
    void updateFooter();
    bool isEditableColumn(int column) const;
    int firstEditableColumn() const;

    RowSetModel *m_model = nullptr;
    GridFooter *m_footer = nullptr;
    QHash<QString, FooterCell> m_footerCells;  // by lower-case field
    QHash<QString, int> m_widths;              // operator's widths by lower-case field
    std::vector<int> m_natural;                // each column's own width, before giving way
    std::vector<int> m_figures;                // widest figure of each column's rows
    std::vector<int> m_footerWidths;           // each column's footer text
    bool m_fitting = false;                    // the grid sets widths: no operator's width
    bool m_measuringFooter = false;
    bool m_footerMeasureDue = false;
    std::function<bool(int)> m_deleteCheck;
    QPointer<QWidget> m_editor;
    bool m_enterMoves = true;
    bool m_appendOnDown = false;
    bool m_posting = false;
};

}  // namespace qimora
