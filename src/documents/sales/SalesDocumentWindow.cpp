/*
 * Supplies the customer, price level, cash and points handling that the sales windows build on.
 * The document holds the values: edits in the boxes are passed to it, and its signals bring terms,
 * price level and points back to the controls. Derived windows create the boxes they want with the
 * add helpers while the window is built, then call finishBuild(), which connects the signals and
 * sets the tab order. Boxes that were not created stay null, and the shared code checks for that.
 */
#include "documents/sales/SalesDocumentWindow.h"

#include "documents/framework/DocumentWindowLayout.h"
#include "documents/framework/PaymentEntry.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
bool blank(const QVariant &v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}
QString pointsText(const QVariant &v) {
    if (blank(v))
        return {};
    // Up to 15 significant digits without trailing zeros, so 12.50 shows as "12.5".
    return QString::number(LineArithmetic::number(v), 'g', 15);
}
}  // namespace

SalesDocumentWindow::SalesDocumentWindow(const QString &kindCode, QWidget *parent)
    : LineDocumentWindow(kindCode, parent) {}

SalesDocumentWindow::~SalesDocumentWindow() = default;

// Must run after the controls exist: the tab order below needs the cash box, the quick selection
// box and the approve button.
void SalesDocumentWindow::finishBuild() {
    // The document reads the customer's terms; the window shows them.
    connect(document(), &LineDocument::customerTermsChanged, this,
            [this] { showTerms(document()->customerTerms()); });
    // The counter's keyboard flow: quick selection, cash, approval.
    // KHBM, then the quick selection box, the cash box and "审核通过".
    if (m_cash && quickBox()) {
        // The customer box is optional; without it the chain starts at the quick selection box.
        if (partyCodeBox())
            setTabOrder(partyCodeBox(), quickBox());
        setTabOrder(quickBox(), m_cash);
        setTabOrder(m_cash, approveButton());
    }
    approveButton()->setAutoDefault(true);
    // The points follow the totals the document takes.
    connect(document(), &Document::headerValueChanged, this, [this](const QString &column) {
        if (column == u"JF" && m_points) {
            const QString text = pointsText(headerValue(u"JF"_s));
            // While the user types, the text is left alone: "12." is stored as 12, and writing
            // that back would remove the point just typed. The comparison avoids resetting a text
            // that is already right.
            if (m_points->text() != text && !m_typingPoints)
                m_points->setText(text);
        }
    });
}

void SalesDocumentWindow::addHeaderControls(FlowLayout *header) {
    m_level = new QComboBox(this);
    m_level->setObjectName(u"ComboBox1"_s);
    m_level->addItems({u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s});
    m_level->setCurrentIndex(0);
    // Connected after the items are filled, so filling the list sends no level to the document.
    connect(m_level, &QComboBox::currentIndexChanged, this,
            [this](int level) { document()->setPriceLevel(level); });
    // The link back to the box does not loop, because setCurrentIndex() emits nothing when the
    // index is unchanged.
    connect(document(), &LineDocument::priceLevelChanged, m_level, &QComboBox::setCurrentIndex);
    m_level->setMaximumWidth(textWidth(m_level, 4) + 24);  // and the drop-down arrow
    header->addField(new QLabel(u"价格等级："_s, this), m_level);
}

int SalesDocumentWindow::priceLevel() const {
    return m_level ? m_level->currentIndex() : 0;
}

void SalesDocumentWindow::setPriceLevel(int level) {
    // Levels outside 0 to 5 are ignored. An accepted one reaches the document through the box's
    // own signal, not by a direct call.
    if (m_level && level >= 0 && level <= 5)
        m_level->setCurrentIndex(level);
}

// --- customer --------------------------------------------------------------------------------

void SalesDocumentWindow::lookupCustomer(bool evenIfEmpty) {
    QLineEdit *code = partyCodeBox();
    if (!code || !isLoaded())
        return;
    // A code that is present takes the same path as one typed into the box; only the empty case is
    // handled below.
    if (!code->text().trimmed().isEmpty()) {
        partyCodeEntered();
        return;
    }
    if (!evenIfEmpty)
        return;
    Prompt::plain(u"您所输入的编码不存在！"_s);
    showOutcome(document()->setParty(QString(), QString()));
    // Focus returns to the code box so that another code can be entered at once.
    code->setFocus();
}

