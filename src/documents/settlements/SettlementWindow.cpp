/*
 * Drives the screen on which a receipt or a payment settles the open documents of one party.
 * Choosing a party runs partyChosen, which refreshes the stored-value balance and has the
 * SettlementDocument list the open documents into the grid; afterLoad only brings the extra
 * controls in line with a stored document. The balance box and the check box are built for the
 * receipt alone, so m_balance and m_useStored stay null on the payment, and showBalance, afterLoad
 * and afterDocumentClosed test for that. buildSettlement needs the grid to be in the main layout
 * already.
 */
#include "documents/settlements/SettlementWindow.h"

#include "data/Rights.h"
#include "data/Session.h"
#include "documents/framework/DocumentWindowLayout.h"
#include "documents/settlements/SettlementDocument.h"
#include "documents/settlements/Settlements.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The one switch between the two forms: any code other than skd gets the payment captions and no
// stored-value controls.
bool isReceipt(const DocumentKind &kind) {
    return kind.code == u"skd";
}

}  // namespace

SettlementWindow::SettlementWindow(const QString &kindCode, QWidget *parent)
    : LineDocumentWindow(kindCode, parent) {}

SettlementWindow::~SettlementWindow() = default;

// settlement() casts document() to this type without a check, so this override must go on
// returning a SettlementDocument.
LineDocument *SettlementWindow::createDocument(RowSetModel *lines) {
    return new SettlementDocument(db(), kind(), this, lines);
}

void SettlementWindow::buildSettlement() {
    // Above the grid: the line navigator and, on the receipt, "使用预存款抵扣欠款".
    auto *row = new QHBoxLayout;
    m_lineNavigator = new DBNavigator(this);
    m_lineNavigator->setObjectName(u"DBNavigator1"_s);
    m_lineNavigator->setGrid(grid());
    row->addWidget(m_lineNavigator);
    if (isReceipt(kind())) {
        m_useStored = new QCheckBox(u"使用预存款抵扣欠款"_s, this);
        m_useStored->setObjectName(u"CheckBox3"_s);
        row->addWidget(m_useStored);
        // clicked is emitted for the user's clicks but not for setChecked, so afterLoad can set
        // the box without writing the value back into the document.
        connect(m_useStored, &QCheckBox::clicked, this,
                [this](bool on) { settlement()->setUsesStoredValue(on); });
        m_useStored->installEventFilter(this);
    }
    row->addStretch();
    // Inserting at the grid's own index pushes the grid down one place, which puts the row
    // directly above it.
    mainLayout()->insertLayout(mainLayout()->indexOf(grid()), row);
    m_lineNavigator->installEventFilter(this);
    // An event filter sees only the events of the object it is installed on, so the navigator's
    // inner widgets each need it as well.
    for (QWidget *w : m_lineNavigator->findChildren<QWidget *>())
        w->installEventFilter(this);
    // Tab reaches the grid from the last control of the row: the check box where there is one,
    // else the navigator.
    setTabOrder(m_useStored ? static_cast<QWidget *>(m_useStored) : m_lineNavigator, grid());
}

QList<RowSetColumn> SettlementWindow::lineColumns() const {
    using C = RowSetColumn;
    // Settlements::wrongAmountText looks up DJLX, DJ_ID and BCSK by these same names, so a column
    // renamed here has to be renamed there too.
    return {C::text(u"ID"_s, u"单号"_s).setHidden(),
            C::text(u"DJLX"_s, u"单据类型"_s).setReadOnly(),
            C::text(u"DJ_ID"_s, u"单号"_s).setReadOnly(),
            C::date(u"RQ"_s, u"日期"_s).setReadOnly(),
            C::text(u"JBR"_s, u"经办人"_s).setReadOnly(),
            C::text(u"ZDR"_s, u"制单人"_s).setReadOnly(),
            C::number(u"ZSL"_s, u"总数量"_s).setReadOnly(),
            C::number(u"ZJE"_s, u"总金额"_s, u"#0.00"_s).setReadOnly(),
            C::number(u"SS"_s, u"实收"_s, u"#0.00"_s).setReadOnly(),
            C::number(u"QK"_s, u"欠款"_s, u"#0.00"_s).setReadOnly(),
            C::number(u"BCSK"_s, isReceipt(kind()) ? u"本次收款"_s : u"本次付款"_s, u"#0.00"_s),
            C::text(u"BZ"_s, u"备注"_s, 50)};
}

