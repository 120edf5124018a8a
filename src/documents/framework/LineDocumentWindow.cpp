#include "documents/framework/LineDocumentWindow.h"

#include "app/Rights.h"
#include "app/Tform1.h"
#include "data/Database.h"
#include "data/Session.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/GoodsLookup.h"
#include "documents/framework/TXZSP.h"
#include "documents/framework/Txspx.h"
#include "documents/printing/PrintOptions.h"
#include "documents/printing/PrintService.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

bool isBlank(const QVariant &v) {
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

QString moneyText(const QVariant &v) {
    if (isBlank(v))
        return {};
    return QString::number(LineArithmetic::number(v), 'f', 2);
}

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    return l;
}

}  // namespace

int LineDocumentWindow::textWidth(const QWidget *w, int chars, QChar sample) {
    return w->fontMetrics().horizontalAdvance(QString(chars, sample)) + 16;
}

LineDocumentWindow::LineDocumentWindow(const QString &kindCode, QWidget *parent)
    : QWidget(parent),
      m_store(Session::current().db(), DocumentKinds::get(kindCode)),
      m_kind(DocumentKinds::get(kindCode)) {
    setObjectName(m_kind.windowClass);
    setWindowTitle(m_kind.caption);
    setAttribute(Qt::WA_DeleteOnClose);
}

LineDocumentWindow::~LineDocumentWindow() = default;

Database &LineDocumentWindow::db() const {
    return Session::current().db();
}

// --- building ----------------------------------------------------------------------------------

