#include "documents/settlements/OpenDocuments.h"

#include "core/LineArithmetic.h"
#include "data/Database.h"
#include "documents/settlements/Settlements.h"

#include <QDate>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::OpenDocuments {

namespace {

QVariant dateOf(const QVariant &v) {
    if (v.typeId() == QMetaType::QDate || v.isNull())
        return v;
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? QVariant(d) : v;
}

}  // namespace

QList<QVariantMap> list(Database &db, const DocumentKind &settlementKind,
                        const QString &partyCode) {
    QList<QVariantMap> out;
    const SettlementRule *rule = Settlements::rule(settlementKind);
    if (!rule || partyCode.isEmpty())
        return out;
    for (const SettledSide &side : rule->sides) {
        QSqlQuery q =
            db.query(u"select id,rq,jbr,zdr,zsl,zje,"_s + side.paidColumn.toLower() +
                         u",qk,bz from "_s + side.table + u" where "_s +
                         rule->partyColumn.toLower() + u"=? and sh='T' and qk<>0 order by id"_s,
                     {partyCode});
        const double sign = side.isReturn ? -1.0 : 1.0;
        while (q.next()) {
            const double open = LineArithmetic::round4(sign * q.value(7).toDouble());
            out << QVariantMap{{u"DJLX"_s, side.documentType},
                               {u"DJ_ID"_s, q.value(0)},
                               {u"RQ"_s, dateOf(q.value(1))},
                               {u"JBR"_s, q.value(2)},
                               {u"ZDR"_s, q.value(3)},
                               {u"ZSL"_s, q.value(4).toDouble()},
                               {u"ZJE"_s, q.value(5).toDouble()},
                               {u"SS"_s, q.value(6).toDouble()},
                               {u"QK"_s, open},
                               {u"BCSK"_s, open},
                               {u"BZ"_s, q.value(8)}};
        }
    }
    return out;
}

double settledTotal(const QList<QVariantMap> &lines) {
    double total = 0;
    for (const QVariantMap &line : lines) {
        if (!line.value(u"DJ_ID"_s).toString().isEmpty())
            total += LineArithmetic::number(line.value(u"BCSK"_s));
    }
    return LineArithmetic::round2(total);
}

}  // namespace qimora::OpenDocuments
