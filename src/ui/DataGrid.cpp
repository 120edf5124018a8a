#include "ui/DataGrid.h"

#include "core/LineArithmetic.h"
#include "ui/FigureValidator.h"
#include "ui/Prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
bool isButtonKey(const QKeyEvent *event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & Qt::ControlModifier);
}

// A text that has to show whole, as a number does: digits and Latin letters (with - . / ,),
// at least one digit. Document numbers, article codes and bar codes are such texts; names and
// remarks are not.
char16_t unitOf(char c) {
    return char16_t(uchar(c));
}
char16_t unitOf(QChar c) {
    return c.unicode();
}

bool isFigureText(QAnyStringView text) {
    if (text.isEmpty() || text.size() > 40)
        return false;
    return text.visit([](auto chars) {
        bool digit = false;
        for (const auto ch : chars) {
            const char16_t u = unitOf(ch);
            if (u >= u'0' && u <= u'9')
                digit = true;
            else if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'-' ||
                       u == u'.' || u == u'/' || u == u','))
                return false;
        }
        return digit;
    });
}
}  // namespace

// The text box of a "..." cell: Ctrl+Enter presses the button.
class ButtonEdit final : public QLineEdit {
public:
    ButtonEdit(QWidget *parent, QToolButton *&button) : QLineEdit(parent), m_button(button) {}

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (isButtonKey(event) && m_button) {
            m_button->click();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    QToolButton *&m_button;
};

// The cell editor of a "..." column: a text box and the button.
class ButtonEditor final : public QWidget {
public:
    explicit ButtonEditor(QWidget *parent) : QWidget(parent) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new ButtonEdit(this, button);
        edit->setFrame(false);
        button = new QToolButton(this);
        button->setText(u"..."_s);
        button->setObjectName(u"EllipsisButton"_s);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        setFocusProxy(edit);
    }
    QLineEdit *edit;
    QToolButton *button = nullptr;
};

class GridDelegate final : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override {
        const RowSetColumn &c = m_grid->m_model->column(index.column());
        QWidget *editor = nullptr;
        if (!c.choices.isEmpty()) {
            auto *box = new QComboBox(parent);
            box->addItems(c.choices);
            editor = box;
        } else if (c.button) {
            auto *e = new ButtonEditor(parent);
            if (c.maxLength > 0)
                e->edit->setMaxLength(c.maxLength);
            const QString field = c.field;
            const int row = index.row();
            DataGrid *grid = m_grid;
            QObject::connect(e->button, &QToolButton::clicked, grid,
                             [grid, field, row] { Q_EMIT grid->buttonClicked(field, row); });
            editor = e;
        } else {
            auto *e = new QLineEdit(parent);
            e->setFrame(false);
            if (c.kind == RowSetColumn::Number) {
                e->setValidator(new FigureValidator(e));
            } else if (c.kind == RowSetColumn::Text && c.maxLength > 0) {
                e->setMaxLength(c.maxLength);
            }
            editor = e;
        }
        m_grid->m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        const RowSetColumn &c = m_grid->m_model->column(index.column());
        const QVariant raw = index.data(Qt::EditRole);
        RowSetColumn plain = c;
        plain.format.clear();
        const QString text = RowSetModel::formatValue(plain, raw);
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const int i = box->findText(text);
            box->setCurrentIndex(i);
        } else if (auto *e = dynamic_cast<ButtonEditor *>(editor)) {
            e->edit->setText(text);
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(text);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override {
        QString text;
        if (auto *box = qobject_cast<QComboBox *>(editor))
            text = box->currentText();
        else if (auto *e = dynamic_cast<ButtonEditor *>(editor))
            text = e->edit->text();
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            text = line->text();
        if (model->setData(index, text, Qt::EditRole) || text.trimmed().isEmpty())
            return;
        // The cell keeps its value; say why once the editor has closed (a box shown while the
        // editor is committing would pull the focus out of it and commit again).
        const RowSetColumn &c = m_grid->m_model->column(index.column());
        if (c.readOnly || m_grid->m_model->isReadOnly())
            return;
        QString message;
        if (c.kind == RowSetColumn::Date)
            message = u"“%1”不是有效的日期！"_s.arg(text);
        else if (c.kind == RowSetColumn::Number)
            message = u"“%1”不是有效的数字！"_s.arg(text);
        else if (c.maxLength > 0 && text.size() > c.maxLength)
            message = u"“%1”超过了%2个字符！"_s.arg(text).arg(c.maxLength);
        if (!message.isEmpty())
            QTimer::singleShot(0, m_grid, [message] { Prompt::warning(message); });
    }

private:
    DataGrid *m_grid;
};

