#include "documents/settlements/SingleRowWindow.h"

#include "app/Tform1.h"
#include "core/LineArithmetic.h"
#include "data/Session.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/DocumentStore.h"
#include "documents/printing/PrintService.h"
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

// Messages of the single-row windows: the caption "提示", OK only, no icon.
void say(const QString &text) {
    PromptRequest r;
    r.caption = Prompt::defaultCaption();
    r.text = text;
    r.icon = QMessageBox::NoIcon;
    r.buttons = QMessageBox::Ok;
    Prompt::show(r);
}

QString amountText(const QVariant &v) {
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return {};
    return QString::number(LineArithmetic::number(v), 'f', 2);
}

QDate dateOf(const QVariant &v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

}  // namespace

SingleRowWindow::SingleRowWindow(const QString &kindCode, QWidget *parent)
    : QWidget(parent), m_kind(DocumentKinds::get(kindCode)) {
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
    if (m_kind.hasApproval) {
        design->setVisible(false);
        print->setVisible(false);
    }

    auto *form = new QGridLayout;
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

    connect(m_number, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_loading)
            load(text);
    });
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

QString SingleRowWindow::balanceColumn() const {
    return m_kind.code == u"djf" ? u"syjf"_s : u"zhye"_s;
}

QString SingleRowWindow::documentNumber() const {
    return m_number->text();
}

void SingleRowWindow::setDocumentNumber(const QString &id) {
    if (m_number->text() == id)
        load(id);
    else
        m_number->setText(id);
}

void SingleRowWindow::startNewRow() {
    m_stored = false;
    m_approved = false;
    m_date->setDate(QDate::currentDate());
    m_party->clear();
    if (m_name)
        m_name->clear();
    if (m_balance)
        m_balance->clear();
    m_amount->clear();
    m_remark->clear();
}

void SingleRowWindow::load(const QString &id) {
    if (id.isEmpty())
        return;
    m_loading = true;
    std::optional<QVariantMap> stored;
    try {
        stored = DocumentStore(db(), m_kind).header(id);
    } catch (const DbError &) {
    }
    const QString main = hasCustomer() ? amountColumn() : u"XM"_s;
    if (!stored || stored->value(main).toString().isEmpty()) {
        startNewRow();
        m_stored = stored.has_value();
    } else {
        m_stored = true;
        const QDate d = dateOf(stored->value(u"RQ"_s));
        m_date->setDate(d.isValid() ? d : QDate::currentDate());
        if (hasCustomer()) {
            m_party->setText(stored->value(u"KH"_s).toString());
            if (m_name)
                m_name->clear();
            if (m_balance)
                m_balance->clear();
        } else {
            m_party->setText(stored->value(u"XM"_s).toString());
        }
        m_amount->setText(amountText(stored->value(amountColumn())));
        m_remark->setText(stored->value(u"BZ"_s).toString());
        m_approved = stored->value(u"SH"_s).toString().trimmed() == u"T";
    }
    m_loaded = true;
    m_loading = false;
    m_modified = false;
    showAmountColour();
    refreshApprovalButtons();
}

void SingleRowWindow::refreshApprovalButtons() {
    if (!m_kind.hasApproval)
        return;
    if (m_loaded && !documentNumber().isEmpty()) {
        try {
            m_approved = DocumentStore(db(), m_kind).isApproved(documentNumber());
        } catch (const DbError &) {
        }
    }
    const bool loaded = m_loaded && !documentNumber().isEmpty();
    m_approve->setEnabled(loaded && !m_approved);
    m_unapprove->setEnabled(loaded && m_approved);
    // What was posted stays what is stored: the customer and the amount wait for 取消审核.
    for (QWidget *w : {static_cast<QWidget *>(m_party), static_cast<QWidget *>(m_pick),
                       static_cast<QWidget *>(m_amount)})
        w->setEnabled(!(loaded && m_approved));
}

void SingleRowWindow::showAmountColour() {
    QPalette p = m_amount->palette();
    const bool negative = LineArithmetic::number(m_amount->text()) < 0;
    p.setColor(QPalette::Text, negative ? QColor(Qt::red) : palette().color(QPalette::Text));
    m_amount->setPalette(p);
}

QVariantMap SingleRowWindow::row() const {
    QVariantMap r{
        {u"ID"_s, documentNumber()}, {u"RQ"_s, m_date->date()}, {u"BZ"_s, m_remark->text()}};
    const QString amount = m_amount->text().trimmed();
    r.insert(amountColumn(), amount.isEmpty() ? QVariant() : QVariant(amount.toDouble()));
    r.insert(hasCustomer() ? u"KH"_s : u"XM"_s, m_party->text().trimmed());
    return r;
}

bool SingleRowWindow::partyGiven(bool quietly) {
    if (!m_party->text().trimmed().isEmpty())
        return true;
    if (!quietly)
        say(m_kind.partyMissingText);
    return false;
}

