#pragma once

#include "core/Settings.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qimora {

class SignIn;

// The login dialog. Its creation reads Default.ini and opens the database; "登 录" signs the
// operator in (accept), "退 出", Esc or the third wrong password cancel (reject).
class Tdl final : public QDialog {
    Q_OBJECT
public:
    explicit Tdl(QWidget *parent = nullptr);
    ~Tdl() override;
    Q_DISABLE_COPY_MOVE(Tdl)

    // False when the database could not be opened (the reason was shown): signing in is
    // impossible.
    bool databaseReady() const { return m_ready; }
    // The hint line's text for an initial password.
    static QString hintText(const QString &initialPassword);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void trySignIn();  // BitBtn4

    Settings m_settings;
    std::unique_ptr<SignIn> m_signIn;
    bool m_ready = false;
    QString m_remembered;  // the password filled in from Default.ini, while it stands untouched
    QLabel *m_image = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    QCheckBox *m_birthdays = nullptr;
};

}  // namespace qimora
