/*
 * Sets up the list window for bm_xm entirely in the constructor: the buttons first, then the
 * columns and new-row values, and open() last to read the rows. Saving, exporting and closing are
 * left to the base classes.
 */
#include "masterdata/TBMXM.h"

#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TBMXM::TBMXM(QWidget *parent) : MasterListWindow(u"TBMXM"_s, u"收支项目资料"_s, parent) {
    connect(addToolButton(u"SpeedButton1"_s, u"保存[&S]"_s), &QToolButton::clicked, this,
            [this] { save(); });
    connect(addToolButton(u"SpeedButton4"_s, u"导出[&O]"_s), &QToolButton::clicked, this,
            &MasterListWindow::exportList);
    connect(addToolButton(u"SpeedButton5"_s, u"退出[&E]"_s), &QToolButton::clicked, this,
            &QWidget::close);
    using C = RowSetColumn;
    // The final false goes with holding changes until Save; TBM_YG and TBM_SPLB, which write rows
    // as they are posted, pass true.
    setTable(u"bm_xm"_s,
             {C::text(u"BM"_s, u"编码"_s, 50), C::text(u"MC"_s, u"名称"_s, 50),
              C::boolean(u"SZ"_s, u"支出"_s)},
             {u"BM"_s, u"MC"_s}, false);
    setNewRowValues({{u"SZ"_s, true}});  // a new item is an expense item
    addFilterRow(true);
    setPlainSuccessMessage(true);
    open(u"select * from bm_xm"_s);
}

TBMXM::~TBMXM() = default;

}  // namespace qimora
