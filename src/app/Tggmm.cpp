/*
 * Lets the signed-in operator replace a password by typing the old one once and the new one twice.
 * The constructor builds the form and wires its buttons, and an event filter steers the Enter key
 * between the boxes. Confirming passes the three texts with the current session's database and
 * operator code to PasswordChange, whose result decides whether the local settings are updated
 * too.
 */
#include "app/Tggmm.h"

#include "app/PasswordChange.h"
#include "app/SignIn.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "data/Session.h"
#include "ui/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Tggmm::Tggmm(QWidget *parent) : QDialog(parent) {
    setObjectName(u"ggmm"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The operator name is read once, here, so the session must be signed in before the dialog is
    // constructed.
    setWindowTitle(u"密码修改 ["_s + Session::current().operatorName() + u']');

    auto makeEdit = [this](const QString &name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(12);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMinimumWidth(180);
        return edit;
    };
    m_old = makeEdit(u"LabeledEdit_OLD"_s);
    m_new = makeEdit(u"LabeledEdit_NEW"_s);
    m_verify = makeEdit(u"LabeledEdit_V"_s);
    auto *ok = new QPushButton(u"确 定"_s, this);
    ok->setObjectName(u"BitBtn1"_s);
    ok->setDefault(true);
    auto *quit = new QPushButton(u"退 出"_s, this);
    quit->setObjectName(u"BitBtn2"_s);

    auto *form = new QFormLayout;
    form->addRow(u"原密码："_s, m_old);
    form->addRow(u"新密码："_s, m_new);
    form->addRow(u"验  证："_s, m_verify);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    // The verify box is left out on purpose: its Enter has to reach the dialog, which then presses
    // the default button.
    for (QLineEdit *edit : {m_old, m_new})
        edit->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &Tggmm::changePassword);
    connect(quit, &QPushButton::clicked, this, &QDialog::hide);
}

bool Tggmm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == m_old ? m_new : m_verify)->setFocus(Qt::TabFocusReason);
            // Returning true swallows the key; otherwise QDialog would also press the default
            // button and submit a half-filled form.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tggmm::changePassword() {
    const QString caption = u"提示："_s;
    try {
        const auto result =
            PasswordChange::change(Session::current().db(), Session::current().operatorCode(),
                                   m_old->text(), m_new->text(), m_verify->text());
        // Settings change only after the database has accepted the new password, so a refused
        // attempt leaves the remembered one alone. A failed save is merely logged, because the
        // password change already stands by then.
        if (result == PasswordChange::Result::Ok) {
            // The password remembered for the next start is the new one.
            Settings settings;
            SignIn::passwordChanged(settings, Session::current().loginName(), m_new->text());
            QString error;
            if (!settings.save(&error))
                qCWarning(lcQimora) << "Default.ini:" << error;
        }
        // Success and refusals share this box; only exceptions reach the error prompt below.
        Prompt::info(PasswordChange::message(result), caption, this);
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "password not changed:" << QString::fromUtf8(e.what());
        Prompt::error(QString::fromUtf8(e.what()), caption, this);
    }
}

}  // namespace qimora
