/*
 * A dialog that shows the rows of one query in a grid, narrows them by the text of a filter box
 * and hands the picked row to deliver(). The query is stored first with setListQuery();
 * prepareToShow() then runs it and puts the focus on the grid. A double click, Enter and plus all
 * end in pickCurrent().
 */
#include "ui/GridPickList.h"

#include "core/Log.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

GridPickList::GridPickList(const QString &listName, const QString &caption, QWidget *parent)
    : PickList(listName, parent), m_model(new RowSetModel(this)) {
    setObjectName(listName);
    setWindowTitle(caption);
    m_model->setReadOnly(true);
    m_model->setIncrementalLoading(true);

    auto *layout = new QVBoxLayout(this);
    m_bar = new QHBoxLayout;
    m_save = new QToolButton(this);
    m_save->setObjectName(u"SpeedButton1"_s);
    m_save->setText(u"保存[&S]"_s);
    m_exit = new QToolButton(this);
    m_exit->setObjectName(u"SpeedButton5"_s);
    m_exit->setText(u"退出[&E]"_s);
    m_bar->addWidget(m_save);
    m_bar->addWidget(m_exit);
    m_bar->addStretch();
    layout->addLayout(m_bar);

    m_filterRow = new QHBoxLayout;
    m_filterRow->addWidget(new QLabel(u"过滤："_s, this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"Edit1"_s);
    m_filterRow->addWidget(m_filter, 1);
    layout->addLayout(m_filterRow);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setRowSet(m_model);
    m_grid->setEnterMovesToNextCell(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_grid, 1);

    connect(m_save, &QToolButton::clicked, this, &GridPickList::save);
    connect(m_exit, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_filter, &QLineEdit::textChanged, m_model, &RowSetModel::setFilterText);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { pickCurrent(); });
    m_filter->installEventFilter(this);
    m_grid->installEventFilter(this);
    resize(720, 460);
}

GridPickList::~GridPickList() = default;

Database &GridPickList::db() const {
    return Session::current().db();
}

// Only stores the query; the rows change at the next reload(), which does nothing while the SQL is
// empty.
void GridPickList::setListQuery(const QString &sql, const QVariantList &values) {
    m_sql = sql;
    m_values = values;
}

void GridPickList::setSaveButtonVisible(bool on) {
    m_save->setVisible(on);
}

// Taking a button out of a layout neither hides nor deletes it, so the save button is hidden
// first; otherwise it would stay drawn at its old place.
void GridPickList::placeExitInFilterRow() {
    m_save->hide();
    m_bar->removeWidget(m_save);
    m_bar->removeWidget(m_exit);
    m_filterRow->addWidget(m_exit);
}

void GridPickList::reload() {
    if (m_sql.isEmpty())
        return;
    m_model->load(db(), m_sql, m_values);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

void GridPickList::prepareToShow() {
    // Comes before the reload: clearing a filled box fires textChanged, which resets the model's
    // filter too.
    if (m_clearFilterOnShow)
        m_filter->clear();
    // A DbError ends here as a log line and a warning, and the dialog can still be shown. A direct
    // call of reload() passes the error on to its caller.
    try {
        reload();
    } catch (const DbError &e) {
        qCWarning(lcDb) << objectName() << "list not read:" << e.message();
        Prompt::warning(e.message());
    }
    m_grid->setFocus();
}

bool GridPickList::pickCurrent() {
    int row = m_grid->currentRow();
    // Without a current row the first one is taken, so Enter still picks something; an empty list
    // gives false.
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row < 0)
        return false;
    return deliver(m_model->rowValues(row));
}

void GridPickList::save() {
    if (!m_table.isEmpty() && m_model->hasChanges() && !m_model->save(db(), m_table, {u"bm"_s}))
        return;
    Prompt::info(u"保存成功！"_s);
}

bool GridPickList::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The box and the grid both pass their keys through here first, so a typed plus picks a
        // row instead of becoming filter text.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Plus) {
            pickCurrent();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // The list opens with the focus on its rows (Enter takes the current one); what is
        // typed there goes into the filter box.
        if (watched == m_grid && !key->text().isEmpty() && key->text().at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // With this focus reason the line edit does not select its text, as it would after
            // Tab, so a "c" typed after "ab" gives "abc" instead of replacing it.
            m_filter->setFocus(Qt::OtherFocusReason);
            m_filter->insert(key->text());
            return true;
        }
    }
    return PickList::eventFilter(watched, event);
}

// Handles the same pick keys when they reach the dialog from a child that eventFilter() does not
// watch, such as a focused button.
void GridPickList::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Plus) {
        pickCurrent();
        event->accept();
        return;
    }
    PickList::keyPressEvent(event);
}

}  // namespace qimora
