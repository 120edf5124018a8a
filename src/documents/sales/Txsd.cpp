/*
 * Runs the counter's sales window: it adds large cash figures, the drawer, held sales and offline
 * selling to SalesDocumentWindow. m_till holds the till's settings, which reloadTillSettings()
 * spreads over shortcuts, buttons, scan rules and the offline till. An approval goes through
 * approveClicked() to the server or through approveOffline() to the outbox; both routes end in
 * sendReceiptAndDrawer(), whose bytes leave on a job's thread. sellingOffline() chooses the route
 * for printing, approving, entering a customer and starting a sale. When the server is lost,
 * goOffline() lets m_offline take over and the same window works on with the local copy.
 */
#include "documents/sales/Txsd.h"

#include "data/Rights.h"
#include "data/Database.h"
#include "data/Session.h"
#include "documents/framework/DocumentLog.h"
#include "documents/framework/DocumentStore.h"
#include "documents/framework/DocumentWindowLayout.h"
#include "documents/framework/PaymentEntry.h"
#include "documents/offline/HandOver.h"
#include "documents/offline/OfflineTill.h"
#include "documents/printing/PrintOptions.h"
#include "documents/printing/ReceiptJob.h"
#include "documents/printing/ReceiptPrinter.h"
#include "documents/sales/CustomerTerms.h"
#include "documents/sales/HeldSales.h"
#include "documents/sales/TillPrinter.h"
#include "documents/sales/Tsysz.h"
#include "ui/DataGrid.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// Enter or Return in the watched widget accepts the dialog.
class EnterAccepts final : public QObject {
public:
    // The dialog is also the parent, so the filter is destroyed with the dialog it accepts and
    // nobody has to delete it.
    explicit EnterAccepts(QDialog *dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_dialog->accept();
                // Consumed, so the list does not handle the key as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *m_dialog;
};

// A read-only list of sales, a row chosen at a time, in the till's small dialogs.
QTableWidget *saleList(QDialog *dialog, const QString &name, const QStringList &headers,
                       qsizetype rows) {
    // The cells start without items. The caller fills the rows before the dialog runs, and the
    // retry button in openOfflineSales() counts on finding an item in the last column.
    auto *table = new QTableWidget(int(rows), int(headers.size()), dialog);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    return table;
}

QString amountText(double v) {
    // Two decimals with a point, whatever the locale: 3.5 becomes 3.50.
    return QString::number(v, 'f', 2);
}

QTableWidgetItem *amountItem(double amount) {
    auto *item = new QTableWidgetItem(amountText(amount));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

bool blank(const QVariant &v) {
    // Spaces alone count as blank, so updateDisplay() shows 0.00 for them.
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// The operator may use a right of the "其他权限" group; the administrator always may.
bool allowed(Database &db, Rights::Other right) {
    if (!Session::exists())
        return false;
    const Session &s = Session::current();
    // The administrator is known by the operator code, without the database, so this test comes
    // first and a lost connection does not take the right away.
    if (Rights::isAdministrator(s.operatorCode()))
        return true;
    try {
        return Rights::hasOther(db, s.operatorName(), right);
    } catch (const DbError &e) {
        // A right that cannot be read counts as not granted.
        qCWarning(lcDocuments).noquote() << "xsd 权限" << e.message();
        return false;
    }
}

QLabel *bigFigure(QWidget *parent, const QString &name, const QString &color) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = label->font();
    // At least 24 points: a 9 point font gives 22 and is raised to 24, a 12 point font gives 28. A
    // font sized in pixels reports -1 and ends at 24 too.
    f.setPointSize(std::max(24, f.pointSize() * 2 + 4));
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(u"QLabel { color: %1; }"_s.arg(color));
    // Measured after the font is set. The minimum keeps the figures from shifting as the amounts
    // grow, up to five digits before the point.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(u"应收 00000.00"_s));
    return label;
}
}  // namespace

Txsd::Txsd(QWidget *parent) : SalesDocumentWindow(u"xsd"_s, parent) {
    // Read first, because methods of this class that run during the building may already look at
    // m_till.
    m_till = TillSettings::read();
    // Called from this constructor's body, where virtual calls reach the overrides of Txsd; from
    // the base constructor they would not. addBottomControls() must have run by the end of
    // finishBuild(), since it creates m_receipt, which is placed next.
    build();
    finishBuild();

    // The receipt format after the two shared print boxes.
    printOptionsRow()->addWidget(m_receipt);

    // The account boxes at the right of the tool bar, and the counter's two tools.
    if (FlowLayout *bar = toolBar()) {
        m_drawerButton = new QToolButton(this);
        m_drawerButton->setObjectName(u"KQX"_s);
        m_drawerButton->setText(u"开钱箱"_s);
        // None of the counter's tools takes the focus, so a click leaves the cursor where the
        // cashier was typing.
        m_drawerButton->setFocusPolicy(Qt::NoFocus);
        m_settingsButton = new QToolButton(this);
        m_settingsButton->setObjectName(u"SYSZ"_s);
        m_settingsButton->setText(u"收银设置"_s);
        m_settingsButton->setFocusPolicy(Qt::NoFocus);
        // This sets only the state of the buttons at opening; openDrawer() and openTillSettings()
        // ask for the right again when they are used.
        m_drawerButton->setEnabled(allowed(db(), Rights::Other::OpenDrawer));
        m_settingsButton->setEnabled(allowed(db(), Rights::Other::TillSettings));
        connect(m_drawerButton, &QToolButton::clicked, this, [this] { openDrawer(); });
        connect(m_settingsButton, &QToolButton::clicked, this, &Txsd::openTillSettings);
        m_holdButton = new QToolButton(this);
        m_holdButton->setObjectName(u"GD"_s);
        m_holdButton->setText(u"挂单"_s);
        m_holdButton->setFocusPolicy(Qt::NoFocus);
        m_recallButton = new QToolButton(this);
        m_recallButton->setObjectName(u"QD"_s);
        m_recallButton->setText(u"取单"_s);
        m_recallButton->setFocusPolicy(Qt::NoFocus);
        connect(m_holdButton, &QToolButton::clicked, this, [this] { holdSale(); });
        connect(m_recallButton, &QToolButton::clicked, this, &Txsd::openHeldSales);
        bar->addWidget(m_holdButton);
        bar->addWidget(m_recallButton);
        bar->addWidget(m_drawerButton);
        bar->addWidget(m_settingsButton);
        // 离线: the sales waiting for the server; opens their list.
        m_offlineMark = new QToolButton(this);
        m_offlineMark->setObjectName(u"LXBZ"_s);
        m_offlineMark->setFocusPolicy(Qt::NoFocus);
        m_offlineMark->setStyleSheet(
            u"QToolButton#LXBZ { color: white; background: #c00000; font-weight: bold; }"_s);
        m_offlineMark->hide();
        connect(m_offlineMark, &QToolButton::clicked, this, &Txsd::openOfflineSales);
        bar->addWidget(m_offlineMark);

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
                // setText() raises textChanged again, and the comparison ends the round: 12.5 is
                // replaced by 12.50, which equals its own formatted text. Text that is no number
                // becomes 0.00.
                const QString formatted = amountText(text.toDouble());
                if (text != formatted)
                    box->setText(formatted);
            });
        }
        // The two account figures wrap as one.
        auto *account = new QHBoxLayout;
        account->addWidget(new QLabel(u"账户余额："_s, this));
        account->addWidget(m_balance);
        account->addWidget(new QLabel(u"账户欠款："_s, this));
        account->addWidget(m_debt);
        bar->addField(nullptr, account);
    }

    // The large figures, above the bottom row: legible from a step away.
    m_display = new QFrame(this);
    m_display->setObjectName(u"DPXS"_s);
    m_display->setStyleSheet(u"QFrame#DPXS { background: black; }"_s);
    auto *figures = new QHBoxLayout(m_display);
    m_showDue = bigFigure(m_display, u"DP_YS"_s, u"#ffd000"_s);
    m_showPaid = bigFigure(m_display, u"DP_SS"_s, u"#ffffff"_s);
    m_showChange = bigFigure(m_display, u"DP_ZL"_s, u"#30ff60"_s);
    figures->addWidget(m_showDue);
    figures->addWidget(m_showPaid);
    figures->addWidget(m_showChange);
    mainLayout()->insertWidget(mainLayout()->indexOf(bottomRow()), m_display);
    connect(document(), &Document::headerValueChanged, this, [this](const QString &column) {
        // The other header columns do not appear in the large figures, so they cause no update.
        if (column == u"ZJE" || column == u"SS" || column == u"ZL")
            updateDisplay();
    });
    connect(document(), &Document::loaded, this, &Txsd::updateDisplay);

    // The counter's approval replaces the plain one of the button.
    disconnect(approveButton(), &QPushButton::clicked, this, nullptr);
    // The button's connections to this window were cut just above; otherwise one click would run
    // the plain approval and this one.
    connect(approveButton(), &QPushButton::clicked, this, &Txsd::approveClicked);
    // Rerouted in the same way, because a sale begun offline does not start through newDocument().
    // The button is found by its object name, so a renamed one would keep its old action.
    if (auto *add = findChild<QToolButton *>(u"SpeedButton2"_s)) {
        disconnect(add, &QToolButton::clicked, this, nullptr);
        connect(add, &QToolButton::clicked, this, &Txsd::newSale);
    }

    m_quantityKey = new QShortcut(this);
    // The key works while the focus is in this window or one of its children, so two open sales
    // windows do not compete for it.
    m_quantityKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_quantityKey, &QShortcut::activated, this, &Txsd::toggleQuantity);
    grid()->installEventFilter(this);
    m_holdKey = new QShortcut(QKeySequence(Qt::Key_F8), this, [this] { holdSale(); });
    m_holdKey->setContext(Qt::WidgetWithChildrenShortcut);
    m_recallKey = new QShortcut(QKeySequence(Qt::Key_F9), this, [this] { openHeldSales(); });
    m_recallKey->setContext(Qt::WidgetWithChildrenShortcut);
    // This has to follow the display, the buttons and the shortcuts, since it sets them all. On
    // this first call it also makes the offline till.
    reloadTillSettings();

    // FormCreate: the print settings; a ticked receipt format needs its layout file.
    m_receipt->setChecked(PrintOptions::read().receipt);
    if (m_receipt->isChecked())
        receiptFormatTicked();
    // clicked is used rather than toggled because setChecked() does not raise it:
    // receiptFormatTicked() can untick the box without being called again.
    connect(m_receipt, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            receiptFormatTicked();
    });
}

