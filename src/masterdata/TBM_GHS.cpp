/*
 * Configures MasterListWindow to edit the supplier table bm_ghs and adds no behaviour of its own.
 * The constructor wires the buttons, describes the columns, sets up the filter row with its count,
 * and reads the rows with open() as the last step.
 */
#include "masterdata/TBM_GHS.h"

#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TBM_GHS::TBM_GHS(QWidget *parent) : MasterListWindow(u"TBM_GHS"_s, u"供货商信息"_s, parent) {
    connect(addToolButton(u"SpeedButton1"_s, u"保存[&S]"_s), &QToolButton::clicked, this,
            [this] { save(); });
    connect(addToolButton(u"SpeedButton4"_s, u"导出[&O]"_s), &QToolButton::clicked, this,
            &MasterListWindow::exportList);
    connect(addToolButton(u"SpeedButton5"_s, u"退出[&E]"_s), &QToolButton::clicked, this,
            &QWidget::close);
    using C = RowSetColumn;
    setTable(u"bm_ghs"_s,
             {C::text(u"BM"_s, u"编码"_s, 50), C::text(u"MC"_s, u"名称"_s, 50),
              C::text(u"LXR"_s, u"联系人"_s, 50).setWidth(80),
              C::text(u"DH"_s, u"电话"_s, 50).setWidth(110),
              C::text(u"DZ"_s, u"地址"_s, 50).setWidth(200), C::number(u"LJJE"_s, u"累计金额"_s),
              C::number(u"ZHQK"_s, u"合计欠款"_s), C::text(u"BZ"_s, u"备注"_s, 50).setWidth(140)},
             {u"BM"_s, u"MC"_s}, false);
    addFilterRow(true, u"客户数量："_s);
    // Counts the whole table without a where clause, matching the select given to open() below,
    // which reads the whole table too.
    setCountQuery(u"select count(*) as s from bm_ghs"_s);  // BM is the key: never null
    open(u"select * from bm_ghs"_s);
}

TBM_GHS::~TBM_GHS() = default;

}  // namespace qimora