// The footer row: one cell per visible column, at the column's position in the viewport.
class GridFooter final : public QWidget {
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) {
        setObjectName(u"GridFooter"_s);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        const RowSetModel *model = m_grid->m_model;
        if (!model)
            return;
        const QHeaderView *header = m_grid->horizontalHeader();
        p.setPen(palette().mid().color());
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const int x = header->sectionViewportPosition(c);
            const int w = header->sectionSize(c);
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height() - 1);
            p.setPen(palette().mid().color());
            p.drawRect(cell.adjusted(0, 0, -1, 0));
            const QString text = m_grid->footerText(model->fieldName(c));
            if (text.isEmpty())
                continue;
            const auto it = m_grid->m_footerCells.constFind(model->fieldName(c).toLower());
            const bool right =
                it != m_grid->m_footerCells.constEnd() && it->kind != DataGrid::FooterCell::Text;
            p.setPen(palette().buttonText().color());
            p.drawText(cell.adjusted(3, 0, -3, 0),
                       int(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft)), text);
        }
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent) : QTableView(parent) {
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    m_footer = new GridFooter(this);
    m_footer->hide();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // A width the operator (or a window) chose is the column's own from now on.
                if (!m_fitting && m_model && column < int(m_natural.size()) && size > 0) {
                    m_natural[size_t(column)] = size;
                    m_widths.insert(m_model->fieldName(column).toLower(), size);
                }
                if (m_footer->isVisible())
                    m_footer->update();
            });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { m_footer->update(); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setRowSet(RowSetModel *model) {
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (!model)
        return;
    // A view submits its model when the current row changes, after the change is reported; the
    // grid submits before it reports the move (currentChanged), so a refused row never reports
    // that it was left.
    disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model,
               SLOT(submit()));
    // The rows are replaced or filtered (the model writes its pending rows itself first).
    connect(model, &RowSetModel::rowRefused, this, &DataGrid::showRefusal);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        updateFooter();
        if (m_model->rowCount() > 0) {
            m_posting = true;
            const int c = firstEditableColumn();
            setCurrentIndex(m_model->index(0, c < 0 ? 0 : c));
            m_posting = false;
        }
    });
    // New or changed values may hold a wider figure than the column has room for.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (measureFigures(topLeft.row(), bottomRight.row()))
                    fitColumns();
                updateFooter();
            });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                if (measureFigures(first, last))
                    fitColumns();
                updateFooter();
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateFooter);
    applyColumns();
}

int DataGrid::contentWidth() const {
    int width = verticalHeader()->sizeHint().width() + 2 * frameWidth() +
                style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; m_model && c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c))
            width += c < int(m_natural.size()) ? ownWidth(c) : columnWidth(c);
    return width;
}

int DataGrid::figureWidth(int column) const {
    const auto at = [column](const std::vector<int> &widths) {
        return column >= 0 && column < int(widths.size()) ? widths[size_t(column)] : 0;
    };
    return std::max(at(m_figures), at(m_footerWidths));
}

int DataGrid::textWidth(const QString &text) const {
    // The cell's text margins on both sides and its grid line (the footer draws its text 3
    // pixels in from a framed cell), with a pixel to spare.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(text) + 2 * std::max(margin, 4) + 2;
}

