/*
 * Runs one document list window whose differences all come from a ListReportMember record. The
 * constructor builds the controls, columns and footers; summarise() turns the controls into a
 * filter, reads the totals and then the rows. m_totals keeps the database's answer for the whole
 * range, and updateSums() chooses between it and the model's own sums depending on the quick
 * filter. Rows load incrementally, so export and printing fetch the rest before they read the
 * grid.
 */
#include "reports/ReportListWindow.h"

#include "app/Tform1.h"
#include "core/LineArithmetic.h"
#include "data/Session.h"
#include "documents/printing/PrintService.h"
#include "reports/ReportLog.h"
#include "reports/ReportOutput.h"
#include "reportui/ExportToExcel.h"
#include "ui/DataGrid.h"
#include "ui/EnterMovesOn.h"
#include "ui/Prompt.h"
#include "ui/ToolButton.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The amount column of the cash, recharge and points lists: bold red.
class HighlightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the model first; called last, it could overwrite the
    // font and colours set here. HighlightedText is set as well so that the amount stays red in a
    // selected row.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
};

// Both pickers start at the current date, so a window just opened covers today alone.
QDateEdit *datePicker(QWidget *parent, const QString &name) {
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(u"yyyy-MM-dd"_s);
    return d;
}

}  // namespace

// The window keeps a reference to the member record, not a copy, so the record must outlive it.
// m_approval and m_debt stay null when the member lacks that filter, and later code tests them
// before use.
ReportListWindow::ReportListWindow(const ListReportMember &member, QWidget *parent)
    : QWidget(parent),
      m_member(member),
      m_model(new RowSetModel(this)),
      m_grid(new DataGrid(this)) {
    setObjectName(member.className);
    setWindowTitle(member.caption);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    QToolButton *sum = textToolButton(this, u"SpeedButton1"_s, u"汇总[&H]"_s);
    QToolButton *exportButton = textToolButton(this, u"SpeedButton4"_s, u"导出[&O]"_s);
    QToolButton *design = textToolButton(this, u"SpeedButton5"_s, u"设计[&J]"_s);
    QToolButton *print = textToolButton(this, u"SpeedButton3"_s, u"打印[&P]"_s);
    QToolButton *quit = textToolButton(this, u"SpeedButton2"_s, u"退出[&E]"_s);
    for (QToolButton *b : {sum, exportButton, design, print, quit})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);

    auto *filters = new QHBoxLayout;
    m_from = datePicker(this, u"DateTimePicker1"_s);
    m_to = datePicker(this, u"DateTimePicker2"_s);
    filters->addWidget(new QLabel(u"开单日期："_s, this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(u"至"_s, this));
    filters->addWidget(m_to);
    if (member.approvalFilter) {
        m_approval = new QComboBox(this);
        m_approval->setObjectName(u"ComboBox1"_s);
        // filter() casts the index straight to ApprovalFilter, so the order of these entries must
        // match the enum's values 0, 1 and 2.
        m_approval->addItems({u"全部"_s, u"未审核"_s, u"已审核"_s});
        filters->addSpacing(8);
        filters->addWidget(new QLabel(u"审核状态："_s, this));
        filters->addWidget(m_approval);
    }
    if (member.debtFilter) {
        m_debt = new QComboBox(this);
        m_debt->setObjectName(u"ComboBox2"_s);
        // The same holds here for DebtFilter: the entry's position is its value.
        m_debt->addItems({u"全部"_s, u"欠款单据"_s, u"未欠款单据"_s});
        filters->addSpacing(8);
        filters->addWidget(new QLabel(u"收款状态："_s, this));
        filters->addWidget(m_debt);
    }
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"Edit1"_s);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(u"过滤："_s, this));
    filters->addWidget(m_filter, 1);
    layout->addLayout(filters);

    // The columns go in before the delegate and the footers below, because both find their column
    // through fieldIndex().
    m_model->setColumns(member.rowSetColumns());
    m_model->setFilterFields(member.filterFields);
    m_model->setReadOnly(true);
    // A year of documents opens at once; the rest of the rows come in while the window is idle.
    m_model->setIncrementalLoading(true);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setRowSet(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A highlighted field that has no column gives a negative index, and the list then simply has
    // no red column.
    if (!member.highlighted.isEmpty())
        if (const int c = m_model->fieldIndex(member.highlighted); c >= 0)
            m_grid->setItemDelegateForColumn(c, new HighlightDelegate(m_grid));
    layout->addWidget(m_grid, 1);

    // The label is a placeholder: the first summarise() writes the count text into the same footer
    // cell.
    const QString first = member.columns.isEmpty() ? QString() : member.columns.first().field;
    if (member.totalLabelFirst)
        m_grid->setFooterText(first, u"合计："_s);
    // With an empty hash each summed column that is in the grid shows a formatted 0 until the
    // first summary.
    setSumFooters({});

    connect(sum, &QToolButton::clicked, this, &ReportListWindow::summarise);
    connect(exportButton, &QToolButton::clicked, this, &ReportListWindow::exportList);
    connect(design, &QToolButton::clicked, this, &ReportListWindow::designFormats);
    connect(print, &QToolButton::clicked, this, &ReportListWindow::printList);
    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    // The model takes the text first, because updateSums() asks the model both whether a filter is
    // set and for the sums under it.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setFilterText(text);
        updateSums();
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { openDocument(index.row()); });

    // Enter moves on to the next control.
    for (QWidget *w : std::initializer_list<QWidget *>{m_from, m_to, m_approval, m_debt, m_filter})
        if (w)
            enterMovesOn(this, w);
}

ReportListWindow::~ReportListWindow() = default;

