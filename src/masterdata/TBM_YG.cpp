#include "masterdata/TBM_YG.h"

#include "ui/DBNavigator.h"

#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TBM_YG::TBM_YG(QWidget *parent) : MasterListWindow(u"TBM_YG"_s, u"员工资料"_s, parent) {
    connect(addToolButton(u"SpeedButton1"_s, u"保存[&S]"_s), &QToolButton::clicked, this,
            [this] { save(); });
    connect(addToolButton(u"SpeedButton5"_s, u"退出[&E]"_s), &QToolButton::clicked, this,
            &QWidget::close);
    using C = RowSetColumn;
    setTable(u"bm_yg"_s,
             {C::text(u"BM"_s, u"编码"_s, 50), C::text(u"MC"_s, u"姓名"_s, 50),
              C::text(u"DLMC"_s, u"登录名称"_s, 50).setWidth(96),
              C::text(u"MM"_s, u"密码"_s).setHidden().setReadOnly(),
              C::text(u"DH"_s, u"电话"_s, 50).setWidth(110),
              C::text(u"DZ"_s, u"地址"_s, 50).setWidth(200), C::date(u"SR"_s, u"生日"_s),
              C::date(u"SRBZ"_s, u"生日备注"_s), C::text(u"BZ"_s, u"备注"_s, 50).setWidth(140)},
             {}, true);
    addFilterRow(false);
    navigator()->setVisibleButtons(DBNavigator::Insert | DBNavigator::Delete);
    open(u"select * from bm_yg  where bm<>'000' order by bm asc"_s);
}

TBM_YG::~TBM_YG() = default;

}  // namespace qimora