bool DataGrid::measureFigures(int first, int last) {
    if (!m_model || int(m_figures.size()) != m_model->columnCount())
        return false;
    first = std::max(first, 0);
    last = std::min(last, m_model->rowCount() - 1);
    bool grew = false;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const RowSetColumn &col = m_model->column(c);
        if (isColumnHidden(c) || col.kind == RowSetColumn::Date || col.kind == RowSetColumn::Bool)
            continue;
        // The longest texts are the widest: only those are measured. The values are read from
        // the row set's store, not a QVariant each, so a grid of a million rows sizes quickly.
        qsizetype longest = 0;
        QStringList widest;
        const auto consider = [&](const QString &text) {
            if (text.size() < longest)
                return;
            if (text.size() > longest) {
                longest = text.size();
                widest.clear();
            }
            if (widest.size() < 4 && !widest.contains(text))
                widest << text;
        };
        if (col.kind == RowSetColumn::Number) {
            // With a fixed number of decimals the widest figures are the highest and the lowest;
            // shown as stored, a fraction may be longer than either.
            const bool plain = col.format.isEmpty();
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            m_model->forEachNumber(c, first, last, [&](double d) {
                low = std::min(low, d);
                high = std::max(high, d);
                if (plain && d != std::floor(d))
                    consider(RowSetModel::formatValue(col, d));
            });
            if (low <= high) {
                consider(RowSetModel::formatValue(col, low));
                consider(RowSetModel::formatValue(col, high));
            }
        } else {
            m_model->forEachText(c, first, last, [&](QAnyStringView text) {
                // Texts as long as the longest are only kept up to four.
                if (text.size() < longest || (text.size() == longest && widest.size() >= 4))
                    return;
                if (isFigureText(text))
                    consider(text.toString());
            });
        }
        int width = m_figures[size_t(c)];
        for (const QString &text : std::as_const(widest))
            width = std::max(width, textWidth(text));
        if (width > m_figures[size_t(c)]) {
            m_figures[size_t(c)] = width;
            grew = true;
        }
    }
    return grew;
}

bool DataGrid::measureFooter(bool sums) {
    if (!m_model || m_measuringFooter)
        return false;
    m_measuringFooter = true;
    std::vector<int> widths(size_t(m_model->columnCount()), 0);
    for (auto it = m_footerCells.cbegin(); it != m_footerCells.cend(); ++it) {
        const int c = m_model->fieldIndex(it.key());
        if (c < 0)
            continue;
        // A sum or a count reads every row: it is measured when asked for, once the grid shows
        // (painting the footer reads them anyway).
        if (it->kind != FooterCell::Text && (!sums || !isVisible())) {
            widths[size_t(c)] = c < int(m_footerWidths.size()) ? m_footerWidths[size_t(c)] : 0;
            continue;
        }
        const QString text = footerText(it.key());
        if (!text.isEmpty())
            widths[size_t(c)] = textWidth(text);
    }
    m_measuringFooter = false;
    if (widths == m_footerWidths)
        return false;
    m_footerWidths = std::move(widths);
    return true;
}

void DataGrid::applyColumns() {
    if (!m_model)
        return;
    const QFontMetrics fm = horizontalHeader()->fontMetrics();
    m_fitting = true;
    m_natural.assign(size_t(m_model->columnCount()), 0);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const RowSetColumn &col = m_model->column(c);
        setColumnHidden(c, col.hidden);
        if (col.hidden)
            continue;
        const auto it = m_widths.constFind(col.field.toLower());
        int w = it != m_widths.constEnd() ? *it : col.width;
        if (w <= 0) {
            // Wide enough for the title, and for a typical value: names get the most room.
            const QString title = col.title.isEmpty() ? col.field : col.title;
            int typical = 64;
            if (col.kind == RowSetColumn::Bool)
                typical = 40;
            else if (col.kind == RowSetColumn::Date)
                typical = fontMetrics().horizontalAdvance(u"0000-00-00"_s) + 16;
            else if (col.field.compare(u"txm"_s, Qt::CaseInsensitive) == 0)
                typical = fontMetrics().horizontalAdvance(u"0000000000000"_s) + 16;  // EAN-13
            else if (col.kind == RowSetColumn::Text)
                typical = col.field.endsWith(u"mc"_s, Qt::CaseInsensitive) ? 180 : 96;
            w = std::max(fm.horizontalAdvance(title) + 16, typical);
        }
        m_natural[size_t(c)] = w;
        setColumnWidth(c, w);
    }
    m_fitting = false;
    m_figures.assign(size_t(m_model->columnCount()), 0);
    measureFigures(0, m_model->rowCount() - 1);
    measureFooter(true);
    fitColumns();
}

