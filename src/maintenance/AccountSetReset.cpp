#include "maintenance/AccountSetReset.h"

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

void run(Database &db, Scope scope) {
    Transaction tx(db);
    for (const QString &sql : statements(scope))
        db.exec(sql);
    tx.commit();
}

}  // namespace qimora::AccountSetReset
