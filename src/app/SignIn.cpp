/*
 * Checks a login name and password against the employee table and keeps the login dialog's
 * remembered values in the settings. attempt compares the password with the employees of that
 * name, counts failures and records who signed in. The static functions do not touch that state.
 * Passwords pass through RememberedPassword on their way into the settings and back.
 */
#include "app/SignIn.h"

#include "app/RememberedPassword.h"
#include "core/InstallSettings.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Password.h"

#include <QSqlQuery>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

// Code and name change only on success, so a failed attempt leaves those of an earlier sign-in.
// Failures add up over the object's life; a success does not reset them.
SignIn::Result SignIn::attempt(const QString &loginName, const QString &password, bool remembered) {
    if (loginName.isEmpty())
        return Result::EmptyName;
    // Without regard to case; a login name spelt exactly as typed comes first. Two employees
    // may have been given one login name: the password tells which one signs in, so a second
    // "sa" locks nobody out.
    QSqlQuery q = m_db.query(u"select BM,MC,MM from bm_yg where "_s +
                                 m_db.dialect().caselessEquals(u"DLMC"_s) +
                                 u" order by case when DLMC=? then 0 else 1 end, BM"_s,
                             {loginName, loginName});
    // Separates an unknown name from a wrong password. An unknown name is not counted as a failed
    // attempt.
    bool found = false;
    QString code;
    QString name;
    QString stored;
    // The first row whose password matches wins. If codes 01 and 02 share a login name and only
    // the password of 02 matches, 02 signs in.
    while (q.next()) {
        found = true;
        if (Password::matches(q.value(2).toString(), password)) {
            code = q.value(0).toString();
            name = q.value(1).toString();
            stored = q.value(2).toString();
            break;
        }
    }
    // Releases the result set before the update below writes to the same table.
    q.finish();
    if (!found)
        return Result::UnknownName;
    // stored is filled only by a match, so empty means that none was found. An employee whose MM
    // is empty therefore cannot sign in, whatever matches answers.
    if (stored.isEmpty()) {
        if (remembered)
            return Result::RememberedPasswordFailed;
        ++m_failed;
        // With maxAttempts at 3, the first two wrong passwords give WrongPassword; the third, and
        // each one after it, gives TooManyAttempts.
        return m_failed >= maxAttempts ? Result::TooManyAttempts : Result::WrongPassword;
    }
    const bool hashed = isHash(stored);
    if (!hashed) {
        // A plain password from an older account set: keep only its hash from now on.
        try {
            m_db.exec(u"update bm_yg set MM=? where BM=?"_s, {hashPassword(password), code});
        } catch (const std::exception &e) {
            // The sign-in stands; the hash is written at the next one.
            qCWarning(lcDb) << "password hash not stored for employee" << code << ":"
                            << Log::withoutSecrets(QString::fromUtf8(e.what()));
        }
    }
    m_code = code;
    m_name = name;
    return Result::Ok;
}

QString SignIn::message(Result result) {
    switch (result) {
        case Result::Ok:
            return {};
        case Result::EmptyName:
            return u"请先填写“登录名称”!"_s;
        case Result::UnknownName:
            return u"\"登录名称\"不存在,请重新填写!"_s;
        case Result::WrongPassword:
        case Result::RememberedPasswordFailed:
            return u"“登录密码”有误,请重新填写!"_s;
        case Result::TooManyAttempts:
            return u"错误次数过多，系统将自动退出！"_s;
    }
    return {};
}

void SignIn::rememberSettings(Settings &settings, const QString &loginName, const QString &password,
                              bool rememberPassword, bool birthdayReminder) {
    settings.setLoginName(loginName);
    // seal gives an empty text when the key is unavailable. The flag set next does not depend on
    // that, so it can be on while no password is stored.
    settings.setStoredPassword(rememberPassword ? RememberedPassword::seal(password) : QString());
    settings.setRememberPassword(rememberPassword);
    settings.setSignInCount(settings.signInCount() + 1);
    settings.setBirthdayReminder(birthdayReminder);
}

QString SignIn::storedLoginName(const Settings &settings) {
    return settings.loginName();
}

QString SignIn::storedPassword(const Settings &settings) {
    // Only settings without a stored password fall back to the initial one. A sealed value that
    // does not open leaves the field empty instead.
    if (!settings.hasStoredPassword())
        return InstallSettings::initialPassword();
    return RememberedPassword::open(settings.storedPassword());
}

void SignIn::forgetPassword(Settings &settings) {
    settings.setStoredPassword(QString());
}

void SignIn::passwordChanged(Settings &settings, const QString &loginName,
                             const QString &newPassword) {
    // The settings hold the password of one login name, so a change by another employee must not
    // overwrite it. Case is ignored as in attempt: SA and sa are the same login.
    if (settings.rememberPassword() &&
        settings.loginName().compare(loginName, Qt::CaseInsensitive) == 0)
        settings.setStoredPassword(RememberedPassword::seal(newPassword));
}

bool SignIn::administratorHasInitialPassword(Database &db) {
    const QString initial = InstallSettings::initialPassword();
    QSqlQuery q = db.query(
        u"select MM from bm_yg where "_s + db.dialect().caselessEquals(u"DLMC"_s), {u"sa"_s});
    // Several employees may share this login name; one match is enough.
    while (q.next())
        if (Password::matches(q.value(0).toString(), initial))
            return true;
    return false;
}

}  // namespace qimora
