#pragma once

#include "data/Database.h"
#include "data/RowSetModel.h"

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace qimora {

class DataGrid;
class DBNavigator;

// What the master-list windows share: the tool bar, the filter row ("过滤：" Edit1, the record
// navigator DBNavigator1, the count box Edit2), the grid DBGridEh1 over one table, the modified
// flag with the closing question "当前还没有保存，是否现在保存？", Save with "保存成功！" or
// "编码存在重复无法保存，请删除重复后重试", export and print of the listed rows, and the
// regeneration of short spellings.
class MasterListWindow : public QWidget {
    Q_OBJECT

public:
    ~MasterListWindow() override;
    Q_DISABLE_COPY_MOVE(MasterListWindow)

    RowSetModel *rowSet() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    DBNavigator *navigator() const { return m_navigator; }
    QLineEdit *filterBox() const { return m_filter; }
    QLineEdit *countBox() const { return m_count; }

    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }

    // Save: post the row being typed, write every pending change in one transaction. quiet: no
    // message at all (the closing question's Yes, which keeps the window open and shows the
    // failure itself). Returns whether it was stored.
    bool save(bool quiet = false);
    // "简拼[&J]": every listed row gets JP = short spelling of MC, after the question, with the
    // progress window.
    void regenerateShortSpellings();
    void exportList();
    void printList();

    // Wide enough to show every column of the list (and the tree beside it) without scrolling.
    QSize sizeHint() const override;

protected:
    MasterListWindow(const QString &className, const QString &caption, QWidget *parent);

    // Set up by the subclass constructor.
    void setTable(const QString &table, const QList<RowSetColumn> &columns,
                  const QStringList &filterFields, bool writeThrough);
    // What a new row starts with: the running totals of the table at 0 (as the database stores
    // them), and these values.
    void setNewRowValues(const QVariantMap &values);
    QToolButton *addToolButton(const QString &name, const QString &text);
    void addFilterRow(bool filter, const QString &countLabel = {}, const QString &countSuffix = {});
    // Extra widgets left of the grid (the category tree).
    QHBoxLayout *bodyLayout() const { return m_body; }

    Database &db() const;
    // Loads the rows of `select` (a query without "order by") in order of their code BM, or as
    // the query gives them when unordered (throws DbError), and runs countSql into Edit2 when
    // set.
    enum class Order { ByCode, AsQueried };
    void open(const QString &select, const QVariantList &values = {}, Order order = Order::ByCode);
    void setCountQuery(const QString &sql) { m_countSql = sql; }
    void refreshCount();
    // Whether appending a row sets the modified flag (default yes).
    void setAppendMarksModified(bool on) { m_appendMarks = on; }
    // "保存成功！" as a plain message (application title, no icon) instead of a "提示" box.
    void setPlainSuccessMessage(bool on) { m_plainSuccess = on; }
    // Whether closing with unsaved changes asks (default yes).
    void setAskOnClose(bool on) { m_askOnClose = on; }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Why Save failed: "编码存在重复无法保存，请删除重复后重试" for a duplicate code, else
    // "保存失败！" and the engine's reason.
    void showSaveFailure();

private:
    QString m_table;
    QString m_countSql;
    RowSetModel *m_model;
    DataGrid *m_grid;
    DBNavigator *m_navigator;
    QLineEdit *m_filter = nullptr;
    QLineEdit *m_count = nullptr;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_tools;
    QHBoxLayout *m_body;
    bool m_modified = false;
    bool m_appendMarks = true;
    bool m_askOnClose = true;
    bool m_plainSuccess = false;
};

}  // namespace qimora
