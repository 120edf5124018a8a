#include "documents/sales/Txsd.h"

#include "documents/framework/DocumentStore.h"
#include "documents/framework/PaymentEntry.h"
#include "documents/printing/PrintOptions.h"
#include "documents/printing/PrintService.h"
#include "documents/printing/ReceiptPrinter.h"
#include "documents/sales/SalesPayment.h"
#include "documents/sales/SalesPoints.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
QString amountText(double v) {
    return QString::number(v, 'f', 2);
}
}  // namespace

Txsd::Txsd(QWidget *parent) : SalesDocumentWindow(u"xsd"_s, parent) {
    build();
    finishBuild();

    // CheckBox_XP after the two shared print boxes.
    const QVBoxLayout *layout = mainLayout();
    for (int i = 0; i < layout->count(); ++i) {
        auto *row = qobject_cast<QHBoxLayout *>(layout->itemAt(i)->layout());
        const int at = row ? row->indexOf(printOnApproveBox()) : -1;
        if (at >= 0) {
            row->insertWidget(at + 1, m_receipt);
            break;
        }
    }

    // The account boxes at the right of the tool bar.
    if (auto *bar = qobject_cast<QHBoxLayout *>(mainLayout()->itemAt(0)->layout())) {
        m_balance = new QLineEdit(u"0.00"_s, this);
        m_balance->setObjectName(u"E_zhye"_s);
        m_debt = new QLineEdit(u"0.00"_s, this);
        m_debt->setObjectName(u"E_zhqk"_s);
        for (QLineEdit *box : {m_balance, m_debt}) {
            box->setMaximumWidth(textWidth(box, 13));
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
            // E_zhyeChange / E_zhqkChange: always shown with two decimals.
            connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
                const QString formatted = amountText(text.toDouble());
                if (text != formatted)
                    box->setText(formatted);
            });
        }
        bar->addWidget(new QLabel(u"账户余额："_s, this));
        bar->addWidget(m_balance);
        bar->addWidget(new QLabel(u"账户欠款："_s, this));
        bar->addWidget(m_debt);
    }

    // FormCreate: the print settings; a ticked receipt format needs its layout file.
    m_receipt->setChecked(PrintOptions::read().receipt);
    if (m_receipt->isChecked())
        receiptFormatTicked();
    connect(m_receipt, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            receiptFormatTicked();
    });
}

Txsd::~Txsd() = default;

void Txsd::addBottomControls(QHBoxLayout *row) {
    addCashBox(row, u"实收："_s);
    addBox(row, u"YS"_s, u"应收："_s, u"ZJE"_s, true, true);
    addBox(row, u"WF"_s, u"未结："_s, u"QK"_s, true, true);
    addBox(row, u"ZL"_s, u"找零："_s, u"ZL"_s, true, true);
    addPointsBox(row);
    m_double = new QPushButton(u"双倍积分"_s, this);
    m_double->setObjectName(u"Button1"_s);
    m_halve = new QPushButton(u"取消双倍"_s, this);
    m_halve->setObjectName(u"Button2"_s);
    m_double->setEnabled(false);
    m_halve->setEnabled(false);
    row->addWidget(m_double);
    row->addWidget(m_halve);
    connect(m_double, &QPushButton::clicked, this, &Txsd::doublePoints);
    connect(m_halve, &QPushButton::clicked, this, &Txsd::halvePoints);
    addHiddenBox(row, u"ZSL"_s, u"ZSL"_s);
    addHiddenBox(row, u"ZML"_s, u"ZML"_s);
    addHiddenBox(row, u"SK"_s, u"SK"_s);
    // After the two shared print boxes, which the base adds behind these controls.
    m_receipt = new QCheckBox(u"使用小票打印格式"_s, this);
    m_receipt->setObjectName(u"CheckBox_XP"_s);
}

void Txsd::cashChanged() {
    if (!hasDue()) {
        setHeaderValue(u"ZL"_s, 0.0);
        setHeaderValue(u"QK"_s, 0.0);
        return;
    }
    updatePaymentFields();
}

void Txsd::cashLeft() {
    const QVariant change = headerValue(u"ZL"_s);
    const std::optional<double> zl = change.isNull() || change.toString().isEmpty()
                                         ? std::nullopt
                                         : std::optional<double>(headerNumber(u"ZL"_s));
    setHeaderValue(u"SK"_s, SalesPayment::kept(paymentValue(), zl));
}

void Txsd::pointsShown() {
    m_double->setEnabled(true);
    m_halve->setEnabled(true);
}

void Txsd::doublePoints() {
    setPoints(SalesPoints::doubled(points()));
    setModified();
}

void Txsd::halvePoints() {
    setPoints(SalesPoints::halved(points()));
    setModified();
}

void Txsd::showTerms(const CustomerTerms &terms) {
    if (m_balance)
        m_balance->setText(amountText(terms.balance));
    if (m_debt)
        m_debt->setText(amountText(terms.debt));
}

void Txsd::printDocument() {
    if (!m_receipt->isChecked()) {
        SalesDocumentWindow::printDocument();
        return;
    }
    PrintService(db()).printReceipt(header(), DocumentStore::linesOf(*lines()));
}

void Txsd::receiptFormatTicked() {
    if (!ReceiptPrinter::checkLayout())
        m_receipt->setChecked(false);
}

void Txsd::writePrintOptions() {
    PrintOptions options = PrintOptions::read();
    options.noPreview = noPreviewBox()->isChecked();
    options.printOnApprove = printOnApproveBox()->isChecked();
    options.receipt = m_receipt->isChecked();
    options.write(true);
}

}  // namespace qimora
