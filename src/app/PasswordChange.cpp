/*
 * Replaces an employee's password after checking the old one, then an empty new one, then a
 * mismatch, and supplies the text for each outcome; nothing is written until all three checks
 * pass.
 */
#include "app/PasswordChange.h"

#include "data/Database.h"
#include "data/Password.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora::PasswordChange {

Result change(Database &db, const QString &operatorCode, const QString &oldPassword,
              const QString &newPassword, const QString &verify) {
    const QString stored =
        db.scalar(u"select MM from bm_yg where BM=?"_s, {operatorCode}).toString();
    if (!Password::matches(stored, oldPassword))
        return Result::WrongOldPassword;
    if (newPassword.isEmpty())
        return Result::EmptyNewPassword;
    if (newPassword != verify)
        return Result::Mismatch;
    // The row gets only the hash, even if it held a plain value before. An exception from exec is
    // not caught here and reaches the caller.
    db.exec(u"update bm_yg set MM=? where BM=?"_s, {hashPassword(newPassword), operatorCode});
    return Result::Ok;
}

QString message(Result result) {
    switch (result) {
        case Result::Ok:
            return u"密码修改成功！"_s;
        case Result::WrongOldPassword:
            return u"原密码错！"_s;
        case Result::EmptyNewPassword:
            return u"新密码不能为空！"_s;
        case Result::Mismatch:
            return u"新密码与验证密码不一致！"_s;
    }
    return {};
}

}  // namespace qimora::PasswordChange
