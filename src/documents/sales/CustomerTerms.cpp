/*
 * Reads a customer's terms from the database in one pass: first whether the code is the shop's
 * default customer, then the points rate that follows from it, then the customer row. load() and
 * isWalkIn() let database errors through, while read() turns them into a failed result.
 */
#include "documents/sales/CustomerTerms.h"

#include "data/Database.h"
#include "documents/framework/DocumentLog.h"
#include "documents/sales/SalesPoints.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// Null, blank or unreadable values give the fallback, but a stored 0 is kept: a discount of "0"
// stays 0 and does not become 1.
double numberOr(const QVariant &v, double fallback) {
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}
}  // namespace

CustomerTerms CustomerTerms::load(Database &db, const QString &code) {
    CustomerTerms t;
    t.code = code;
    t.walkIn = isWalkIn(db, code);
    t.pointsRate = t.walkIn ? 0.0 : SalesPoints::rate(db);
    if (code.isEmpty())
        return t;
    // Codes differing only in case can both match. The ordering puts the exact spelling first, so
    // with "a1" and "A1" stored, "a1" gets its own row.
    QSqlQuery q = db.query(u"select bm, mc, jg, zk, zhye, zhqk from bm_kh where "_s +
                               db.dialect().caselessEquals(u"bm"_s) +
                               u" order by case when bm=? then 0 else 1 end"_s,
                           {code, code});
    if (!q.next())
        return t;
    t.found = true;
    t.code = q.value(0).toString();
    t.name = q.value(1).toString();
    t.priceType = q.value(2).toString();
    t.discount = numberOr(q.value(3), 1.0);
    t.balance = numberOr(q.value(4), 0.0);
    t.debt = numberOr(q.value(5), 0.0);
    return t;
}

Result<CustomerTerms> CustomerTerms::read(Database &db, const QString &code) {
    try {
        return load(db, code);
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "客户" << code << e.message();
        return Outcome::failure(u"读取失败！"_s, e.message());
    }
}

bool CustomerTerms::isWalkIn(Database &db, const QString &code) {
    const QString customer = code.trimmed();
    if (customer.isEmpty())
        return false;
    const QString walkIn = db.scalar(u"select MR_KH from bm_gsxx"_s).toString().trimmed();
    // Without a configured default customer no code counts as walk-in.
    return !walkIn.isEmpty() && walkIn.compare(customer, Qt::CaseInsensitive) == 0;
}

}  // namespace qimora
