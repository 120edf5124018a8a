#pragma once

#include "core/DocumentKinds.h"
#include "ui/PickList.h"

#include <QPointer>

class QLineEdit;

namespace qimora {

class DataGrid;
class Database;
class RowSetModel;

// The match list of the quick selection (caption "商品选择", not modal, always on top), shown when
// several articles match the text: the hint "双击或输入+ 可以直接选择商品", SpeedButton5
// "退出[&E]" and the read-only grid DBGridEh1 of the matching articles. Choosing (double click,
// "+" or Enter) hands the article to the calling window, which adds it as a new line and empties
// and focuses its quick selection box; Esc or "退出[&E]" closes without choosing.
class Txspx final : public PickList {
    Q_OBJECT

public:
    explicit Txspx(QWidget *parent = nullptr);
    ~Txspx() override;
    Q_DISABLE_COPY_MOVE(Txspx)

    // The long-lived list of the main window, or one made on first use when there is none.
    static Txspx *instance();

    // Fills the list with the kind's matches of text read from source (nullptr: the session's
    // connection; the sales window selling offline gives its local copy) and shows it (not
    // modal) for the caller.
    void showFor(const QString &tag, const DocumentKind &kind, const QString &text,
                 Database *source = nullptr);
    bool chooseCurrent();

    DataGrid *grid() const { return m_grid; }
    RowSetModel *rowSet() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Closing, with a choice or without, gives the keyboard back to the control it came from.
    void hideEvent(QHideEvent *event) override;

private:
    DataGrid *m_grid;
    RowSetModel *m_model;
    QPointer<QWidget> m_returnTo;
};

}  // namespace qimora
