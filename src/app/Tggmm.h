#pragma once

#include <QDialog>

class QLineEdit;

namespace qimora {

// 密码修改: the signed-in operator changes his password. Kept alive: closing only hides it.
// Enter in 原密码 and 新密码 moves on to the next box; Enter in 验证 presses 确 定.
class Tggmm final : public QDialog {
    Q_OBJECT
public:
    explicit Tggmm(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Tggmm)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changePassword();  // BitBtn1

    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_verify = nullptr;
};

}  // namespace qimora