void LineDocumentWindow::build() {
    if (m_built)
        return;
    m_built = true;
    m_lines = createLineModel();
    m_layout = new QVBoxLayout(this);

    // Tool bar.
    auto *bar = new QHBoxLayout;
    QToolButton *add = toolButton(this, u"SpeedButton2"_s, u"新增[&A]"_s);
    QToolButton *save = toolButton(this, u"SpeedButton1"_s, u"保存[&S]"_s);
    QToolButton *del = toolButton(this, u"SpeedButton3"_s, u"删除[&D]"_s);
    QToolButton *design = toolButton(this, u"SpeedButton4"_s, u"设计[&J]"_s);
    QToolButton *print = toolButton(this, u"SpeedButton6"_s, u"打印[&P]"_s);
    QToolButton *quit = toolButton(this, u"SpeedButton5"_s, u"退出[&E]"_s);
    for (QToolButton *b : {add, save, del, design, print, quit})
        bar->addWidget(b);
    bar->addStretch();
    m_layout->addLayout(bar);
    connect(add, &QToolButton::clicked, this, &LineDocumentWindow::newDocument);
    connect(save, &QToolButton::clicked, this, &LineDocumentWindow::saveClicked);
    connect(del, &QToolButton::clicked, this, &LineDocumentWindow::deleteClicked);
    connect(design, &QToolButton::clicked, this, &LineDocumentWindow::designClicked);
    connect(print, &QToolButton::clicked, this, &LineDocumentWindow::printClicked);
    connect(quit, &QToolButton::clicked, this, &QWidget::close);

    // Header.
    auto *head = new QGridLayout;
    m_number = new QLineEdit(this);
    m_number->setObjectName(u"Edit_id"_s);
    m_number->setMaxLength(16);
    m_number->setMinimumWidth(textWidth(m_number, 16));
    head->addWidget(label(this, u"单    号："_s), 0, 0);
    head->addWidget(m_number, 0, 1);
    m_date = new QDateEdit(this);
    m_date->setObjectName(u"DBDateTimeEditEh2"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_date->setDate(QDate::currentDate());
    head->addWidget(label(this, u"日期："_s), 0, 2);
    head->addWidget(m_date, 0, 3);
    if (m_kind.hasParty()) {
        auto *party = new QHBoxLayout;
        m_partyCode = new QLineEdit(this);
        m_partyCode->setObjectName(u"KHBM"_s);
        m_partyPick = toolButton(this, u"khxz"_s, u"..."_s);
        m_partyName = new QLineEdit(this);
        m_partyName->setObjectName(u"KHMC"_s);
        m_partyName->setReadOnly(true);
        // Shown, not typed: Enter and Tab walk past it (a click still selects for copying).
        m_partyName->setFocusPolicy(Qt::ClickFocus);
        m_partyCode->setMinimumWidth(textWidth(m_partyCode, 10));
        m_partyCode->setMaximumWidth(textWidth(m_partyCode, 16));
        m_partyName->setMinimumWidth(textWidth(m_partyName, 10, u'\u6C49'));
        party->addWidget(m_partyCode);
        party->addWidget(m_partyPick);
        party->addWidget(m_partyName, 1);
        head->addWidget(label(this, partyLabel()), 0, 4);
        head->addLayout(party, 0, 5);
        connect(m_partyPick, &QToolButton::clicked, this, &LineDocumentWindow::openPartyPick);
    }
    m_employee = new QComboBox(this);
    m_employee->setObjectName(u"JBR"_s);
    m_employee->setEditable(true);
    head->addWidget(label(this, u"经办人："_s), 1, 0);
    head->addWidget(m_employee, 1, 1);
    m_maker = new QLineEdit(this);
    m_maker->setObjectName(u"zdr"_s);
    m_maker->setReadOnly(true);
    m_maker->setFocusPolicy(Qt::ClickFocus);
    head->addWidget(label(this, u"制单人："_s), 1, 2);
    head->addWidget(m_maker, 1, 3);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(u"DBMemo1"_s);
    m_remark->setMaxLength(100);
    head->addWidget(label(this, u"备注："_s), 1, 4);
    head->addWidget(m_remark, 1, 5);
    addHeaderControls(head, 2);
    m_layout->addLayout(head);

    bindHeader(u"RQ"_s, m_date);
    if (m_partyCode) {
        bindHeader(m_kind.partyCodeColumn, m_partyCode);
        if (!m_kind.partyNameColumn.isEmpty())
            bindHeader(m_kind.partyNameColumn, m_partyName);
    }
    bindHeader(u"JBR"_s, m_employee);
    bindHeader(u"ZDR"_s, m_maker);
    bindHeader(u"BZ"_s, m_remark);
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_loading)
            loadDocument(text);
    });

    // Quick selection row and navigator.
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_lines->setColumns(lineColumns());
    m_grid->setRowSet(m_lines);
    setupFooter(m_grid);
    if (m_kind.hasGoodsLines()) {
        auto *quick = new QHBoxLayout;
        quick->addWidget(label(this, u"快捷选择："_s));
        m_quick = new QLineEdit(this);
        m_quick->setObjectName(u"TXMXZ"_s);
        m_quick->setMinimumWidth(textWidth(m_quick, 18));
        quick->addWidget(m_quick);
        m_quickButton = new QPushButton(u"选 择"_s, this);
        m_quickButton->setObjectName(u"BitBtn1"_s);
        quick->addWidget(m_quickButton);
        quick->addWidget(label(this, u"可直接输入编码、条码、简拼进行方便选择！"_s));
        quick->addStretch();
        connect(m_quickButton, &QPushButton::clicked, this, &LineDocumentWindow::quickSelect);
        m_navigator = new DBNavigator(this);
        m_navigator->setObjectName(u"DBNavigator1"_s);
        m_navigator->setGrid(m_grid);
        quick->addWidget(m_navigator);
        m_layout->addLayout(quick);
    }
    m_layout->addWidget(m_grid, 1);
    connect(m_lines, &RowSetModel::valueEdited, this, &LineDocumentWindow::onLineEdited);
    connect(m_lines, &RowSetModel::rowRemoved, this, [this] {
        if (!m_loading) {
            m_modified = true;
            m_freshLine = -1;
            linePosted();
        }
    });
    connect(m_grid, &DataGrid::rowAppended, this, [this](int row) {
        m_freshLine = row;
        setLineValue(row, u"ID"_s, documentNumber());
        m_modified = true;
    });
    connect(m_grid, &DataGrid::columnEntered, this, &LineDocumentWindow::onColumnEntered);
    connect(m_grid, &DataGrid::columnLeft, this, &LineDocumentWindow::onColumnLeft);
    connect(m_grid, &DataGrid::buttonClicked, this, &LineDocumentWindow::onGridButton);

    // Bottom.
    auto *bottom = new QHBoxLayout;
    addBottomControls(bottom);
    // The figures of the bottom row (paid, due, open, change, points) get room for an amount.
    for (int i = 0; i < bottom->count(); ++i)
        if (auto *box = qobject_cast<QLineEdit *>(bottom->itemAt(i)->widget()))
            box->setMinimumWidth(textWidth(box, 11));
    const PrintOptions options = PrintOptions::read();
    m_noPreview = new QCheckBox(u"不预览直接打印"_s, this);
    m_noPreview->setObjectName(u"CheckBox1"_s);
    m_noPreview->setChecked(options.noPreview);
    m_printOnApprove = new QCheckBox(u"收款确认后打印"_s, this);
    m_printOnApprove->setObjectName(u"CheckBox2"_s);
    m_printOnApprove->setChecked(options.printOnApprove);
    bottom->addWidget(m_noPreview);
    bottom->addWidget(m_printOnApprove);
    bottom->addStretch();
    m_approve = new QPushButton(u"审核通过"_s, this);
    m_approve->setObjectName(u"BitBtn_sh"_s);
    m_unapprove = new QPushButton(u"取消审核"_s, this);
    m_unapprove->setObjectName(u"BitBtn_fsh"_s);
    m_unapprove->setEnabled(false);
    bottom->addWidget(m_approve);
    bottom->addWidget(m_unapprove);
    m_layout->addLayout(bottom);
    connect(m_approve, &QPushButton::clicked, this, &LineDocumentWindow::approveDocument);
    connect(m_unapprove, &QPushButton::clicked, this, &LineDocumentWindow::unapproveDocument);

    // Enter walks the controls top to bottom: the header, the quick selection, the grid, the
    // bottom row (the grid was made before the quick selection row, which it serves).
    if (m_quick) {
        setTabOrder(m_quick, m_quickButton);
        setTabOrder(m_quickButton, m_grid);
    }

    // Key preview: every control but the grid sends its keys here first.
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (w != m_grid && !m_grid->isAncestorOf(w))
            w->installEventFilter(this);
    }
}

