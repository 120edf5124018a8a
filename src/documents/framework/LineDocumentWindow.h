#pragma once

// LineDocumentWindow: the window of the seven line documents (Txsd, Txtd, Trkd, Tthd, Tpdd,
// and the settlements' line kinds), bound to a widget-free LineDocument (see Document.h).
//
// The document holds the header, the lines and the whole life cycle (load, save with
// renumbering, delete, checks, approve, cancel) with the per-kind rules; this window shows its
// header values in controls, writes edits back, runs the tool bar and the approval buttons
// through it and shows each outcome through Prompt.
//
// How a kind window is built on it
// --------------------------------
// 1. Derive and pass the kind code to the constructor:
//        Trkd(QWidget *p) : LineDocumentWindow(u"rkd"_s, p) { build(); }
//    Call build() at the end of the derived constructor (virtual hooks are not
//    virtual inside the base constructor). build() creates the document and every shared
//    control with its objectName: tool bar SpeedButton2/1/3/4/6/5, header Edit_id,
//    DBDateTimeEditEh2, KHBM, khxz, KHMC (kinds with a party), JBR, zdr, DBMemo1, quick
//    selection TXMXZ / BitBtn1, DBNavigator1, grid DBGridEh1 (kinds with goods lines),
//    CheckBox1, CheckBox2, BitBtn_sh, BitBtn_fsh. Several of these names stand for another
//    action on the single-row screens (SpeedButton1 is 保存 here and 新增 there, BitBtn1 the
//    quick selection here and 审核通过 there): the table in SingleRowDocumentWindow.h lists
//    every name the two bases share and what each means in either.
// 2. What is data comes from the kind's row of DocumentKinds, the rules from the document.
//    The window hooks are about controls only:
//      partyLabel()           "供货商：" / "客    户："
//      createLineModel()      the lines' model (the stock-take: counted quantity in red)
//      createDocument()       the kind's document (default a plain LineDocument)
//      lineColumns()          the grid's columns (default LineDocument::lineColumns)
//      setupFooter()          "合 计：" and the footer sums (default SL and JE)
//      addHeaderControls()    extra header fields (price level ComboBox1, BitBtn2 "生 成")
//      addBottomControls()    payment boxes and the like (bind them with bindHeader())
//      updatePaymentFields()  the payment figures shown (default LineDocument::updatePayment)
//      onNewDocument(), afterLoad(), afterApprovalStateRefreshed(), afterDocumentClosed()
//      lockedWhenApproved()   the controls approval disables
//      partyCodeEntered()     leaving KHBM (default: LineDocument::enterPartyCode)
//      partyChosen()          after a party was set by code or pick (sales: customer terms)
//      openPartyPick()        the "..." button (default: Txzghs / Txzkh with the kind's tag)
//      printDocument()        print (default: PrintService with the kind's print code)
//    The header and the bottom row are FlowLayouts (DocumentWindowLayout.h): they wrap into
//    more rows on a narrow screen.
// 3. Header values live in document()->header() (upper-case column names); controls bound with
//    bindHeader(column, widget) show them and write back into it. Lines live in lines(), a
//    RowSetModel shown by grid().
// 4. Register the window with WindowCatalog::addChild(kind.actionName, ...). The goods pick
//    lists TXZSP and Txspx deliver to the window whose class name is the kind's windowClass
//    (PickReceiver::receivePick), so the class name must be the kind's ("Trkd").

#include "core/DocumentKinds.h"
#include "core/LineArithmetic.h"
#include "data/RowSetModel.h"
#include "documents/framework/DocumentWindow.h"
#include "documents/framework/LineDocument.h"
#include "ui/PickList.h"

#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qimora {

class DataGrid;
class DBNavigator;
class FlowLayout;

class LineDocumentWindow : public DocumentWindow, public PickReceiver {
    Q_OBJECT

public:
    ~LineDocumentWindow() override;
    Q_DISABLE_COPY_MOVE(LineDocumentWindow)

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // --- document ---------------------------------------------------------------------------
    LineDocument *document() const { return m_doc; }
    // The number in Edit_id; setting it loads that document (empty: nothing loaded).
    QString documentNumber() const;
    void setDocumentNumber(const QString &id);
    bool isLoaded() const { return m_doc->isLoaded(); }
    // The unsaved-changes flag.
    bool isModified() const { return m_doc->isModified(); }
    void setModified(bool on = true) { m_doc->setModified(on); }
    // The loaded approval state (SH of the loaded header is "T").
    bool isApproved() const { return m_doc->isApproved(); }

    // Header values by upper-case column ("ZJE"), as the controls show them.
    QVariant headerValue(const QString &column) const { return m_doc->headerValue(column); }
    // Sets a header value and the control bound to it; marks the document changed unless quiet.
    void setHeaderValue(const QString &column, const QVariant &value, bool quiet = false) {
        m_doc->setHeaderValue(column, value, quiet);
    }
    const QVariantMap &header() const { return m_doc->header(); }

    RowSetModel *lines() const { return m_doc->lines(); }
    DataGrid *grid() const { return m_grid; }

