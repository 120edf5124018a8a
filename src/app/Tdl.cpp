/*
 * Prepares and runs the sign-in. The constructor builds the fields, fills in the remembered
 * values, opens the database if it is not open yet, and only then creates the SignIn object that
 * checks the operator. trySignIn() passes the fields to that object and, on success, enters the
 * operator in the session and saves the settings before accepting. Because the work is done in the
 * constructor, a caller can ask databaseReady() before showing the dialog at all.
 */
#include "app/Tdl.h"

#include "app/AppInfo.h"
#include "app/DesktopShortcut.h"
#include "app/SignIn.h"
#include "core/InstallSettings.h"
#include "core/Log.h"
#include "core/Outcome.h"
#include "core/ProgramFolder.h"
#include "data/AccountSet.h"
#include "data/Session.h"
#include "ui/Prompt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
constexpr int kWidth = 440;
constexpr int kPictureHeight = 132;

// The picture of the dialog. Disabled when log.jpg could not be loaded, but the built-in picture
// is still drawn in its own colours.
class Picture final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the pixmap directly, stretched to the label, because QLabel's own painting would grey
    // it out while the label is disabled.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), pixmap());
    }
};
}  // namespace

QString Tdl::hintText(const QString &initialPassword) {
    return u"初始密码：登录名称用\"sa\"，登录密码是"_s + initialPassword;
}

Tdl::Tdl(QWidget *parent) : QDialog(parent) {
    setObjectName(u"dl"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // 1. The picture: log.jpg of the program folder, else the built-in one stays, disabled.
    m_image = new Picture(this);
    m_image->setObjectName(u"Image1"_s);
    m_image->setFixedSize(kWidth, kPictureHeight);
    m_image->setScaledContents(true);
    m_image->setPixmap(QPixmap(u":/images/log.jpg"_s));
    const QPixmap own(ProgramFolder::file(u"log.jpg"_s));
    // The built-in picture is already set at this point, so a missing or unreadable file changes
    // nothing but the enabled state.
    if (own.isNull())
        m_image->setEnabled(false);
    else
        m_image->setPixmap(own);

    m_name = new QLineEdit(this);
    m_name->setObjectName(u"Edit1"_s);
    m_name->setMaxLength(50);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"Edit2"_s);
    m_password->setEchoMode(QLineEdit::Password);
    auto *hint = new QLabel(hintText(InstallSettings::initialPassword()), this);
    hint->setObjectName(u"Label3"_s);
    hint->setStyleSheet(u"color:#7a5a00;"_s);
    m_remember = new QCheckBox(u"记住密码"_s, this);
    m_remember->setObjectName(u"CheckBox1"_s);
    m_birthdays = new QCheckBox(u"自动打开生日提醒"_s, this);
    m_birthdays->setObjectName(u"CheckBox2"_s);
    auto *signInButton = new QPushButton(u"登 录"_s, this);
    signInButton->setObjectName(u"BitBtn4"_s);
    // Enter in the four input widgets does not reach this default button, because eventFilter()
    // uses it to move the focus.
    signInButton->setDefault(true);
    auto *quitButton = new QPushButton(u"退 出"_s, this);
    quitButton->setObjectName(u"BitBtn3"_s);
    for (QPushButton *b : {signInButton, quitButton})
        b->setMinimumSize(96, 30);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->addRow(u"登录名称："_s, m_name);
    form->addRow(u"登录密码："_s, m_password);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_remember);
    checks->addSpacing(16);
    checks->addWidget(m_birthdays);
    checks->addStretch();
    form->addRow(QString(), checks);
    form->addRow(QString(), hint);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(signInButton);
    buttons->addSpacing(12);
    buttons->addWidget(quitButton);
    buttons->addStretch();
    auto *body = new QVBoxLayout;
    body->setContentsMargins(36, 18, 36, 18);
    body->setSpacing(14);
    body->addLayout(form);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_image);
    layout->addLayout(body);

    // 2 to 4. The remembered values.
    m_name->setText(SignIn::storedLoginName(m_settings));
    if (m_settings.rememberPassword()) {
        // The copy lets trySignIn() tell a password that was filled in from one that was typed.
        m_remembered = SignIn::storedPassword(m_settings);
        m_password->setText(m_remembered);
        m_remember->setChecked(true);
    }
    // textEdited is sent for the user's typing but not for setText(), so filling in the field
    // keeps the copy. After any edit the password counts as typed, even if the same text is
    // entered again.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_remembered.clear(); });
    m_birthdays->setChecked(m_settings.birthdayReminder());

    // 5. The database the settings name.
    Database &db = Session::current().db();
    // A session made by a caller may already have its database open; it is then used as it is.
    m_ready = db.isOpen();
    if (!m_ready) {
        QString reason;
        m_ready = AccountSet::openOrCreate(db, m_settings, &reason);
        if (!m_ready) {
            qCWarning(lcDb) << "account set not opened:" << Log::withoutSecrets(reason);
            Prompt::error(reason);
        }
    }
    // Created even when the database is not open; trySignIn() returns before using it in that
    // case.
    m_signIn = std::make_unique<SignIn>(db);
    // The hint names the initial password only while the administrator still has it.
    bool initial = false;
    // If this read fails, the hint stays hidden and signing in is still possible.
    if (m_ready) {
        try {
            initial = SignIn::administratorHasInitialPassword(db);
        } catch (const DbError &e) {
            qCWarning(lcDb) << "administrator password not read:"
                            << Log::withoutSecrets(e.message());
        }
    }
    hint->setVisible(initial);

    // 6. The caption.
    setWindowTitle(AppInfo::productCaption() + u' ' + AppInfo::version());

    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_password, m_remember, m_birthdays})
        w->installEventFilter(this);
    connect(signInButton, &QPushButton::clicked, this, &Tdl::trySignIn);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Measured last, after the hint has been shown or hidden, so that the height fits what is
    // visible.
    setFixedSize(kWidth, sizeHint().height());
}

