#pragma once

#include "ui/PickList.h"

#include <QVariantList>

class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace qimora {

class DataGrid;
class Database;
class RowSetModel;

// A pick list over one query: tool bar ("保存[&S]" SpeedButton1, "退出[&E]" SpeedButton5), the
// filter row ("过滤：" Edit1) and the read-only grid DBGridEh1. A double-click, Enter or "+"
// anywhere in the window picks the current row (PickList::deliver); Esc or "退出[&E]" closes
// without picking. Subclasses set the columns, the query, the filter fields and the callers.
class GridPickList : public PickList {
    Q_OBJECT

public:
    GridPickList(const QString &listName, const QString &caption, QWidget *parent = nullptr);
    ~GridPickList() override;
    Q_DISABLE_COPY_MOVE(GridPickList)

    RowSetModel *rowSet() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    QLineEdit *filterBox() const { return m_filter; }

    // Runs the list query again (throws DbError).
    void reload();
    // Picks the current row (nothing when the list is empty). Returns whether a receiver took it.
    bool pickCurrent();
    // "保存[&S]": writes pending changes of the list in one transaction, "保存成功！"; a failure
    // is rolled back without a message.
    void save();

protected:
    void setListQuery(const QString &sql, const QVariantList &values = {});
    // The table save() writes to.
    void setTable(const QString &table) { m_table = table; }
    void setSaveButtonVisible(bool on);
    // No tool bar: "退出[&E]" stands at the end of the filter row (the item selection).
    void placeExitInFilterRow();
    // Whether showing the list empties the filter box (default) or keeps its text and filter.
    void setClearFilterOnShow(bool on) { m_clearFilterOnShow = on; }
    // Reopens the list and, by default, empties the filter box.
    void prepareToShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter and "+" reaching the window from any other control pick as well.
    void keyPressEvent(QKeyEvent *event) override;
    Database &db() const;

private:
    RowSetModel *m_model;
    DataGrid *m_grid;
    QLineEdit *m_filter;
    QToolButton *m_save;
    QToolButton *m_exit;
    QHBoxLayout *m_bar;
    QHBoxLayout *m_filterRow;
    QString m_sql;
    QVariantList m_values;
    QString m_table;
    bool m_clearFilterOnShow = true;
};

}  // namespace qimora
