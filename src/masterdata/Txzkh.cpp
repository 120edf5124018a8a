/*
 * Configures the generic pick list for customers; everything is set in the constructor, which,
 * unlike that of the supplier list, makes no load call itself.
 */
#include "masterdata/Txzkh.h"

#include "data/RowSetModel.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Txzkh::Txzkh(QWidget *parent) : GridPickList(u"Txzkh"_s, u"客户选择"_s, parent) {
    using C = RowSetColumn;
    rowSet()->setColumns(
        {C::text(u"BM"_s, u"编码"_s), C::text(u"MC"_s, u"姓名"_s),
         C::text(u"XB"_s, u"性别"_s).setWidth(48), C::text(u"DH"_s, u"电话"_s).setWidth(110),
         C::text(u"DW"_s, u"单位"_s).setWidth(120), C::text(u"DZ"_s, u"地址"_s).setWidth(180),
         C::number(u"SYJF"_s, u"剩余积分"_s), C::text(u"BZ"_s, u"备注"_s).setWidth(120),
         C::text(u"JP"_s, u"简拼"_s).setHidden()});
    resize(980, 460);  // every column shown without scrolling sideways
    // JP is a hidden column, yet it takes part in the filter, so a row can match on text the
    // operator does not see.
    rowSet()->setFilterFields({u"BM"_s, u"MC"_s, u"JP"_s, u"DH"_s});
    setListQuery(u"select * from bm_kh order by bm asc"_s);
    setTable(u"bm_kh"_s);
    // The tag table: who opened the list and which window receives the pick.
    addCaller(u"TXSD"_s, u"Txsd"_s);
    addCaller(u"TXTD"_s, u"Txtd"_s);
    addCaller(u"TSKD"_s, u"Tskd"_s);
    addCaller(u"TCZD"_s, u"TCZD"_s);
    addCaller(u"TDXD"_s, u"TDXJFD"_s);
    addCaller(u"TGSXX"_s, u"TBM_GSXX"_s);
}

Txzkh::~Txzkh() = default;

}  // namespace qimora
