#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace qimora {

class Dialect;

// The birthday reminder's search: customers whose birthday (sr) or second birthday date (srbak)
// falls, by month and day in any year, from today to today + days - 1. A range running past
// 31 December continues with January.
struct BirthdayQuery {
    QString listSql;
    QString countSql;  // "select count(bm) as js from bm_kh where ..."
    QVariantList values;

    // secondDate: search srbak instead of sr. days: 1 to 100.
    static BirthdayQuery make(const Dialect &dialect, bool secondDate, const QDate &today,
                              int days);

    // The day count as typed: 0 an integer from 1 to 100; 1 not an integer; 2 out of range.
    enum DayCheck { DaysOk, DaysNotInteger, DaysOutOfRange };
    static DayCheck checkDays(const QString &text, int *days = nullptr);
};

}  // namespace qimora
