#pragma once

// LineDocumentWindow: the base of the seven line document windows (Txsd, Txtd, Trkd, Tthd, Tpdd,
// and the settlements' line kinds).
//
// How a kind window is built on it
// --------------------------------
// 1. Derive and pass the kind code to the constructor:
//        Trkd(QWidget *p) : LineDocumentWindow(u"rkd"_s, p) { build(); }
//    Call build() at the end of the derived constructor (virtual hooks are not
//    virtual inside the base constructor). build() creates every shared control with its
//    objectName: tool bar SpeedButton2/1/3/4/6/5, header Edit_id, DBDateTimeEditEh2, KHBM, khxz,
//    KHMC (kinds with a party), JBR, zdr, DBMemo1, quick selection TXMXZ / BitBtn1,
//    DBNavigator1, grid DBGridEh1 (kinds with goods lines), CheckBox1, CheckBox2, BitBtn_sh,
//    BitBtn_fsh.
// 2. Everything that differs comes from the kind's row of DocumentKinds (tables, party, default
//    party, checks, messages, payment column, stock condition, print code) and from these hooks:
//      partyLabel()           "供货商：" / "客    户："
//      createLineModel()      the lines' model (the stock-take: counted quantity in red)
//      lineColumns()          the grid's columns (defaults per line rule)
//      setupFooter()          "合 计：" and the footer sums (default SL and JE)
//      addHeaderControls()    extra header controls (price level ComboBox1, BitBtn2 "生 成")
//      addBottomControls()    payment boxes and the like (bind them with bindHeader())
//      lineContext()          price level and customer discount for new sales lines
//      fillLine()             the article code rule (default LineArithmetic::fillFromArticle)
//      lineValueEdited()      the line arithmetic (default LineArithmetic::apply)
//      afterLinePosted()      header totals from the footer (default ZJE/ZSL, then
//                             updatePaymentFields())
//      updatePaymentFields()  QK from ZJE and the payment column (default)
//      onNewDocument(), afterLoad(), afterApprovalStateRefreshed()
//      checksPass()           the kind's checks (default from the kind's CheckRule)
//      approvalStatements(), unapprovalStatements()  (default Posting::approve/unapprove)
//      saveBeforeUnapprove()  (stock-take: true)
//      lockedWhenApproved()   the controls approval disables
//      partyCodeEntered()     leaving KHBM (default: look the code up in the party table)
//      partyChosen()          after a party was set by code or pick (sales: customer terms)
//      openPartyPick()        the "..." button (default: Txzghs / Txzkh with the kind's tag)
//      printDocument()        print (default: PrintService with the kind's print code)
// 3. Header values live in header() (upper-case column names); controls bound with
//    bindHeader(column, widget) show them and write back into it. Lines live in lines(), a
//    RowSetModel shown by grid(); DocumentStore writes both in one transaction.
// 4. The approval runs through ApprovalRunner: SH and the statements in one transaction, the
//    stored SH re-read inside it, everything rolled back on failure.
// 5. Register the window with WindowCatalog::addChild(kind.actionName, ...). The goods pick
//    lists TXZSP and Txspx deliver to the window whose class name is the kind's windowClass
//    (PickReceiver::receivePick), so the class name must be the kind's ("Trkd").

#include "core/DocumentKinds.h"
#include "core/LineArithmetic.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/DocumentStore.h"
#include "documents/framework/Posting.h"
#include "ui/PickList.h"
#include "data/RowSetModel.h"

#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qimora {

class Database;
class DataGrid;
class DBNavigator;

class LineDocumentWindow : public QWidget, public PickReceiver {
    Q_OBJECT

public:
    ~LineDocumentWindow() override;
    Q_DISABLE_COPY_MOVE(LineDocumentWindow)

    const DocumentKind &kind() const { return m_kind; }
    Database &db() const;
    QSize sizeHint() const override;

    // --- document ---------------------------------------------------------------------------
    // The number in Edit_id; setting it loads that document (empty: nothing loaded).
    QString documentNumber() const;
    void setDocumentNumber(const QString &id);
    bool isLoaded() const { return m_loaded; }
    // The unsaved-changes flag.
    bool isModified() const { return m_modified; }
    void setModified(bool on = true) { m_modified = on; }
    // The loaded approval state (SH of the loaded header is "T").
    bool isApproved() const;

