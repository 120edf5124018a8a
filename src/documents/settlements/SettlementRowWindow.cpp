/*
 * Builds and fills the entry fields for the single-row kinds, with one class covering two layouts.
 * Kinds with a customer get code, name and balance boxes; the others get one item box, and their
 * name and balance pointers stay null. That split also decides which document is created, which
 * pick list opens and which picks are accepted. A customer's figure arrives either by a database
 * look-up after a code is chosen or straight from the picked row.
 */
#include "documents/settlements/SettlementRowWindow.h"
#include "core/FigureText.h"
#include "ui/FigureValidator.h"

#include "app/Tform1.h"
#include "core/LineArithmetic.h"
#include "data/Database.h"
#include "documents/framework/LineDocumentWindow.h"
#include "documents/settlements/MemberAccountDocument.h"
#include "documents/settlements/Settlements.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A blank value gives empty text, whereas a real zero gives "0.00"; 12.5 gives "12.50".
QString amountText(const QVariant &v) {
    if (isBlankValue(v))
        return {};
    return QString::number(LineArithmetic::number(v), 'f', 2);
}

}  // namespace

// The height is taken after build(), so the size hint can count the finished fields. During
// construction, virtual calls reach the overrides of this class, not those of a class derived from
// it.
SettlementRowWindow::SettlementRowWindow(const QString &kindCode, QWidget *parent)
    : SingleRowDocumentWindow(kindCode, parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    build();
    resize(460, sizeHint().height());
}

SettlementRowWindow::~SettlementRowWindow() = default;

// The window is passed as the document's parent, so Qt deletes the document with it.
SingleRowDocument *SettlementRowWindow::createDocument() {
    if (hasCustomer())
        return new MemberAccountDocument(db(), kind(), this);
    return SingleRowDocumentWindow::createDocument();
}

// Starts at the given grid row and moves on after each field: a customer kind fills three rows, an
// item kind two. The code or item box is bound to the kind's party code column in both layouts.
void SettlementRowWindow::addFields(QGridLayout *grid, int row) {
    m_party = new QLineEdit(this);
    m_pick = new QToolButton(this);
    m_pick->setObjectName(u"xmxz"_s);
    m_pick->setText(u"..."_s);
    // Clicking the button leaves the keyboard focus where it was.
    m_pick->setFocusPolicy(Qt::NoFocus);
    auto *partyRow = new QHBoxLayout;
    partyRow->addWidget(m_party, 1);
    partyRow->addWidget(m_pick);
    if (hasCustomer()) {
        m_party->setObjectName(u"KHBM"_s);
        m_name = new QLineEdit(this);
        m_name->setObjectName(u"KHMC"_s);
        m_name->setEnabled(false);
        partyRow->addWidget(m_name, 1);
        grid->addWidget(label(this, u"客户："_s), row, 0);
        grid->addLayout(partyRow, row++, 1);
        m_balance = new QLineEdit(this);
        m_balance->setObjectName(u"TYE"_s);
        m_balance->setReadOnly(true);
        m_balance->setFocusPolicy(Qt::ClickFocus);
        grid->addWidget(label(this, isPoints() ? u"总积分："_s : u"余额："_s), row, 0);
        grid->addWidget(m_balance, row++, 1);
        bindHeader(kind().partyCodeColumn, m_party);
    } else {
        m_party->setObjectName(kind().code.toUpper() + u"_XM"_s);
        grid->addWidget(label(this, u"项目："_s), row, 0);
        grid->addLayout(partyRow, row++, 1);
        bindHeader(kind().partyCodeColumn, m_party, false, true);
    }
    connect(m_pick, &QToolButton::clicked, this, &SettlementRowWindow::openPick);

    m_amount = new QLineEdit(this);
    // Customer kinds share one fixed object name; the others derive it from their code, so a code
    // "zcd" gives "ZCD_JE".
    m_amount->setObjectName(hasCustomer() ? u"SRD_JE"_s : kind().code.toUpper() + u"_JE"_s);
    m_amount->setValidator(new FigureValidator(m_amount, 2));
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(new QLabel(isPoints() ? u"分"_s : u"元"_s, this));
    grid->addWidget(label(this, isPoints() ? u"兑现："_s : u"金额："_s), row, 0);
    grid->addLayout(amountRow, row, 1);
    // Points are stored in BCJF and money in JE, so the same box feeds a different header column
    // by kind.
    bindHeader(isPoints() ? u"BCJF"_s : u"JE"_s, m_amount, true, true);
    grid->setColumnStretch(1, 1);
}

void SettlementRowWindow::afterLoad() {
    // Loading shows the stored code only; the name and the balance come with a look-up or pick.
    if (m_name)
        m_name->clear();
    if (m_balance)
        m_balance->clear();
}

// The name and balance boxes are missing from the list because they cannot be typed into in either
// state.
QList<QWidget *> SettlementRowWindow::lockedWhenApproved() const {
    // What was posted stays what is stored: the party and the amount wait for 取消审核.
    return {m_party, m_pick, m_amount};
}

// A null name box marks an item kind, which has nothing to look up. An empty code clears the
// balance without a query.
void SettlementRowWindow::partyChosen(const DocumentParty &party) {
    if (!m_name)
        return;
    m_name->setText(party.name);
    if (party.code.isEmpty())
        m_balance->clear();
    else
        showBalance(party.code);
}

void SettlementRowWindow::showBalance(const QString &code) {
    // The result has two layers: a failed read, and a read that found no figure. Both leave the
    // box empty, but only the failure shows a message.
    const Result<std::optional<double>> balance = Settlements::customerFigure(
        db(), code, isPoints() ? CustomerFigure::PointsLeft : CustomerFigure::StoredValue);
    m_balance->setText(balance && *balance ? amountText(**balance) : QString());
    if (!balance)
        LineDocumentWindow::showOutcome(balance.failure());
}

void SettlementRowWindow::receivePick(const QString &listName, const QVariantMap &picked) {
    // The list name is tested together with the layout, so a pick from the wrong list is ignored
    // and the name and balance boxes exist whenever they are filled.
    if (listName == u"Txz_xm" && !hasCustomer()) {
        document()->setParty(picked.value(u"mc"_s).toString());
    } else if (listName == u"Txzkh" && hasCustomer()) {
        document()->setParty(picked.value(u"bm"_s).toString());
        m_name->setText(picked.value(u"mc"_s).toString());
        // The figure comes from the picked row: syjf for points, otherwise zhye.
        m_balance->setText(amountText(picked.value(isPoints() ? u"syjf"_s : u"zhye"_s)));
    }
}

// Opens the list and returns; the choice comes back through receivePick. Without a main window, or
// if the list is not a PickList, nothing happens.
void SettlementRowWindow::openPick() {
    Tform1 *main = Tform1::instance();
    if (!main)
        return;
    if (hasCustomer()) {
        if (auto *list = qobject_cast<PickList *>(main->longLived(u"Txzkh"_s)))
            list->openFor(isPoints() ? u"TDXD"_s : u"TCZD"_s);
    } else if (auto *list = qobject_cast<PickList *>(main->longLived(u"Txz_xm"_s))) {
        list->openFor(kind().code);
    }
}

}  // namespace qimora
