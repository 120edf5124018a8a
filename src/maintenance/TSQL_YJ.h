#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qimora {

// 数据分析工具: runs the statement box Memo1 on the live database (SqlTool) and adds the answer to
// the result box Memo2. Enter in Memo1 runs it, Esc closes the window. Statements are loaded from
// and saved to text files. Only an operator SqlTool::mayUse lets in runs anything. Created at
// start-up; closing only hides it, with its text kept.
class TSQL_YJ final : public QDialog {
    Q_OBJECT
public:
    explicit TSQL_YJ(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TSQL_YJ)

    void openFile();          // BitBtn1 "打 开"
    void saveFile();          // BitBtn2 "保 存"
    void runStatement();      // BitBtn3 "执 行", Enter in the statement box
    void clearFocusedText();  // BitBtn4 "删 除"
    QString currentFile() const { return m_file; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *m_statement = nullptr;
    QPlainTextEdit *m_result = nullptr;
    QString m_file;
};

}  // namespace qimora
