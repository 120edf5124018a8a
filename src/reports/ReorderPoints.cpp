/*
 * Finds the articles whose stock is under their minimum and turns them into a purchase receipt.
 * One condition feeds the list, the count and the reorder, so they agree on which articles are
 * short. makePurchaseReceipt() runs in one transaction: it checks the supplier, works out the
 * quantities with shortfalls(), takes a number, copies the article data into the lines and stores
 * them under a header. The reminder keeps the day it last told in the settings, not in the
 * database.
 */
#include "reports/ReorderPoints.h"

#include "core/DocumentKinds.h"
#include "core/LineArithmetic.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Session.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/DocumentStore.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::ReorderPoints {

namespace {

// Strictly less: an article with KCSL 5 and ZDKC 5 is not listed, one with KCSL 4 is. A null KCSL
// fails the comparison and leaves the article out too.
constexpr auto kBelow = u" WHERE ZDKC IS NOT NULL AND KCSL < ZDKC";

// A code as a LIKE prefix: its own % and _ match only themselves.
QString prefixPattern(const QString &code) {
    QString escaped = code;
    // The backslash is doubled first; done last, it would also double the ones just put before %
    // and _. The code A_1 becomes A\_1%, which matches A_1 and A_12 but not AB1.
    escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    return escaped + u'%';
}

}  // namespace

ListStatement belowMinimum(const QString &categoryKey) {
    ListStatement s;
    s.where = QString::fromUtf16(kBelow);
    if (!categoryKey.isEmpty()) {
        // The pattern % alone also matches an empty text, so LB <> '' is what keeps articles
        // without a category out; a null LB already fails the LIKE.
        s.where += u" AND LB LIKE ? ESCAPE '\\' AND LB <> ''"_s;
        s.values << (categoryKey == u"%"_s ? u"%"_s : prefixPattern(categoryKey));
    }
    s.sql = u"SELECT * FROM bm_sp"_s + s.where + u" ORDER BY BM"_s;
    return s;
}

int countBelowMinimum(Database &db) {
    return db.scalar(u"SELECT COUNT(*) FROM bm_sp"_s + QString::fromUtf16(kBelow), {}, 0).toInt();
}

int reminderCount(Database &db, const QDate &today) {
    Settings settings;
    if (!settings.reorderReminder() || settings.reorderReminderDay() == today)
        return 0;
    const int count = countBelowMinimum(db);
    if (count > 0) {
        // The day is kept only once there is something to tell. After a count of 0, or a count
        // that threw, a later call on the same day counts again.
        settings.setReorderReminderDay(today);
        settings.save();
    }
    return count;
}

QString reminderText(int count) {
    return u"有%1种商品低于最低库存，请及时补货！"_s.arg(count);
}

QList<Shortfall> shortfalls(Database &db, const QString &categoryKey) {
    const ListStatement below = belowMinimum(categoryKey);
    // The last approved purchase line of the article by document number, which begins with
    // the day it was made.
    const QString sql =
        u"SELECT BM, KCSL, ZDKC, ZGKC, JJ, (SELECT m.DJ FROM rkd_mx m JOIN rkd_zb z ON z.ID = m.ID"
        " WHERE m.SPBM = bm_sp.BM AND z.SH = 'T' ORDER BY m.ID DESC LIMIT 1)"
        " FROM bm_sp"_s +
        below.where + u" ORDER BY BM"_s;
    QList<Shortfall> out;
    // The price subquery has no placeholder of its own, so the values of the condition bind in
    // their order.
    QSqlQuery q = db.query(sql, below.values);
    while (q.next()) {
        const double stock = q.value(1).toDouble();
        const double minimum = q.value(2).toDouble();
        // With stock 3 and minimum 10, a ZGKC of 50 orders 47; an empty ZGKC, or one of 8, orders
        // 7. A negative stock raises the order: -2 with target 10 orders 12.
        const double target = q.value(3).isNull() ? minimum : qMax(minimum, q.value(3).toDouble());
        Shortfall s;
        s.code = q.value(0).toString();
        s.quantity = LineArithmetic::round4(target - stock);
        s.price = q.value(4).isNull() ? q.value(5).toDouble() : q.value(4).toDouble();
        // The condition already puts the target above the stock, so this drops gaps that rounding
        // has brought down to 0.
        if (s.quantity > 0)
            out << s;
    }
    return out;
}

QString makePurchaseReceipt(Database &db, const QString &supplierCode, const QString &categoryKey,
                            const QDate &day) {
    const DocumentKind &kind = DocumentKinds::get(u"rkd"_s);
    Transaction tx(db);
    QSqlQuery supplier = db.query(u"SELECT BM, MC FROM bm_ghs WHERE BM = ?"_s, {supplierCode});
    if (!supplier.next())
        throw DbError(u"供货商%1不存在"_s.arg(supplierCode));
    const QString supplierName = supplier.value(1).toString();
    supplier.finish();

    const QList<Shortfall> wanted = shortfalls(db, categoryKey);
    // Tested before a number is made, so an empty reorder uses none. The supplier is checked
    // earlier still: an unknown one throws even when nothing is short.
    if (wanted.isEmpty())
        return {};

    const QString id = DocumentNumber::make(db, kind, day);
    QList<QVariantMap> lines;
    double quantity = 0;
    double amount = 0;
    QSqlQuery article;
    for (const Shortfall &s : wanted) {
        article = db.query(u"SELECT MC, TXM, XH, DW, SCCJ FROM bm_sp WHERE BM = ?"_s, {s.code});
        article.next();
        const double je = s.quantity * s.price;  // the receipt's rule: JE = SL x DJ, unrounded
        lines << QVariantMap{{u"ID"_s, id},
                             {u"SPBM"_s, s.code},
                             {u"SPMC"_s, article.value(0)},
                             {u"TXM"_s, article.value(1)},
                             {u"XH"_s, article.value(2)},
                             {u"DW"_s, article.value(3)},
                             {u"SCCJ"_s, article.value(4)},
                             {u"SL"_s, s.quantity},
                             {u"DJ"_s, s.price},
                             {u"JE"_s, je},
                             {u"BZ"_s, QString()}};
        quantity += s.quantity;
        amount += je;
    }
    article.finish();

    const QString maker = Session::current().operatorName();
    // Rounded once, after the unrounded JE of the lines are added up, so the roundings of single
    // lines do not pile up in ZJE.
    const double total = LineArithmetic::round4(amount);
    const QVariantMap header{{u"ID"_s, id},
                             {u"RQ"_s, day},
                             {u"GHSBM"_s, supplierCode},
                             {u"GHSMC"_s, supplierName},
                             {u"JBR"_s, maker},
                             {u"ZDR"_s, maker},
                             {u"ZSL"_s, LineArithmetic::round4(quantity)},
                             {u"ZJE"_s, total},
                             {u"SF"_s, 0.0},
                             {u"QK"_s, LineArithmetic::openAmount(total, 0.0)},
                             {u"BZ"_s, u"低于最低库存补货"_s},
                             {u"SH"_s, u"F"_s}};
    DocumentStore(db, kind).save(header, lines, true);
    tx.commit();
    return id;
}

}  // namespace qimora::ReorderPoints
