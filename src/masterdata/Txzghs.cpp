/*
 * Configures the generic pick list for suppliers: columns, filter fields, query, table and the
 * receiving window for each caller tag, then loads the rows once while constructing.
 */
#include "masterdata/Txzghs.h"

#include "core/Log.h"
#include "data/Database.h"
#include "data/RowSetModel.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Txzghs::Txzghs(QWidget *parent) : GridPickList(u"Txzghs"_s, u"供货商选择"_s, parent) {
    using C = RowSetColumn;
    rowSet()->setColumns(
        {C::text(u"BM"_s, u"编码"_s), C::text(u"MC"_s, u"名称"_s),
         C::text(u"LXR"_s, u"联系人"_s).setWidth(80), C::text(u"DH"_s, u"电话"_s).setWidth(110),
         C::text(u"DZ"_s, u"地址"_s).setWidth(180), C::number(u"LJJE"_s, {}).setHidden(),
         C::text(u"BZ"_s, u"备注"_s).setWidth(120)});
    resize(840, 460);  // every column shown without scrolling sideways
    rowSet()->setFilterFields({u"BM"_s, u"MC"_s});
    setListQuery(u"select * from bm_ghs order by bm asc"_s);
    setTable(u"bm_ghs"_s);
    addCaller(u"TXSD"_s, u"Trkd"_s);
    addCaller(u"TFKD"_s, u"Tfkd"_s);
    addCaller(u"TGSXX"_s, u"TBM_GSXX"_s);
    addCaller(u"Tthd"_s, u"Tthd"_s);
    // The load needs the columns and the query set above. A database error is only logged here, so
    // a failed read does not stop the window from being built.
    try {
        reload();
    } catch (const DbError &e) {
        // Shown again (and reported) when the list is opened.
        qCWarning(lcDb) << "supplier list not read:" << e.message();
    }
}

Txzghs::~Txzghs() = default;

}  // namespace qimora
