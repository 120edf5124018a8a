#include "documents/framework/LineDocumentWindow.h"
#include "core/FigureText.h"

#include "data/Rights.h"
#include "app/Tform1.h"
#include "data/Database.h"
#include "data/Session.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/DocumentWindowLayout.h"
#include "documents/framework/GoodsLookup.h"
#include "documents/framework/TXZSP.h"
#include "documents/framework/Txspx.h"
#include "documents/printing/PrintOptions.h"
#include "documents/printing/PrintService.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"
#include "ui/ToolButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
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

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    return l;
}

// The widgets of type T a layout holds, in its sub-layouts too.
template <class T>
QList<T *> layoutWidgets(QLayout *layout) {
    QList<T *> out;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (auto *w = qobject_cast<T *>(item->widget()))
            out << w;
        else if (item->layout())
            out << layoutWidgets<T>(item->layout());
    }
    return out;
}

}  // namespace

int LineDocumentWindow::textWidth(const QWidget *w, int chars, QChar sample) {
    return w->fontMetrics().horizontalAdvance(QString(chars, sample)) + 16;
}

LineDocumentWindow::LineDocumentWindow(const QString &kindCode, QWidget *parent)
    : DocumentWindow(kindCode, parent) {}

LineDocumentWindow::~LineDocumentWindow() = default;

// --- building ----------------------------------------------------------------------------------