bool SingleRowWindow::write() {
    DocumentStore store(db(), m_kind);
    try {
        try {
            store.save(row(), {}, !m_stored);
        } catch (const DocumentStore::NumberTaken &) {
            // Another till saved under this number since it was made here: take the next one.
            m_loading = true;
            m_number->setText(DocumentNumber::make(db(), m_kind));
            m_loading = false;
            store.save(row(), {}, true);
        }
    } catch (const DbError &) {
        return false;
    }
    m_stored = true;
    m_modified = false;
    return true;
}

void SingleRowWindow::newDocument() {
    QString number;
    try {
        number = DocumentNumber::make(db(), m_kind);
    } catch (const DbError &) {
        say(u"保存失败！"_s);
        return;
    }
    setDocumentNumber(number);
    if (hasCustomer())
        m_party->setFocus();
}

void SingleRowWindow::saveClicked() {
    if (!m_loaded || documentNumber().isEmpty())
        return;
    if (!partyGiven())
        return;
    if (write())
        say(u"保存成功！"_s);
    else
        say(u"保存失败！"_s);
}

void SingleRowWindow::deleteClicked() {
    const QString id = documentNumber();
    if (id.isEmpty())
        return;
    try {
        DocumentStore(db(), m_kind).remove(id);
    } catch (const DbError &) {
        say(u"删除失败！"_s);
        return;
    }
    say(u"删除成功!"_s);
    m_loading = true;
    m_number->clear();
    startNewRow();
    m_loading = false;
    m_loaded = false;
    m_modified = false;
    showAmountColour();
    refreshApprovalButtons();
}

void SingleRowWindow::printClicked() {
    PrintJob job;
    job.code = m_kind.printCode;
    job.header = row();
    job.rows = {row()};
    PrintService(db()).print(job, this);
}

void SingleRowWindow::designClicked() {
    PrintService(db()).showFormats(m_kind.printCode, this);
}

void SingleRowWindow::approveClicked() {
    if (!m_loaded || documentNumber().isEmpty())
        return;
    if (!partyGiven())
        return;
    const SettlementApproval::Result r = SettlementApproval(db(), m_kind).approve(row());
    if (r.ok()) {
        m_modified = false;
        say(u"审核成功！"_s);
        // The screen then holds an empty new row without a number.
        m_loading = true;
        m_number->clear();
        startNewRow();
        m_loading = false;
        m_loaded = false;
        showAmountColour();
    } else {
        say(r.message);
    }
    refreshApprovalButtons();
}

void SingleRowWindow::unapproveClicked() {
    if (!m_loaded || documentNumber().isEmpty())
        return;
    if (!partyGiven())
        return;
    const SettlementApproval::Result r = SettlementApproval(db(), m_kind).unapprove(row());
    if (r.ok()) {
        m_modified = false;
        say(u"取消审核成功！"_s);
    } else {
        say(r.message);
    }
    refreshApprovalButtons();
}

void SingleRowWindow::customerCodeEntered() {
    const QString code = m_party->text().trimmed();
    if (!hasCustomer() || code.isEmpty())
        return;
    bool found = false;
    try {
        QSqlQuery q = db().query(u"select bm,mc,"_s + balanceColumn() + u" from bm_kh where "_s +
                                     db().dialect().caseless(u"bm"_s) + u"="_s +
                                     db().dialect().caseless(u"?"_s),
                                 {code});
        if (q.next()) {
            found = true;
            m_party->setText(q.value(0).toString());
            m_name->setText(q.value(1).toString());
            m_balance->setText(amountText(q.value(2)));
        }
    } catch (const DbError &) {
    }
    if (!found) {
        Prompt::plain(SettlementApproval::unknownCustomerText());
        m_party->clear();
        m_name->clear();
        m_party->setFocus();
    }
}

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
    if (hasCustomer()) {
        if (auto *list = qobject_cast<PickList *>(main->longLived(u"Txzkh"_s)))
            list->openFor(m_kind.code == u"djf" ? u"TDXD"_s : u"TCZD"_s);
    } else if (auto *list = qobject_cast<PickList *>(main->longLived(u"Txz_xm"_s))) {
        list->openFor(m_kind.code);
    }
}

void SingleRowWindow::openStockDetail() {
    if (Tform1 *main = Tform1::instance()) {
        if (QAction *a = main->action(u"BB_KCMX"_s); a && a->isEnabled())
            a->trigger();
    }
}

bool SingleRowWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_0 && (key->modifiers() & Qt::ControlModifier) &&
            (key->modifiers() & Qt::KeypadModifier)) {
            openStockDetail();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const bool left = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        if (left && !m_loading) {
            if (watched == m_party) {
                if (hasCustomer())
                    customerCodeEntered();
                else if (m_loaded)
                    m_modified = true;
            } else if (watched == m_amount) {
                showAmountColour();
                if (m_loaded && !m_amount->text().trimmed().isEmpty())
                    m_modified = true;
            } else if (watched == m_remark && m_loaded) {
                m_modified = true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SingleRowWindow::closeEvent(QCloseEvent *event) {
    if (documentNumber().isEmpty())
        m_modified = false;
    if (m_modified) {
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
            if (!partyGiven(true))
                say(u"请输入项目名称!"_s);
            else if (!write())
                say(u"保存失败！"_s);
        }
    }
    m_modified = false;
    event->accept();
}

}  // namespace qimora
