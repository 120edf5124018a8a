#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;

namespace qimora {

// 账套升级: brings the account set up to the program's schema with the one upgrade start-up uses
// (SchemaUpgrade). Memo1 lists what the upgrade is going to do, CheckListBox1 what the last run
// did (ticked: done); both stay hidden until Ctrl+F12, which also enlarges the window. Each time
// the window is shown it takes its small height again. Kept alive: closing only hides.
class Tup final : public QDialog {
    Q_OBJECT
public:
    explicit Tup(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Tup)

    // "开 始".
    void upgrade();  // BitBtn3
    // Ctrl+F12: the statement list and the outcome list.
    void showLists();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshPlan();
    void compact();

    QPlainTextEdit *m_memo = nullptr;
    QListWidget *m_outcome = nullptr;
    QStringList m_plan;
};

}  // namespace qimora