void LineDocumentWindow::build() {
    if (m_built)
        return;
    m_built = true;
    m_doc = createDocument(createLineModel());
    m_layout = new QVBoxLayout(this);

    // Tool bar. Every row of the window wraps when it is narrow (a screen of 1024 pixels
    // beside the main tool bar) and uses the width when it is wide.
    createToolBar({
        {u"SpeedButton2"_s, u"新增[&A]"_s, [this] { newDocument(); }},
        {u"SpeedButton1"_s, u"保存[&S]"_s, [this] { saveClicked(); }},
        {u"SpeedButton3"_s, u"删除[&D]"_s, [this] { deleteClicked(); }},
        {u"SpeedButton4"_s, u"设计[&J]"_s, [this] { designClicked(); }},
        {u"SpeedButton6"_s, u"打印[&P]"_s, [this] { printClicked(); }},
        {u"SpeedButton5"_s, u"退出[&E]"_s, [this] { close(); }},
    });
    m_layout->addLayout(toolBar());

    // Header: fields in columns of one width, as many as the window has room for.
    auto *head = new FlowLayout;
    head->setColumns(true);
    m_number = new QLineEdit(this);
    m_number->setObjectName(u"Edit_id"_s);
    m_number->setMaxLength(16);
    m_number->setMinimumWidth(textWidth(m_number, 16));
    head->addField(label(this, u"单    号："_s), m_number);
    m_date = new QDateEdit(this);
    m_date->setObjectName(u"DBDateTimeEditEh2"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_date->setDate(QDate::currentDate());
    head->addField(label(this, u"日期："_s), m_date);
    if (kind().hasParty()) {
        auto *party = new QHBoxLayout;
        m_partyCode = new QLineEdit(this);
        m_partyCode->setObjectName(u"KHBM"_s);
        m_partyCode->setMaxLength(50);  // the width of the party code columns
        m_partyPick = textToolButton(this, u"khxz"_s, u"..."_s);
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
        head->addField(label(this, partyLabel()), party, 2);
        connect(m_partyPick, &QToolButton::clicked, this, &LineDocumentWindow::openPartyPick);
    }
    m_employee = new QComboBox(this);
    m_employee->setObjectName(u"JBR"_s);
    m_employee->setEditable(true);
    m_employee->lineEdit()->setMaxLength(50);  // the width of JBR
    head->addField(label(this, u"经办人："_s), m_employee);
    m_maker = new QLineEdit(this);
    m_maker->setObjectName(u"zdr"_s);
    m_maker->setReadOnly(true);
    m_maker->setFocusPolicy(Qt::ClickFocus);
    head->addField(label(this, u"制单人："_s), m_maker);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(u"DBMemo1"_s);
    m_remark->setMaxLength(100);  // BZ of the line document headers holds 100
    head->addField(label(this, u"备注："_s), m_remark, 2);
    addHeaderControls(head);
    m_layout->addLayout(head);

    bindHeader(u"RQ"_s, m_date);
    if (m_partyCode) {
        bindHeader(kind().partyCodeColumn, m_partyCode);
        if (!kind().partyNameColumn.isEmpty())
            bindHeader(kind().partyNameColumn, m_partyName);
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
    lines()->setColumns(lineColumns());
    m_grid->setRowSet(lines());
    setupFooter(m_grid);
    if (kind().hasGoodsLines()) {
        auto *quick = new FlowLayout;
        m_quick = new QLineEdit(this);
        m_quick->setObjectName(u"TXMXZ"_s);
        m_quick->setMinimumWidth(textWidth(m_quick, 18));
        quick->addField(label(this, u"快捷选择："_s), m_quick);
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
    // The lines take the room the other rows leave; a few of them are always in sight.
    m_grid->setMinimumHeight(m_grid->fontMetrics().height() * 12);
    m_layout->addWidget(m_grid, 1);
    m_doc->setDeferCodeRule([this] { return m_grid->isEditing(); });
    m_doc->setGoodsSource([this]() -> Database & { return goodsDb(); });
    connect(m_grid, &DataGrid::rowAppended, m_doc, &LineDocument::lineAppended);
    // Posting on leaving a column keeps the totals with every cell; it marks nothing changed.
    connect(m_grid, &DataGrid::columnLeft, this, [this] { m_doc->postLines(true); });
    connect(m_grid, &DataGrid::buttonClicked, this, &LineDocumentWindow::onGridButton);

    // The document speaks, the controls follow.
    connect(m_doc, &Document::headerValueChanged, this, [this](const QString &column) {
        if (column != m_writing)
            refreshBound(column);
    });
    connect(m_doc, &Document::numberChanged, this, [this](const QString &number) {
        m_loading = true;  // the same document under its new number: nothing to load
        m_number->setText(number);
        m_loading = false;
    });
    connect(m_doc, &Document::loaded, this, &LineDocumentWindow::refreshAllBound);
    connect(m_doc, &Document::approvalStateChanged, this, [this](bool approved) {
        applyApprovalLook(true, approved);
        afterApprovalStateRefreshed();
    });
    connect(m_doc, &Document::messageRaised, this, &LineDocumentWindow::showOutcome);
    connect(m_doc, &LineDocument::linesPosted, this, &LineDocumentWindow::updatePaymentFields);

    // Bottom.
    auto *bottom = m_bottom = new FlowLayout;
    addBottomControls(bottom);
    // The figures of the bottom row (paid, due, open, change, points) get room for an amount.
    for (QLineEdit *box : layoutWidgets<QLineEdit>(bottom))
        box->setMinimumWidth(textWidth(box, 11));
    const PrintOptions options = PrintOptions::read();
    m_noPreview = new QCheckBox(u"不预览直接打印"_s, this);
    m_noPreview->setObjectName(u"CheckBox1"_s);
    m_noPreview->setChecked(options.noPreview);
    m_printOnApprove = new QCheckBox(u"收款确认后打印"_s, this);
    m_printOnApprove->setObjectName(u"CheckBox2"_s);
    m_printOnApprove->setChecked(options.printOnApprove);
    // The print boxes wrap as one, and so do the approval buttons, at the right end.
    m_printOptions = new QHBoxLayout;
    m_printOptions->addWidget(m_noPreview);
    m_printOptions->addWidget(m_printOnApprove);
    bottom->addField(nullptr, m_printOptions);
    bottom->addStretch();
    bottom->addField(nullptr, createApprovalButtons(u"BitBtn_sh"_s, u"BitBtn_fsh"_s));
    unapproveButton()->setEnabled(false);
    m_layout->addLayout(bottom);
    connect(approveButton(), &QPushButton::clicked, this, &LineDocumentWindow::approveDocument);
    connect(unapproveButton(), &QPushButton::clicked, this, &LineDocumentWindow::unapproveDocument);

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
    // As large as the main window allows, up to a full HD screen: the lines get the room and the
    // header wraps into fewer rows; never narrower than all the columns of the lines.
    const QMargins m = contentsMargins() + m_layout->contentsMargins();
    return QSize(1920, 1080)
        .expandedTo(QSize(m_grid->contentWidth() + m.left() + m.right(), 0))
        .expandedTo(minimumSizeHint());
}

QSize LineDocumentWindow::minimumSizeHint() const {
    // The rows wrap: the narrowest width any row allows (never below a sensible document width),
    // and the height the rows take at that width.
    const int width = std::max(m_layout->totalMinimumSize().width(), 720);
    return {width, m_layout->totalMinimumHeightForWidth(width)};
}

LineDocument *LineDocumentWindow::createDocument(RowSetModel *lines) {
    return new LineDocument(db(), kind(), this, lines);
}

RowSetModel *LineDocumentWindow::createLineModel() {
    return new RowSetModel(this);
}

QString LineDocumentWindow::partyLabel() const {
    switch (kind().party) {
        case PartyKind::Supplier:
            return u"供货商："_s;
        case PartyKind::Customer:
            return u"客    户："_s;
        default:
            return {};
    }
}

QList<RowSetColumn> LineDocumentWindow::lineColumns() const {
    return LineDocument::lineColumns(kind());
}

void LineDocumentWindow::setupFooter(DataGrid *grid) {
    grid->setFooterText(u"SPBM"_s, u"合 计："_s);
    grid->setFooterSum(u"SL"_s, QString());
    grid->setFooterSum(u"JE"_s);
    if (kind().lineRule == LineRule::SalesReturn) {
        grid->setFooterSum(u"JJ"_s);
        grid->setFooterSum(u"ML"_s);
    }
}

void LineDocumentWindow::addHeaderControls(FlowLayout *) {}
void LineDocumentWindow::addBottomControls(FlowLayout *) {}

// --- header binding ------------------------------------------------------------------------------

void LineDocumentWindow::bindHeader(const QString &column, QWidget *widget, bool money) {
    const QString col = column.toUpper();
    m_bound.insert(col, widget);
    m_money.insert(col, money);
    const auto write = [this, col](const QVariant &v) {
        m_writing = col;
        m_doc->setHeaderValue(col, v);
        m_writing.clear();
    };
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit, money, write](const QString &t) {
            if (m_loading || edit->property("qimoraSync").toBool())
                return;
            QVariant v = t;
            if (money) {
                const std::optional<double> d = FigureText::parse(t);
                v = t.trimmed().isEmpty() ? QVariant() : (d ? QVariant(*d) : QVariant(t));
            }
            write(v);
        });
        // A typed amount shows as every other one once the box is left: "246.2" as "246.20".
        if (money)
            connect(edit, &QLineEdit::editingFinished, this, [this, col] {
                bool number = false;
                m_doc->headerValue(col).toString().toDouble(&number);
                if (number)  // what is not a number stays as typed, for the check to name
                    refreshBound(col);
            });
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        connect(combo, &QComboBox::currentTextChanged, this,
                [this, combo, write](const QString &t) {
                    if (m_loading || combo->property("qimoraSync").toBool())
                        return;
                    write(t);
                });
    } else if (auto *date = qobject_cast<QDateEdit *>(widget)) {
        connect(date, &QDateEdit::dateChanged, this, [this, date, write](const QDate &d) {
            if (m_loading || date->property("qimoraSync").toBool())
                return;
            write(d);
        });
    }
}