Txsd::~Txsd() = default;

void Txsd::reloadTillSettings() {
    // Kept for the comparison below: the offline till is asked for again only if one of its three
    // settings has changed.
    const TillSettings before = m_till;
    m_till = TillSettings::read();
    // The offline till takes changed settings while the counter is online.
    if (!m_offline || (!sellingOffline() && (before.offlineSelling != m_till.offlineSelling ||
                                             before.offlineSeries != m_till.offlineSeries ||
                                             before.refreshMinutes != m_till.refreshMinutes)))
        makeOfflineTill();
    document()->counterScan().setRules(CounterScan::tillRules(m_till));
    m_quantityKey->setKey(QKeySequence::fromString(m_till.quantityKey));
    m_display->setVisible(m_till.bigDisplay);
    m_holdButton->setVisible(m_till.heldSales);
    m_recallButton->setVisible(m_till.heldSales);
    m_holdKey->setEnabled(m_till.heldSales);
    m_recallKey->setEnabled(m_till.heldSales);
    updateDisplay();
}

void Txsd::addBottomControls(FlowLayout *row) {
    addCashBox(row, u"实收："_s);
    addBox(row, u"YS"_s, u"应收："_s, u"ZJE"_s, true, true);
    addBox(row, u"WF"_s, u"未结："_s, u"QK"_s, true, true);
    addBox(row, u"ZL"_s, u"找零："_s, u"ZL"_s, true, true);
    addPointsBox(row);
    m_double = new QPushButton(u"双倍积分"_s, this);
    m_double->setObjectName(u"Button1"_s);
    m_halve = new QPushButton(u"取消双倍"_s, this);
    m_halve->setObjectName(u"Button2"_s);
    // Both stay disabled until pointsShown() is called.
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

void Txsd::pointsShown() {
    m_double->setEnabled(true);
    m_halve->setEnabled(true);
}

void Txsd::doublePoints() {
    document()->doublePoints();
}

void Txsd::halvePoints() {
    document()->halvePoints();
}

void Txsd::showTerms(const CustomerTerms &terms) {
    // The account boxes are made only where there is a tool bar, so each is tested before use.
    if (m_balance)
        m_balance->setText(amountText(terms.balance));
    if (m_debt)
        m_debt->setText(amountText(terms.debt));
}

void Txsd::printDocument() {
    // Offline the receipt prints from the local copy (the document formats read the server).
    if (!m_receipt->isChecked() && !sellingOffline()) {
        SalesDocumentWindow::printDocument();
        return;
    }
    if (m_approving)
        return;  // the till's receipt follows the approval, in the receipt job
    QString problem;
    const QByteArray bytes = receiptBytes(&problem);
    // Empty bytes mean that no receipt could be built; the reason is then in problem.
    if (bytes.isEmpty()) {
        Prompt::error(problem);
        return;
    }
    sendToReceiptPort(bytes, [](bool ok, const QString &error) {
        if (ok)
            Prompt::plain(u"打印成功"_s);
        else
            Prompt::error(error);
    });
}

QByteArray Txsd::receiptBytes(QString *problem) {
    // The grid reports -1 when no line is current, and the printer is then given row 0. The extras
    // are read for each receipt, so a changed shop name or another operator shows on the next one.
    return ReceiptPrinter::receipt(
        header(), DocumentStore::linesOf(*lines()), problem, std::max(0, grid()->currentRow()),
        TillPrinter::receiptOptions(m_till, TillPrinter::currentExtras(goodsDb())));
}

void Txsd::sendToReceiptPort(const QByteArray &bytes,
                             std::function<void(bool, const QString &)> done) {
    // A printer that does not answer holds up nothing: the bytes go out on the job's thread and
    // the outcome is told once it is known.
    ReceiptJob *job = ReceiptJob::start(bytes, m_till.port, this);
    // Counted from the start to the finished signal; receiptJobRunning() reports from this number.
    ++m_receiptJobs;
    connect(job, &ReceiptJob::finished, this,
            [this, done = std::move(done)](bool ok, const QString &error) {
                // Lowered before done() runs, because done() may open a message box while the job
                // itself is already over. This window is the connection's context, so the callback
                // is dropped once the window is gone.
                --m_receiptJobs;
                done(ok, error);
            });
}

void Txsd::receiptFormatTicked() {
    // The layout of the till's paper width.
    if (!ReceiptPrinter::checkLayout(TillPrinter::layoutPath(m_till)))
        m_receipt->setChecked(false);
}

void Txsd::writePrintOptions() {
    // Starting from the stored options leaves whatever is not set below as it was.
    PrintOptions options = PrintOptions::read();
    options.noPreview = noPreviewBox()->isChecked();
    options.printOnApprove = printOnApproveBox()->isChecked();
    options.receipt = m_receipt->isChecked();
    options.write(true);
}

void Txsd::onNewDocument() {
    SalesDocumentWindow::onNewDocument();
    updateDisplay();
}

void Txsd::afterLoad() {
    SalesDocumentWindow::afterLoad();
    updateDisplay();
}

void Txsd::updateDisplay() {
    // A call before m_display exists, or with the figures switched off, does nothing.
    // reloadTillSettings() calls again after a change, so figures that are switched on are filled
    // at once.
    if (!m_display || !m_till.bigDisplay)
        return;
    const auto figure = [this](const QString &column) {
        // No loaded sale and a blank column both read as 0.00, so the amounts of the sale before
        // do not stay on the display.
        const QVariant v = isLoaded() ? headerValue(column) : QVariant();
        return blank(v) ? u"0.00"_s : amountText(headerNumber(column));
    };
    m_showDue->setText(u"应收 "_s + figure(u"ZJE"_s));
    m_showPaid->setText(u"实收 "_s + figure(u"SS"_s));
    m_showChange->setText(u"找零 "_s + figure(u"ZL"_s));
}

// --- the counter's quick selection -------------------------------------------------------------

bool Txsd::scan() {
    return quickSelect();
}

bool Txsd::retryAfterReadFailure(const DbError &e) {
    // True only when the offline till has taken over, so that there is a local copy to read from
    // on the retry.
    return goOffline(e);
}

void Txsd::toggleQuantity() {
    QLineEdit *quick = quickBox();
    DataGrid *lineGrid = grid();
    if (!quick || !lineGrid)
        return;
    QWidget *focus = focusWidget();
    // From the quick box the key leads to the quantity of the current line, or of the last line
    // when no valid one is current: with three lines and row -1, row 2 is taken. Without lines
    // nothing happens.
    if (focus == quick) {
        if (lines()->rowCount() == 0 || !lineGrid->isEnabled())
            return;
        int row = lineGrid->currentRow();
        if (row < 0 || row >= lines()->rowCount())
            row = lines()->rowCount() - 1;
        lineGrid->setCurrentCell(row, u"SL"_s);
        lineGrid->setFocus(Qt::TabFocusReason);
        return;
    }
    // An open cell editor is a child of the grid, so the way back also works from inside a cell.
    if (focus && (focus == lineGrid || lineGrid->isAncestorOf(focus)) && quick->isEnabled()) {
        // Qt's line edit selects its text when the focus comes by tab, so the next entry replaces
        // what was there.
        quick->setFocus(Qt::TabFocusReason);
        linePosted();
    }
}

bool Txsd::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && (watched == quickBox() || watched == grid())) {
        // The comparison includes the modifiers: with F4 as the quantity key, Ctrl+F4 goes on to
        // the base. An empty key sequence switches the test off.
        auto *key = static_cast<QKeyEvent *>(event);
        // The quantity key where no shortcut took it (the grid's own keys come first).
        if (!m_quantityKey->key().isEmpty() &&
            QKeySequence(key->keyCombination()) == m_quantityKey->key()) {
            toggleQuantity();
            return true;
        }
    }
    return SalesDocumentWindow::eventFilter(watched, event);
}