QSize LineDocumentWindow::sizeHint() const {
    // Room for the header, a screenful of lines and all their columns.
    const QMargins m = contentsMargins() + m_layout->contentsMargins();
    return QSize(m_grid->contentWidth() + m.left() + m.right(), 600)
        .expandedTo(QSize(980, 0))
        .expandedTo(minimumSizeHint());
}

RowSetModel *LineDocumentWindow::createLineModel() {
    return new RowSetModel(this);
}

QString LineDocumentWindow::partyLabel() const {
    switch (m_kind.party) {
        case PartyKind::Supplier:
            return u"供货商："_s;
        case PartyKind::Customer:
            return u"客    户："_s;
        default:
            return {};
    }
}

QList<RowSetColumn> LineDocumentWindow::lineColumns() const {
    using C = RowSetColumn;
    QList<RowSetColumn> cols;
    cols << C::text(u"ID"_s, u"单号"_s).setHidden();
    cols << C::text(u"SPBM"_s, u"商品编码"_s, 50).setButton();
    cols << C::text(u"SPMC"_s, u"商品名称"_s).setReadOnly();
    cols << C::text(u"TXM"_s, u"条形码"_s).setReadOnly();
    cols << C::text(u"XH"_s, u"型号"_s).setReadOnly();
    cols << C::text(u"DW"_s, u"单位"_s).setReadOnly();
    cols << C::text(u"SCCJ"_s, u"生产厂家"_s).setReadOnly();
    switch (m_kind.lineRule) {
        case LineRule::Sales:
        case LineRule::SalesReturn: {
            const bool ret = m_kind.lineRule == LineRule::SalesReturn;
            if (ret) {
                for (int i = 2; i < cols.size(); ++i)
                    cols[i].setReadOnly(false);
            }
            cols << C::number(u"ZQDJ"_s, u"原价"_s, u"#0.00"_s);
            cols << C::number(u"SL"_s, u"数量"_s);
            cols << C::number(u"ZK"_s, u"折扣"_s);
            cols << C::number(u"DJ"_s, u"单价"_s, u"#0.00"_s);
            cols << C::number(u"JE"_s, u"金额"_s, u"#0.00"_s);
            cols << C::number(u"JJ"_s, u"进价"_s, u"#0.00"_s).setHidden(!ret);
            cols << C::number(u"ML"_s, ret ? u"扣出毛利"_s : u"毛利"_s, u"#0.00"_s).setHidden(!ret);
            break;
        }
        case LineRule::StockTake:
            cols << C::number(u"SL"_s, u"库存数量"_s).setReadOnly();
            cols << C::number(u"XSL"_s, u"实际数量"_s);
            cols << C::number(u"YKSL"_s, u"盈亏数量"_s).setReadOnly();
            cols << C::number(u"JE"_s, u"库存金额"_s, u"#0.00"_s).setReadOnly();
            cols << C::number(u"XJE"_s, u"实际金额"_s, u"#0.00"_s);
            cols << C::number(u"YKJE"_s, u"盈亏金额"_s, u"#0.00"_s).setReadOnly();
            break;
        default:
            cols << C::number(u"SL"_s, u"数量"_s);
            cols << C::number(u"DJ"_s, u"单价"_s, u"#0.00"_s);
            cols << C::number(u"JE"_s, u"金额"_s, u"#0.00"_s);
            break;
    }
    cols << C::text(u"BZ"_s, u"备注"_s, 50);
    return cols;
}

void LineDocumentWindow::setupFooter(DataGrid *grid) {
    grid->setFooterText(u"SPBM"_s, u"合 计："_s);
    grid->setFooterSum(u"SL"_s, QString());
    grid->setFooterSum(u"JE"_s);
    if (m_kind.lineRule == LineRule::SalesReturn) {
        grid->setFooterSum(u"JJ"_s);
        grid->setFooterSum(u"ML"_s);
    }
}

void LineDocumentWindow::addHeaderControls(QGridLayout *, int) {}
void LineDocumentWindow::addBottomControls(QHBoxLayout *) {}

// --- header binding ------------------------------------------------------------------------------

void LineDocumentWindow::bindHeader(const QString &column, QWidget *widget, bool money) {
    const QString col = column.toUpper();
    m_bound.insert(col, widget);
    m_money.insert(col, money);
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        connect(edit, &QLineEdit::textChanged, this, [this, col, edit, money](const QString &t) {
            if (m_loading || edit->property("qimoraSync").toBool())
                return;
            QVariant v = t;
            if (money) {
                bool ok = false;
                const double d = t.trimmed().toDouble(&ok);
                v = t.trimmed().isEmpty() ? QVariant() : (ok ? QVariant(d) : QVariant(t));
            }
            m_header.insert(col, v);
            m_modified = true;
        });
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        connect(combo, &QComboBox::currentTextChanged, this, [this, col, combo](const QString &t) {
            if (m_loading || combo->property("qimoraSync").toBool())
                return;
            m_header.insert(col, t);
            m_modified = true;
        });
    } else if (auto *date = qobject_cast<QDateEdit *>(widget)) {
        connect(date, &QDateEdit::dateChanged, this, [this, col, date](const QDate &d) {
            if (m_loading || date->property("qimoraSync").toBool())
                return;
            m_header.insert(col, d);
            m_modified = true;
        });
    }
}