void LineDocumentWindow::refreshBound(const QString &column) {
    QWidget *w = m_bound.value(column);
    if (!w)
        return;
    const QVariant v = m_doc->headerValue(column);
    w->setProperty("qimoraSync", true);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        const QString text = m_money.value(column) ? moneyText(v) : v.toString();
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->currentText() != v.toString())
            combo->setCurrentText(v.toString());
    } else if (auto *date = qobject_cast<QDateEdit *>(w)) {
        QDate d = v.toDate();
        if (!d.isValid())
            d = QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
        date->setDate(d.isValid() ? d : QDate::currentDate());
    }
    w->setProperty("qimoraSync", false);
}

void LineDocumentWindow::refreshAllBound() {
    if (m_number->text() != m_doc->number()) {
        m_loading = true;  // the document loaded (or closed) already
        m_number->setText(m_doc->number());
        m_loading = false;
    }
    for (auto it = m_bound.constBegin(); it != m_bound.constEnd(); ++it)
        refreshBound(it.key());
}

void LineDocumentWindow::collectHeader() {
    if (!m_doc->isLoaded())
        return;
    const auto keep = [this](const QString &column, const QVariant &v) {
        m_writing = column;
        m_doc->setHeaderValue(column, v, true);
        m_writing.clear();
    };
    keep(u"JBR"_s, m_employee->currentText());
    keep(u"RQ"_s, m_date->date());
    keep(u"BZ"_s, m_remark->text());
    if (m_partyCode)
        keep(kind().partyCodeColumn, m_partyCode->text());
}

// --- lines ---------------------------------------------------------------------------------------

QVariant LineDocumentWindow::lineValue(int row, const QString &field) const {
    return lines()->value(row, field);
}

void LineDocumentWindow::setLineValue(int row, const QString &field, const QVariant &value) {
    lines()->setValue(row, field, value);
}

QVariantMap LineDocumentWindow::lineMap(int row) const {
    return m_doc->lineMap(row);
}

