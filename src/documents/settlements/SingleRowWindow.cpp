/*
 * Runs the form for documents that consist of a single header row, with a customer or a named
 * item, an amount and a remark. Data moves in two explicit steps: showDocument() copies the
 * document into the fields, and collect() copies the fields back before saving, printing or
 * changing the approval. m_loading is raised while the code itself fills fields, so that a changed
 * number does not trigger another load. Leaving a field, seen in eventFilter, is what looks up a
 * customer and marks the document modified, and closeEvent relies on that mark to ask about
 * saving.
 */
#include "documents/settlements/SingleRowWindow.h"

#include "app/Tform1.h"
#include "core/LineArithmetic.h"
#include "data/Session.h"
#include "documents/framework/LineDocumentWindow.h"
#include "documents/printing/PrintService.h"
#include "documents/settlements/MemberAccountDocument.h"
#include "documents/settlements/SettlementApproval.h"
#include "ui/Prompt.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// Without focus a click on the button leaves the cursor in the field being edited and sends it no
// FocusOut, so the click handlers fetch the field contents themselves through collect().
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &caption) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Missing and empty values stay blank, whereas a stored 0 shows as "0.00" and 12.5 as "12.50".
QString amountText(const QVariant &v) {
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return {};
    return QString::number(LineArithmetic::number(v), 'f', 2);
}

// Accepts a real date or a text that starts with one: "2024-03-05 10:20:00" is cut to its first
// ten characters and gives 5 March 2024. Anything else gives an invalid date, which showDocument
// replaces with today.
QDate dateOf(const QVariant &v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

}  // namespace

