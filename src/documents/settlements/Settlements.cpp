#include "documents/settlements/Settlements.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora::Settlements {

namespace {

const QList<SettlementRule> &rules() {
    static const QList<SettlementRule> all{
        {u"skd"_s,
         u"KHBM"_s,
         u"bm_kh"_s,
         {{u"销售出库单"_s, u"xsd_zb"_s, u"SS"_s, false},
          {u"销售退货单"_s, u"xtd_zb"_s, u"SF"_s, true}},
         true},
        {u"fkd"_s,
         u"GHSBM"_s,
         u"bm_ghs"_s,
         {{u"采购入库单"_s, u"rkd_zb"_s, u"SF"_s, false},
          {u"采购退货单"_s, u"thd_zb"_s, u"SS"_s, true}},
         false},
    };
    return all;
}

}  // namespace

const SettlementRule *rule(const DocumentKind &kind) {
    for (const SettlementRule &r : rules()) {
        if (r.code == kind.code)
            return &r;
    }
    return nullptr;
}

}  // namespace qimora::Settlements
