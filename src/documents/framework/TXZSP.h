#pragma once

#include "core/DocumentKinds.h"
#include "ui/PickList.h"

class QLineEdit;
class QToolButton;

namespace qimora {

class CategoryTree;
class DataGrid;
class Database;
class RowSetModel;

// The goods selection list (caption "商品选择", modal), opened by the "..." button of a goods
// line's article code: the category tree TV_LB on the left, the read-only article list
// DBGridEh1 on the right, the filter box Edit1 ("过滤："), and SpeedButton1 "保存[&S]",
// SpeedButton4 "导出[&O]", SpeedButton5 "退出[&E]". Choosing (double click or "+") hands the
// article row to the calling document window, which puts it into its current line; Enter moves to
// the next control, Esc closes.
//
// Callers: setKind() (the stock condition of the kind, where the articles are read) then
// openFor(the window class, "Trkd").
// The tag table holds the five goods document windows.
class TXZSP final : public PickList {
    Q_OBJECT

public:
    explicit TXZSP(QWidget *parent = nullptr);
    ~TXZSP() override;
    Q_DISABLE_COPY_MOVE(TXZSP)

    // The long-lived list of the main window, or one made on first use when there is none.
    static TXZSP *instance();

    // The kind and where the list reads: source, or the session's connection when nullptr. A
    // source of its own (the sales window's local copy while it sells offline) is only read:
    // 保存 is off.
    void setKind(const DocumentKind &kind, Database *source = nullptr);
    const DocumentKind *kind() const { return m_kind; }

    CategoryTree *tree() const { return m_tree; }
    DataGrid *grid() const { return m_grid; }
    RowSetModel *rowSet() const { return m_model; }
    QLineEdit *filterBox() const { return m_filter; }

    // Lists the articles of the category key ("%": all) with the kind's stock condition.
    void listCategory(const QString &key);
    // Chooses the current article: hands it to the caller and closes. False when there is none.
    bool chooseCurrent();
    void save();
    void exportList();

protected:
    void prepareToShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Database &source() const;

    const DocumentKind *m_kind = nullptr;
    Database *m_source = nullptr;
    QToolButton *m_save;
    CategoryTree *m_tree;
    DataGrid *m_grid;
    RowSetModel *m_model;
    QLineEdit *m_filter;
};

}  // namespace qimora
