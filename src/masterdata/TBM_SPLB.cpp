/*
 * Edits the codes and names of bm_splb and tells CategoryTree whenever a row may have been stored:
 * after Save, on a change of the current row, after a removal and on an accepted close. A new way
 * of writing rows here needs the same call, or open trees may show old categories.
 */
#include "masterdata/TBM_SPLB.h"

#include "data/RowSetModel.h"
#include "ui/CategoryTree.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QCloseEvent>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TBM_SPLB::TBM_SPLB(QWidget *parent) : MasterListWindow(u"TBM_SPLB"_s, u"商品类别"_s, parent) {
    connect(addToolButton(u"SpeedButton1"_s, u"保存[&S]"_s), &QToolButton::clicked, this, [this] {
        // The result of save() is not looked at: the trees are told either way.
        save();
        CategoryTree::categoriesChanged();
    });
    connect(addToolButton(u"SpeedButton5"_s, u"退出[&E]"_s), &QToolButton::clicked, this,
            &QWidget::close);
    setTable(
        u"bm_splb"_s,
        {RowSetColumn::text(u"BM"_s, u"编码"_s, 50), RowSetColumn::text(u"MC"_s, u"名称"_s, 50)},
        {}, true);
    addFilterRow(false);
    navigator()->setVisibleButtons(DBNavigator::Insert | DBNavigator::Delete);
    setAskOnClose(false);
    open(u"select * from bm_splb"_s, {}, Order::AsQueried);
    // A row is written when the cursor leaves it, a deletion at once.
    connect(grid(), &DataGrid::currentRowChanged, this, [] { CategoryTree::categoriesChanged(); });
    connect(rowSet(), &RowSetModel::rowRemoved, this, [] { CategoryTree::categoriesChanged(); });
}

TBM_SPLB::~TBM_SPLB() = default;

// The base class decides first whether the window may close; a refused close tells the trees
// nothing.
void TBM_SPLB::closeEvent(QCloseEvent *event) {
    MasterListWindow::closeEvent(event);
    if (event->isAccepted())
        CategoryTree::categoriesChanged();
}

}  // namespace qimora
