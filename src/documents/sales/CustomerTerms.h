#pragma once

#include <QString>

namespace qimora {

class Database;

// The terms a sales document takes from its customer (bm_kh): name, price type (the level is
// LineArithmetic::levelOfPriceType of it), discount and the account boxes.
struct CustomerTerms {
    bool found = false;
    QString code;
    QString name;         // mc
    QString priceType;    // jg: "原价", "售价一" ... "售价五"
    double discount = 1;  // zk, 1 when empty
    double balance = 0;   // zhye, 0 when empty
    double debt = 0;      // zhqk, 0 when empty

    // The customer of the code, compared without regard to case (code: as stored). An unknown or
    // empty code gives found == false and the neutral terms (discount 1, balance and debt 0).
    static CustomerTerms load(Database &db, const QString &code);
    // code names the shop's default (walk-in) customer, bm_gsxx.MR_KH, whatever its letter case:
    // nobody's account. Throws DbError when the company row cannot be read.
    static bool isWalkIn(Database &db, const QString &code);
};

}  // namespace qimora
