/*
 * Shows the stock detail list, chosen either by a category in the tree or by the two check boxes.
 * Both ways end in list(), which keeps the statement in m_rows for the totals and loads a version
 * without the withheld columns into the grid. The operator's rights are read once, in the
 * constructor, and fix the columns before the first list. m_belowKey remembers the category of a
 * below-minimum list so that a purchase receipt made from it covers the same one.
 */
#include "reports/TKC_KCDTB.h"

#include "data/Rights.h"
#include "app/Tform1.h"
#include "core/LineArithmetic.h"
#include "data/Session.h"
#include "documents/printing/PrintService.h"
#include "reports/ReorderPoints.h"
#include "reports/ReportLog.h"
#include "reports/ReportOutput.h"
#include "reports/StockDetail.h"
#include "reportui/ExportToExcel.h"
#include "ui/CategoryTree.h"
#include "ui/DataGrid.h"
#include "ui/EnterMovesOn.h"
#include "ui/Prompt.h"
#include "ui/ToolButton.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// Printing and designing share this code, so the formats edited are those that get printed.
constexpr auto kPrintCode = u"kc_kcdtb";

}  // namespace

TKC_KCDTB::TKC_KCDTB(QWidget *parent)
    : QWidget(parent),
      m_model(new RowSetModel(this)),
      m_grid(new DataGrid(this)),
      m_tree(new CategoryTree(this)),
      m_showZero(new QCheckBox(u"显示库存数量为零的商品"_s, this)),
      m_belowMinimum(new QCheckBox(u"只显示低于最低库存的商品"_s, this)),
      m_filter(new QLineEdit(this)) {
    setObjectName(u"TKC_KCDTB"_s);
    setWindowTitle(u"库存明细表"_s);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    QToolButton *quit = textToolButton(this, u"SpeedButton5"_s, u"退出[&E]"_s);
    QToolButton *exportButton = textToolButton(this, u"SpeedButton4"_s, u"导出[&O]"_s);
    QToolButton *saveButton = textToolButton(this, u"SpeedButton1"_s, u"保存[&S]"_s);
    QToolButton *print = textToolButton(this, u"SpeedButton3"_s, u"打印[&P]"_s);
    QToolButton *design = textToolButton(this, u"SpeedButton2"_s, u"设计[&J]"_s);
    QToolButton *reorder = textToolButton(this, u"SpeedButton6"_s, u"生成进货单[&G]"_s);
    for (QToolButton *b : {quit, exportButton, saveButton, print, design, reorder})
        tools->addWidget(b);
    m_showZero->setObjectName(u"CheckBox1"_s);
    m_belowMinimum->setObjectName(u"CheckBox2"_s);
    tools->addSpacing(12);
    tools->addWidget(m_showZero);
    tools->addWidget(m_belowMinimum);
    tools->addStretch();
    layout->addLayout(tools);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(u"过滤："_s, this));
    m_filter->setObjectName(u"Edit1"_s);
    filterRow->addWidget(m_filter, 1);
    layout->addLayout(filterRow);

    auto *body = new QHBoxLayout;
    m_tree->setMaximumWidth(220);
    body->addWidget(m_tree);
    m_grid->setObjectName(u"DBGridEh1"_s);
    body->addWidget(m_grid, 1);
    layout->addLayout(body, 1);

    // What the operator may see of cost and stock value.
    Database &db = Session::current().db();
    // The rights start as refused. If reading them fails, those not yet answered stay false: the
    // columns are withheld and the reorder button is disabled, while the window still opens.
    bool showCost = false;
    bool showValue = false;
    bool mayReorder = false;
    try {
        const QString name = Session::current().operatorName();
        showCost = Rights::mayViewCost(db, name);
        showValue = Rights::mayViewStockValue(db, name);
        mayReorder = Rights::mayMakeReorder(db, Session::current().operatorCode());
    } catch (const DbError &e) {
        qCWarning(lcReports).noquote() << "stock detail: rights unknown:" << e.message();
    }
    // Must be set before the listCategory() call at the end of the constructor, since list() and
    // showTotals() read it. The columns come from the same two flags.
    m_withheld = StockDetail::withheldColumns(showCost, showValue);
    m_model->setColumns(StockDetail::columns(showCost, showValue));
    m_model->setFilterFields({u"bm"_s, u"mc"_s, u"jp"_s});
    m_model->setReadOnly(true);
    m_model->setIncrementalLoading(true);
    m_grid->setRowSet(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    connect(exportButton, &QToolButton::clicked, this, &TKC_KCDTB::exportList);
    connect(saveButton, &QToolButton::clicked, this, &TKC_KCDTB::save);
    connect(print, &QToolButton::clicked, this, &TKC_KCDTB::printList);
    connect(design, &QToolButton::clicked, this, &TKC_KCDTB::designFormats);
    // clicked comes from the operator's action and not from setChecked(), so setting a box in code
    // does not run a query.
    connect(m_showZero, &QCheckBox::clicked, this, &TKC_KCDTB::listAsTicked);
    connect(m_belowMinimum, &QCheckBox::clicked, this, &TKC_KCDTB::listAsTicked);
    reorder->setEnabled(mayReorder);
    // The empty qOverload picks the version without arguments, which asks for the supplier.
    connect(reorder, &QToolButton::clicked, this, qOverload<>(&TKC_KCDTB::makePurchaseReceipt));
    connect(m_tree, &CategoryTree::categorySelected, this, &TKC_KCDTB::listCategory);
    // A click on the tree recomputes the totals of the listed articles.
    connect(m_tree, &QTreeWidget::itemClicked, this, &TKC_KCDTB::showTotals);
    connect(m_filter, &QLineEdit::textChanged, m_model, &RowSetModel::setFilterText);
    enterMovesOn(this, m_filter);

    // A tree that cannot be read is reported, but the constructor goes on and still lists the
    // articles under the root key.
    try {
        m_tree->load(db);
    } catch (const DbError &e) {
        Prompt::error(e.message());
    }
    m_tree->expandAll();
    m_tree->selectKey(CategoryTree::rootKey());
    listCategory(CategoryTree::rootKey());
}