// The column's own width, never less than its figures need.
int DataGrid::ownWidth(int column) const {
    return std::max(m_natural[size_t(column)], figureWidth(column));
}

// The least a text column gives way to: its title, and a name a few characters more; a bar code
// keeps its own width, and other kinds never give way.
int DataGrid::narrowestWidth(int column) const {
    const RowSetColumn &col = m_model->column(column);
    const int own = ownWidth(column);
    if (col.kind != RowSetColumn::Text || col.field.compare(u"txm"_s, Qt::CaseInsensitive) == 0)
        return own;
    const QString title = col.title.isEmpty() ? col.field : col.title;
    const int least = std::max(horizontalHeader()->fontMetrics().horizontalAdvance(title) + 16,
                               col.field.endsWith(u"mc"_s, Qt::CaseInsensitive) ? 120 : 48);
    return std::max(std::min(own, least), figureWidth(column));
}

void DataGrid::fitColumns() {
    if (!m_model || int(m_natural.size()) != m_model->columnCount())
        return;
    int total = 0;
    int spare = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        total += ownWidth(c);
        spare += ownWidth(c) - narrowestWidth(c);
    }
    // Before the grid is shown its width means nothing: the columns keep their own widths.
    // Where giving way cannot show every column, they give way as far as they can, so that as
    // many as possible show, and the grid scrolls to the rest.
    const int excess = total - viewport()->width();
    const double share =
        isVisible() && excess > 0 && spare > 0 ? std::min(1.0, double(excess) / spare) : 0;
    m_fitting = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int own = ownWidth(c);
        const int width = own - int(std::ceil((own - narrowestWidth(c)) * share));
        if (columnWidth(c) != width)
            setColumnWidth(c, width);
    }
    m_fitting = false;
}

// --- footer -----------------------------------------------------------------------------------

void DataGrid::setFooterText(const QString &field, const QString &text) {
    m_footerCells.insert(field.toLower(), {FooterCell::Text, text, {}});
    updateFooter();
}

void DataGrid::setFooterSum(const QString &field, const QString &format) {
    m_footerCells.insert(field.toLower(), {FooterCell::Sum, {}, format});
    updateFooter();
}

void DataGrid::setFooterCount(const QString &field) {
    m_footerCells.insert(field.toLower(), {FooterCell::Count, {}, {}});
    updateFooter();
}

void DataGrid::clearFooter() {
    m_footerCells.clear();
    updateFooter();
}

double DataGrid::footerSum(const QString &field) const {
    if (!m_model)
        return 0.0;
    // The number the header totals take from the footer (one rounding for both).
    const double rounded = LineArithmetic::footerTotal(m_model->sum(field));
    return rounded == 0.0 ? 0.0 : rounded;  // no "-0.00"
}

QString DataGrid::footerText(const QString &field) const {
    const auto it = m_footerCells.constFind(field.toLower());
    if (it == m_footerCells.constEnd() || !m_model)
        return {};
    switch (it->kind) {
        case FooterCell::Text:
            return it->text;
        case FooterCell::Count:
            m_model->fetchAll();
            return QString::number(m_model->rowCount());
        case FooterCell::Sum: {
            RowSetColumn c;
            c.kind = RowSetColumn::Number;
            c.format = it->format;
            const double total = m_model->sum(field);
            return RowSetModel::formatValue(c, it->format.isEmpty() ? total : footerSum(field));
        }
    }
    return {};
}

QWidget *DataGrid::footer() const {
    return m_footer;
}

void DataGrid::updateFooter() {
    // Whether the footer is meant to show, not whether it is on screen: a grid in a window not
    // shown yet would otherwise lay itself out again on every change of a row.
    const bool show = !m_footerCells.isEmpty();
    if (show == m_footer->isHidden()) {
        m_footer->setVisible(show);
        updateGeometries();
    }
    if (show)
        m_footer->update();
    if (measureFooter(false))
        fitColumns();
    // Sums and counts once the change is done: rows read in batches are summed once, not per
    // batch.
    if (show && !m_footerMeasureDue) {
        m_footerMeasureDue = true;
        QTimer::singleShot(0, this, [this] {
            m_footerMeasureDue = false;
            if (measureFooter(true))
                fitColumns();
        });
    }
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    const int h = m_footerCells.isEmpty() ? 0 : verticalHeader()->defaultSectionSize();
    const QMargins m = viewportMargins();
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    placeFooter();
}

