#pragma once

#include "core/Settings.h"

#include <QString>

namespace qimora {

class Database;

// The sign-in of the login dialog without its widgets: the login name is looked up without
// regard to case, the password compared exactly (against the stored hash; a plain password of an
// older account set is compared as typed once and replaced by its hash). The third wrong
// password of a run ends the sign-in. A remembered password that no longer signs in (changed on
// another till, or by 重设密码) is no attempt of the operator's: it is forgotten and not counted.
class SignIn {
public:
    enum class Result {
        Ok,
        EmptyName,
        UnknownName,
        WrongPassword,
        TooManyAttempts,
        RememberedPasswordFailed
    };
    static constexpr int maxAttempts = 3;

    explicit SignIn(Database &db) : m_db(db) {}

    // remembered: the password is the one the dialog filled in from Default.ini.
    Result attempt(const QString &loginName, const QString &password, bool remembered = false);
    // The message shown for a result (empty for Ok).
    static QString message(Result result);

    int failedAttempts() const { return m_failed; }
    // The employee signed in by the last successful attempt.
    QString operatorCode() const { return m_code; }
    QString operatorName() const { return m_name; }

    // Writes section [dl] after a successful sign-in: user, mm (sealed, or empty when the
    // password is not remembered), bcmm, cs + 1 and srtx.
    static void rememberSettings(Settings &settings, const QString &loginName,
                                 const QString &password, bool rememberPassword,
                                 bool birthdayReminder);
    // The login name, remembered password and flags the dialog starts with.
    static QString storedLoginName(const Settings &settings);
    static QString storedPassword(const Settings &settings);
    // Empties the remembered password (mm), so that the next start fills in nothing.
    static void forgetPassword(Settings &settings);
    // After the operator of that login name changed his password: a remembered password is
    // replaced by the new one.
    static void passwordChanged(Settings &settings, const QString &loginName,
                                const QString &newPassword);
    // Whether the administrator's login "sa" still signs in with the installation's initial
    // password: only then does the dialog's hint name it.
    static bool administratorHasInitialPassword(Database &db);

private:
    Database &m_db;
    int m_failed = 0;
    QString m_code;
    QString m_name;
};

}  // namespace qimora
