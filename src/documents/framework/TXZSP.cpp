/*
 * Builds a dialog in which an article is picked from a category tree and handed to the window that
 * asked for it. The caller first sets the document kind and the connection; prepareToShow() then
 * clears the filter and loads the tree, and the selected category goes to listCategory(), which
 * fills the model behind the grid. The filter box feeds the same model. A double click or "+" ends
 * in chooseCurrent(), which passes the current row's values to deliver().
 */
#include "documents/framework/TXZSP.h"

#include "app/Tform1.h"
#include "data/Database.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "documents/framework/ArticleColumns.h"
#include "documents/framework/Document.h"
#include "documents/framework/DocumentLog.h"
#include "documents/framework/GoodsLookup.h"
#include "reportui/ExportToExcel.h"
#include "ui/CategoryTree.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"
#include "ui/ToolButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

QList<RowSetColumn> goodsColumns() {
    return articleColumns({u"BM"_s, u"MC"_s, u"TXM"_s, u"XH"_s, u"DW"_s, u"SCCJ"_s, u"BZ"_s,
                           u"KCSL"_s, u"JJ"_s, u"LSJ"_s, u"SJ1"_s, u"SJ2"_s, u"SJ3"_s, u"SJ4"_s,
                           u"SJ5"_s, u"JP"_s, u"LB"_s});
}

// The QPointer turns null when the dialog is destroyed, so instance() makes a new one instead of
// returning a dangling pointer.
QPointer<TXZSP> &fallback() {
    static QPointer<TXZSP> list;
    return list;
}

}  // namespace

TXZSP::TXZSP(QWidget *parent) : PickList(u"TXZSP"_s, parent) {
    setObjectName(u"TXZSP"_s);
    setWindowTitle(u"商品选择"_s);
    // Only kinds with goods lines become callers, and the window class serves as the tag. A tag
    // given to openFor() therefore has to be spelled like windowClass in the kind table.
    for (const DocumentKind &k : DocumentKinds::all()) {
        if (k.hasGoodsLines())
            addCaller(k.windowClass, k.windowClass);
    }

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_save = textToolButton(this, u"SpeedButton1"_s, u"保存[&S]"_s);
    QToolButton *saveButton = m_save;
    QToolButton *exportButton = textToolButton(this, u"SpeedButton4"_s, u"导出[&O]"_s);
    QToolButton *quit = textToolButton(this, u"SpeedButton5"_s, u"退出[&E]"_s);
    bar->addWidget(saveButton);
    bar->addWidget(exportButton);
    bar->addWidget(quit);
    bar->addStretch();
    bar->addWidget(new QLabel(u"过滤："_s, this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"Edit1"_s);
    bar->addWidget(m_filter);
    layout->addLayout(bar);

    auto *split = new QSplitter(this);
    m_tree = new CategoryTree(split);
    m_tree->setObjectName(u"TV_LB"_s);
    m_model = new RowSetModel(this);
    m_model->setColumns(goodsColumns());
    m_model->setFilterFields({u"bm"_s, u"mc"_s, u"jp"_s});
    m_model->setReadOnly(true);
    m_grid = new DataGrid(split);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setRowSet(m_model);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});
    layout->addWidget(split, 1);
    // The tree and every column of the list without scrolling sideways.
    const QMargins m = layout->contentsMargins();
    // The width is the sum of its parts but at least 900: with a handle of 5, grid contents of
    // 1000 and margins of 9 on each side, 200 + 5 + 1000 + 18 gives 1223.
    resize(
        std::max(900, 200 + split->handleWidth() + m_grid->contentWidth() + m.left() + m.right()),
        520);
    // Enter walks filter, list, tree: after filtering, the list is where "+" chooses.
    setTabOrder(m_filter, m_grid);
    setTabOrder(m_grid, m_tree);

    connect(saveButton, &QToolButton::clicked, this, &TXZSP::save);
    connect(exportButton, &QToolButton::clicked, this, &TXZSP::exportList);
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    // Filtering follows each change of the text, so clearing the box in code lifts the filter as
    // well.
    connect(m_filter, &QLineEdit::textChanged, m_model, &RowSetModel::setFilterText);
    connect(m_tree, &CategoryTree::categorySelected, this, &TXZSP::listCategory);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { chooseCurrent(); });
    // The three controls would take key presses before the dialog's keyPressEvent() saw them, so
    // eventFilter() has to look first.
    m_grid->installEventFilter(this);
    m_filter->installEventFilter(this);
    m_tree->installEventFilter(this);
}

