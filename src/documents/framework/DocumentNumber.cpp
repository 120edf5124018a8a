#include "documents/framework/DocumentNumber.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"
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
    end[end.size() - 1] = QChar(end.at(end.size() - 1).unicode() + 1);
    return end;
}

}  // namespace

QString next(const QString &lastNumber, const QDate &today, const QString &employeeCode) {
    const QString day = today.toString(u"yyyyMMdd"_s);
    const QString last = lastNumber.isEmpty() ? u"19990101"_s : lastNumber;
    const QString base = day + employeeCode + u"00000"_s;
    if (last < base)
        return day + employeeCode + u"00001"_s;
    const int sequence = last.mid(11, 5).toInt() + 1;
    return day + employeeCode + QString(u"0000"_s + QString::number(sequence)).right(5);
}

QString loginNameFromSettings() {
    const IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    return ini.value(u"dl"_s, u"user"_s, u"sa"_s);
}

QString employeeCodeOfLogin(Database &db, const QString &loginName) {
    return db
        .scalar(u"select bm from bm_yg where "_s + db.dialect().caselessEquals(u"dlmc"_s),
                {loginName})
        .toString();
}

QString make(Database &db, const DocumentKind &kind, const QDate &today) {
    const QString prefix = today.toString(u"yyyyMMdd"_s) + Session::current().operatorCode();
    const QString last =
        db.scalar(u"select max(id) from "_s + kind.headerTable + u" where id>=? and id<?"_s,
                  {prefix, prefixEnd(prefix)})
            .toString();
    const QString code = employeeCodeOfLogin(db, loginNameFromSettings());
    return next(last, today, code);
}

}  // namespace qimora::DocumentNumber