    // --- the life cycle (the tool bar and the approval buttons call these) ------------------
    void newDocument();         // 新增: MakeDocumentNumber, default party, JBR/ZDR
    void makeDocumentNumber();  // MakeDocumentNumber into Edit_id
    bool saveDocument();        // SaveDocument: true when written ("保存失败！" otherwise)
    void saveClicked();         // 保存: checks, SaveDocument, "保存成功！"
    void deleteClicked();       // 删除
    void printClicked();        // 打印: checks, SaveDocument, printDocument()
    void designClicked();       // 设计: the print formats of the kind's print code
    void approveDocument();     // 审核通过
    void unapproveDocument();   // 取消审核
    void refreshApprovalState() { m_doc->refreshApprovalState(); }  // RefreshApprovalState
    // BitBtn1 / Enter in TXMXZ: the text of TXMXZ scanned into the document (CounterScan).
    // Added: the box is emptied for the next scan; several matches open the match list; any
    // other outcome is shown and leaves the text selected, so the next scan replaces it.
    // Returns whether a line was added or took the quantity.
    bool quickSelect();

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
    QString goodsPickTag() const { return kind().windowClass; }

    // Messages of the life cycle (kept here so every kind shows them alike).
    static void showSuccess(const QString &text);  // OK only, no icon
    static void showFailure(const QString &text);  // information icon
    // Shows an outcome's message, if it has one, as its kind says.
    static void showOutcome(const Outcome &outcome);

protected:
    LineDocumentWindow(const QString &kindCode, QWidget *parent = nullptr);

    // Creates the controls; call at the end of the derived constructor.
    void build();

    // --- hooks ----------------------------------------------------------------------------------
    virtual QString partyLabel() const;
    // The model of the lines (created by build(); default a plain RowSetModel).
    virtual RowSetModel *createLineModel();
    // The kind's document over the lines' model (created by build(); default a LineDocument).
    virtual LineDocument *createDocument(RowSetModel *lines);
    virtual QList<RowSetColumn> lineColumns() const;
    virtual void setupFooter(DataGrid *grid);
    // Extra fields of the header, after the remark (a caption with its control: addField).
    virtual void addHeaderControls(FlowLayout *header);
    // Controls of the bottom row, placed before the print check boxes (figures with their
    // captions: addField).
    virtual void addBottomControls(FlowLayout *row);
    // The payment figures after the totals or the payment changed.
    virtual void updatePaymentFields();
    // Room for `chars` characters of sample text in an edit box (plus its frame).
    static int textWidth(const QWidget *w, int chars, QChar sample = u'0');
    virtual void onNewDocument() {}
    virtual void afterLoad() {}
    virtual void afterApprovalStateRefreshed() {}
    // After a delete closed the document and emptied the number box.
    virtual void afterDocumentClosed() {}
    QList<QWidget *> lockedWhenApproved() const override;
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
    // Where the quick selection, the match list and the goods list read the articles: nullptr,
    // the document's own database (the sales window selling offline gives its local copy; the
    // goods list then cannot be saved).
    virtual Database *articleSource() { return nullptr; }
    Database &goodsDb();
    // The quick selection could not read (e): true when it should scan once more (the counter
    // went offline and reads its local copy now).
    virtual bool retryAfterReadFailure(const DbError &e) {
        Q_UNUSED(e)
        return false;
    }

    // --- helpers for the kinds -------------------------------------------------------------
    // Shows the header value of column in widget (QLineEdit, QComboBox, QDateEdit) and writes
    // edits back; numbers are shown with "#0.00" when money is set.
    void bindHeader(const QString &column, QWidget *widget, bool money = false);
    QWidget *boundWidget(const QString &column) const { return m_bound.value(column); }
    // The payment value (the kind's payment column), nullopt when the box is empty.
    std::optional<double> paymentValue() const { return m_doc->paymentValue(); }
    double headerNumber(const QString &column) const { return m_doc->headerNumber(column); }
    // A line value / setting a line value from code (fires no edit handler).
    QVariant lineValue(int row, const QString &field) const;
    void setLineValue(int row, const QString &field, const QVariant &value);
    // The line's values as a map and back (upper-case keys).
    QVariantMap lineMap(int row) const;
    void setLineMap(int row, const QVariantMap &values);
    // Runs the kind's line arithmetic for a changed column and writes the results.
    void recomputeLine(int row, const QString &changed) { m_doc->recomputeLine(row, changed); }

    QVBoxLayout *mainLayout() const { return m_layout; }
    // The bottom row (and toolBar()); it wraps when the window is narrow (see
    // DocumentWindowLayout.h).
    FlowLayout *bottomRow() const { return m_bottom; }
    // The print check boxes of the bottom row (a kind adds its own after them).
    QHBoxLayout *printOptionsRow() const { return m_printOptions; }
    QLineEdit *partyCodeBox() const { return m_partyCode; }
    QLineEdit *partyNameBox() const { return m_partyName; }
    QLineEdit *quickBox() const { return m_quick; }
    QCheckBox *noPreviewBox() const { return m_noPreview; }
    QCheckBox *printOnApproveBox() const { return m_printOnApprove; }
    DBNavigator *navigator() const { return m_navigator; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void loadDocument(const QString &id);
    // Looks up a party code typed into KHBM that was not left yet.
    void commitPartyCode();
    void fillEmployeeList();
    void refreshBound(const QString &column);
    void refreshAllBound();
    void onGridButton(const QString &field, int row);
    void openGoodsPick();
    // The values the controls hold into the document (number, 经办人, date, remark, party code).
    void collectHeader();

    LineDocument *m_doc = nullptr;
    DataGrid *m_grid = nullptr;
    DBNavigator *m_navigator = nullptr;
    QVBoxLayout *m_layout = nullptr;
    FlowLayout *m_bottom = nullptr;
    QHBoxLayout *m_printOptions = nullptr;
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
    QHash<QString, QPointer<QWidget>> m_bound;
    QHash<QString, bool> m_money;
    QString m_writing;  // the column a control is writing into the document (no echo)
    bool m_loading = false;
    bool m_built = false;
};

}  // namespace qimora