TXZSP::~TXZSP() = default;

// Prefers the main window's list. The fallback has no parent and is kept for later calls, so
// callers must not delete what they get.
TXZSP *TXZSP::instance() {
    if (Tform1 *main = Tform1::instance()) {
        if (auto *list = qobject_cast<TXZSP *>(main->longLived(u"TXZSP"_s)))
            return list;
    }
    if (!fallback())
        fallback() = new TXZSP;
    return fallback();
}

// Keeps only the addresses of the kind and the source, so both must outlive their use here.
// Nothing is read yet: a list already open goes on showing its old rows until the next load.
void TXZSP::setKind(const DocumentKind &kind, Database *source) {
    m_kind = &kind;
    m_source = source;
    m_save->setEnabled(!source);
}

// The session's connection is looked up at each call and not stored, so with no source set the
// list follows the session's current one.
Database &TXZSP::source() const {
    return m_source ? *m_source : Session::current().db();
}

void TXZSP::prepareToShow() {
    // The constructor's width comes from the columns and may exceed the screen: 1400 on a screen
    // with 1280 available becomes 1280. The height is left alone.
    if (const QScreen *screen = this->screen())
        resize(std::min(width(), screen->availableGeometry().width()), height());
    // Cleared before loading, so that text left from the last opening does not hide articles in
    // the new list.
    m_filter->clear();
    try {
        m_tree->load(source());
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "TXZSP" << e.message();
        // Without a tree the rows of an earlier opening, perhaps of another kind or source, must
        // not stay there to be chosen. listCategory() keeps its rows on failure, this step does
        // not.
        m_model->clear();
        Prompt::error(withReason(u"读取失败！"_s, e.message()));
        return;
    }
    // Selecting the root lists every article (with the kind's stock condition).
    if (!m_tree->selectKey(CategoryTree::rootKey()))
        listCategory(CategoryTree::rootKey());
}

// An empty key is ignored; the whole list is asked for with the root key. The kind shapes the SQL
// and the key supplies its bound values, so both have to come from the same call.
void TXZSP::listCategory(const QString &key) {
    if (key.isEmpty())
        return;
    // Until setKind() has been called, the list falls back to the conditions of the kind "rkd".
    const DocumentKind &kind = m_kind ? *m_kind : DocumentKinds::get(u"rkd"_s);
    try {
        m_model->load(source(), GoodsLookup::categorySql(kind, key),
                      GoodsLookup::categoryValues(key));
    } catch (const DbError &e) {
        // The category's articles could not be read: the list stays as it was.
        qCWarning(lcDocuments).noquote() << "TXZSP" << e.message();
        Prompt::error(withReason(u"读取失败！"_s, e.message()));
        return;
    }
    // Makes the first article current, so "+" works without first moving into the list.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

// The grid's row number is used directly as the model's row. The range check covers an empty list
// and a filter that has left no rows.
bool TXZSP::chooseCurrent() {
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return false;
    deliver(m_model->rowValues(row));
    return true;
}

// Writes the model's rows to bm_sp on the session's connection, with BM as the key. The source is
// tested here too, because this method is public and can be called while the button is disabled.
void TXZSP::save() {
    if (m_source)
        return;
    if (m_model->save(Session::current().db(), u"bm_sp"_s, {u"BM"_s}))
        Prompt::info(u"保存成功！"_s);
    else
        Prompt::info(withReason(u"编码存在重复无法保存，请删除重复后重试"_s, m_model->lastError()));
}

void TXZSP::exportList() {
    ExportToExcel(this, m_grid->tableSource(), windowTitle());
}

// Returning true ends the key press here, so "+" is never typed into the filter box and Enter does
// not reach the grid's own handling.
bool TXZSP::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // "+" chooses wherever the focus is, the filter box included: filter, then "+".
        if (key->key() == Qt::Key_Plus) {
            chooseCurrent();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // From the control that took the key, whether or not the list is active yet.
            static_cast<QWidget *>(watched)->setFocus(Qt::TabFocusReason);
            // Moves on from the control focused just above, in the tab order set by the
            // constructor: from the filter to the grid, from the grid to the tree.
            focusNextChild();
            return true;
        }
    }
    return PickList::eventFilter(watched, event);
}

// Handles the same keys when they reach the dialog itself, from a child without the event filter
// for instance. Enter stops here and is not passed to the base class.
void TXZSP::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Plus) {
        chooseCurrent();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    PickList::keyPressEvent(event);
}

}  // namespace qimora