void SalesDocumentWindow::openPartyPick() {
    LineDocumentWindow::openPartyPick();
    // Whatever happened in the list, the code now in the box is looked up.
    lookupCustomer(true);
}

// --- totals, payment, points -------------------------------------------------------------------

void SalesDocumentWindow::afterLoad() {
    // setText() does not emit textEdited, so showing the loaded points does not write them back to
    // the header. It does emit textChanged, so pointsShown() can still run.
    if (m_points)
        m_points->setText(pointsText(headerValue(u"JF"_s)));
}

void SalesDocumentWindow::onNewDocument() {
    if (m_payment)
        m_payment->clearMark();
    // The document has a payment flag of its own beside the mark of the box; both must be reset,
    // or the new document would start with the flag of the previous one.
    document()->setPaymentEntered(false);
}

// --- controls --------------------------------------------------------------------------------

QLineEdit *SalesDocumentWindow::addBox(FlowLayout *row, const QString &name, const QString &label,
                                       const QString &column, bool money, bool readOnly) {
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    box->setReadOnly(readOnly);
    // Read-only boxes take no focus, so keyboard movement passes them by.
    if (readOnly)
        box->setFocusPolicy(Qt::NoFocus);
    row->addField(new QLabel(label, this), box);
    bindHeader(column, box, money);
    return box;
}

QLineEdit *SalesDocumentWindow::addCashBox(FlowLayout *row, const QString &label) {
    m_cash = addBox(row, kind().paymentBox, label, kind().paymentColumn, true, false);
    m_payment = new PaymentEntry(m_cash);
    // Entering, changing and leaving the box go straight to the document, which does the payment
    // arithmetic; this window computes nothing itself.
    connect(m_payment, &PaymentEntry::entered, document(), &LineDocument::enterPayment);
    connect(m_payment, &PaymentEntry::changed, document(), &LineDocument::paymentChanged);
    connect(m_payment, &PaymentEntry::left, document(), &LineDocument::paymentLeft);
    return m_cash;
}

QLineEdit *SalesDocumentWindow::addPointsBox(FlowLayout *row) {
    m_points = new QLineEdit(this);
    m_points->setObjectName(u"JF"_s);
    // Allows an optional minus, up to 13 digits and up to 4 decimals: "-12.5" can be typed, a
    // fifth decimal cannot. The empty text matches too, so the box can be cleared.
    m_points->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"^-?[0-9]{0,13}(\\.[0-9]{0,4})?$"_s), m_points));
    row->addField(new QLabel(u"本单积分:"_s, this), m_points);
    // Typed points are what approval adds; JFChange enables the points buttons.
    connect(m_points, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        // The flag has to surround the call, because the headerValueChanged handler in
        // finishBuild() tests it when the new JF value is reported back.
        m_typingPoints = true;
        // Text that is no number yet, such as "" or "-", stores an empty value instead of 0.
        setHeaderValue(u"JF"_s, ok ? QVariant(v) : QVariant());
        m_typingPoints = false;
    });
    // Unlike textEdited, textChanged also fires for texts set by code, so points taken from the
    // document count here as well as typed ones.
    connect(m_points, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty() && text != u"0")
            pointsShown();
    });
    return m_points;
}

void SalesDocumentWindow::addHiddenBox(FlowLayout *row, const QString &name,
                                       const QString &column) {
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setVisible(false);
    row->addWidget(box);
    bindHeader(column, box, true);
}

// --- keys ------------------------------------------------------------------------------------

bool SalesDocumentWindow::eventFilter(QObject *watched, QEvent *event) {
    // Enter in the empty quick selection box goes on to the cash box: scan, scan, Enter, cash.
    if (event->type() == QEvent::KeyPress && watched == quickBox() && m_cash &&
        m_cash->isEnabled()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            quickBox()->text().isEmpty()) {
            // With the tab reason QLineEdit selects its whole text, so the amount typed next
            // replaces the old one.
            m_cash->setFocus(Qt::TabFocusReason);
            // The key is consumed here; with text in the quick selection box, Enter goes on to the
            // base class.
            return true;
        }
    }
    return LineDocumentWindow::eventFilter(watched, event);
}

}  // namespace qimora