TKC_KCDTB::~TKC_KCDTB() = default;

// The tree's maximum width of 220 and 40 for the spacing are added to the columns: content of 700
// gives 960, while content of 500 gives 760 and is raised to 900.
QSize TKC_KCDTB::sizeHint() const {
    return QSize(qMax(900, m_grid->contentWidth() + m_tree->maximumWidth() + 40), 600);
}

// While the below-minimum box is ticked it takes precedence and the show-zero box has no effect.
// The key is kept for makePurchaseReceipt().
void TKC_KCDTB::listCategory(const QString &categoryKey) {
    if (m_belowMinimum->isChecked()) {
        m_belowKey = categoryKey;
        list(ReorderPoints::belowMinimum(categoryKey));
        return;
    }
    list(StockDetail::categoryRows(categoryKey, m_showZero->isChecked()));
}

// A click on a box lists without regard to the category selected in the tree. The remembered key
// is cleared to match, otherwise a receipt would still be limited to the category listed before.
void TKC_KCDTB::listAsTicked() {
    if (m_belowMinimum->isChecked()) {
        m_belowKey.clear();
        list(ReorderPoints::belowMinimum());
        return;
    }
    list(StockDetail::allRows(m_showZero->isChecked()));
}

// Asks for the supplier and passes its code on. The result is the new receipt's number, or an
// empty string when the suppliers cannot be read, there are none, or the operator cancels.
QString TKC_KCDTB::makePurchaseReceipt() {
    Database &db = Session::current().db();
    QStringList suppliers;
    int current = 0;
    try {
        const QString preferred = db.scalar(u"select MR_GHS from bm_gsxx"_s).toString();
        QSqlQuery q = db.query(u"select BM, MC from bm_ghs order by BM"_s);
        while (q.next()) {
            // Tested before the supplier is appended, so the current size is the index it will
            // get: a match on the third row gives 2. Without a match the first supplier is
            // preselected.
            if (q.value(0).toString() == preferred)
                current = int(suppliers.size());
            // Two spaces part code and name, and section() below cuts at the first such pair: "G01
            // Name" gives back G01. The separator must be the same in both places, and a code must
            // not contain it.
            suppliers << q.value(0).toString() + u"  "_s + q.value(1).toString();
        }
    } catch (const DbError &e) {
        Prompt::error(e.message());
        return {};
    }
    if (suppliers.isEmpty()) {
        Prompt::info(u"请先在“基础资料-供货商”中输入供货商！"_s);
        return {};
    }
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, u"生成进货单"_s, u"供货商："_s, suppliers, current, false, &ok);
    if (!ok || chosen.isEmpty())
        return {};
    return makePurchaseReceipt(chosen.section(u"  "_s, 0, 0));
}

