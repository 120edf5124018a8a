/*
 * Sets up the item pick list and, each time it is about to be shown, picks the income or the
 * expense half of bm_xm from the caller's tag.
 */
#include "masterdata/Txz_xm.h"

#include "data/RowSetModel.h"
#include "data/Session.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Txz_xm::Txz_xm(QWidget *parent) : GridPickList(u"Txz_xm"_s, u"项目选择"_s, parent) {
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    placeExitInFilterRow();
    setClearFilterOnShow(false);
    using C = RowSetColumn;
    rowSet()->setColumns({C::text(u"BM"_s, u"编码"_s), C::text(u"MC"_s, u"项目名称"_s),
                          C::boolean(u"SZ"_s, u"支出"_s).setHidden()});
    rowSet()->setFilterFields({u"BM"_s, u"MC"_s});
    addCaller(u"srd"_s, u"TSRD"_s);
    addCaller(u"zcd"_s, u"TZCD"_s);
    setDefaultReceiver(u"TZCD"_s);  // every caller but the income document: the expense one
    resize(460, 420);
}

Txz_xm::~Txz_xm() = default;

// The query is set before the base class prepares the list, so the list follows the current caller
// and not the previous one. Needs a session, whose dialect supplies the true and false literals.
void Txz_xm::prepareToShow() {
    const Dialect &d = Session::current().db().dialect();
    const bool income = callerTag() == u"srd"_s;
    setListQuery(u"select * from bm_xm where sz="_s +
                 (income ? d.falseLiteral() : d.trueLiteral()) + u" order by bm asc"_s);
    GridPickList::prepareToShow();
}

}  // namespace qimora