// The width follows the columns plus the layout margins but does not fall below 760: content of
// 900 with margins of 11 on both sides gives 922, content of 500 gives 760.
QSize ReportListWindow::sizeHint() const {
    const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
    return QSize(qMax(760, m_grid->contentWidth() + m.left() + m.right()), 560);
}

// A filter whose combo box does not exist keeps the default value of ListFilter.
ListFilter ReportListWindow::filter() const {
    ListFilter f;
    f.from = m_from->date();
    f.to = m_to->date();
    // A combo box without a current entry reports -1; the bound turns that into 0, the first
    // entry, before the cast.
    if (m_approval)
        f.approval = ApprovalFilter(qBound(0, m_approval->currentIndex(), 2));
    if (m_debt)
        f.debt = DebtFilter(qBound(0, m_debt->currentIndex(), 2));
    return f;
}

// The controls are read once, so the totals and the rows describe the same range even though they
// come from separate queries. A database error is kept in a string and shown at the end, once the
// list and footers are consistent again.
void ReportListWindow::summarise() {
    const ListFilter f = filter();
    const ListStatement statement = ListReports::rows(m_member, f);
    // Cleared before anything is read, so the matchesNothing path, which runs no query, ends with
    // empty totals.
    m_totals = {};
    QString error;
    {
        // The wait object lives as long as this block, so it is gone before Prompt::error() opens
        // below.
        const WaitCursor wait;
        try {
            Database &db = Session::current().db();
            if (statement.matchesNothing) {
                m_model->clear();
            } else {
                // The totals first: on a server a statement run while the list's rows still
                // arrive makes the connection take in all of them (the list reads a screen).
                m_totals = ListReports::totals(db, m_member, f);
                // For a line list only matchesNothing is used from the statement above; its rows
                // come from lineRows() with the same filter.
                if (m_member.isLineList())
                    m_model->loadGrouped(db, ListReports::lineRows(m_member, f));
                else
                    m_model->load(db, statement.sql, statement.values);
            }
        } catch (const DbError &e) {
            // The totals may already have been read when loading the rows fails. Clearing both
            // keeps the footer from showing a count above an empty list.
            error = e.message();
            m_model->clear();
            m_totals = {};
        }
    }
    if (!m_member.columns.isEmpty())
        m_grid->setFooterText(m_member.columns.first().field,
                              ListReports::countText(m_totals.rows));
    // Goes through updateSums() rather than straight to m_totals, because quick filter text may
    // still stand from before and the sums must then cover the filtered rows.
    updateSums();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
    if (!error.isEmpty()) {
        // An empty list must not pass for a range without documents: the operator learns why.
        qCWarning(lcReports).noquote() << m_member.className << "summary failed:" << error;
        Prompt::error(error);
    }
}

// Without filter text the database's sums are used, since the model may not hold all rows yet.
// With text the sums are taken from the model, as the database totals know nothing of the quick
// filter.
void ReportListWindow::updateSums() {
    if (m_model->filterText().isEmpty()) {
        setSumFooters(m_totals.sums);
        return;
    }
    // The keys are in upper case because setSumFooters() looks them up that way; a key in another
    // case would show as 0.
    QHash<QString, double> sums;
    for (const QString &field : m_member.summedFields())
        sums.insert(field.toUpper(), m_model->sum(field));
    setSumFooters(sums);
}

// A field missing from the hash counts as 0.0, which is how the constructor's empty hash and a
// failed summary give zeros instead of stale figures.
void ReportListWindow::setSumFooters(const QHash<QString, double> &sums) {
    for (const QString &field : m_member.summedFields()) {
        const int c = m_model->fieldIndex(field);
        // A summed field that is not among the grid's columns has no footer cell to fill.
        if (c < 0)
            continue;
        const double v = LineArithmetic::round4(sums.value(field.toUpper(), 0.0));
        m_grid->setFooterText(field, RowSetModel::formatValue(m_model->column(c), v));
    }
}

// Opens nothing when the row is out of range, its ID is blank or there is no main window. The
// double click passes the view's row number, which is used directly as the model's row.
void ReportListWindow::openDocument(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString id = m_model->value(row, u"ID"_s).toString().trimmed();
    Tform1 *main = Tform1::instance();
    if (id.isEmpty() || !main)
        return;
    // The menu entry, as if the operator had chosen it: a disabled entry opens nothing.
    QAction *entry = main->action(m_member.documentAction);
    if (!entry || !entry->isEnabled())
        return;
    // The entry is triggered before child() is asked, so that a window opened by it can be found
    // under the same action name.
    entry->trigger();
    QWidget *window = main->child(m_member.documentAction);
    if (!window)
        return;
    // The document number is handed over by writing it into the window's own number field, which
    // must be a QLineEdit with the member's numberField as object name. If none is found, the
    // window stays open without a number.
    if (auto *number = window->findChild<QLineEdit *>(m_member.numberField))
        number->setText(id);
}

// Rows not loaded yet would be missing from the sheet, so they are fetched before the grid is
// read.
void ReportListWindow::exportList() {
    m_model->fetchAll();
    ExportToExcel(this, m_grid->tableSource(), windowTitle(), u"黑体"_s, 18);
}

// Like the export, the printout needs all rows in the model first. The result tells whether the
// template or the plain table was used.
ReportOutput::PrintPath ReportListWindow::printList() {
    m_model->fetchAll();
    return ReportOutput::printList(Session::current().db(), m_member.printCode, windowTitle(),
                                   m_grid->tableSource(), this);
}

// Uses the same print code as printList(), so the formats shown here are those the list prints
// with.
void ReportListWindow::designFormats() {
    PrintService(Session::current().db()).showFormats(m_member.printCode, this);
}

}  // namespace qimora
