#pragma once

#include "data/Database.h"

#include <QString>

namespace qimora {

// What the whole program shares for one run: the one database connection and the signed-in
// operator. The data module creates it at start-up; windows reach it through Session::current().
class Session {
public:
    Session();
    ~Session();
    Q_DISABLE_COPY_MOVE(Session)

    static Session &current();  // the session of the run; exists from start-up on
    static bool exists();

    Database &db() { return m_db; }

    // The signed-in employee: code (BM), name (MC) and the login name as typed.
    QString operatorCode() const { return m_operatorCode; }
    QString operatorName() const { return m_operatorName; }
    QString loginName() const { return m_loginName; }
    void signIn(const QString &code, const QString &name, const QString &login);

private:
    Database m_db;
    QString m_operatorCode;
    QString m_operatorName;
    QString m_loginName;
};

}  // namespace qimora