void LineDocumentWindow::refreshBound(const QString &column) {
    QWidget *w = m_bound.value(column);
    if (!w)
        return;
    const QVariant v = m_header.value(column);
    w->setProperty("qimoraSync", true);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        const QString text = m_money.value(column) ? moneyText(v) : v.toString();
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        combo->setCurrentText(v.toString());
    } else if (auto *date = qobject_cast<QDateEdit *>(w)) {
        QDate d = v.toDate();
        if (!d.isValid())
            d = QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
        date->setDate(d.isValid() ? d : QDate::currentDate());
    }
    w->setProperty("qimoraSync", false);
}

QVariant LineDocumentWindow::headerValue(const QString &column) const {
    return m_header.value(column.toUpper());
}

void LineDocumentWindow::setHeaderValue(const QString &column, const QVariant &value, bool quiet) {
    const QString col = column.toUpper();
    m_header.insert(col, value);
    refreshBound(col);
    if (!quiet)
        m_modified = true;
}

double LineDocumentWindow::headerNumber(const QString &column) const {
    return LineArithmetic::number(headerValue(column));
}

std::optional<double> LineDocumentWindow::paymentValue() const {
    if (!m_kind.hasPayment())
        return std::nullopt;
    const QVariant v = headerValue(m_kind.paymentColumn);
    if (isBlank(v))
        return std::nullopt;
    return LineArithmetic::number(v);
}

void LineDocumentWindow::collectHeader() {
    m_header.insert(u"ID"_s, documentNumber());
    m_header.insert(u"JBR"_s, m_employee->currentText());
    m_header.insert(u"RQ"_s, m_date->date());
    m_header.insert(u"BZ"_s, m_remark->text());
    if (m_partyCode)
        m_header.insert(m_kind.partyCodeColumn, m_partyCode->text());
}

// --- lines ---------------------------------------------------------------------------------------

QVariant LineDocumentWindow::lineValue(int row, const QString &field) const {
    return m_lines->value(row, field);
}

void LineDocumentWindow::setLineValue(int row, const QString &field, const QVariant &value) {
    m_lines->setValue(row, field, value);
}

QVariantMap LineDocumentWindow::lineMap(int row) const {
    QVariantMap out;
    const QVariantMap raw = m_lines->rowValues(row);
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it)
        out.insert(it.key().toUpper(), it.value());
    return out;
}

void LineDocumentWindow::setLineMap(int row, const QVariantMap &values) {
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (m_lines->fieldIndex(it.key()) >= 0)
            m_lines->setValue(row, it.key(), it.value());
    }
}

void LineDocumentWindow::recomputeLine(int row, const QString &changed) {
    QVariantMap line = lineMap(row);
    const QStringList set = LineArithmetic::apply(m_kind.lineRule, changed, line);
    for (const QString &c : set)
        setLineValue(row, c, line.value(c));
}

LineArithmetic::LineContext LineDocumentWindow::lineContext() const {
    LineArithmetic::LineContext c;
    c.documentId = documentNumber();
    return c;
}

void LineDocumentWindow::fillLine(int row, const QVariantMap &article,
                                  LineArithmetic::FillSource source) {
    QVariantMap line = lineMap(row);
    LineArithmetic::fillFromArticle(m_kind.lineRule, article, lineContext(), source, line);
    setLineMap(row, line);
}

void LineDocumentWindow::lineValueEdited(int row, const QString &field) {
    recomputeLine(row, field);
}

bool LineDocumentWindow::setLineArticle(int row, const QString &code,
                                        LineArithmetic::FillSource source) {
    std::optional<QVariantMap> article;
    try {
        article = GoodsLookup::article(db(), code);
    } catch (const DbError &) {
    }
    if (!article) {
        showFailure(u"您输入的编码不存！"_s);
        if (row >= 0 && row < m_lines->rowCount())
            m_lines->removeRow(row);
        return false;
    }
    setLineValue(row, u"SPBM"_s, code);
    fillLine(row, *article, source);
    if (row == m_freshLine)
        m_freshLine = -1;
    m_modified = true;
    return true;
}

int LineDocumentWindow::newLine() {
    if (m_freshLine >= 0 && m_freshLine < m_lines->rowCount() &&
        isBlank(lineValue(m_freshLine, u"SPBM"_s)))
        return m_freshLine;
    const int row = m_lines->appendRow();
    setLineValue(row, u"ID"_s, documentNumber());
    m_freshLine = row;
    m_modified = true;
    return row;
}

void LineDocumentWindow::linePosted() {
    afterLinePosted();
}

void LineDocumentWindow::afterLinePosted() {
    setHeaderValue(u"ZJE"_s, LineArithmetic::footerTotal(m_lines->sum(u"JE"_s)), true);
    setHeaderValue(u"ZSL"_s, m_lines->sum(u"SL"_s), true);
    updatePaymentFields();
}

void LineDocumentWindow::updatePaymentFields() {
    if (!m_kind.hasPayment() || !m_kind.headerColumns.contains(u"QK"_s))
        return;
    setHeaderValue(u"QK"_s, LineArithmetic::openAmount(headerNumber(u"ZJE"_s), paymentValue()),
                   true);
}

