#pragma once

#include <QDialog>

class QTableWidget;
class QToolButton;

namespace qimora {

class Database;

// "打印格式设置": the gg_dj row of one print code (名称, 位置; DM is the key, so a code has at most
// one), "增加" adding it when the code has none, "删除" removing it after a question, "..."
// choosing a template file of PrintFormat, "设计" opening the designer on the current row's
// template, "保存" writing the rows in one transaction, the unsaved-changes question on closing.
class TGG_DJ final : public QDialog {
    Q_OBJECT
public:
    TGG_DJ(Database &db, const QString &code, QWidget *parent = nullptr);
    ~TGG_DJ() override;
    Q_DISABLE_COPY_MOVE(TGG_DJ)

    QString code() const { return m_code; }
    bool isModified() const { return m_modified; }
    // "增加": a row named after the code with the template <code>.frf, when the code has none.
    bool addFormat();
    // "删除": removes the current row after a question (written by "保存").
    bool deleteCurrent();
    // "..." of the current row's DZ.
    void chooseFile();
    // "设计".
    void designCurrent();
    // "保存": true when written ("保存成功！"), false after a rollback ("保存失败！" with the
    // reason) or when the rows could not be read in the first place.
    bool save(bool quiet = false);
    QTableWidget *grid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void addRow(const QString &mc, const QString &dz);

    Database &m_db;
    QString m_code;
    QTableWidget *m_grid = nullptr;
    bool m_modified = false;
    bool m_loading = false;
    bool m_readFailed = false;  // the rows could not be read: nothing is saved over them
};

}  // namespace qimora
