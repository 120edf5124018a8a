/*
 * Builds the list query and the count query of the birthday search from one shared condition, so
 * both see the same customers and take the same two values.
 */
#include "masterdata/BirthdayQuery.h"

#include "data/Database.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

BirthdayQuery BirthdayQuery::make(const Dialect &dialect, bool secondDate, const QDate &today,
                                  int days) {
    const QString md = dialect.monthDay(secondDate ? u"srbak"_s : u"sr"_s);
    const QString from = today.toString(u"MM-dd"_s);
    // Both end days count: 7 days from 28 December give "12-28" to "01-03". The zero-padded text
    // sorts like the calendar, so from > to shows that the year turns.
    const QString to = today.addDays(std::max(days, 1) - 1).toString(u"MM-dd"_s);
    // Past 31 December the range is the end of this year and the start of the next.
    const QString condition = from <= to ? md + u">=? and "_s + md + u"<=?"_s
                                         : u"("_s + md + u">=? or "_s + md + u"<=?)"_s;
    BirthdayQuery q;
    q.listSql = u"select * from bm_kh where "_s + condition;
    q.countSql = u"select count(bm) as js from bm_kh where "_s + condition;
    q.values = {from, to};
    return q;
}

// Writes *days only when it returns DaysOk.
BirthdayQuery::DayCheck BirthdayQuery::checkDays(const QString &text, int *days) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        return DaysNotInteger;
    if (n < 1 || n > 100)
        return DaysOutOfRange;
    if (days)
        *days = n;
    return DaysOk;
}

}  // namespace qimora