void LineDocumentWindow::setLineMap(int row, const QVariantMap &values) {
    m_doc->setLineMap(row, values);
}

bool LineDocumentWindow::setLineArticle(int row, const QString &code,
                                        LineArithmetic::FillSource source) {
    const Outcome o = m_doc->setLineArticle(row, code, source);
    showOutcome(o);
    return o.ok;
}

int LineDocumentWindow::newLine() {
    return m_doc->newLine();
}

void LineDocumentWindow::linePosted() {
    m_doc->postLines();
}

void LineDocumentWindow::updatePaymentFields() {
    m_doc->updatePayment();
}

void LineDocumentWindow::onGridButton(const QString &field, int) {
    if (field.compare(u"SPBM"_s, Qt::CaseInsensitive) == 0)
        openGoodsPick();
}

void LineDocumentWindow::openGoodsPick() {
    if (!isLoaded())
        return;
    TXZSP *list = TXZSP::instance();
    if (!list)
        return;
    list->setKind(kind(), articleSource());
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
    const Outcome o = m_doc->setParty(code, name);
    showOutcome(o);
    if (o.ok)
        partyChosen();
}

void LineDocumentWindow::receiveGoodsPick(const QString &code) {
    int row = m_grid->currentRow();
    if (row < 0 || row >= lines()->rowCount())
        row = newLine();
    if (setLineArticle(row, code))
        linePosted();
}

void LineDocumentWindow::receiveMatchPick(const QString &code) {
    showOutcome(m_doc->counterScan().takePick(code));
    if (m_quick) {
        m_quick->clear();
        // The match list had the keyboard: give it back to this window, so that the next scan
        // (and the cash box's entry handling) reaches it.
        window()->activateWindow();
        m_quick->setFocus();
    }
}

Database &LineDocumentWindow::goodsDb() {
    Database *source = articleSource();
    return source ? *source : db();
}

