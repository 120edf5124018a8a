#pragma once

#include "core/DocumentKinds.h"

#include <QList>
#include <QString>

namespace qimora {

// What a settlement kind (skd, fkd) settles: the two kinds of document of its party, the column
// that names the party on them and the party table whose debt (zhqk) follows. Every identifier
// here comes from this fixed table.
struct SettledSide {
    QString
        documentType;  // DJLX of the line: "销售出库单", "销售退货单", "采购入库单", "采购退货单"
    QString table;          // xsd_zb, xtd_zb, rkd_zb, thd_zb
    QString paidColumn;     // what was paid at once: SS (xsd, thd), SF (xtd, rkd)
    bool isReturn = false;  // a return's open amount is listed negative
};

struct SettlementRule {
    QString code;         // skd, fkd
    QString partyColumn;  // KHBM / GHSBM, on the settlement header and on the settled documents
    QString partyTable;   // bm_kh / bm_ghs
    QList<SettledSide> sides;
    bool storedValue = false;  // skd: CS is taken off the customer's zhye
};

namespace Settlements {

// The rule of skd or fkd; nullptr for any other kind.
const SettlementRule *rule(const DocumentKind &kind);

}  // namespace Settlements

}  // namespace qimora