void DataGrid::placeFooter() {
    if (!m_footer || m_footerCells.isEmpty())
        return;
    const QRect vp = viewport()->geometry();
    m_footer->setGeometry(vp.x(), vp.y() + vp.height(), vp.width(),
                          verticalHeader()->defaultSectionSize());
    m_footer->raise();
}

void DataGrid::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    measureFooter(true);
    fitColumns();
    placeFooter();
}

void DataGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && m_footer->isVisible())
        m_footer->update();
}

// --- current cell -----------------------------------------------------------------------------

int DataGrid::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row) {
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : firstEditableColumn();
    if (column < 0)
        column = 0;
    setCurrentIndex(m_model->index(row, column));
}

QString DataGrid::currentField() const {
    const QModelIndex i = currentIndex();
    return i.isValid() && m_model ? m_model->fieldName(i.column()) : QString();
}

void DataGrid::setCurrentCell(int row, const QString &field) {
    if (!m_model)
        return;
    const int c = m_model->fieldIndex(field);
    if (row >= 0 && row < m_model->rowCount() && c >= 0)
        setCurrentIndex(m_model->index(row, c));
}

bool DataGrid::isEditableColumn(int column) const {
    return m_model && !isColumnHidden(column) && !m_model->isReadOnly() &&
           !m_model->column(column).readOnly;
}

int DataGrid::firstEditableColumn() const {
    if (!m_model)
        return -1;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (isEditableColumn(c))
            return c;
    }
    for (int v = 0; v < h->count(); ++v)
        if (!isColumnHidden(h->logicalIndex(v)))
            return h->logicalIndex(v);
    return -1;
}

void DataGrid::moveToNextCell() {
    if (!m_model)
        return;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) {
        if (m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0, std::max(0, firstEditableColumn())));
        return;
    }
    const QHeaderView *h = horizontalHeader();
    for (int v = h->visualIndex(cur.column()) + 1; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (isEditableColumn(c)) {
            setCurrentIndex(m_model->index(cur.row(), c));
            return;
        }
    }
    if (cur.row() + 1 >= m_model->rowCount() && m_model->canFetchMore({}))
        m_model->fetchMore({});
    if (cur.row() + 1 < m_model->rowCount()) {
        const int c = firstEditableColumn();
        setCurrentIndex(m_model->index(cur.row() + 1, c < 0 ? cur.column() : c));
    }
}

