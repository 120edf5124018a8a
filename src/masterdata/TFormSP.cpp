#include "masterdata/TFormSP.h"

#include "core/Log.h"
#include "core/Outcome.h"
#include "data/RowSetModel.h"
#include "documents/printing/LabelPrint.h"
#include "masterdata/GoodsUsage.h"
#include "ui/CategoryTree.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
QList<RowSetColumn> goodsColumns() {
    using C = RowSetColumn;
    const QString money = u"#0.00"_s;
    return {C::text(u"BM"_s, u"商品编码"_s, 50),
            C::text(u"MC"_s, u"商品名称"_s, 100),
            C::text(u"TXM"_s, u"条形码"_s, 50),
            C::text(u"XH"_s, u"型号"_s, 50).setWidth(80),
            C::text(u"DW"_s, u"单位"_s, 100).setWidth(56),
            C::text(u"SCCJ"_s, u"生产厂家"_s, 100).setWidth(160),
            C::text(u"BZ"_s, u"备注"_s, 200).setWidth(160),
            C::number(u"KCSL"_s, u"库存数量"_s).setHidden().setReadOnly(),
            C::number(u"CBJJ"_s, u"成本均价"_s, money).setHidden().setReadOnly(),
            C::number(u"KCJE"_s, u"库存金额"_s, money).setHidden().setReadOnly(),
            C::number(u"JJ"_s, u"进价"_s, money),
            C::number(u"LSJ"_s, u"零售价"_s, money),
            C::number(u"SJ1"_s, u"售价一"_s, money),
            C::number(u"SJ2"_s, u"售价二"_s, money),
            C::number(u"SJ3"_s, u"售价三"_s, money),
            C::number(u"SJ4"_s, u"售价四"_s, money),
            C::number(u"SJ5"_s, u"售价五"_s, money),
            C::text(u"JP"_s, u"简拼"_s, 50),
            C::text(u"LB"_s, u"类别"_s, 50).setWidth(64),
            C::number(u"ZDKC"_s, u"最低库存"_s),
            C::number(u"ZGKC"_s, u"最高库存"_s)};
}
}  // namespace

TFormSP::TFormSP(QWidget *parent) : MasterListWindow(u"TFormSP"_s, u"商品资料"_s, parent) {
    connect(addToolButton(u"SpeedButton1"_s, u"保存[&S]"_s), &QToolButton::clicked, this,
            [this] { save(); });
    connect(addToolButton(u"SpeedButton4"_s, u"导出[&O]"_s), &QToolButton::clicked, this,
            &MasterListWindow::exportList);
    connect(addToolButton(u"SpeedButton2"_s, u"简拼[&J]"_s), &QToolButton::clicked, this,
            &MasterListWindow::regenerateShortSpellings);
    connect(addToolButton(u"SpeedButton3"_s, u"打印[&P]"_s), &QToolButton::clicked, this,
            &MasterListWindow::printList);
    // Shelf labels of the selected goods (or the current one), one label per article.
    connect(addToolButton(u"LabelButton"_s, u"标签[&L]"_s), &QToolButton::clicked, this, [this] {
        QList<LabelRequest> requests;
        QList<int> rows;
        for (const QModelIndex &i : grid()->selectionModel()->selectedRows())
            rows.append(i.row());
        if (rows.isEmpty() && grid()->currentRow() >= 0)
            rows.append(grid()->currentRow());
        std::sort(rows.begin(), rows.end());
        for (int r : rows)
            requests.append({rowSet()->value(r, u"BM"_s).toString(), 1});
        TLabelPrint(db(), requests, {}, this).exec();
    });
    connect(addToolButton(u"SpeedButton5"_s, u"退出[&E]"_s), &QToolButton::clicked, this,
            &QWidget::close);
    setTable(u"bm_sp"_s, goodsColumns(), {u"BM"_s, u"MC"_s, u"JP"_s}, true);
    addFilterRow(true, u"共有"_s, u"行商品"_s);
    m_tree = new CategoryTree(this);
    m_tree->setMaximumWidth(220);
    bodyLayout()->insertWidget(0, m_tree);

    // Appending under the root leaves the flag alone; under a category rowAppended sets it.
    setAppendMarksModified(false);
    connect(rowSet(), &RowSetModel::rowAppended, this, &TFormSP::rowAppended);
    grid()->setDeleteCheck([this](int row) { return deleteCheck(row); });
    connect(rowSet(), &RowSetModel::valueEdited, this, &TFormSP::codeEdited);
    connect(m_tree, &CategoryTree::categorySelected, this, &TFormSP::selectCategory);
    // The category's count, once its last rows are read (the filter does not change it).
    connect(rowSet(), &RowSetModel::fetchFinished, this,
            [this] { countBox()->setText(QString::number(rowSet()->totalRowCount())); });

    m_tree->load(db());
    m_tree->selectKey(CategoryTree::rootKey());
}