void LineDocumentWindow::onLineEdited(int row, const QString &field) {
    const QString f = field.toUpper();
    m_modified = true;
    if (f == u"SPBM") {
        const QString code = lineValue(row, u"SPBM"_s).toString().trimmed();
        if (code.isEmpty())
            return;
        const auto enter = [this, code](int line) {
            setLineArticle(line, code, LineArithmetic::FillSource::CodeEntry);
            linePosted();
        };
        if (!m_grid->isEditing()) {
            enter(row);
            return;
        }
        // Typed into the grid: the editor finishes closing first, so that a not-found message
        // and the removal of the line do not pull the row away from under it.
        const QPersistentModelIndex line = m_lines->index(row, 0);
        QTimer::singleShot(0, this, [line, enter] {
            if (line.isValid())
                enter(line.row());
        });
        return;
    }
    lineValueEdited(row, f);
    // The line is posted with the edit, so the totals follow every cell.
    linePosted();
}

void LineDocumentWindow::onColumnEntered(const QString &) {}

void LineDocumentWindow::onColumnLeft(const QString &) {
    // Posting on leaving a column keeps the totals with every cell; it marks nothing changed.
    const bool was = m_modified;
    linePosted();
    m_modified = was;
}

void LineDocumentWindow::onGridButton(const QString &field, int) {
    if (field.compare(u"SPBM"_s, Qt::CaseInsensitive) == 0)
        openGoodsPick();
}

void LineDocumentWindow::openGoodsPick() {
    if (!m_loaded)
        return;
    TXZSP *list = TXZSP::instance();
    if (!list)
        return;
    list->setKind(m_kind);
    list->openFor(goodsPickTag());
}

void LineDocumentWindow::receivePick(const QString &listName, const QVariantMap &row) {
    const QString code = row.value(u"bm"_s).toString();
    if (listName == u"TXZSP")
        receiveGoodsPick(code);
    else if (listName == u"Txspx")
        receiveMatchPick(code);
    else
        receivePartyPick(code, row.value(u"mc"_s).toString());
}

void LineDocumentWindow::receivePartyPick(const QString &code, const QString &name) {
    if (!m_partyCode)
        return;
    setHeaderValue(m_kind.partyCodeColumn, code);
    if (!m_kind.partyNameColumn.isEmpty())
        setHeaderValue(m_kind.partyNameColumn, name);
    partyChosen();
}

void LineDocumentWindow::receiveGoodsPick(const QString &code) {
    int row = m_grid->currentRow();
    if (row < 0 || row >= m_lines->rowCount())
        row = newLine();
    if (setLineArticle(row, code, LineArithmetic::FillSource::CodeEntry))
        linePosted();
}

void LineDocumentWindow::receiveMatchPick(const QString &code) {
    const int row = newLine();
    if (setLineArticle(row, code, LineArithmetic::FillSource::CodeEntry))
        linePosted();
    if (m_quick) {
        m_quick->clear();
        // The match list had the keyboard: give it back to this window, so that the next scan
        // (and the cash box's entry handling) reaches it.
        window()->activateWindow();
        m_quick->setFocus();
    }
}

void LineDocumentWindow::quickSelect() {
    if (!m_loaded || !m_quick)
        return;
    const QString text = m_quick->text();
    if (text.isEmpty())
        return;
    try {
        // One query tells none, one or several apart.
        const QList<QVariantMap> rows = GoodsLookup::matches(db(), m_kind, text, 2);
        const qsizetype n = rows.size();
        if (n == 1) {
            const int row = newLine();
            if (setLineArticle(row, rows.first().value(u"bm"_s).toString(),
                               LineArithmetic::FillSource::QuickSelection))
                linePosted();
            m_quick->clear();
            m_quick->setFocus();
        } else if (n > 1) {
            if (Txspx *list = Txspx::instance())
                list->showFor(goodsPickTag(), m_kind, text);
        } else {
            showFailure(m_kind.quickNotFoundText);
        }
    } catch (const DbError &) {
        showFailure(u"您输入的编码不存！"_s);
    }
}

// --- the life cycle
// --------------------------------------------------------------------------------

QString LineDocumentWindow::documentNumber() const {
    return m_number ? m_number->text() : QString();
}

void LineDocumentWindow::setDocumentNumber(const QString &id) {
    if (m_number->text() == id)
        loadDocument(id);
    else
        m_number->setText(id);
}

bool LineDocumentWindow::isApproved() const {
    return m_header.value(u"SH"_s).toString().trimmed() == u"T";
}

