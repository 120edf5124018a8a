#pragma once

#include "core/Settings.h"

#include <QString>

namespace qimora {

class Database;

// The sign-in of the login dialog without its widgets: the login name is looked up without
// regard to case, the password compared exactly (against the stored hash; a plain password of an
// older account set is compared as typed once and replaced by its hash). The third wrong
// password of a run ends the sign-in.
class SignIn {
public:
    enum class Result { Ok, EmptyName, UnknownName, WrongPassword, TooManyAttempts };
    static constexpr int maxAttempts = 3;

    explicit SignIn(Database &db) : m_db(db) {}

    Result attempt(const QString &loginName, const QString &password);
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

private:
    Database &m_db;
    int m_failed = 0;
    QString m_code;
    QString m_name;
};

}  // namespace qimora