    // Header values by upper-case column ("ZJE"), as the controls show them.
    QVariant headerValue(const QString &column) const;
    // Sets a header value and the control bound to it; marks the document changed unless quiet.
    void setHeaderValue(const QString &column, const QVariant &value, bool quiet = false);
    const QVariantMap &header() const { return m_header; }

    RowSetModel *lines() const { return m_lines; }
    DataGrid *grid() const { return m_grid; }

    // --- the life cycle (the tool bar and the approval buttons call these) ------------------
    void newDocument();           // 新增: MakeDocumentNumber, default party, JBR/ZDR
    void makeDocumentNumber();    // MakeDocumentNumber into Edit_id
    bool saveDocument();          // SaveDocument: true when written ("保存失败！" otherwise)
    void saveClicked();           // 保存: checks, SaveDocument, "保存成功！"
    void deleteClicked();         // 删除
    void printClicked();          // 打印: checks, SaveDocument, printDocument()
    void designClicked();         // 设计: the print formats of the kind's print code
    void approveDocument();       // 审核通过
    void unapproveDocument();     // 取消审核
    void refreshApprovalState();  // RefreshApprovalState
    void quickSelect();           // BitBtn1 / Enter in TXMXZ

    // --- goods lines -------------------------------------------------------------------------
    // Sets the article code of a line and runs the code rule (typed, picked or quick-selected).
    // A code that is no article removes the line with "您输入的编码不存！". Returns false then.
    bool setLineArticle(int row, const QString &code,
                        LineArithmetic::FillSource source = LineArithmetic::FillSource::CodeEntry);
    // A new line at the end (an empty line just added and not yet filled is reused).
    int newLine();
    // Header totals and payment after a line changed (Query_MXAfterPost).
    void linePosted();

    // --- what the pick lists write -----------------------------------------------------------
    // PickReceiver: "Txzghs" / "Txzkh" -> receivePartyPick(bm, mc); "TXZSP" -> receiveGoodsPick;
    // "Txspx" -> receiveMatchPick.
    void receivePick(const QString &listName, const QVariantMap &row) override;
    // Supplier / customer pick: code into KHBM, name into KHMC (no code lookup), partyChosen().
    virtual void receivePartyPick(const QString &code, const QString &name);
    // TXZSP: the chosen article replaces the article of the current line (a new line when the
    // document has none).
    void receiveGoodsPick(const QString &code);
    // Txspx: the chosen article becomes a new line; the quick selection box is emptied and
    // focused.
    void receiveMatchPick(const QString &code);
    // The caller tag this window gives the goods lists (its class name, "Trkd").
    QString goodsPickTag() const { return m_kind.windowClass; }

    // Messages of the life cycle (kept here so every kind shows them alike).
    static void showSuccess(const QString &text);  // OK only, no icon
    static void showFailure(const QString &text);  // information icon

protected:
    LineDocumentWindow(const QString &kindCode, QWidget *parent = nullptr);

    // Creates the controls; call at the end of the derived constructor.
    void build();

    // --- hooks ----------------------------------------------------------------------------------
    virtual QString partyLabel() const;
    // The model of the lines (created by build(); default a plain RowSetModel).
    virtual RowSetModel *createLineModel();
    virtual QList<RowSetColumn> lineColumns() const;
    virtual void setupFooter(DataGrid *grid);
    // Extra controls of the header grid; row is the first free row of its 6 columns.
    virtual void addHeaderControls(QGridLayout *grid, int row);
    // Controls of the bottom row, placed before the print check boxes.
    virtual void addBottomControls(QHBoxLayout *row);
    virtual LineArithmetic::LineContext lineContext() const;
    // The article code rule: fills row from the article (a bm_sp row).
    virtual void fillLine(int row, const QVariantMap &article, LineArithmetic::FillSource source);
    // The operator (or code) changed a line column.
    virtual void lineValueEdited(int row, const QString &field);
    virtual void afterLinePosted();
    virtual void updatePaymentFields();
    // Room for `chars` characters of sample text in an edit box (plus its frame).
    static int textWidth(const QWidget *w, int chars, QChar sample = u'0');
    virtual void onNewDocument() {}
    virtual void afterLoad() {}
    virtual void afterApprovalStateRefreshed() {}
    // After a delete closed the document and emptied the number box.
    virtual void afterDocumentClosed() {}
    enum class CheckPurpose { Save, Print, Approve };
    virtual bool checksPass(CheckPurpose purpose);
    virtual QList<PostingStatement> approvalStatements() const;
    virtual QList<PostingStatement> unapprovalStatements() const;
    virtual bool saveBeforeUnapprove() const { return false; }
    virtual QList<QWidget *> lockedWhenApproved() const;
    virtual void partyCodeEntered();
    virtual void partyChosen() {}
    virtual void openPartyPick();
    virtual void printDocument();
    // Whether 新增 puts the focus into the party code box (the purchase return: no).
    virtual bool focusPartyOnNew() const { return true; }
    // Writes the print check boxes to Default.ini when the window closes (sales: with gdxp).
    virtual void writePrintOptions();
    // The pick list of the "..." button of the party ("Txzghs" / "Txzkh").
    virtual QString partyPickList() const;

