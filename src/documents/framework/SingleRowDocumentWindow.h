#pragma once

// SingleRowDocumentWindow: the window base of the four single-row documents (TSRD, TZCD, TCZD,
// TDXJFD), bound to a widget-free SingleRowDocument (see Document.h).
//
// How a kind window is built on it
// --------------------------------
// 1. Derive, pass the kind code and call build() at the end of the constructor:
//        TCZD(QWidget *p) : SingleRowDocumentWindow(u"czd"_s, p) { build(); }
//    build() creates the shared controls with their objectNames: SpeedButton1 "新增[&A]",
//    SpeedButton2 "保存[&S]", SpeedButton6 "删除[&D]", SpeedButton3 "退出[&E]",
//    SpeedButton4 "设计[&J]", SpeedButton5 "打印[&P]" (hidden where the kind hides them), the
//    number box Edit_ID ("单号："), the date RQ ("日期："), the remark DBMemo1 ("备注："; the
//    width of the BZ column) and, on kinds with approval, BitBtn1 "审核通过" and BitBtn2
//    "取消审核" (disabled until a document is loaded).
// 2. addFields(grid, row) adds the kind's own controls (item, customer, amount, balance) below
//    the date; bind each to its header column with bindHeader(column, widget, money,
//    marksModified): edits go into the document, the document's values show in the control,
//    and leaving a marking control with text sets the unsaved-changes flag.
// 3. Party checks, saving, deleting, approving and the closing question are the document's;
//    the window shows their outcomes. printDocument() and designClicked() are hooks (default:
//    PrintService with the kind's print code); createDocument() gives a kind its own document.
//    Money boxes show a negative amount in red. On the customer-code kinds, leaving the box
//    bound to the party column looks the code up (partyCodeEntered(), then partyChosen()).
//    lockedWhenApproved() are disabled while the loaded document is approved. Ctrl with the
//    keypad 0 opens the main window's stock detail (BB_KCMX).
// 4. The window's class name is the kind's windowClass (pick lists deliver by it).
//
// The same objectName, another action
// -----------------------------------
// The given names of the two document screens were chosen screen by screen, so one name does
// not always mean one action in both bases (tests and scripts find the controls by them, so
// they stay as given):
//
//   objectName     LineDocumentWindow             SingleRowDocumentWindow
//   SpeedButton1   保存[&S]                       新增[&A]
//   SpeedButton2   新增[&A]                       保存[&S]
//   SpeedButton3   删除[&D]                       退出[&E]
//   SpeedButton4   设计[&J]                       设计[&J]
//   SpeedButton5   退出[&E]                       打印[&P]
//   SpeedButton6   打印[&P]                       删除[&D]
//   BitBtn1        "选 择" (the quick selection)  审核通过
//   BitBtn2        "生 成" (Tpdd)                 取消审核
//   approval       BitBtn_sh / BitBtn_fsh          BitBtn1 / BitBtn2
//   number, date   Edit_id, DBDateTimeEditEh2     Edit_ID, RQ
//
// DBMemo1 is the remark in both. Within the line base, CheckBox3 is the kind's own box:
// "含库存为零商品" on the stock-take (Tpdd), "使用预存款抵扣欠款" on the receipt (Tskd).

#include "documents/framework/DocumentWindow.h"
#include "documents/framework/SingleRowDocument.h"

#include <QHash>
#include <QPointer>

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QVBoxLayout;

namespace qimora {

class SingleRowDocumentWindow : public DocumentWindow {
    Q_OBJECT

public:
    ~SingleRowDocumentWindow() override;
    Q_DISABLE_COPY_MOVE(SingleRowDocumentWindow)

    SingleRowDocument *document() const { return m_doc; }

    QString documentNumber() const;
    // Setting the number loads that document (empty: nothing loaded).
    void setDocumentNumber(const QString &id);
    bool isModified() const { return m_doc->isModified(); }

    void newDocument();
    void saveClicked();
    void deleteClicked();
    void approveDocument();
    void unapproveDocument();
    virtual void printDocument();
    virtual void designClicked();

protected:
    SingleRowDocumentWindow(const QString &kindCode, QWidget *parent = nullptr);

    void build();
    // The kind's own controls; row is the first free row of the 2-column field grid.
    virtual void addFields(QGridLayout *grid, int row) {
        Q_UNUSED(grid)
        Q_UNUSED(row)
    }
    // Whether the recharge and points screens hide 设计 and 打印.
    virtual bool hidePrinting() const { return kind().printCode != kind().code; }
    // After a load, a new document or a close (the window refreshes what it shows itself).
    virtual void afterLoad() {}
    // The kind's document (default a plain SingleRowDocument); called once by build().
    virtual SingleRowDocument *createDocument();
    // Leaving the party code box of a customer-code kind (default: the document's look-up; an
    // unknown code is emptied with its message and keeps the focus).
    virtual void partyCodeEntered();
    // After a customer was found by code (party.code empty: none).
    virtual void partyChosen(const DocumentParty &party) { Q_UNUSED(party) }

    // Binds a QLineEdit or QDateEdit to a header column (see the header comment).
    void bindHeader(const QString &column, QWidget *widget, bool money = false,
                    bool marksModified = false);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void refreshBound(const QString &column);
    void refreshAll();
    void collectHeader();
    void applyApprovalState(bool approved);

    SingleRowDocument *m_doc = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QLineEdit *m_number = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_remark = nullptr;
    QHash<QString, QPointer<QWidget>> m_bound;
    QHash<QString, bool> m_money;
    QString m_writing;
    bool m_loading = false;
    bool m_built = false;
};

}  // namespace qimora