// Writes the receipt first and opens it afterwards, so its number is returned even if no window
// can be shown.
QString TKC_KCDTB::makePurchaseReceipt(const QString &supplierCode) {
    // The remembered category counts only while the below-minimum box is ticked; otherwise an
    // empty category is passed, whatever the tree shows.
    const QString category = m_belowMinimum->isChecked() ? m_belowKey : QString();
    QString id;
    try {
        id = ReorderPoints::makePurchaseReceipt(Session::current().db(), supplierCode, category);
    } catch (const DbError &e) {
        qCWarning(lcReports).noquote() << "reorder not written:" << e.message();
        Prompt::error(u"生成进货单失败："_s + e.message());
        return {};
    }
    // An empty number without an exception is taken to mean that no article was below its minimum,
    // so there is nothing to open.
    if (id.isEmpty()) {
        Prompt::info(u"没有低于最低库存的商品！"_s);
        return {};
    }
    // Opened as the operator would open it: a disabled entry opens nothing.
    Tform1 *main = Tform1::instance();
    QAction *entry = main ? main->action(u"YW_RKD"_s) : nullptr;
    if (entry && entry->isEnabled()) {
        entry->trigger();
        if (QWidget *window = main->child(u"YW_RKD"_s))
            if (auto *number = window->findChild<QLineEdit *>(u"Edit_id"_s))
                number->setText(id);
    } else {
        // Without a main window or an enabled entry the receipt exists all the same, so the
        // operator is told its number.
        Prompt::info(u"已生成进货单"_s + id + u"。"_s);
    }
    return id;
}

// m_rows takes the statement as given, not the narrowed one, because totals() needs just its
// condition and values. It must be set before showTotals(), which reads it.
void TKC_KCDTB::list(const ListStatement &rows) {
    m_rows = rows;
    // The footer always describes the articles listed, whichever way they were listed. It is
    // summed first: on a server a statement run while the list's rows still arrive makes the
    // connection take in all of them (the list reads a screen).
    showTotals();
    try {
        Database &db = Session::current().db();
        // Inside the try block because reading the table's column names can fail just as the load
        // can.
        const ListStatement read = StockDetail::withholding(db, rows, m_withheld);
        m_model->load(db, read.sql, read.values);
    } catch (const DbError &e) {
        qCWarning(lcReports).noquote() << "stock detail failed:" << e.message();
        m_model->clear();
        // Emptied before showTotals() runs again: with no SQL it skips the query and resets the
        // footers, instead of leaving figures above an empty grid or failing a second time.
        m_rows = {};
        Prompt::error(e.message());
        showTotals();
    }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

// Refreshes the footers from m_rows through the database, so the figures also cover rows not
// loaded yet and do not follow the quick filter. With no statement, or after an error, the totals
// stay at their defaults.
void TKC_KCDTB::showTotals() {
    ListTotals totals;
    if (!m_rows.sql.isEmpty()) {
        try {
            totals = StockDetail::totals(Session::current().db(), m_rows);
        } catch (const DbError &e) {
            qCWarning(lcReports).noquote() << "stock detail totals failed:" << e.message();
            Prompt::error(e.message());
        }
    }
    m_grid->setFooterText(u"BM"_s, ListReports::countText(totals.rows));
    m_grid->setFooterText(
        u"KCSL"_s, RowSetModel::formatValue(RowSetColumn::number(u"KCSL"_s, {}),
                                            LineArithmetic::round4(totals.sums.value(u"KCSL"_s))));
    // A withheld stock value gets no footer either, as its sum would show what the missing column
    // keeps back. Otherwise two decimals are shown: 1234.5 appears as 1234.50.
    if (!m_withheld.contains(u"KCJE"_s))
        m_grid->setFooterText(u"KCJE"_s, QString::number(totals.sums.value(u"KCJE"_s), 'f', 2));
}

// The model loads incrementally, so the remaining rows are fetched before the grid is exported.
void TKC_KCDTB::exportList() {
    m_model->fetchAll();
    ExportToExcel(this, m_grid->tableSource(), windowTitle(), u"黑体"_s, 18);
}

// Fetches the remaining rows for the same reason; the grid's source lacks the withheld columns, so
// neither the template nor the plain table receives them from it.
ReportOutput::PrintPath TKC_KCDTB::printList() {
    m_model->fetchAll();
    return ReportOutput::printList(Session::current().db(), QString::fromUtf16(kPrintCode),
                                   windowTitle(), m_grid->tableSource(), this);
}

void TKC_KCDTB::designFormats() {
    PrintService(Session::current().db()).showFormats(QString::fromUtf16(kPrintCode), this);
}

void TKC_KCDTB::save() {
    // The list is read-only: there is never anything to write.
    Prompt::info(u"保存成功！"_s);
}

}  // namespace qimora
