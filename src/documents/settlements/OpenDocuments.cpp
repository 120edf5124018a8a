/*
 * Finds what a party still has open and turns it into settlement lines. The settlement kind's rule
 * supplies the tables and columns, documents() reads them one side after the other, and list()
 * converts the records. settledTotal() needs no database, only the lines.
 */
#include "documents/settlements/OpenDocuments.h"

#include "core/LineArithmetic.h"
#include "data/Database.h"
#include "documents/settlements/Settlements.h"

#include <QDate>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::OpenDocuments {

namespace {

// Accepts a date held as text: "2024-03-05 10:20:00" is cut to ten characters and gives
// 2024-03-05. Null and unreadable values come back unchanged.
QVariant dateOf(const QVariant &v) {
    if (v.typeId() == QMetaType::QDate || v.isNull())
        return v;
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? QVariant(d) : v;
}

}  // namespace

QVariantMap OpenDocument::line() const {
    // QK has to stay as listed, because the approval compares it with the document's current open
    // amount; BCSK is the figure that gets summed.
    return {{u"DJLX"_s, type}, {u"DJ_ID"_s, id},     {u"RQ"_s, date},   {u"JBR"_s, handler},
            {u"ZDR"_s, maker}, {u"ZSL"_s, quantity}, {u"ZJE"_s, total}, {u"SS"_s, paid},
            {u"QK"_s, open},   {u"BCSK"_s, open},    {u"BZ"_s, remark}};
}

QList<OpenDocument> documents(Database &db, const DocumentKind &settlementKind,
                              const QString &partyCode) {
    QList<OpenDocument> out;
    const SettlementRule *rule = Settlements::rule(settlementKind);
    if (!rule || partyCode.isEmpty())
        return out;
    for (const SettledSide &side : rule->sides) {
        QSqlQuery q =
            db.query(u"select id,rq,jbr,zdr,zsl,zje,"_s + side.paidColumn.toLower() +
                         u",qk,bz from "_s + side.table + u" where "_s +
                         rule->partyColumn.toLower() + u"=? and sh='T' and qk<>0 order by id"_s,
                     {partyCode});
        // A return with QK 50 is listed as -50 and so reduces the total.
        // SettlementApproval::staleDocuments() negates returns the same way, so both must change
        // together.
        const double sign = side.isReturn ? -1.0 : 1.0;
        while (q.next()) {
            OpenDocument d;
            d.type = side.documentType;
            d.id = q.value(0).toString();
            d.date = dateOf(q.value(1));
            d.handler = q.value(2).toString();
            d.maker = q.value(3).toString();
            d.quantity = q.value(4).toDouble();
            d.total = q.value(5).toDouble();
            d.paid = q.value(6).toDouble();
            d.open = LineArithmetic::round4(sign * q.value(7).toDouble());
            d.remark = q.value(8);
            out << d;
        }
    }
    return out;
}

QList<QVariantMap> list(Database &db, const DocumentKind &settlementKind,
                        const QString &partyCode) {
    QList<QVariantMap> out;
    for (const OpenDocument &d : documents(db, settlementKind, partyCode))
        out << d.line();
    return out;
}

double settledTotal(const QList<QVariantMap> &lines) {
    double total = 0;
    for (const QVariantMap &line : lines) {
        // Rows without a document number don't count: 120.50, a return of -20.50 and a numberless
        // 99 give 100.00.
        if (!line.value(u"DJ_ID"_s).toString().isEmpty())
            total += LineArithmetic::number(line.value(u"BCSK"_s));
    }
    return LineArithmetic::round2(total);
}

}  // namespace qimora::OpenDocuments