void LineDocumentWindow::loadDocument(const QString &id) {
    if (id.isEmpty())
        return;
    m_loading = true;
    m_freshLine = -1;
    try {
        m_store.loadLines(*m_lines, id);
    } catch (const DbError &) {
        m_lines->clear();
    }
    std::optional<QVariantMap> stored;
    try {
        stored = m_store.header(id);
    } catch (const DbError &) {
    }
    // A new document holds every header column from the start (empty until typed), so that a
    // template printing one of them shows it blank rather than its name.
    m_header.clear();
    for (const QString &c : m_kind.headerColumns)
        m_header.insert(c, QVariant());
    if (stored)
        m_header.insert(*stored);
    m_stored = stored.has_value();
    m_header.insert(u"ID"_s, id);
    if (m_lines->rowCount() == 0) {
        m_header.insert(u"RQ"_s, QDate::currentDate());
        m_header.insert(u"SH"_s, u"F"_s);
        if (!m_kind.partyNameColumn.isEmpty())
            m_header.insert(m_kind.partyNameColumn, QString());
        m_header.insert(u"BZ"_s, QString());
    }
    for (auto it = m_bound.constBegin(); it != m_bound.constEnd(); ++it)
        refreshBound(it.key());
    m_loaded = true;
    m_loading = false;
    // Loading puts the header into editing.
    m_modified = true;
    refreshApprovalState();
    afterLoad();
}

void LineDocumentWindow::renumber(const QString &number) {
    m_header.insert(u"ID"_s, number);
    m_loading = true;  // the same document under its new number: nothing to load
    m_number->setText(number);
    for (int r = 0; r < m_lines->rowCount(); ++r)
        m_lines->setValue(r, u"ID"_s, number);
    m_loading = false;
}

void LineDocumentWindow::makeDocumentNumber() {
    QString number;
    try {
        number = DocumentNumber::make(db(), m_kind);
    } catch (const DbError &) {
        return;
    }
    setDocumentNumber(number);
}

void LineDocumentWindow::newDocument() {
    onNewDocument();
    makeDocumentNumber();
    if (m_kind.hasDefaultParty())
        fillDefaultParty();
    fillEmployees();
}

void LineDocumentWindow::fillDefaultParty() {
    if (!m_partyCode)
        return;
    if (focusPartyOnNew())
        m_partyCode->setFocus();
    try {
        QSqlQuery q = db().query(u"select "_s + m_kind.defaultPartyCodeColumn + u","_s +
                                 m_kind.defaultPartyNameColumn + u" from bm_gsxx"_s);
        if (q.next()) {
            setHeaderValue(m_kind.partyCodeColumn, q.value(0).toString());
            if (!m_kind.partyNameColumn.isEmpty())
                setHeaderValue(m_kind.partyNameColumn, q.value(1).toString());
            partyChosen();
        }
    } catch (const DbError &) {
    }
}

void LineDocumentWindow::fillEmployees() {
    try {
        const QString current = m_employee->currentText();
        m_employee->setProperty("qimoraSync", true);
        m_employee->clear();
        QSqlQuery q = db().query(u"select mc from bm_yg"_s);
        while (q.next())
            m_employee->addItem(q.value(0).toString());
        m_employee->setCurrentText(current);
        m_employee->setProperty("qimoraSync", false);
        const QString name = db().scalar(u"select mc from bm_yg where dlmc=?"_s,
                                         {DocumentNumber::loginNameFromSettings()})
                                 .toString();
        if (name.isEmpty())
            throw DbError(u"no employee"_s);
        setHeaderValue(u"JBR"_s, name);
        setHeaderValue(u"ZDR"_s, name);
    } catch (const DbError &) {
        m_employee->setProperty("qimoraSync", false);
        Prompt::plain(u"请在“基础资料-员工资料”中输入至少一个有姓名的员工"_s);
    }
}

bool LineDocumentWindow::writeDocument() {
    collectHeader();
    try {
        try {
            m_store.save(m_header, DocumentStore::linesOf(*m_lines), !m_stored);
            // Another till took the number meanwhile: the store gave this one the next.
            if (m_store.savedNumber() != m_header.value(u"ID"_s).toString())
                renumber(m_store.savedNumber());
        } catch (const DocumentStore::NumberTaken &) {
            // Another till saved a document under this number since it was made here (the
            // same operator on two tills): this one takes the next free number instead of
            // overwriting that one.
            renumber(DocumentNumber::make(db(), m_kind));
            m_store.save(m_header, DocumentStore::linesOf(*m_lines), true);
        }
    } catch (const DbError &) {
        return false;
    }
    m_stored = true;
    m_lines->acceptChanges();
    m_modified = false;
    return true;
}

bool LineDocumentWindow::saveDocument() {
    if (writeDocument())
        return true;
    showFailure(u"保存失败！"_s);
    return false;
}

void LineDocumentWindow::commitPartyCode() {
    // A code typed into KHBM is looked up when the box is left; a tool-bar button takes no
    // focus, so a save, print or approval straight from the box looks it up first. Otherwise
    // the stored code and name could name two different parties.
    if (m_partyCode && m_partyCode->hasFocus() && m_partyCode->isModified()) {
        m_partyCode->setModified(false);
        partyCodeEntered();
    }
}

