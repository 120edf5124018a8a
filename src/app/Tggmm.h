#pragma once

#include <QDialog>

class QLineEdit;

namespace qimora {

// 密码修改: the signed-in operator changes his password. Kept alive: closing only hides it.
class Tggmm final : public QDialog {
    Q_OBJECT
public:
    explicit Tggmm(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Tggmm)

private:
    void BitBtn1Click();

    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_verify = nullptr;
};

}  // namespace qimora
