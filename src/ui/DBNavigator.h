#pragma once

#include <QFlags>
#include <QWidget>

class QToolButton;

namespace qimora {

class DataGrid;

// The record navigator of the master lists (objectName "DBNavigator1"): first, prior, next, last,
// insert and delete over a DataGrid. Insert appends a row at the end (DataGrid::appendRow), never
// in the middle; delete removes the current row without a question (DataGrid::deleteCurrentRow,
// which runs the grid's delete check).
class DBNavigator final : public QWidget {
    Q_OBJECT

public:
    enum Button { First = 0x1, Prior = 0x2, Next = 0x4, Last = 0x8, Insert = 0x10, Delete = 0x20 };
    Q_DECLARE_FLAGS(Buttons, Button)
    static constexpr Buttons allButtons() { return Buttons(0x3f); }

    explicit DBNavigator(QWidget *parent = nullptr);
    ~DBNavigator() override;
    Q_DISABLE_COPY_MOVE(DBNavigator)

    // A grid with a navigator takes new rows from the keyboard too (Down on the last row).
    void setGrid(DataGrid *grid);
    DataGrid *grid() const { return m_grid; }
    // The buttons shown (all by default; the category list shows Insert | Delete).
    void setVisibleButtons(Buttons buttons);
    // The button of one kind (objectNames "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
    // "nbDelete").
    QToolButton *button(Button which) const;

public Q_SLOTS:
    void first();
    void prior();
    void next();
    void last();
    void insert();
    void remove();

private:
    DataGrid *m_grid = nullptr;
    QToolButton *m_buttons[6] = {};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DBNavigator::Buttons)

}  // namespace qimora