void DataGrid::keyPressEvent(QKeyEvent *event) {
    if (isButtonKey(event) && m_model && state() != QAbstractItemView::EditingState) {
        // Ctrl+Enter on a "..." cell presses its button, as a click on it does.
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && m_model->column(cur.column()).button) {
            Q_EMIT buttonClicked(m_model->fieldName(cur.column()), cur.row());
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_enterMoves &&
        state() != QAbstractItemView::EditingState) {
        moveToNextCell();
        event->accept();
        return;
    }
    const bool takesRows = m_appendOnDown && m_model && !m_model->isReadOnly() &&
                           state() != QAbstractItemView::EditingState;
    if (takesRows && event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Insert) {
        // Insert adds a row at the end, as the navigator's insert does.
        const int row = currentRow();
        if (row < 0 || !m_model->isBlankRow(row))
            appendRow();
        event->accept();
        return;
    }
    if (takesRows && m_model->rowCount() == 0 && !m_model->canFetchMore({})) {
        // An empty grid has no cell to type into: Down or the first typed character starts
        // the first row (the character goes into its first cell).
        const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
            appendRow();
            event->accept();
            return;
        }
        if (typed && appendRow() >= 0) {
            QTableView::keyPressEvent(event);
            return;
        }
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && takesRows) {
        const int row = currentRow();
        if (row >= 0 && row + 1 == m_model->rowCount() && !m_model->canFetchMore({})) {
            if (!m_model->isBlankRow(row))
                appendRow();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_enterMoves) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveToNextCell();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void DataGrid::finishEditing() {
    if (m_editor && state() == QAbstractItemView::EditingState) {
        QWidget *editor = m_editor;
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    // An editor closed by the move submits the model; a refusal has moved the cursor back.
    if (!m_model || m_posting || currentIndex() != current)
        return;
    const int prevRow = previous.isValid() ? previous.row() : -1;
    const int row = current.isValid() ? current.row() : -1;
    // Leaving a row is the moment a write-through list writes it (Qt's submit() idiom); a
    // refusal brings the cursor back to the refused row (showRefusal).
    if (prevRow >= 0 && prevRow != row && !m_model->submit() && currentIndex() != current)
        return;
    const QString prevField = previous.isValid() && previous.column() < m_model->columnCount()
                                  ? m_model->fieldName(previous.column())
                                  : QString();
    const QString field = current.isValid() ? m_model->fieldName(current.column()) : QString();
    if (prevField != field || prevRow < 0) {
        if (!prevField.isEmpty())
            Q_EMIT columnLeft(prevField);
        if (!field.isEmpty())
            Q_EMIT columnEntered(field);
    }
    if (prevRow != row)
        Q_EMIT currentRowChanged(row, prevRow);
}

bool DataGrid::postCurrentRow() {
    finishEditing();
    return !m_model || m_model->submit();
}

void DataGrid::showRefusal(int row, const QString &message) {
    m_posting = true;
    Prompt::warning(message);
    const QModelIndex was = currentIndex();
    if (row >= 0 && row < m_model->rowCount() && (!was.isValid() || was.row() != row)) {
        const QModelIndex back = m_model->index(row, was.isValid() ? was.column() : 0);
        setCurrentIndex(back);
        // A click selects the clicked cell after this returns: select the row kept once the
        // click is done.
        const QPersistentModelIndex kept(back);
        QTimer::singleShot(0, this, [this, kept] {
            if (kept.isValid() && currentIndex() == kept)
                selectionModel()->select(kept, QItemSelectionModel::ClearAndSelect);
        });
    }
    m_posting = false;
}

int DataGrid::appendRow() {
    if (!m_model)
        return -1;
    if (!postCurrentRow())
        return -1;
    m_posting = true;  // the current row was posted just now
    const int row = m_model->appendRow();
    const int c = firstEditableColumn();
    setCurrentIndex(m_model->index(row, c < 0 ? 0 : c));
    m_posting = false;
    scrollTo(currentIndex());
    Q_EMIT rowAppended(row);
    return row;
}

bool DataGrid::deleteCurrentRow() {
    if (!m_model)
        return false;
    if (state() == QAbstractItemView::EditingState && m_editor)
        QTableView::closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
    const int row = currentRow();
    if (row < 0)
        return false;
    if (m_deleteCheck && !m_deleteCheck(row))
        return false;
    const int column = currentIndex().column();
    m_posting = true;
    const bool ok = m_model->removeRow(row);
    m_posting = false;
    if (!ok) {
        Prompt::warning(m_model->lastError());
        return false;
    }
    if (m_model->rowCount() > 0) {
        m_posting = true;
        setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), column));
        m_posting = false;
    }
    return true;
}

TableSource DataGrid::tableSource() const {
    TableSource source;
    source.model = m_model;
    if (!m_model)
        return source;
    m_model->fetchAll();  // export and print take every row
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (isColumnHidden(c))
            continue;
        const RowSetColumn &col = m_model->column(c);
        TableColumn t;
        t.modelColumn = c;
        t.title = col.title.isEmpty() ? col.field : col.title;
        t.field = col.field;
        t.format = col.format;
        t.width = columnWidth(c);
        switch (col.kind) {
            case RowSetColumn::Text:
                t.kind = TableColumn::Text;
                break;
            case RowSetColumn::Number:
                t.kind = col.integral ? TableColumn::Integer : TableColumn::Float;
                break;
            case RowSetColumn::Date:
                t.kind = TableColumn::Date;
                break;
            case RowSetColumn::Bool:
                t.kind = TableColumn::Other;
                break;
        }
        source.columns.append(t);
    }
    return source;
}

}  // namespace qimora
