#pragma once

#include "documents/sales/SalesDocumentWindow.h"
#include "documents/sales/TillSettings.h"

#include <functional>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QShortcut;
class QToolButton;

namespace qimora {

class DbError;
class OfflineTill;
class ReceiptJob;

// 销售出库单: the cashier's window. Lines at the customer's price level and discount, the cash
// received with change or debt, the points of the sale, the receipt printer.
//
// At the counter (the till's settings, TillSettings): the quick selection reads "数量*条码" as a
// quantity and shop-scale labels as weight or amount, may add a repeated scan to the last line,
// leaves a text it could not use selected for the next scan; a key moves between it and the
// current line's quantity; approving the walk-in customer's sale with nothing received asks
// before it becomes a debt; a sale with cash opens the drawer; 应收, 实收 and 找零 are shown large.
//
// On a server the counter goes on selling while the server is out of reach (OfflineTill holds
// the rules): the first statement that cannot reach it turns the till offline ("服务器连接中断，
// 已转为离线销售", once), the 离线 mark shows the sales waiting, scans read the local copy, the
// approval writes the sale into the outbox before the receipt prints, cash only. The sale begun
// offline is finished offline even when the server comes back meanwhile. Every sales window of
// the program sells through the same offline till and shows the same mark.
class Txsd final : public SalesDocumentWindow {
    Q_OBJECT

public:
    explicit Txsd(QWidget *parent = nullptr);
    ~Txsd() override;
    Q_DISABLE_COPY_MOVE(Txsd)

    // Button1 "双倍积分" / Button2 "取消双倍".
    void doublePoints();
    void halvePoints();

    // The quick selection at the counter (BitBtn1, Enter in TXMXZ) with the text of TXMXZ and
    // the till's rules. Returns whether a line was added or changed.
    bool scan();
    // 审核通过 from the button: asks first when the walk-in customer's sale has nothing received.
    // Once approved, the receipt (使用小票打印格式 ticked and the till's 审核通过后打印小票) and
    // the drawer's pulse (a sale with cash) go to the receipt port in one ReceiptJob; a failure
    // says so in one message.
    void approveClicked();
    // Whether the receipt job of the last approval is still sending.
    bool receiptJobRunning() const;
    // "开钱箱": the drawer pulse to the receipt printer, in a receipt job (a failure says so
    // once it is known). false without the right.
    bool openDrawer();
    // "收银设置": the till settings window; the settings are read again when it closes.
    void openTillSettings();
    // 挂单 (F8): saves the sale unapproved, marks it held at this till and starts a new one.
    bool holdSale();
    // 取单 (F9): the list of this till's held sales; the chosen one is loaded again.
    void openHeldSales();
    // Loads a held sale (no longer held); refused while the current sale has unsaved lines.
    bool recallSale(const QString &id);
    const TillSettings &tillSettings() const { return m_till; }
    void reloadTillSettings();

    OfflineTill *offlineTill() const { return m_offline.get(); }
    // The sale on screen is sold offline: the till is offline, or the sale was begun offline.
    bool sellingOffline() const;
    // 新增 at the counter: offline a new sale on the local copy.
    void newSale();
    // The outbox's sales (waiting and refused, with the reason), a refused one sent again.
    void openOfflineSales();

protected:
    void addBottomControls(FlowLayout *row) override;
    void pointsShown() override;
    void showTerms(const CustomerTerms &terms) override;
    void printDocument() override;
    void writePrintOptions() override;
    void onNewDocument() override;
    void afterLoad() override;
    // Offline the customer's terms come from the local copy.
    void partyCodeEntered() override;
    // Offline the goods lists read the local copy.
    Database *articleSource() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool retryAfterReadFailure(const DbError &e) override;

private:
    void receiptFormatTicked();
    void toggleQuantity();
    void updateDisplay();
    // A statement failed with e: offline when the server cannot be reached (said once).
    bool goOffline(const DbError &e);
    void approveOffline();
    // After an approval (online or into the outbox): the receipt and the drawer in one job.
    void sendReceiptAndDrawer();
    // The till's receipt of the sale on screen; empty when its layout cannot print (problem).
    QByteArray receiptBytes(QString *problem);
    // Bytes to the receipt port in a ReceiptJob; done(ok, error) once they went out or failed.
    void sendToReceiptPort(const QByteArray &bytes,
                           std::function<void(bool, const QString &)> done);
    void makeOfflineTill();
    void updateOfflineMark();

    TillSettings m_till;
    bool m_approving = false;        // approving: the receipt waits for the approval, then the job
    int m_receiptJobs = 0;           // receipt jobs still sending
    QLineEdit *m_balance = nullptr;  // E_zhye
    QLineEdit *m_debt = nullptr;     // E_zhqk
    QPushButton *m_double = nullptr;
    QPushButton *m_halve = nullptr;
    QCheckBox *m_receipt = nullptr;  // CheckBox_XP
    QToolButton *m_drawerButton = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QToolButton *m_holdButton = nullptr;
    QToolButton *m_recallButton = nullptr;
    QShortcut *m_holdKey = nullptr;
    QShortcut *m_recallKey = nullptr;
    QShortcut *m_quantityKey = nullptr;
    QFrame *m_display = nullptr;
    QLabel *m_showDue = nullptr;
    QLabel *m_showPaid = nullptr;
    QLabel *m_showChange = nullptr;
    std::shared_ptr<OfflineTill> m_offline;  // the program's, shared with every sales window
    QToolButton *m_offlineMark = nullptr;    // LXBZ
};

}  // namespace qimora