SingleRowWindow::SingleRowWindow(const QString &kindCode, QWidget *parent)
    : QWidget(parent), m_kind(DocumentKinds::get(kindCode)) {
    // Kinds with approval need the document class that can post to the member's account. The cast
    // gives both branches of the conditional one common pointer type.
    m_doc = m_kind.hasApproval
                ? static_cast<SingleRowDocument *>(new MemberAccountDocument(db(), m_kind, this))
                : new SingleRowDocument(db(), m_kind, this);
    setObjectName(m_kind.windowClass);
    setWindowTitle(m_kind.caption);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    QToolButton *add = toolButton(this, u"SpeedButton1"_s, u"新增[&A]"_s);
    QToolButton *save = toolButton(this, u"SpeedButton2"_s, u"保存[&S]"_s);
    QToolButton *del = toolButton(this, u"SpeedButton6"_s, u"删除[&D]"_s);
    QToolButton *design = toolButton(this, u"SpeedButton4"_s, u"设计[&J]"_s);
    QToolButton *print = toolButton(this, u"SpeedButton5"_s, u"打印[&P]"_s);
    QToolButton *quit = toolButton(this, u"SpeedButton3"_s, u"退出[&E]"_s);
    for (QToolButton *b : {add, save, del, design, print, quit})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
    connect(add, &QToolButton::clicked, this, &SingleRowWindow::newDocument);
    connect(save, &QToolButton::clicked, this, &SingleRowWindow::saveClicked);
    connect(del, &QToolButton::clicked, this, &SingleRowWindow::deleteClicked);
    connect(design, &QToolButton::clicked, this, &SingleRowWindow::designClicked);
    connect(print, &QToolButton::clicked, this, &SingleRowWindow::printClicked);
    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    // The two buttons are created for every kind and hidden here, so the connections above need no
    // condition.
    if (m_kind.hasApproval) {
        design->setVisible(false);
        print->setVisible(false);
    }

    auto *form = new QGridLayout;
    // Widgets that share a line use the same row value; the increment sits on the last one placed
    // in it.
    int row = 0;
    m_number = new QLineEdit(this);
    m_number->setObjectName(u"Edit_ID"_s);
    m_number->setMaxLength(m_kind.code == u"djf" ? 50 : 16);
    form->addWidget(label(this, u"单号："_s), row, 0);
    form->addWidget(m_number, row++, 1, 1, 3);
    m_date = new QDateEdit(this);
    m_date->setObjectName(u"RQ"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_date->setDate(QDate::currentDate());
    form->addWidget(label(this, u"日期："_s), row, 0);
    form->addWidget(m_date, row++, 1, 1, 3);

    m_party = new QLineEdit(this);
    m_pick = toolButton(this, u"xmxz"_s, u"..."_s);
    // m_name and m_balance exist only in this branch. Code that runs for every kind has to test
    // them, or hasCustomer(), before using them.
    if (hasCustomer()) {
        m_party->setObjectName(u"KHBM"_s);
        m_name = new QLineEdit(this);
        m_name->setObjectName(u"KHMC"_s);
        m_name->setEnabled(false);
        form->addWidget(label(this, u"客户："_s), row, 0);
        form->addWidget(m_party, row, 1);
        form->addWidget(m_pick, row, 2);
        form->addWidget(m_name, row++, 3);
        m_balance = new QLineEdit(this);
        m_balance->setObjectName(u"TYE"_s);
        m_balance->setReadOnly(true);
        m_balance->setFocusPolicy(Qt::ClickFocus);
        form->addWidget(label(this, m_kind.code == u"djf" ? u"总积分："_s : u"余额："_s), row, 0);
        form->addWidget(m_balance, row++, 1, 1, 3);
    } else {
        m_party->setObjectName(m_kind.code.toUpper() + u"_XM"_s);
        m_party->setMaxLength(50);
        form->addWidget(label(this, u"项目："_s), row, 0);
        form->addWidget(m_party, row, 1, 1, 2);
        form->addWidget(m_pick, row++, 3, Qt::AlignLeft);
    }
    connect(m_pick, &QToolButton::clicked, this, &SingleRowWindow::openPick);

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(hasCustomer() ? u"SRD_JE"_s : m_kind.code.toUpper() + u"_JE"_s);
    auto *validator = new QDoubleValidator(-1e12, 1e12, 2, m_amount);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_amount->setValidator(validator);
    form->addWidget(label(this, m_kind.code == u"djf" ? u"兑现："_s : u"金额："_s), row, 0);
    form->addWidget(m_amount, row, 1, 1, 2);
    form->addWidget(new QLabel(m_kind.code == u"djf" ? u"分"_s : u"元"_s, this), row++, 3);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(u"DBMemo1"_s);
    m_remark->setMaxLength(200);
    form->addWidget(label(this, u"备注："_s), row, 0);
    form->addWidget(m_remark, row++, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    layout->addLayout(form);

    if (m_kind.hasApproval) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        m_approve = new QPushButton(u"审核通过"_s, this);
        m_approve->setObjectName(u"BitBtn1"_s);
        m_unapprove = new QPushButton(u"取消审核"_s, this);
        m_unapprove->setObjectName(u"BitBtn2"_s);
        buttons->addWidget(m_approve);
        buttons->addWidget(m_unapprove);
        layout->addLayout(buttons);
        connect(m_approve, &QPushButton::clicked, this, &SingleRowWindow::approveClicked);
        connect(m_unapprove, &QPushButton::clicked, this, &SingleRowWindow::unapproveClicked);
    }
    layout->addStretch();

    // textChanged fires for typing and for setText alike, so each edit of the number tries to load
    // that document unless m_loading says the code wrote it.
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_loading)
            load(text);
    });
    // The document has changed its own number here; without the flag, showing it would load the
    // document again over the current contents.
    connect(m_doc, &Document::numberChanged, this, [this](const QString &number) {
        m_loading = true;
        m_number->setText(number);
        m_loading = false;
    });
    connect(m_doc, &Document::approvalStateChanged, this, [this] { refreshApprovalButtons(); });
    // Has to come after all fields and buttons are created, since widgets added later would go
    // unwatched. The search is recursive and so also reaches the editor inside the date box.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    refreshApprovalButtons();
    resize(460, sizeHint().height());
}

SingleRowWindow::~SingleRowWindow() = default;

Database &SingleRowWindow::db() const {
    return Session::current().db();
}

QString SingleRowWindow::amountColumn() const {
    return m_kind.code == u"djf" ? u"BCJF"_s : u"JE"_s;
}

// The result is joined into the SQL text as a column name, so it must stay one of these literals
// and never come from input.
QString SingleRowWindow::balanceColumn() const {
    return m_kind.code == u"djf" ? u"syjf"_s : u"zhye"_s;
}

QString SingleRowWindow::documentNumber() const {
    return m_number->text();
}

// Setting an unchanged text emits no textChanged, so asking for the number already shown has to
// load directly; otherwise the signal does the loading.
void SingleRowWindow::setDocumentNumber(const QString &id) {
    if (m_number->text() == id)
        load(id);
    else
        m_number->setText(id);
}

// An empty number leaves the screen as it is. The fields are refreshed after a failed load too, so
// they show the state the document is really in.
void SingleRowWindow::load(const QString &id) {
    if (id.isEmpty())
        return;
    LineDocumentWindow::showOutcome(m_doc->load(id));
    showDocument();
}

