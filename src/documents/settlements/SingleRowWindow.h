#pragma once

#include "core/DocumentKinds.h"
#include "documents/framework/SingleRowDocument.h"
#include "ui/PickList.h"

#include <QVariantMap>
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qimora {

class Database;

// The base of the four single-row document windows: other income TSRD and expense TZCD (an item
// and an amount), stored-value recharge TCZD and points redemption TDXJFD (a customer and an
// amount, with approval), bound to a widget-free SingleRowDocument (MemberAccountDocument for
// czd and djf, whose approval saves the row and moves the balance or the points as one unit).
// The window shows the document's row in its controls, writes them back before each step and
// shows each outcome.
//
// Controls: SpeedButton1 "新增[&A]", SpeedButton2 "保存[&S]", SpeedButton6 "删除[&D]",
// SpeedButton4 "设计[&J]", SpeedButton5 "打印[&P]" (both hidden on czd and djf), SpeedButton3
// "退出[&E]"; Edit_ID, RQ, the party box (SRD_XM / ZCD_XM, or KHBM with the name KHMC and the
// balance TYE) with its "..." xmxz, the amount SRD_JE / ZCD_JE, DBMemo1; BitBtn1 "审核通过" and
// BitBtn2 "取消审核" on the kinds with approval.
class SingleRowWindow : public QWidget, public PickReceiver {
    Q_OBJECT

public:
    ~SingleRowWindow() override;
    Q_DISABLE_COPY_MOVE(SingleRowWindow)

    const DocumentKind &kind() const { return m_kind; }
    Database &db() const;
    SingleRowDocument *document() const { return m_doc; }

    QString documentNumber() const;
    // Setting the number loads that document (empty: nothing loaded).
    void setDocumentNumber(const QString &id);
    bool isLoaded() const { return m_doc->isLoaded(); }
    bool isModified() const { return m_doc->isModified(); }
    bool isApproved() const { return m_doc->isApproved(); }

    void newDocument();     // 新增
    void saveClicked();     // 保存
    void deleteClicked();   // 删除
    void printClicked();    // 打印
    void designClicked();   // 设计
    void approveClicked();  // 审核通过
    void unapproveClicked();
    // Leaving the customer code box: look the code up.
    void customerCodeEntered();

    // Txz_xm: the item name into the item box; Txzkh: code, name and balance (or points).
    void receivePick(const QString &listName, const QVariantMap &row) override;

protected:
    SingleRowWindow(const QString &kindCode, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool hasCustomer() const { return m_kind.party == PartyKind::CustomerCode; }
    QString amountColumn() const;
    QString balanceColumn() const;  // zhye / syjf
    void load(const QString &id);
    // The document's row into the controls (an empty screen when nothing is loaded).
    void showDocument();
    // The controls into the document's row.
    void collect();
    void showAmountColour();
    void refreshApprovalButtons();
    void openPick();
    void openStockDetail();

    const DocumentKind &m_kind;
    SingleRowDocument *m_doc = nullptr;
    QLineEdit *m_number = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_party = nullptr;  // the item box or the customer code box
    QToolButton *m_pick = nullptr;
    QLineEdit *m_name = nullptr;     // KHMC
    QLineEdit *m_balance = nullptr;  // TYE
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_remark = nullptr;
    QPushButton *m_approve = nullptr;
    QPushButton *m_unapprove = nullptr;
    bool m_loading = false;
};

}  // namespace qimora
