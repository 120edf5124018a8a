#pragma once

#include "core/DocumentKinds.h"

#include <QDate>
#include <QString>

namespace qimora {

class Database;

// Document numbers: "yyyymmdd", the operator's three-character employee code and a five-digit
// sequence per kind, operator and day ("2024030500100008"). A number is computed from what is
// stored; it is taken only when the document is saved, so asking twice without saving gives the
// same number.
namespace DocumentNumber {

// The next number of the kind for the signed-in operator on `today`:
//  - the last number is the highest ID of the kind's header table made today by the signed-in
//    operator (Session::operatorCode()), found with a range on the key
//    (ID >= date+code and ID < the next prefix), or "19990101" when there is none;
//  - the employee code of the number is `bm` of the employee whose dlmc is (without regard to
//    case) the login name kept
//    in Default.ini, section dl, key user (default "sa");
//  - when the last number is below date+code+"00000" the sequence is 00001, otherwise the five
//    characters at positions 12 to 16 of the last number plus one, with leading zeros.
// Throws DbError when the database fails.
QString make(Database &db, const DocumentKind &kind, const QDate &today = QDate::currentDate());

// The number to use instead of taken, a number another till stored meanwhile: the next one after
// the highest stored number of the same day and employee code (the first eleven characters of
// taken). Empty when taken is no number of that form (a number typed by hand). Run it inside the
// saving transaction, so the number it finds is the one that is then stored.
QString nextFree(Database &db, const DocumentKind &kind, const QString &taken);

// The same from explicit inputs (no database): lastNumber is the day's highest number or empty.
QString next(const QString &lastNumber, const QDate &today, const QString &employeeCode);

// The login name kept in Default.ini ([dl] user, "sa" when missing).
QString loginNameFromSettings();
// bm of the employee row whose dlmc is loginName (without regard to case, as sign-in matches
// it); empty when there is none.
QString employeeCodeOfLogin(Database &db, const QString &loginName);
// The employee documents are made by: the signed-in one (two employees may share a login name,
// told apart at sign-in by their passwords); before a sign-in the one of the login name in
// Default.ini.
QString operatorEmployeeCode(Database &db);

}  // namespace DocumentNumber

}  // namespace qimora
