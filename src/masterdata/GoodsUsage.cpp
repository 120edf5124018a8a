/*
 * Asks the line tables one after another whether they name an article.
 */
#include "masterdata/GoodsUsage.h"

#include "data/Database.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

QString goodsUsedIn(Database &db, const QString &code) {
    static const std::pair<const char16_t *, const char16_t *> tables[] = {
        {u"select count(*) from RKD_MX where SPBM=?", u"入库单"},
        {u"select count(*) from XSD_MX where SPBM=?", u"销售单"},
        {u"select count(*) from PDD_MX where SPBM=?", u"盘点单"},
    };
    // The order decides the answer: an article in both sales and stock-take lines is reported as
    // "销售单", and the later table is not asked.
    for (const auto &[sql, kind] : tables)
        if (db.scalar(QString::fromUtf16(sql), {code}, 0).toInt() > 0)
            return QString::fromUtf16(kind);
    return {};
}

}  // namespace qimora
