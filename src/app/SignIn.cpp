#include "app/SignIn.h"

#include "app/RememberedPassword.h"
#include "core/IniFile.h"
#include "core/InstallSettings.h"
#include "data/Database.h"
#include "data/Password.h"

#include <QSqlQuery>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

SignIn::Result SignIn::attempt(const QString &loginName, const QString &password) {
    if (loginName.isEmpty())
        return Result::EmptyName;
    // Without regard to case; a login name spelt exactly as typed comes first.
    QSqlQuery q = m_db.query(u"select BM,MC,MM from bm_yg where "_s +
                                 m_db.dialect().caselessEquals(u"DLMC"_s) +
                                 u" order by case when DLMC=? then 0 else 1 end"_s,
                             {loginName, loginName});
    if (!q.next())
        return Result::UnknownName;
    const QString code = q.value(0).toString();
    const QString name = q.value(1).toString();
    const QString stored = q.value(2).toString();
    q.finish();

    const bool hashed = isHash(stored);
    const bool matches = hashed ? verifyPassword(stored, password) : stored == password;
    if (!matches) {
        ++m_failed;
        return m_failed >= maxAttempts ? Result::TooManyAttempts : Result::WrongPassword;
    }
    if (!hashed) {
        // A plain password from an older account set: keep only its hash from now on.
        try {
            m_db.exec(u"update bm_yg set MM=? where BM=?"_s, {hashPassword(password), code});
        } catch (const std::exception &) {
            // The sign-in stands; the hash is written at the next one.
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
            return u"“登录密码”有误,请重新填写!"_s;
        case Result::TooManyAttempts:
            return u"错误次数过多，系统将自动退出！"_s;
    }
    return {};
}

void SignIn::rememberSettings(IniFile &settings, const QString &loginName, const QString &password,
                              bool rememberPassword, bool birthdayReminder) {
    const QString dl = u"dl"_s;
    settings.setValue(dl, u"user"_s, loginName);
    settings.setValue(dl, u"mm"_s,
                      rememberPassword ? RememberedPassword::seal(password) : QString());
    settings.setFlag(dl, u"bcmm"_s, rememberPassword);
    settings.setValue(dl, u"cs"_s, QString::number(settings.intValue(dl, u"cs"_s, 0) + 1));
    settings.setFlag(dl, u"srtx"_s, birthdayReminder);
}

QString SignIn::storedLoginName(const IniFile &settings) {
    return settings.value(u"dl"_s, u"user"_s, u"sa"_s);
}

QString SignIn::storedPassword(const IniFile &settings) {
    if (!settings.contains(u"dl"_s, u"mm"_s))
        return InstallSettings::initialPassword();
    return RememberedPassword::open(settings.value(u"dl"_s, u"mm"_s));
}

}  // namespace qimora