bool LineDocumentWindow::checksPass(CheckPurpose purpose) {
    int filled = 0;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const QVariantMap line = lineMap(r);
        for (auto it = line.constBegin(); it != line.constEnd(); ++it) {
            if (it.key() != u"ID" && !isBlank(it.value())) {
                ++filled;
                break;
            }
        }
    }
    switch (m_kind.checks) {
        case CheckRule::PartyAndLines: {
            const bool nameEmpty =
                !m_kind.partyNameColumn.isEmpty() && isBlank(headerValue(m_kind.partyNameColumn));
            const bool codeEmpty = !m_partyCode || m_partyCode->text().trimmed().isEmpty();
            if (nameEmpty || codeEmpty) {
                showFailure(m_kind.partyMissingText);
                return false;
            }
            if (filled == 0) {
                showFailure(m_kind.noLinesText);
                return false;
            }
            return true;
        }
        case CheckRule::LinesOnSave:
            if (purpose == CheckPurpose::Save && filled == 0) {
                showSuccess(m_kind.noLinesText);
                return false;
            }
            return true;
        default:
            return true;
    }
}

void LineDocumentWindow::saveClicked() {
    if (!m_loaded)
        return;
    commitPartyCode();
    if (!checksPass(CheckPurpose::Save))
        return;
    if (saveDocument())
        showSuccess(u"保存成功！"_s);
}

void LineDocumentWindow::deleteClicked() {
    const QString id = documentNumber();
    if (id.isEmpty())
        return;
    if (isApproved()) {
        Prompt::plain(u"当前单据已“收款确认”不能删除！"_s);
        return;
    }
    try {
        if (m_store.remove(id) == DocumentStore::DeleteResult::RefusedApproved) {
            Prompt::plain(u"当前单据已“收款确认”不能删除！"_s);
            refreshApprovalState();
            return;
        }
    } catch (const DbError &) {
        showFailure(u"删除失败！"_s);
        return;
    }
    showSuccess(u"删除成功!"_s);
    m_loading = true;
    m_lines->clear();
    m_header.clear();
    m_number->clear();
    for (auto it = m_bound.constBegin(); it != m_bound.constEnd(); ++it)
        refreshBound(it.key());
    m_loading = false;
    m_loaded = false;
    m_modified = false;
    m_freshLine = -1;
    afterDocumentClosed();
}

void LineDocumentWindow::printClicked() {
    if (!m_loaded)
        return;
    commitPartyCode();
    if (!checksPass(CheckPurpose::Print))
        return;
    if (!saveDocument())
        return;
    printDocument();
}

void LineDocumentWindow::printDocument() {
    PrintJob job;
    job.code = m_kind.printCode;
    job.header = m_header;
    job.lines = m_grid->tableSource();
    job.rows = DocumentStore::linesOf(*m_lines);
    job.mode = m_noPreview->isChecked() ? PrintMode::Direct : PrintMode::Preview;
    PrintService(db()).print(job, this);
}

void LineDocumentWindow::designClicked() {
    PrintService(db()).showFormats(m_kind.printCode, this);
}

QList<PostingStatement> LineDocumentWindow::approvalStatements() const {
    return Posting::approve(m_kind, db().dialect());
}

QList<PostingStatement> LineDocumentWindow::unapprovalStatements() const {
    return Posting::unapprove(m_kind, db().dialect());
}

void LineDocumentWindow::approveDocument() {
    if (!m_loaded)
        return;
    commitPartyCode();
    if (m_printOnApprove->isChecked())
        printClicked();
    if (!checksPass(CheckPurpose::Approve))
        return;
    if (!saveDocument())
        return;
    ApprovalRunner runner(db(), m_kind);
    const ApprovalRunner::Result r = runner.approve(documentNumber(), approvalStatements());
    if (r.ok()) {
        m_header.insert(u"SH"_s, u"T"_s);
        refreshApprovalState();
        showSuccess(u"审核通过成功！"_s);
    } else if (r.status == ApprovalRunner::Result::StateChanged) {
        refreshApprovalState();
        showFailure(u"当前单据已审核，不能重复审核！"_s);
    } else {
        m_header.insert(u"SH"_s, u"F"_s);
        refreshApprovalState();
        showFailure(runner.failureText(true, r));
    }
}

void LineDocumentWindow::unapproveDocument() {
    if (!m_loaded)
        return;
    if (!m_kind.unapproveRight.isEmpty() &&
        !Rights::mayCancelApproval(db(), Session::current().operatorName())) {
        Prompt::plain(u"您没有权限取消审核，请联系管理员！"_s);
        return;
    }
    if (saveBeforeUnapprove() && !saveDocument())
        return;
    ApprovalRunner runner(db(), m_kind);
    const ApprovalRunner::Result r = runner.unapprove(documentNumber(), unapprovalStatements());
    if (r.ok()) {
        m_header.insert(u"SH"_s, u"F"_s);
        refreshApprovalState();
        if (writeDocument())
            showSuccess(u"取消审核成功！"_s);
        else
            showFailure(m_kind.unapproveFailedText);
    } else if (r.status == ApprovalRunner::Result::StateChanged) {
        refreshApprovalState();
        showFailure(u"当前单据未审核，不能取消审核！"_s);
    } else {
        m_header.insert(u"SH"_s, u"T"_s);
        refreshApprovalState();
        showFailure(runner.failureText(false, r));
    }
}

QList<QWidget *> LineDocumentWindow::lockedWhenApproved() const {
    QList<QWidget *> out;
    out << m_grid;
    if (m_quick)
        out << m_quick << m_quickButton;
    if (m_navigator)
        out << m_navigator;
    if (m_partyCode)
        out << m_partyCode << m_partyPick;
    if (m_kind.hasPayment()) {
        if (QWidget *w = findChild<QWidget *>(m_kind.paymentBox))
            out << w;
    }
    return out;
}

