/*
 * Edits the customer table bm_kh on top of MasterListWindow, which supplies saving, export and the
 * short spellings. The constructor describes the columns, sets the count, connects the one rule of
 * its own and then opens the whole table. That rule listens to the row set: an edited code resets
 * the price level and discount of the same row.
 */
#include "masterdata/TBM_KH.h"

#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TBM_KH::TBM_KH(QWidget *parent) : MasterListWindow(u"TBM_KH"_s, u"客户信息"_s, parent) {
    connect(addToolButton(u"SpeedButton1"_s, u"保存[&S]"_s), &QToolButton::clicked, this,
            [this] { save(); });
    connect(addToolButton(u"SpeedButton2"_s, u"简拼[&J]"_s), &QToolButton::clicked, this,
            &MasterListWindow::regenerateShortSpellings);
    connect(addToolButton(u"SpeedButton4"_s, u"导出[&O]"_s), &QToolButton::clicked, this,
            &MasterListWindow::exportList);
    connect(addToolButton(u"SpeedButton5"_s, u"退出[&E]"_s), &QToolButton::clicked, this,
            &QWidget::close);
    using C = RowSetColumn;
    // Shared by the balance and debt columns, so both show their amounts in one format.
    const QString money = u"#0.00"_s;
    setTable(u"bm_kh"_s,
             {C::text(u"BM"_s, u"编码"_s, 50),
              C::text(u"MC"_s, u"名称"_s, 50),
              C::text(u"LJ"_s, u"年龄"_s, 50).setWidth(48),
              C::text(u"XB"_s, u"性别"_s, 50).setWidth(48),
              C::text(u"DH"_s, u"电话"_s, 50).setWidth(110),
              C::text(u"QQ"_s, u"QQ"_s, 50),
              C::date(u"SR"_s, u"生日"_s),
              C::date(u"SRBAK"_s, u"生日备注"_s),
              C::text(u"DW"_s, u"单位"_s, 100).setWidth(140),
              C::text(u"DZ"_s, u"地址"_s, 100).setWidth(200),
              C::text(u"JP"_s, u"简拼"_s, 50),
              C::text(u"JG"_s, u"适用价格"_s, 50)
                  .setChoices(
                      {u"原价"_s, u"售价一"_s, u"售价二"_s, u"售价三"_s, u"售价四"_s, u"售价五"_s}),
              C::number(u"ZK"_s, u"折扣"_s),
              C::number(u"ZJF"_s, u"总积分"_s),
              C::number(u"DXJF"_s, u"兑现积分"_s),
              C::number(u"SYJF"_s, u"剩余积分"_s),
              C::number(u"LJXF"_s, u"累计消费"_s),
              C::number(u"ZHYE"_s, u"账户余额"_s, money),
              C::number(u"ZHQK"_s, u"账户欠款"_s, money),
              C::text(u"BZ"_s, u"备注"_s, 50).setWidth(140)},
             {u"BM"_s, u"MC"_s, u"JP"_s, u"DH"_s}, false);
    addFilterRow(true, u"客户数量："_s);
    setCountQuery(u"select count(*) as s from bm_kh"_s);  // BM is the key: never null

    // A typed or changed code starts the customer at the base price without discount.
    connect(rowSet(), &RowSetModel::valueEdited, this, [this](int row, const QString &field) {
        // Lets only the code through, whatever the case of the field name. It also stops a loop:
        // if the two setValue calls below raise valueEdited again, their fields JG and ZK end
        // here.
        if (field.compare(u"BM"_s, Qt::CaseInsensitive) != 0)
            return;
        // Written to the row set, not to the database, so they wait for Save like the code itself.
        // A customer with discount 0.9 whose code is changed from 012 to 015 goes back to 1.
        rowSet()->setValue(row, u"JG"_s, u"原价"_s);
        rowSet()->setValue(row, u"ZK"_s, 1.0);
    });
    open(u"select * from bm_kh"_s);
}

TBM_KH::~TBM_KH() = default;

}  // namespace qimora
