#pragma once

#include <QString>
#include <QVariant>

namespace qimora {

class Database;

// Points of a sale: one point per `xjf` yuan of the company row, a fraction of 0.9 point or more
// counting as a whole one.
class SalesPoints {
public:
    // The spending that earns one point (`xjf` of bm_gsxx); 0 when empty or not a number.
    static double rate(Database &db);
    // The rate for a sale to customer: the default customer of bm_gsxx (`mr_kh`, the walk-in
    // customer of the counter) is nobody's account and earns nothing (0); others as rate().
    static double rate(Database &db, const QString &customer);
    // due / rate - 0.4, rounded to an integer with ties to even. A rate of 0 or less earns no
    // points at all (there is nothing to divide by).
    static double earned(double due, double rate);
    static double doubled(double points) { return points * 2; }
    static double halved(double points) { return points / 2; }
};

}  // namespace qimora