// Fills each field from the document, or blanks it when none is loaded; the date then falls back
// to today.
void SingleRowWindow::showDocument() {
    m_loading = true;
    const bool loaded = m_doc->isLoaded();
    // Rewriting an equal text would move the cursor to the end while the user is still typing the
    // number.
    if (m_number->text() != m_doc->number())
        m_number->setText(m_doc->number());
    const QDate d = loaded ? dateOf(m_doc->headerValue(u"RQ"_s)) : QDate();
    m_date->setDate(d.isValid() ? d : QDate::currentDate());
    m_party->setText(loaded ? m_doc->party() : QString());
    if (m_name)
        m_name->clear();  // loading shows the stored code only
    if (m_balance)
        m_balance->clear();
    m_amount->setText(loaded ? amountText(m_doc->headerValue(amountColumn())) : QString());
    m_remark->setText(loaded ? m_doc->headerValue(u"BZ"_s).toString() : QString());
    m_loading = false;
    // Filling the field by code causes no FocusOut, so the colour has to be brought up to date
    // here.
    showAmountColour();
    refreshApprovalButtons();
}

// Copies the fields into the header. An empty amount is stored as a null value, not as 0.
void SingleRowWindow::collect() {
    if (!m_doc->isLoaded())
        return;
    // Setting header values may mark the document modified. Restoring the earlier mark keeps
    // printing an untouched document from causing a save question on closing.
    const bool was = m_doc->isModified();
    const QString amount = m_amount->text().trimmed();
    m_doc->setHeaderValue(u"RQ"_s, m_date->date(), true);
    m_doc->setHeaderValue(m_kind.partyCodeColumn, m_party->text().trimmed(), true);
    m_doc->setHeaderValue(amountColumn(),
                          amount.isEmpty() ? QVariant() : QVariant(amount.toDouble()), true);
    m_doc->setHeaderValue(u"BZ"_s, m_remark->text(), true);
    m_doc->setModified(was);
}

// Not loaded or without a number: both buttons off. Loaded: only 审核通过 is on. Approved: only 取消审核
// is on and the inputs are locked.
void SingleRowWindow::refreshApprovalButtons() {
    if (!m_kind.hasApproval)
        return;
    const bool loaded = m_doc->isLoaded() && !m_doc->number().isEmpty();
    const bool approved = loaded && m_doc->isApproved();
    m_approve->setEnabled(loaded && !approved);
    m_unapprove->setEnabled(approved);
    // What was posted stays what is stored: the customer and the amount wait for 取消审核.
    for (QWidget *w : {static_cast<QWidget *>(m_party), static_cast<QWidget *>(m_pick),
                       static_cast<QWidget *>(m_amount)})
        w->setEnabled(!approved);
}

void SingleRowWindow::showAmountColour() {
    QPalette p = m_amount->palette();
    const bool negative = LineArithmetic::number(m_amount->text()) < 0;
    // The normal colour comes from the window's palette, because the field's own palette may still
    // hold the red of an earlier negative amount.
    p.setColor(QPalette::Text, negative ? QColor(Qt::red) : palette().color(QPalette::Text));
    m_amount->setPalette(p);
}

void SingleRowWindow::newDocument() {
    LineDocumentWindow::showOutcome(m_doc->newDocument());
    showDocument();
    if (hasCustomer())
        m_party->setFocus();
}

void SingleRowWindow::saveClicked() {
    if (!m_doc->isLoaded())
        return;
    // The document knows nothing of what was typed until this call, so it must come before the
    // save.
    collect();
    LineDocumentWindow::showOutcome(m_doc->saveChecked());
}

void SingleRowWindow::deleteClicked() {
    if (documentNumber().isEmpty())
        return;
    const DocumentOutcome o = m_doc->remove();
    LineDocumentWindow::showOutcome(o);
    if (o.ok)
        showDocument();
}

void SingleRowWindow::printClicked() {
    collect();
    PrintJob job;
    job.code = m_kind.printCode;
    job.header = m_doc->header();
    // The document has no lines, so its header serves as the single row for formats that print
    // rows.
    job.rows = {m_doc->header()};
    PrintService(db()).print(job, this);
}

void SingleRowWindow::designClicked() {
    PrintService(db()).showFormats(m_kind.printCode, this);
}

void SingleRowWindow::approveClicked() {
    if (!m_doc->isLoaded())
        return;
    collect();
    const DocumentOutcome o = m_doc->approve();
    LineDocumentWindow::showOutcome(o);
    // Approval may leave the document unloaded, and the fields would then still show the approved
    // one.
    if (o.ok && !m_doc->isLoaded())
        showDocument();  // the screen then holds an empty new row without a number
    refreshApprovalButtons();
}

void SingleRowWindow::unapproveClicked() {
    if (!m_doc->isLoaded())
        return;
    collect();
    LineDocumentWindow::showOutcome(m_doc->unapprove(Session::current().operatorName()));
    refreshApprovalButtons();
}

