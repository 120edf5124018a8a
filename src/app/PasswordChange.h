#pragma once

#include <QString>

namespace qimora {

class Database;

// The password change of the window 密码修改: the current password is checked against the stored
// hash (or a plain value of an older account set) and the new one is stored as a hash.
namespace PasswordChange {
enum class Result { Ok, WrongOldPassword, EmptyNewPassword, Mismatch };
Result change(Database &db, const QString &operatorCode, const QString &oldPassword,
              const QString &newPassword, const QString &verify);
QString message(Result result);
}  // namespace PasswordChange

}  // namespace qimora
