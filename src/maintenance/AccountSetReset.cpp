#include "maintenance/AccountSetReset.h"

#include "data/ReportSums.h"
#include "data/Schema.h"
#include "data/ShortSpeller.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora::AccountSetReset {

QStringList statements(Scope scope) {
    QStringList list{
        u"delete from rkd_zb"_s, u"delete from rkd_mx"_s, u"delete from skd_zb"_s,
        u"delete from skd_mx"_s, u"delete from fkd_zb"_s, u"delete from fkd_mx"_s,
        u"delete from thd_zb"_s, u"delete from thd_mx"_s, u"delete from xsd_zb"_s,
        u"delete from xsd_mx"_s, u"delete from xtd_zb"_s, u"delete from xtd_mx"_s,
        u"delete from zcd_zb"_s, u"delete from srd_zb"_s,
    };
    if (scope == Scope::Documents)
        list << u"delete from pdd_zb"_s << u"delete from pdd_mx"_s
             << u"update bm_sp set kcsl=0,kcje=0,cbjj=0"_s;
    else
        list << u"delete from bm_sp"_s << u"delete from bm_splb"_s << u"delete from bm_ghs"_s
             << u"delete from bm_kh"_s << u"delete from pdd_zb"_s << u"delete from pdd_mx"_s;
    return list;
}

namespace {

// The default customer the company row names (the walk-in customer of a new account set) is made
// again, with its running totals at 0: every new sale starts with it, and a sale to a customer
// that no longer exists would lose its debt and points.
void remakeDefaultCustomer(Database &db) {
    QSqlQuery company = db.query(u"select MR_KH, MR_KHMC from bm_gsxx"_s);
    if (!company.next())
        return;
    const QString code = company.value(0).toString();
    QString name = company.value(1).toString().trimmed();
    company.finish();
    // A code the customer table cannot hold was never a customer's: nothing to make again.
    const TableDef *customers = Schema::table(u"bm_kh"_s);
    const ColumnDef *bm = customers ? customers->column(u"BM"_s) : nullptr;
    const ColumnDef *mc = customers ? customers->column(u"MC"_s) : nullptr;
    if (code.trimmed().isEmpty() || !bm || !mc || (bm->width > 0 && code.size() > bm->width))
        return;
    if (name.isEmpty())
        name = u"零售客户"_s;
    if (mc->width > 0)
        name.truncate(mc->width);
    db.exec(u"insert into bm_kh (BM, MC, JP, JG, ZK) values (?, ?, ?, ?, ?)"_s,
            {code, name, ShortSpeller::shared(db).spell(name), u"原价"_s, QVariant(1)});
}

}  // namespace

void run(Database &db, Scope scope) {
    Transaction tx(db);
    for (const QString &sql : statements(scope))
        db.exec(sql);
    if (scope == Scope::AllData)
        remakeDefaultCustomer(db);
    // The reports' kept sums go with the documents.
    ReportSums::rebuild(db);
    tx.commit();
}

}  // namespace qimora::AccountSetReset