// Turns the typed code into a customer. A hit fills code, name and balance; a miss shows the
// message, empties both boxes and takes the focus back. An empty code is left alone, so the user
// can leave the field without choosing.
void SingleRowWindow::customerCodeEntered() {
    const QString code = m_party->text().trimmed();
    if (!hasCustomer() || code.isEmpty())
        return;
    DocumentParty found;
    const DocumentOutcome o = m_doc->enterCustomerCode(code, &found);
    if (!found.code.isEmpty()) {
        m_party->setText(found.code);
        m_name->setText(found.name);
        QVariant balance;
        // The balance is only for display: if it cannot be read the box stays blank and the chosen
        // customer is kept.
        try {
            balance = db().scalar(u"select "_s + balanceColumn() + u" from bm_kh where bm=?"_s,
                                  {found.code});
        } catch (const DbError &) {
        }
        m_balance->setText(amountText(balance));
        return;
    }
    LineDocumentWindow::showOutcome(o);
    m_party->clear();
    m_name->clear();
    m_party->setFocus();
}

// Takes the row chosen in a pick list; the list name says which list sent it. Item picks count
// only for kinds without a customer, customer picks only for kinds with one, and the balance comes
// from the picked row without another query.
void SingleRowWindow::receivePick(const QString &listName, const QVariantMap &picked) {
    if (listName == u"Txz_xm") {
        if (!hasCustomer())
            m_party->setText(picked.value(u"mc"_s).toString());
        return;
    }
    if (listName == u"Txzkh" && hasCustomer()) {
        m_party->setText(picked.value(u"bm"_s).toString());
        m_name->setText(picked.value(u"mc"_s).toString());
        m_balance->setText(amountText(picked.value(balanceColumn())));
    }
}

void SingleRowWindow::openPick() {
    Tform1 *main = Tform1::instance();
    if (!main)
        return;
    // openFor receives a name that tells the list on whose behalf it is opened; for items that is
    // the document kind's code.
    if (hasCustomer()) {
        if (auto *list = qobject_cast<PickList *>(main->longLived(u"Txzkh"_s)))
            list->openFor(m_kind.code == u"djf" ? u"TDXD"_s : u"TCZD"_s);
    } else if (auto *list = qobject_cast<PickList *>(main->longLived(u"Txz_xm"_s))) {
        list->openFor(m_kind.code);
    }
}

void SingleRowWindow::openStockDetail() {
    if (Tform1 *main = Tform1::instance()) {
        // Going through the menu action means that an entry disabled there cannot be opened by the
        // shortcut either.
        if (QAction *a = main->action(u"BB_KCMX"_s); a && a->isEnabled())
            a->trigger();
    }
}

bool SingleRowWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Both modifiers are required, so Ctrl+0 on the main keyboard row is not caught.
        if (key->key() == Qt::Key_0 && (key->modifiers() & Qt::ControlModifier) &&
            (key->modifiers() & Qt::KeypadModifier)) {
            openStockDetail();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves on like Tab. The field left this way gets its FocusOut, so the checks
            // below run for it as well.
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Opening a popup or switching to another window also sends FocusOut, but the user has not
        // finished with the field, so neither counts as leaving it.
        const bool left = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        if (left && !m_loading) {
            if (watched == m_party) {
                if (hasCustomer())
                    customerCodeEntered();
                else if (m_doc->isLoaded())
                    m_doc->setModified(true);
            } else if (watched == m_amount) {
                showAmountColour();
                // Passing through an empty amount does not mark the document modified, so an
                // untouched new form can be closed without a question.
                if (m_doc->isLoaded() && !m_amount->text().trimmed().isEmpty())
                    m_doc->setModified(true);
            } else if (watched == m_remark && m_doc->isLoaded()) {
                m_doc->setModified(true);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SingleRowWindow::closeEvent(QCloseEvent *event) {
    // Without a number there is no document to save, so the question below is skipped.
    if (documentNumber().isEmpty())
        m_doc->setModified(false);
    if (m_doc->isModified() && m_doc->isLoaded()) {
        PromptRequest ask;
        ask.caption = Prompt::defaultCaption();
        ask.text = u"当前还没有保存，是否现在保存？"_s;
        ask.icon = QMessageBox::Information;
        ask.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        const QMessageBox::StandardButton answer = Prompt::show(ask);
        // Cancel has to return before the mark is cleared below, so that the window stays open and
        // asks again next time.
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            collect();
            LineDocumentWindow::showOutcome(m_doc->closingSave());
        }
    }
    m_doc->setModified(false);
    event->accept();
}

}  // namespace qimora