    // --- helpers for the kinds -------------------------------------------------------------
    // Shows the header value of column in widget (QLineEdit, QComboBox, QDateEdit) and writes
    // edits back; numbers are shown with "#0.00" when money is set.
    void bindHeader(const QString &column, QWidget *widget, bool money = false);
    QWidget *boundWidget(const QString &column) const { return m_bound.value(column); }
    // The payment value (the kind's payment column), nullopt when the box is empty.
    std::optional<double> paymentValue() const;
    double headerNumber(const QString &column) const;
    // A line value / setting a line value from code (fires no edit handler).
    QVariant lineValue(int row, const QString &field) const;
    void setLineValue(int row, const QString &field, const QVariant &value);
    // The line's values as a map and back (upper-case keys).
    QVariantMap lineMap(int row) const;
    void setLineMap(int row, const QVariantMap &values);
    // Runs the kind's line arithmetic for a changed column and writes the results.
    void recomputeLine(int row, const QString &changed);

    QVBoxLayout *mainLayout() const { return m_layout; }
    QLineEdit *partyCodeBox() const { return m_partyCode; }
    QLineEdit *partyNameBox() const { return m_partyName; }
    QLineEdit *quickBox() const { return m_quick; }
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *unapproveButton() const { return m_unapprove; }
    QCheckBox *noPreviewBox() const { return m_noPreview; }
    QCheckBox *printOnApproveBox() const { return m_printOnApprove; }
    DBNavigator *navigator() const { return m_navigator; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    DocumentStore m_store;

private:
    void loadDocument(const QString &id);
    // SaveDocument without its message; false when the save was rolled back.
    bool writeDocument();
    // The document in the window takes another number (its lines follow).
    void renumber(const QString &number);
    // Looks up a party code typed into KHBM that was not left yet.
    void commitPartyCode();
    void fillEmployees();
    void fillDefaultParty();
    void refreshBound(const QString &column);
    void applyApprovedLook(bool approved);
    void onLineEdited(int row, const QString &field);
    void onColumnEntered(const QString &field);
    void onColumnLeft(const QString &field);
    void onGridButton(const QString &field, int row);
    void openGoodsPick();
    void collectHeader();
    void closeWithoutAsking();

    const DocumentKind &m_kind;
    QVariantMap m_header;
    bool m_stored = false;  // the number's header was read from (or written to) the database
    RowSetModel *m_lines = nullptr;
    DataGrid *m_grid = nullptr;
    DBNavigator *m_navigator = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QLineEdit *m_number = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_partyCode = nullptr;
    QToolButton *m_partyPick = nullptr;
    QLineEdit *m_partyName = nullptr;
    QComboBox *m_employee = nullptr;
    QLineEdit *m_maker = nullptr;
    QLineEdit *m_remark = nullptr;
    QLineEdit *m_quick = nullptr;
    QPushButton *m_quickButton = nullptr;
    QCheckBox *m_noPreview = nullptr;
    QCheckBox *m_printOnApprove = nullptr;
    QPushButton *m_approve = nullptr;
    QPushButton *m_unapprove = nullptr;
    QHash<QString, QPointer<QWidget>> m_bound;
    QHash<QString, bool> m_money;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_loading = false;
    bool m_closing = false;
    bool m_built = false;
    int m_freshLine = -1;  // a line just added by the navigator and not yet filled
};

}  // namespace qimora