Tdl::~Tdl() = default;

void Tdl::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Until the first sign-in succeeds every showing leaves a launcher on the desktop.
    if (m_settings.signInCount() == 0)
        DesktopShortcut::create();
    // The focus goes to the first field still to be filled: the name if it is empty, otherwise the
    // password.
    if (m_name->text().isEmpty())
        m_name->setFocus();
    else
        m_password->setFocus();
}

// Makes Enter behave like Tab in the input widgets. From the name it goes to the password, then to
// the two check boxes and on to the sign-in button, where the next Enter signs in.
bool Tdl::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // From the box that took the key, whether or not the dialog is active yet.
            static_cast<QWidget *>(watched)->setFocus(Qt::TabFocusReason);
            focusNextChild();
            // Consumed here, otherwise the dialog would also press its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the fields and closes the dialog only on success or after too many attempts; every other
// outcome leaves it open for another try.
void Tdl::trySignIn() {
    if (!m_ready)
        return;
    const QString login = m_name->text();
    // True only while the filled-in password stands untouched; the flag tells attempt() where the
    // password came from.
    const bool remembered = !m_remembered.isEmpty() && m_password->text() == m_remembered;
    SignIn::Result result;
    try {
        result = m_signIn->attempt(login, m_password->text(), remembered);
    } catch (const DbError &e) {
        qCWarning(lcDb) << "sign-in lookup failed:" << Log::withoutSecrets(e.message());
        Prompt::error(withReason(u"读取失败！"_s, e.message()), Prompt::defaultCaption(), this);
        return;
    }
    switch (result) {
        case SignIn::Result::Ok:
            break;
        case SignIn::Result::TooManyAttempts:
            Prompt::show({Prompt::defaultCaption(), SignIn::message(result), QMessageBox::Warning,
                          QMessageBox::Ok, QMessageBox::Ok, this});
            // Ends exec() without acceptance, so the main window counts as not signed in.
            reject();
            return;
        case SignIn::Result::RememberedPasswordFailed: {
            // Forgotten at once, so that the next start does not fill it in again.
            m_remembered.clear();
            // Together with the cleared copy this makes the next attempt count as a typed
            // password.
            m_password->clear();
            SignIn::forgetPassword(m_settings);
            QString error;
            // A failed save is only logged here, since the operator is about to get the message
            // about the password itself.
            if (!m_settings.save(&error))
                qCWarning(lcQimora) << "Default.ini:" << error;
            Prompt::info(SignIn::message(result), Prompt::defaultCaption(), this);
            m_password->setFocus();
            return;
        }
        default:
            Prompt::info(SignIn::message(result), Prompt::defaultCaption(), this);
            return;
    }
    // The session must know the operator before the dialog is accepted, because the main window
    // reads the name from it right after exec() returns.
    Session::current().signIn(m_signIn->operatorCode(), m_signIn->operatorName(), login);
    SignIn::rememberSettings(m_settings, login, m_password->text(), m_remember->isChecked(),
                             m_birthdays->isChecked());
    QString error;
    // The sign-in stands even if the settings cannot be written; the operator is only warned.
    if (!m_settings.save(&error))
        Prompt::warning(error, Prompt::defaultCaption(), this);
    accept();
}

}  // namespace qimora
