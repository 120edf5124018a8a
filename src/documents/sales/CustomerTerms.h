#pragma once

#include "core/Outcome.h"

#include <QString>

namespace qimora {

class Database;

// The terms a sales document takes from its customer (bm_kh): name, price type (the level is
// LineArithmetic::levelOfPriceType of it), discount, the account boxes and the points the
// customer's sales earn.
struct CustomerTerms {
    bool found = false;
    QString code;
    QString name;         // mc
    QString priceType;    // jg: "原价", "售价一" ... "售价五"
    double discount = 1;  // zk, 1 when empty
    double balance = 0;   // zhye, 0 when empty
    double debt = 0;      // zhqk, 0 when empty
    // The shop's default (walk-in) customer, bm_gsxx.MR_KH: nobody's account.
    bool walkIn = false;
    // The spending that earns one point on this customer's sales (SalesPoints::rate): 0 for the
    // walk-in customer, who earns none.
    double pointsRate = 0;

    // The customer of the code, compared without regard to case (code: as stored). An unknown or
    // empty code gives found == false and the neutral terms (discount 1, balance and debt 0),
    // with the points rate of any customer who is not the walk-in one. Throws DbError.
    static CustomerTerms load(Database &db, const QString &code);
    // As load(); a failed read is logged and is the failure "读取失败！" with the reason.
    static Result<CustomerTerms> read(Database &db, const QString &code);
    // code names the shop's default (walk-in) customer, bm_gsxx.MR_KH, whatever its letter case:
    // nobody's account. Throws DbError when the company row cannot be read.
    static bool isWalkIn(Database &db, const QString &code);
};

}  // namespace qimora
