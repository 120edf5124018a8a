/*
 * Works out document numbers by finding the highest stored number under a date-and-employee prefix
 * and adding one to its sequence. make() builds that prefix from the day and the operator's code,
 * nextFree() cuts it from a number already taken. Both query the key range that ends at
 * prefixEnd() and leave the arithmetic to next(), which touches no database.
 */
#include "documents/framework/DocumentNumber.h"

#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Session.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora::DocumentNumber {

namespace {

// The smallest text above every text that starts with prefix (prefix with its last character
// raised by one); keys below it and not below prefix start with prefix.
QString prefixEnd(const QString &prefix) {
    QString end = prefix;
    if (end.isEmpty())
        return QString(QChar(0xFFFF));
    // 20240305001 becomes 20240305002, which closes the range right after that employee's numbers
    // of the day.
    end[end.size() - 1] = QChar(end.at(end.size() - 1).unicode() + 1);
    return end;
}

}  // namespace

QString next(const QString &lastNumber, const QDate &today, const QString &employeeCode) {
    const QString day = today.toString(u"yyyyMMdd"_s);
    // As text this sorts below the base of any later day, so an empty lastNumber leads to 00001.
    const QString last = lastNumber.isEmpty() ? u"19990101"_s : lastNumber;
    const QString base = day + employeeCode + u"00000"_s;
    if (last < base)
        return day + employeeCode + u"00001"_s;
    // Relies on a three-character employee code: with another length, position 11 would not be
    // where the sequence starts.
    const int sequence = last.mid(11, 5).toInt() + 1;
    // 7 gives 00008, but 99999 gives 100000, cut to 00000, which nextFree() checks for.
    return day + employeeCode + QString(u"0000"_s + QString::number(sequence)).right(5);
}

QString loginNameFromSettings() {
    return Settings().loginName();
}

QString employeeCodeOfLogin(Database &db, const QString &loginName) {
    return db
        .scalar(u"select bm from bm_yg where "_s + db.dialect().caselessEquals(u"dlmc"_s),
                {loginName})
        .toString();
}

QString operatorEmployeeCode(Database &db) {
    // An empty code in the session also falls through to the Default.ini login.
    if (Session::exists())
        if (const QString code = Session::current().operatorCode(); !code.isEmpty())
            return code;
    return employeeCodeOfLogin(db, loginNameFromSettings());
}

QString make(Database &db, const DocumentKind &kind, const QDate &today) {
    const QString code = operatorEmployeeCode(db);
    const QString prefix = today.toString(u"yyyyMMdd"_s) + code;
    const QString last =
        db.scalar(u"select max(id) from "_s + kind.headerTable + u" where id>=? and id<?"_s,
                  {prefix, prefixEnd(prefix)})
            .toString();
    return next(last, today, code);
}

QString nextFree(Database &db, const DocumentKind &kind, const QString &taken) {
    if (taken.size() != 16)
        return {};
    const QDate day = QDate::fromString(taken.left(8), u"yyyyMMdd"_s);
    bool digits = false;
    taken.mid(11).toInt(&digits);
    if (!day.isValid() || !digits)
        return {};
    const QString prefix = taken.left(11);
    const QString last =
        db.scalar(u"select max(id) from "_s + kind.headerTable + u" where id>=? and id<?"_s,
                  {prefix, prefixEnd(prefix)})
            .toString();
    // The larger of the two keeps the result above taken even when only lower numbers are stored.
    const QString number = next(last.isEmpty() ? taken : qMax(last, taken), day, prefix.mid(8));
    // Past 99999 the sequence would wrap to a number already in use.
    return number.mid(11) == u"00000"_s ? QString() : number;
}

}  // namespace qimora::DocumentNumber