// --- approval, drawer, settings ----------------------------------------------------------------

void Txsd::approveClicked() {
    // A sale begun offline is finished offline, even if the server is back by now.
    if (sellingOffline()) {
        approveOffline();
        return;
    }
    if (m_till.askWalkInDebt) {
        // A check that could not be made stops the approval just as the answer no does. The cursor
        // then goes to the cash box, where the payment can be entered.
        const Result<bool> debt = document()->leavesWalkInDebt();
        showOutcome(debt.failure());
        if (!debt || (*debt && !Prompt::yes(u"未收款，是否记入客户欠款？"_s))) {
            if (QLineEdit *box = cashBox())
                box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Remembered because the sale may already be approved when the button is pressed. The receipt
    // and the drawer belong only to a change from not approved to approved.
    const bool wasApproved = isApproved();
    // Set around approveDocument(), so that a print started by it in the receipt format returns
    // early from printDocument(). Without the flag the same receipt could come out twice.
    m_approving = true;
    approveDocument();
    m_approving = false;
    // The document reports a lost server as a failed approval: the cashier approves the sale
    // again, offline.
    if (!wasApproved && !isApproved() && m_offline->isAvailable() && !HandOver::reachable(db()))
        goOffline(DbError(u"服务器连接中断"_s, {}, true));
    // This is also the way out after goOffline(): the sale is still unapproved and waits for the
    // next click.
    if (wasApproved || !isApproved())
        return;
    sendReceiptAndDrawer();
}

void Txsd::sendReceiptAndDrawer() {
    // The sale is booked; its receipt and the drawer's pulse go out in one job, and only a
    // failure speaks.
    QByteArray bytes;
    bool receipt = false;
    // Both the box in this window and the till's setting are needed. A receipt that cannot be
    // built is reported and left out, and the drawer's pulse can still follow.
    if (m_receipt->isChecked() && m_till.receiptOnApproval) {
        QString problem;
        bytes = receiptBytes(&problem);
        receipt = !bytes.isEmpty();
        if (!receipt)
            Prompt::error(problem);
    }
    // The drawer opens for money received: a missing payment counts as 0, and a sale with a
    // payment of 0 leaves it shut.
    const bool drawer = m_till.drawer && paymentValue().value_or(0) > 0;
    if (drawer)
        bytes += TillPrinter::drawerPulse();
    // With neither a receipt nor a pulse, no job is started.
    if (bytes.isEmpty())
        return;
    // The two flags are captured by value, since the callback runs after this method has returned.
    // They choose the message: both failed, the receipt alone or the drawer alone.
    sendToReceiptPort(bytes, [receipt, drawer](bool ok, const QString &error) {
        if (ok)
            return;
        const QString what = receipt && drawer ? u"小票没有打印，钱箱没有打开："_s
                             : receipt         ? u"小票没有打印："_s
                                               : u"钱箱没有打开："_s;
        Prompt::warning(what + error);
    });
}

bool Txsd::receiptJobRunning() const {
    return m_receiptJobs > 0;
}

bool Txsd::openDrawer() {
    if (!allowed(db(), Rights::Other::OpenDrawer))
        return false;
    sendToReceiptPort(TillPrinter::drawerPulse(), [](bool ok, const QString &error) {
        if (!ok)
            Prompt::warning(u"钱箱没有打开："_s + error);
    });
    // True says that the pulse was handed to a job, not that the drawer opened; a failure is told
    // later by the callback.
    return true;
}

void Txsd::openTillSettings() {
    if (!allowed(db(), Rights::Other::TillSettings))
        return;
    Tsysz dialog(db(), this);
    dialog.exec();
    // Read again however the dialog was closed: saved settings apply at once, and leaving without
    // saving simply gives the stored ones again.
    reloadTillSettings();
}

// --- held sales ----------------------------------------------------------------------------------

bool Txsd::holdSale() {
    // The F8 key and the button both come here, so the conditions are tested again. Without an
    // open, unapproved sale the call ends without a message.
    if (!m_till.heldSales || !isLoaded() || isApproved())
        return false;
    if (sellingOffline()) {
        showFailure(u"离线销售时不能挂单。"_s);
        return false;
    }
    const Outcome checked = document()->checks(LineDocument::CheckPurpose::Save);
    if (!checked.ok) {
        showOutcome(checked);
        return false;
    }
    if (!saveDocument())
        return false;
    // The number is noted only after a successful save, and before newDocument() puts another sale
    // in the window.
    HeldSales::add(documentNumber());
    newDocument();
    return true;
}

bool Txsd::recallSale(const QString &id) {
    // A changed, unapproved sale with lines would be lost by the switch, so it has to be held or
    // approved first. A sale without lines or without changes gives way silently.
    if (isLoaded() && !isApproved() && isModified() && document()->filledLineCount() > 0) {
        showFailure(u"当前销售还没有完成，请先挂单或审核。"_s);
        return false;
    }
    // No changed lines of an unapproved sale are open at this point, so the mark is cleared before
    // the other number is set.
    setModified(false);
    HeldSales::remove(id);
    setDocumentNumber(id);
    if (QLineEdit *quick = quickBox(); quick && quick->isEnabled())
        quick->setFocus(Qt::OtherFocusReason);
    // Success is judged by what the window holds afterwards: the wanted sale must be loaded under
    // its own number.
    return isLoaded() && documentNumber() == id;
}

void Txsd::openHeldSales() {
    if (!m_till.heldSales)
        return;
    QList<HeldSale> held;
    try {
        held = HeldSales::list(db());
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "xsd 取单" << e.message();
        showFailure(withReason(u"读取失败！"_s, e.message()));
        return;
    }
    if (held.isEmpty()) {
        showFailure(u"没有挂起的销售单。"_s);
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(u"Tqd"_s);
    dialog.setWindowTitle(u"取单"_s);
    auto *layout = new QVBoxLayout(&dialog);
    QTableWidget *table = saleList(&dialog, u"QDLB"_s,
                                   {u"单号"_s, u"挂单时间"_s, u"客户"_s, u"金额"_s}, held.size());
    for (int r = 0; r < held.size(); ++r) {
        const HeldSale &h = held[r];
        table->setItem(r, 0, new QTableWidgetItem(h.id));
        table->setItem(r, 1, new QTableWidgetItem(h.held.toString(u"yyyy-MM-dd hh:mm:ss"_s)));
        table->setItem(r, 2, new QTableWidgetItem(h.customer));
        table->setItem(r, 3, amountItem(h.amount));
    }
    table->resizeColumnsToContents();
    // The last entry is selected beforehand, so pressing Enter at once recalls it; with three
    // sales that is row 2. The list cannot be empty here, as that case has returned above.
    table->selectRow(int(held.size()) - 1);
    layout->addWidget(table);
    auto *hint = new QLabel(u"回车或双击取回所选的销售单，Esc 关闭"_s, &dialog);
    layout->addWidget(hint);
    connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    // Enter in the list chooses the selected sale: a key of the list itself, which a shortcut is
    // not (it waits for its window to be the active one).
    table->installEventFilter(new EnterAccepts(&dialog));
    dialog.resize(table->horizontalHeader()->length() + 40, 320);
    table->setFocus();
    if (dialog.exec() != QDialog::Accepted || table->currentRow() < 0)
        return;
    // Row r was filled from held[r] and the table is not sorted, so the row serves as the index
    // into the list.
    recallSale(held[table->currentRow()].id);
}

// --- selling while the server is out of reach -------------------------------------------------

void Txsd::makeOfflineTill() {
    OfflineTill::Options options;
    options.enabled = m_till.offlineSelling;
    options.series = m_till.offlineSeries;
    options.refreshMinutes = m_till.refreshMinutes;
    std::shared_ptr<OfflineTill> till = OfflineTill::shared(db(), options);
    // The same till came back, so its signals are already connected; connecting them again would
    // run the handlers twice for each signal.
    if (till == m_offline)
        return;
    if (m_offline)
        disconnect(m_offline.get(), nullptr, this, nullptr);
    // The window holds a share in the till. Its share in the old one ends here, after the old
    // signals to this window have been cut.
    m_offline = std::move(till);
    connect(m_offline.get(), &OfflineTill::waitingChanged, this, &Txsd::updateOfflineMark);
    connect(m_offline.get(), &OfflineTill::offlineChanged, this, [this](bool offline) {
        updateOfflineMark();
        // Back online between two sales: the next one is made on the server.
        if (!offline && isLoaded() && document()->number() == u"X" &&
            (isApproved() || document()->filledLineCount() == 0))
            newDocument();
    });
    updateOfflineMark();
}

// Two cases count as offline: the offline till reports it, or the sale in the window has the
// number X and the local copy is open. The second keeps such a sale on the local copy after the
// server has come back, instead of changing its source halfway.
bool Txsd::sellingOffline() const {
    return m_offline && (m_offline->isOffline() || (isLoaded() && document()->number() == u"X" &&
                                                    m_offline->copy().isOpen()));
}

Database *Txsd::articleSource() {
    // The copy belongs to m_offline; the caller gets a pointer to it without owning it.
    return sellingOffline() ? &m_offline->copy() : nullptr;
}

bool Txsd::goOffline(const DbError &e) {
    // takeOver() judges the error. If it declines, nothing is said here and the false result
    // leaves the failure to the caller.
    if (!m_offline || !m_offline->takeOver(e))
        return false;
    Prompt::warning(u"服务器连接中断，已转为离线销售"_s);
    updateOfflineMark();
    return true;
}

void Txsd::partyCodeEntered() {
    QLineEdit *code = partyCodeBox();
    if (!sellingOffline() || !code) {
        SalesDocumentWindow::partyCodeEntered();
        return;
    }
    if (code->text().trimmed().isEmpty())
        return;
    // Offline the customer is set by the offline till, not by the base window. If the code is not
    // accepted, the reason is shown and the cursor returns to the box.
    const Outcome o = m_offline->setCustomer(*document(), code->text());
    showOutcome(o);
    if (!o.ok)
        code->setFocus();
}

void Txsd::updateOfflineMark() {
    if (!m_offlineMark)
        return;
    // The mark is shown while offline, even with 0 waiting, and online for as long as something
    // waits: online with 2 waiting it shows the second text, online with 0 it is hidden.
    const bool offline = m_offline && m_offline->isOffline();
    const int waiting = m_offline ? m_offline->lastWaitingCount() : 0;
    if (offline)
        m_offlineMark->setText(u"离线 待上传 %1 笔"_s.arg(waiting));
    else
        m_offlineMark->setText(u"离线销售 %1 笔未上传"_s.arg(waiting));
    m_offlineMark->setVisible(offline || waiting > 0);
}

void Txsd::newSale() {
    // Stricter than sellingOffline() alone: once the server is back the next sale is made there,
    // even if the one in the window still has the number X. The first test also keeps a missing
    // m_offline from being used.
    if (!sellingOffline() || !m_offline->isOffline()) {
        newDocument();
        return;
    }
    if (isLoaded() && !isApproved() && document()->filledLineCount() > 0 &&
        !Prompt::yes(u"当前销售还没有审核，是否放弃？"_s))
        return;
    // The order matters: afterLoad() updates the large figures from the document, so it has to
    // follow startSale(), which sets the new sale up.
    onNewDocument();
    showOutcome(m_offline->startSale(*document()));
    afterLoad();
    if (QLineEdit *quick = quickBox(); quick && quick->isEnabled())
        quick->setFocus(Qt::OtherFocusReason);
}

void Txsd::approveOffline() {
    // A failed approval ends here, so no receipt and no pulse go out for a sale that the outbox
    // did not take.
    const Outcome o = m_offline->approve(*document());
    showOutcome(o);
    if (!o.ok)
        return;
    // The outbox holds the sale: now the receipt and the drawer, as online.
    sendReceiptAndDrawer();
    updateDisplay();
}

void Txsd::openOfflineSales() {
    if (!m_offline)
        return;
    QList<OfflineSale> sales;
    try {
        // One list for the table: the waiting sales first, then the refused ones. If either read
        // fails, no dialog opens.
        sales = m_offline->outbox().waiting() + m_offline->refusedSales();
    } catch (const DbError &e) {
        qCWarning(lcDocuments).noquote() << "xsd 离线销售" << e.message();
        showFailure(withReason(u"读取失败！"_s, e.message()));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(u"Tlxxs"_s);
    dialog.setWindowTitle(u"离线销售"_s);
    auto *layout = new QVBoxLayout(&dialog);
    QTableWidget *table =
        saleList(&dialog, u"LXLB"_s, {u"单号"_s, u"销售时间"_s, u"金额"_s, u"服务器拒收原因"_s},
                 sales.size());
    for (int r = 0; r < sales.size(); ++r) {
        // Row r shows sales[r]; the retry button finds its sale again through this order.
        const OfflineSale &sale = sales[r];
        table->setItem(r, 0, new QTableWidgetItem(sale.number));
        table->setItem(r, 1, new QTableWidgetItem(sale.made.toString(u"yyyy-MM-dd hh:mm:ss"_s)));
        table->setItem(r, 2, amountItem(sale.header.value(u"ZJE"_s).toDouble()));
        table->setItem(r, 3, new QTableWidgetItem(sale.isRefused() ? sale.reason : u"等待上传"_s));
    }
    table->resizeColumnsToContents();
    layout->addWidget(table);
    layout->addWidget(new QLabel(
        u"被拒收的销售请先修正基础资料（例如恢复已删除的商品），再重新上传。"_s, &dialog));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *retry = new QPushButton(u"重新上传"_s, &dialog);
    retry->setObjectName(u"CXSC"_s);
    auto *close = new QPushButton(u"关闭"_s, &dialog);
    close->setObjectName(u"GB"_s);
    buttons->addWidget(retry);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The lambda refers to local variables, which holds because the button can be clicked only
    // while exec() below is running. A waiting sale is passed over, since only a refused one can
    // be sent again.
    connect(retry, &QPushButton::clicked, &dialog, [&] {
        const int row = table->currentRow();
        if (row < 0 || row >= sales.size() || !sales[row].isRefused())
            return;
        try {
            m_offline->retry(sales[row].saleId);
        } catch (const DbError &e) {
            qCWarning(lcDocuments).noquote() << "xsd 重新上传" << e.message();
            showFailure(withReason(u"重新上传失败！"_s, e.message()));
            return;
        }
        // The list is not read again while the dialog is open, so the cell and the local entry are
        // changed here to match.
        table->item(row, 3)->setText(u"等待上传"_s);
        sales[row].reason.clear();
    });
    dialog.resize(640, 320);
    dialog.exec();
}

}  // namespace qimora