TFormSP::~TFormSP() = default;

void TFormSP::selectCategory(const QString &key) {
    if (!grid()->postCurrentRow()) {
        // The grid has said why the row was refused; the list stays on its category with the
        // row as typed until the operator mends or deletes it. The tree goes back to that
        // category now and once more after a click that chose another one has selected it.
        const auto stay = [this] {
            const QSignalBlocker block(m_tree);
            m_tree->selectKey(m_key);
        };
        stay();
        QTimer::singleShot(0, this, stay);
        return;
    }
    m_key = key;
    setNewRowValues(key == CategoryTree::rootKey() ? QVariantMap() : QVariantMap{{u"LB"_s, key}});
    countBox()->clear();
    try {
        open(u"select * from bm_sp\nwhere LB like ? and LB<>''"_s, {key + u"%"_s});
    } catch (const DbError &e) {
        qCWarning(lcDb) << "goods of category" << key << "not read:" << e.message();
        Prompt::warning(withReason(u"读取失败！"_s, e.message()));
    }
}

void TFormSP::rowAppended(int) {
    if (m_key != CategoryTree::rootKey()) {
        setModified(true);  // lb was given by the append defaults
        return;
    }
    Prompt::info(u"请选择类别！"_s);
}

// The document lines name an article by its code: a stored article used on them keeps its code,
// as it cannot be deleted either. (A cancelled approval would otherwise find no article to give
// its stock back to.)
void TFormSP::codeEdited(int row, const QString &field) {
    if (field.compare(u"BM"_s, Qt::CaseInsensitive) != 0 ||
        rowSet()->rowState(row) == RowSetModel::Inserted)
        return;
    const QString stored = rowSet()->originalValue(row, u"BM"_s).toString();
    if (rowSet()->value(row, u"BM"_s).toString() == stored)
        return;
    QString kind;
    try {
        kind = goodsUsedIn(db(), stored);
    } catch (const DbError &e) {
        qCWarning(lcDb) << "use of an article not checked:" << e.message();
        Prompt::warning(e.message());
        rowSet()->setValue(row, u"BM"_s, stored);
        return;
    }
    if (kind.isEmpty())
        return;
    rowSet()->setValue(row, u"BM"_s, stored);
    Prompt::warning(u"当前商品在"_s + kind + u"使用过，无法修改编码！"_s, u"提示："_s);
}

bool TFormSP::deleteCheck(int row) {
    // A row not stored yet is used nowhere; a stored one is checked under its stored code.
    QString kind;
    if (rowSet()->rowState(row) != RowSetModel::Inserted) {
        try {
            kind = goodsUsedIn(db(), rowSet()->originalValue(row, u"BM"_s).toString());
        } catch (const DbError &e) {
            qCWarning(lcDb) << "use of an article not checked:" << e.message();
            Prompt::warning(e.message());
            return false;
        }
    }
    if (!kind.isEmpty()) {
        Prompt::warning(u"当前商品在"_s + kind + u"使用过，无法删除！"_s, u"提示："_s);
        return false;
    }
    setModified(true);
    return true;
}

}  // namespace qimora
