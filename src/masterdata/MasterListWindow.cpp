/*
 * Gives the master-data windows a common frame around one table: layout, loading, saving, short
 * spellings and the closing question. A subclass calls setTable() and addFilterRow() while it is
 * built, then open() to load the rows. Edits reach m_modified through the signals of the row
 * model, save() clears it, and closeEvent() asks about it. Work on the rows as a whole first ends
 * the edit in progress, so that what is being typed is included.
 */
#include "masterdata/MasterListWindow.h"

#include "core/Log.h"
#include "core/Outcome.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "data/ShortSpeller.h"
#include "report/TablePrint.h"
#include "reportui/ExportToExcel.h"
#include "reportui/PrintDataSet.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"
#include "ui/Tformspzx.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

MasterListWindow::MasterListWindow(const QString &className, const QString &caption,
                                   QWidget *parent)
    : QWidget(parent), m_model(new RowSetModel(this)) {
    setObjectName(className);
    setWindowTitle(caption);
    m_model->setIncrementalLoading(true);  // long lists open at once and fill in while idle
    m_layout = new QVBoxLayout(this);
    m_tools = new QHBoxLayout;
    m_tools->addStretch();
    m_layout->addLayout(m_tools);
    // The navigator and the body get their places in the window only in addFilterRow().
    m_navigator = new DBNavigator(this);
    m_body = new QHBoxLayout;
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setRowSet(m_model);
    m_navigator->setGrid(m_grid);
    m_body->addWidget(m_grid, 1);

    connect(m_model, &RowSetModel::valueEdited, this, [this] { m_modified = true; });
    connect(m_model, &RowSetModel::rowRemoved, this, [this] { m_modified = true; });
    // m_appendMarks is read when a row is added, so a subclass can still change it after this
    // constructor.
    connect(m_model, &RowSetModel::rowAppended, this, [this] {
        if (m_appendMarks)
            m_modified = true;
    });
    resize(900, 560);
}

MasterListWindow::~MasterListWindow() = default;

// Adds the visible neighbours of the grid to the width of its columns. A neighbour counts with no
// more than its maximum width, and a hidden one not at all.
QSize MasterListWindow::sizeHint() const {
    int width = m_grid->contentWidth();
    for (int i = 0; i < m_body->count(); ++i)
        if (QWidget *w = m_body->itemAt(i)->widget(); w && w != m_grid && !w->isHidden())
            width += w->sizeHint().boundedTo(w->maximumSize()).width() + m_body->spacing();
    const QMargins m = contentsMargins() + (layout() ? layout()->contentsMargins() : QMargins());
    return QSize(width + m.left() + m.right(), 600).expandedTo(minimumSizeHint());
}

Database &MasterListWindow::db() const {
    return Session::current().db();
}

void MasterListWindow::setTable(const QString &table, const QList<RowSetColumn> &columns,
                                const QStringList &filterFields, bool writeThrough) {
    m_table = table;
    m_model->setColumns(columns);
    m_model->setFilterFields(filterFields);
    // Without write-through, edits wait in the model until save(). With it, the model gets the
    // database, the table and the key BM to store them itself.
    if (writeThrough)
        m_model->setWriteThrough(&db(), table, {u"BM"_s});
    // Needs the table name and the columns set above. It replaces the defaults for new rows, so a
    // subclass calls setNewRowValues() with its own values after setTable().
    setNewRowValues({});
}

void MasterListWindow::setNewRowValues(const QVariantMap &values) {
    QVariantMap defaults;
    if (const TableDef *def = Schema::table(m_table))
        for (const RowSetColumn &c : m_model->columns())
            if (const ColumnDef *col = def->column(c.field); col && col->zeroDefault)
                defaults.insert(c.field, 0.0);
    // Inserted last, so a value given by the caller wins over the zero from the schema.
    defaults.insert(values);
    m_model->setAppendDefaults(defaults);
}

QToolButton *MasterListWindow::addToolButton(const QString &name, const QString &text) {
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    // The last item is the stretch from the constructor. Inserting before it keeps the buttons at
    // the left in the order they were added: with two buttons there, the third goes to index 2.
    m_tools->insertWidget(m_tools->count() - 1, b);
    return b;
}

// Needed even for a window without filter and count, because it also puts the navigator and the
// grid into the layout. The boxes not asked for stay null, which refreshCount() checks for the
// count box.
void MasterListWindow::addFilterRow(bool filter, const QString &countLabel,
                                    const QString &countSuffix) {
    auto *row = new QHBoxLayout;
    if (filter) {
        row->addWidget(new QLabel(u"过滤："_s, this));
        m_filter = new QLineEdit(this);
        m_filter->setObjectName(u"Edit1"_s);
        row->addWidget(m_filter, 1);
        connect(m_filter, &QLineEdit::textChanged, m_model, &RowSetModel::setFilterText);
    }
    row->addWidget(m_navigator);
    if (!countLabel.isEmpty()) {
        row->addWidget(new QLabel(countLabel, this));
        m_count = new QLineEdit(this);
        m_count->setObjectName(u"Edit2"_s);
        m_count->setReadOnly(true);
        m_count->setMaximumWidth(100);
        row->addWidget(m_count);
        if (!countSuffix.isEmpty())
            row->addWidget(new QLabel(countSuffix, this));
    }
    // With no filter box to take up the spare width, a stretch does.
    if (!filter)
        row->addStretch();
    m_layout->addLayout(row);
    m_layout->addLayout(m_body, 1);
}