// Returns are listed with negative open amounts, so the sums are net: a sale owing 500 and a
// return of -80 give 420 under QK.
void SettlementWindow::setupFooter(DataGrid *grid) {
    grid->setFooterText(u"DJLX"_s, u"合计："_s);
    for (const QString &f : {u"ZJE"_s, u"SS"_s, u"QK"_s, u"BCSK"_s})
        grid->setFooterSum(f);
}

void SettlementWindow::addHeaderControls(FlowLayout *header) {
    if (!isReceipt(kind()))
        return;
    m_balance = new QLineEdit(this);
    m_balance->setObjectName(u"TYE"_s);
    m_balance->setReadOnly(true);
    // ClickFocus keeps the box out of the Tab order but still lets the user click into it to
    // select and copy the figure.
    m_balance->setFocusPolicy(Qt::ClickFocus);
    auto *label = new QLabel(u"预存款："_s, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addField(label, m_balance);
}

void SettlementWindow::addBottomControls(FlowLayout *row) {
    auto *paid = new QLineEdit(this);
    paid->setObjectName(u"SS"_s);
    paid->setReadOnly(true);
    paid->setFocusPolicy(Qt::NoFocus);
    row->addField(new QLabel(isReceipt(kind()) ? u"实收："_s : u"实付："_s, this), paid);
    // The box only displays the header's SS; being read-only and without focus, it cannot become a
    // second source for the amount.
    bindHeader(u"SS"_s, paid, true);
    if (isReceipt(kind())) {
        auto *stored = new QLineEdit(this);
        stored->setObjectName(u"CS"_s);
        stored->setReadOnly(true);
        stored->setFocusPolicy(Qt::NoFocus);
        row->addField(new QLabel(u"预存抵扣："_s, this), stored);
        bindHeader(u"CS"_s, stored, true);
    }
}

SettlementDocument *SettlementWindow::settlement() const {
    return static_cast<SettlementDocument *>(document());
}

// Reads the figure afresh for the party code now in the header. A failed read blanks the box and
// shows the reason; an unknown customer or an empty figure blanks it silently.
void SettlementWindow::showBalance() {
    if (!m_balance)
        return;
    const QString code = headerValue(kind().partyCodeColumn).toString();
    const Result<std::optional<double>> balance =
        Settlements::customerFigure(db(), code, CustomerFigure::StoredValue);
    // The second test asks whether the optional holds a figure, not whether the figure is zero, so
    // a balance of 0 still shows as "0.00".
    m_balance->setText(balance && *balance ? QString::number(**balance, 'f', 2) : QString());
    if (!balance)
        showOutcome(balance.failure());
}

void SettlementWindow::partyChosen() {
    showBalance();
    // The balance above is refreshed in any state, but an approved document must keep the lines it
    // was approved with, and without a loaded document there is nothing to list into.
    if (!isLoaded() || isApproved())
        return;
    // The payment lists only while it has no lines; later choices change the header only.
    if (!isReceipt(kind()) && settlement()->hasListedLines())
        return;
    listOpenDocuments();
}

// With no lines in the grid even the same code goes on to the base, so a party that had nothing
// open can be entered again.
void SettlementWindow::partyCodeEntered() {
    // Walking through the code box again keeps the lines and the amounts typed on them; only
    // another code lists again.
    if (lines()->rowCount() > 0 && partyCodeBox()->text() == settlement()->listedParty())
        return;
    LineDocumentWindow::partyCodeEntered();
}

void SettlementWindow::listOpenDocuments() {
    const Outcome o = settlement()->listOpenDocuments();
    // The first row becomes current only if the listing succeeded and brought rows; the outcome is
    // passed on either way.
    if (o.ok && lines()->rowCount() > 0)
        grid()->setCurrentRow(0);
    showOutcome(o);
}

void SettlementWindow::afterLoad() {
    if (m_useStored)
        m_useStored->setChecked(settlement()->usesStoredValue());
    if (m_balance) {
        // A document without lines shows no balance and costs no query; partyChosen fills the box
        // once a customer is picked.
        if (lines()->rowCount() == 0)
            m_balance->clear();
        else
            showBalance();
    }
}

// Without this the balance of the previous customer would stay on the screen.
void SettlementWindow::afterDocumentClosed() {
    if (m_balance)
        m_balance->clear();
}

// Adds the controls above the grid to what the base locks, so the choice between cash and stored
// value stays as it was approved.
QList<QWidget *> SettlementWindow::lockedWhenApproved() const {
    QList<QWidget *> out = LineDocumentWindow::lockedWhenApproved();
    out << m_lineNavigator << m_useStored;
    return out;
}

}  // namespace qimora