bool LineDocumentWindow::quickSelect() {
    if (!isLoaded() || !m_quick)
        return false;
    const QString text = m_quick->text();
    CounterScan &scan = m_doc->counterScan();
    CounterScan::Result r = scan.scan(text);
    if (r.readError && retryAfterReadFailure(*r.readError))
        r = scan.scan(text);
    if (r.status == CounterScan::Result::Several) {
        if (Txspx *list = Txspx::instance())
            list->showFor(goodsPickTag(), kind(), r.text, articleSource());
        return false;
    }
    showOutcome(r.outcome);
    if (r.status == CounterScan::Result::Added) {
        m_quick->clear();
        m_quick->setFocus();
        return true;
    }
    if (!text.isEmpty()) {
        // Not used: the next scan replaces the text instead of joining it.
        m_quick->setFocus(Qt::OtherFocusReason);
        m_quick->selectAll();
    }
    return false;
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

void LineDocumentWindow::loadDocument(const QString &id) {
    if (id.isEmpty())
        return;
    m_loading = true;
    const Outcome o = m_doc->load(id);
    m_loading = false;
    afterLoad();
    showOutcome(o);
}

void LineDocumentWindow::makeDocumentNumber() {
    Outcome failed;
    if (const std::optional<QString> number = m_doc->makeNumber(&failed))
        setDocumentNumber(*number);
    else
        showOutcome(failed);
}

void LineDocumentWindow::newDocument() {
    onNewDocument();
    m_loading = true;
    const Outcome o = m_doc->newDocument();
    m_loading = false;
    if (m_doc->isLoaded()) {
        afterLoad();
        fillEmployeeList();
        if (kind().hasDefaultParty() && m_partyCode) {
            if (focusPartyOnNew()) {
                // Selected: what is typed (or scanned) replaces the default party.
                m_partyCode->setFocus(Qt::OtherFocusReason);
                m_partyCode->selectAll();
            }
            if (!isBlankValue(headerValue(kind().partyCodeColumn)))
                partyChosen();
        }
    }
    showOutcome(o);
}

void LineDocumentWindow::fillEmployeeList() {
    const QString current = m_doc->headerValue(u"JBR"_s).toString();
    m_employee->setProperty("qimoraSync", true);
    m_employee->clear();
    m_employee->addItems(m_doc->employeeNames());
    m_employee->setCurrentText(current);
    m_employee->setProperty("qimoraSync", false);
}

bool LineDocumentWindow::saveDocument() {
    collectHeader();
    const Outcome o = m_doc->save();
    showOutcome(o);
    return o.ok;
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

void LineDocumentWindow::saveClicked() {
    if (!isLoaded())
        return;
    commitPartyCode();
    collectHeader();
    showOutcome(m_doc->saveChecked());
}

void LineDocumentWindow::deleteClicked() {
    const Outcome o = m_doc->remove();
    showOutcome(o);
    if (o.ok && !m_doc->isLoaded())
        afterDocumentClosed();
}

void LineDocumentWindow::printClicked() {
    if (!isLoaded())
        return;
    commitPartyCode();
    collectHeader();
    const Outcome o = m_doc->prepareToPrint();
    showOutcome(o);
    if (o.ok)
        printDocument();
}

void LineDocumentWindow::printDocument() {
    PrintJob job;
    job.code = kind().printCode;
    job.header = header();
    job.lines = m_grid->tableSource();
    job.rows = DocumentStore::linesOf(*lines());
    job.mode = m_noPreview->isChecked() ? PrintMode::Direct : PrintMode::Preview;
    PrintService(db()).print(job, this);
}

void LineDocumentWindow::designClicked() {
    PrintService(db()).showFormats(kind().printCode, this);
}

void LineDocumentWindow::approveDocument() {
    if (!isLoaded())
        return;
    commitPartyCode();
    if (m_printOnApprove->isChecked())
        printClicked();
    collectHeader();
    showOutcome(m_doc->approve());
}

void LineDocumentWindow::unapproveDocument() {
    if (!isLoaded())
        return;
    collectHeader();
    showOutcome(m_doc->unapprove(Session::current().operatorName()));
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
    if (kind().hasPayment()) {
        if (QWidget *w = findChild<QWidget *>(kind().paymentBox))
            out << w;
    }
    return out;
}

// --- party ---------------------------------------------------------------------------------------

void LineDocumentWindow::partyCodeEntered() {
    if (!m_partyCode || m_partyCode->text().trimmed().isEmpty())
        return;
    const QString text = m_partyCode->text();
    const LineDocument::PartyEntry entry = m_doc->enterPartyText(text);
    showOutcome(entry.outcome);
    switch (entry.status) {
        case LineDocument::PartyEntry::Party:
            partyChosen();
            break;
        case LineDocument::PartyEntry::Scan:
            // The party box got the scan meant for the quick selection: it goes on there.
            if (m_quick && m_quick->isEnabled()) {
                m_quick->setText(text.trimmed());
                m_quick->setFocus(Qt::OtherFocusReason);
                quickSelect();
            }
            break;
        case LineDocument::PartyEntry::Refused:
            m_partyCode->setFocus();
            break;
    }
}

QString LineDocumentWindow::partyPickList() const {
    return kind().party == PartyKind::Supplier ? u"Txzghs"_s : u"Txzkh"_s;
}

void LineDocumentWindow::openPartyPick() {
    Tform1 *main = Tform1::instance();
    if (!main)
        return;
    if (auto *list = qobject_cast<PickList *>(main->longLived(partyPickList())))
        list->openFor(kind().partyPickTag);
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
    if (isModified() && isLoaded()) {
        const QMessageBox::StandardButton answer = askToSave();
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        // Yes saves as every other save does (a number another till took meanwhile moves this
        // document on). A failed save says why and keeps the window, so nothing typed is lost.
        if (answer == QMessageBox::Yes && !saveDocument()) {
            event->ignore();
            return;
        }
    }
    setModified(false);
    event->accept();
}

bool LineDocumentWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_quick && key->key() == Qt::Key_Down &&
            key->modifiers() == Qt::NoModifier && lines()->rowCount() > 0 && m_grid->isEnabled()) {
            // Down from the quick selection goes to the quantity of the last line: the article
            // just scanned is the one whose quantity is corrected (the counted one on a
            // stock-take).
            const int row = lines()->rowCount() - 1;
            m_grid->setCurrentRow(row);
            for (const QString &field : {u"SL"_s, u"XSL"_s}) {
                const int c = lines()->fieldIndex(field);
                if (c >= 0 && !lines()->column(c).readOnly) {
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
                w->setFocus(Qt::TabFocusReason);  // the walk starts at w, active window or not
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

void LineDocumentWindow::showOutcome(const Outcome &outcome) {
    switch (outcome.message) {
        case Outcome::Message::None:
            return;
        case Outcome::Message::Success:
            showSuccess(outcome.text);
            return;
        case Outcome::Message::Failure:
            showFailure(outcome.text);
            return;
        case Outcome::Message::Plain:
            Prompt::plain(outcome.text);
            return;
    }
}

}  // namespace qimora