void MasterListWindow::open(const QString &select, const QVariantList &values, Order order) {
    // The count first: a statement run while a server still sends the list's rows makes the
    // connection take in all of them before it (the list reads its first screen, the rest later).
    refreshCount();
    // The fixed order by BM is the usual case; AsQueried leaves the order to the query itself.
    if (order == Order::ByCode)
        m_model->loadByKey(db(), select, values, u"BM"_s);
    else
        m_model->load(db(), select, values);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

void MasterListWindow::refreshCount() {
    // Nothing to do for a window without a count box or without a count query.
    if (!m_count || m_countSql.isEmpty())
        return;
    try {
        m_count->setText(db().scalar(m_countSql, {}, 0).toString());
    } catch (const DbError &e) {
        // The box stays empty; the list itself was read.
        qCWarning(lcDb) << objectName() << "row count not read:" << e.message();
        m_count->clear();
    }
}

bool MasterListWindow::save(bool quiet) {
    // Takes the cell still being typed into the model, or it would be missing from what is saved.
    m_grid->finishEditing();
    if (!m_model->save(db(), m_table, {u"BM"_s})) {
        // Rolled back; the rows stay as typed.
        if (!quiet)
            showSaveFailure();
        // m_modified stays as it was, so closing the window still asks.
        return false;
    }
    if (!quiet) {
        if (m_plainSuccess)
            Prompt::plain(u"保存成功！"_s);
        else
            Prompt::info(u"保存成功！"_s);
    }
    // Added or deleted rows are in the table only now, so the count is read again.
    refreshCount();
    m_modified = false;
    return true;
}

void MasterListWindow::showSaveFailure() {
    // A duplicate code in the list's own words; any other failure (a lost connection is no
    // duplicate) says that saving failed, then the engine's reason.
    if (m_model->lastErrorIsDuplicateKey())
        Prompt::warning(RowSetModel::duplicateKeyText());
    else
        Prompt::warning(withReason(u"保存失败！"_s, m_model->lastError()));
}

void MasterListWindow::regenerateShortSpellings() {
    // Rows are loaded bit by bit, so without this the count and the loop below would cover only
    // those read so far.
    m_model->fetchAll();
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    if (Prompt::ask(u"您确定要重新生成简拼吗？"_s, QMessageBox::Yes | QMessageBox::No,
                    Prompt::defaultCaption(), QMessageBox::No) != QMessageBox::Yes)
        return;
    // Posts the row being edited before the loop writes to the rows.
    m_grid->postCurrentRow();
    const WaitCursor wait;
    auto *progress = new Tformspzx(this);
    progress->setMinimum(1);
    progress->setMaximum(n);
    progress->show();
    ShortSpeller &speller = ShortSpeller::shared(db());
    // The width of the JP column; 0 means no limit, also when the list has no such column. With a
    // width of 4, "abcdef" is stored as "abcd".
    const int maxLength = [this] {
        const int c = m_model->fieldIndex(u"JP"_s);
        return c < 0 ? 0 : m_model->column(c).maxLength;
    }();
    for (int row = 0; row < n; ++row) {
        QString jp = speller.spell(m_model->value(row, u"MC"_s).toString());
        if (maxLength > 0)
            jp.truncate(maxLength);
        m_model->setValue(row, u"JP"_s, jp);
        // Runs from 1 to n, matching the minimum and maximum set above.
        progress->setPosition(row + 1);
    }
    // The progress window goes before a refusal can be shown.
    delete progress;
    // A write-through list writes the new spellings at once, all in one transaction.
    if (!m_model->postAllRows())
        Prompt::warning(m_model->refusalText());
    m_modified = true;
    m_grid->setCurrentRow(0);
}

void MasterListWindow::exportList() {
    // The export reads from the grid, so the cell being typed has to be finished first;
    // printList() does the same.
    m_grid->finishEditing();
    ExportToExcel(this, m_grid->tableSource(), windowTitle(), u"黑体"_s, 18);
}

void MasterListWindow::printList() {
    m_grid->finishEditing();
    PrintDataSet(windowTitle(), {}, {}, 0, kPaperA4, QPageLayout::Portrait, m_grid->tableSource(),
                 this);
}

void MasterListWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Whatever set the flag before the window came up does not count as an unsaved change.
    m_modified = false;
}

void MasterListWindow::closeEvent(QCloseEvent *event) {
    // No leads on to closing without a save, Cancel keeps the window, and Yes saves without the
    // success message.
    if (m_modified && m_askOnClose) {
        const auto answer = Prompt::show(
            {Prompt::defaultCaption(), u"当前还没有保存，是否现在保存？"_s,
             QMessageBox::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
             QMessageBox::Yes});
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        // A save that fails says so and keeps the window open with what was typed.
        if (answer == QMessageBox::Yes && !save(true)) {
            showSaveFailure();
            event->ignore();
            return;
        }
    }
    // Reached when nothing was left to save, the save worked, the changes were given up or the
    // window does not ask.
    m_modified = false;
    event->accept();
}

}  // namespace qimora