void LineDocumentWindow::refreshApprovalState() {
    QString mark;
    try {
        mark = m_store.approvalMark(documentNumber());
    } catch (const DbError &) {
        mark = m_header.value(u"SH"_s).toString().trimmed();
    }
    const bool approved = !(mark.isEmpty() || mark == u"F");
    m_header.insert(u"SH"_s, approved ? u"T"_s : u"F"_s);
    applyApprovedLook(approved);
    afterApprovalStateRefreshed();
}

void LineDocumentWindow::applyApprovedLook(bool approved) {
    m_approve->setEnabled(!approved);
    m_unapprove->setEnabled(approved);
    for (QWidget *w : lockedWhenApproved()) {
        if (w)
            w->setEnabled(!approved);
    }
}

// --- party ---------------------------------------------------------------------------------------

void LineDocumentWindow::partyCodeEntered() {
    if (!m_partyCode || m_partyCode->text().trimmed().isEmpty())
        return;
    const QString code = m_partyCode->text();
    QString name;
    bool found = false;
    try {
        QSqlQuery q =
            db().query(u"select mc from "_s + m_kind.partyTable + u" where bm=?"_s, {code});
        found = q.next();
        if (found)
            name = q.value(0).toString();
    } catch (const DbError &) {
    }
    if (found) {
        setHeaderValue(m_kind.partyCodeColumn, code);
        if (!m_kind.partyNameColumn.isEmpty())
            setHeaderValue(m_kind.partyNameColumn, name);
        partyChosen();
    } else {
        Prompt::plain(u"您所输入的编码不存在！"_s);
        setHeaderValue(m_kind.partyCodeColumn, QString());
        if (!m_kind.partyNameColumn.isEmpty())
            setHeaderValue(m_kind.partyNameColumn, QString());
        m_partyCode->setFocus();
    }
}

QString LineDocumentWindow::partyPickList() const {
    return m_kind.party == PartyKind::Supplier ? u"Txzghs"_s : u"Txzkh"_s;
}

void LineDocumentWindow::openPartyPick() {
    Tform1 *main = Tform1::instance();
    if (!main)
        return;
    if (auto *list = qobject_cast<PickList *>(main->longLived(partyPickList())))
        list->openFor(m_kind.partyPickTag);
}

// --- closing and keys
// ------------------------------------------------------------------------------

void LineDocumentWindow::writePrintOptions() {
    PrintOptions options = PrintOptions::read();
    options.noPreview = m_noPreview->isChecked();
    options.printOnApprove = m_printOnApprove->isChecked();
    options.write(false);
}

void LineDocumentWindow::closeEvent(QCloseEvent *event) {
    writePrintOptions();
    // With no document loaded there is nothing the flag could stand for.
    if (m_modified && m_loaded) {
        PromptRequest ask;
        ask.caption = Prompt::defaultCaption();
        ask.text = u"当前还没有保存，是否现在保存？"_s;
        ask.icon = QMessageBox::Information;
        ask.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        const QMessageBox::StandardButton answer = Prompt::show(ask);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            collectHeader();
            try {
                m_store.save(m_header, DocumentStore::linesOf(*m_lines));
            } catch (const DbError &) {
                // Rolled back; the window closes all the same.
            }
        }
    }
    m_modified = false;
    event->accept();
}

bool LineDocumentWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_quick && key->key() == Qt::Key_Down &&
            key->modifiers() == Qt::NoModifier && m_lines->rowCount() > 0 && m_grid->isEnabled()) {
            // Down from the quick selection goes to the quantity of the last line: the article
            // just scanned is the one whose quantity is corrected (the counted one on a
            // stock-take).
            const int row = m_lines->rowCount() - 1;
            m_grid->setCurrentRow(row);
            for (const QString &field : {u"SL"_s, u"XSL"_s}) {
                const int c = m_lines->fieldIndex(field);
                if (c >= 0 && !m_lines->column(c).readOnly) {
                    m_grid->setCurrentCell(row, field);
                    break;
                }
            }
            m_grid->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_quick) {
                quickSelect();
                return true;
            }
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                if (w == m_grid || m_grid->isAncestorOf(w))
                    return false;
                // A button that takes Enter as its click (the sales counter's "审核通过") keeps
                // it; every other control hands the focus on.
                if (auto *button = qobject_cast<QPushButton *>(w); button && button->autoDefault())
                    return false;
                focusNextChild();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_partyCode) {
        auto *focus = static_cast<QFocusEvent *>(event);
        if (focus->reason() != Qt::PopupFocusReason &&
            focus->reason() != Qt::ActiveWindowFocusReason) {
            m_partyCode->setModified(false);
            partyCodeEntered();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LineDocumentWindow::showSuccess(const QString &text) {
    PromptRequest r;
    r.caption = Prompt::defaultCaption();
    r.text = text;
    r.icon = QMessageBox::NoIcon;
    r.buttons = QMessageBox::Ok;
    Prompt::show(r);
}

void LineDocumentWindow::showFailure(const QString &text) {
    Prompt::info(text);
}

}  // namespace qimora
