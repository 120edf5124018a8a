#pragma once

#include <QDate>
#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace qimora {

class DataGrid;
class RowSetModel;

// "生日提醒": the customers whose birthday (or second birthday date) falls within the next
// Edit1 days, counting today. Created at start-up (searching once), kept alive; closing hides it
// and empties the list. A changed cell is written to bm_kh when the row is left; a row the
// database refuses stays until it is mended (searching and closing wait for it).
class TSRTX final : public QDialog {
    Q_OBJECT

public:
    explicit TSRTX(QWidget *parent = nullptr);
    ~TSRTX() override;
    Q_DISABLE_COPY_MOVE(TSRTX)

    // "查询[&H]". today: the day the range starts (tests); invalid: the current date.
    void search(const QDate &today = {});
    RowSetModel *rowSet() const { return m_model; }

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void daysChanged(const QString &text);
    // Empties the list once its changed rows are written; false (and the list kept) when the
    // database refuses one.
    bool clearList();

    RowSetModel *m_model;
    DataGrid *m_grid;
    QLineEdit *m_days;
    QLineEdit *m_count;
    QRadioButton *m_bySecond;
};

}  // namespace qimora
