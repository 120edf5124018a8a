#pragma once

#include "core/LineArithmetic.h"
#include "data/RowSetModel.h"
#include "documents/framework/Document.h"

#include <QList>
#include <QPersistentModelIndex>

#include <functional>

namespace qimora {

// The widget-free line document (xsd xtd rkd thd pdd skd fkd): the header of Document and its
// lines in a RowSetModel, with the goods line rules of the kind (see Document.h for how a kind
// gets a document and a window).
//
// Lines: an article code set on a line (typed, picked, quick-selected) runs the code rule: the
// article is looked up without regard to case and fills the line by the kind's LineRule (the
// line keeps the article's code as stored); an empty code or one that is no article removes the
// line with "您输入的编码不存！" (a failed read says "读取失败！" and changes nothing). A changed
// value runs the kind's line arithmetic. After each change the header totals follow (postLines):
// ZJE and ZSL from JE and SL (the stock-take from YKJE and YKSL), the sales kinds also ZML and the
// points JF, then the open amount QK of kinds with a payment column.
class LineDocument : public Document {
    Q_OBJECT

public:
    // lines: the model to hold the lines (a window's own subclass); nullptr makes a plain one.
    // A model without columns gets lineColumns(kind).
    LineDocument(Database &db, const DocumentKind &kind, QObject *parent = nullptr,
                 RowSetModel *lines = nullptr);
    ~LineDocument() override;
    Q_DISABLE_COPY_MOVE(LineDocument)

    // The line columns of a kind, in grid order (titles, formats, read-only and hidden columns).
    static QList<RowSetColumn> lineColumns(const DocumentKind &kind);

    RowSetModel *lines() const { return m_lines; }

    // --- life cycle ------------------------------------------------------------------------
    Outcome load(const QString &number) override;
    // 新增: the next number (loaded as a new document), the default party, 经办人 and 制单人
    // from the signed-in employee ("请在“基础资料-员工资料”中输入至少一个有姓名的员工" as a
    // plain message when there is none; the new document stays).
    Outcome newDocument();
    enum class CheckPurpose { Save, Print, Approve };
    // The kind's checks (party name and code, at least one line, ...).
    virtual Outcome checks(CheckPurpose purpose) const;
    Outcome saveChecked() override;
    // Print: checks and save (the caller prints when ok).
    Outcome prepareToPrint();
    Outcome remove() override;
    // Checks, save, then SH and the kind's statements in one transaction.
    Outcome approve() override;
    // The right to cancel, (the stock-take: save), then SH and the reversing statements; the
    // settled columns are read back and the document saved (the editable columns).
    Outcome unapprove(const QString &operatorName) override;
    void close() override;

    // --- party -----------------------------------------------------------------------------
    // Looks a typed party code up: found, code (as stored) and name go into the header (the
    // sales kinds also take the price level of the customer's price type); not found, both
    // are emptied and the plain message "您所输入的编码不存在！" returned.
    Outcome enterPartyCode(const QString &code);
    // What a text left in the party box turned out to be.
    struct PartyEntry {
        enum Status {
            Party,   // a party (or an empty text): set as enterPartyCode sets it
            Scan,    // an article's code or bar code: the party stays, the text is a scan
            Refused  // no party, or the party table could not be read: see the outcome
        } status = Party;
        Outcome outcome;
    };
    // The party box's text: while the customer is still the default one 新增 filled in, a text
    // that is no customer but an article's code or one of its bar codes (found as a scan finds
    // it by key) is a scan that reached the wrong box; everything else is enterPartyCode.
    PartyEntry enterPartyText(const QString &text);
    // Sets the party; the sales kinds read the customer's discount for new lines.
    void setParty(const QString &code, const QString &name);

    // --- lines -----------------------------------------------------------------------------
    // Sales kinds: the price level and the customer discount new lines take.
    int priceLevel() const { return m_priceLevel; }
    void setPriceLevel(int level);
    double customerDiscount() const { return m_discount; }
    void setCustomerDiscount(double discount) { m_discount = discount; }

    // Sets the article code of a line and runs the code rule; not found (or empty): the line is
    // removed and "您输入的编码不存！" returned. A failed read says "读取失败！" with the
    // reason and changes nothing.
    Outcome setLineArticle(
        int row, const QString &code,
        LineArithmetic::FillSource source = LineArithmetic::FillSource::CodeEntry);
    // A new line at the end (an empty line just added and not yet filled is reused).
    int newLine();
    // A line the grid appended (the navigator's insert): it takes the number.
    void lineAppended(int row);
    // Header totals (and the open amount) after a line changed (Query_MXAfterPost). quiet:
    // the modified flag stays as it was (posting on leaving a column).
    void postLines(bool quiet = false);
    // Runs the kind's line arithmetic for a changed column.
    void recomputeLine(int row, const QString &changed);
    // The line's values as a map (upper-case keys) and back.
    QVariantMap lineMap(int row) const;
    void setLineMap(int row, const QVariantMap &values);
    // Lines with any value besides ID.
    int filledLineCount() const;
    // What a new line takes besides its article: the number, price level and discount.
    LineArithmetic::LineContext lineContext() const;

    // Quick selection: one match becomes a line, several are for the match list.
    struct QuickResult {
        enum Status { Nothing, Added, Several } status = Nothing;
        Outcome outcome;
    };
    QuickResult quickSelect(const QString &text);

    // Whether a code typed into the grid is looked up after the current event (the grid's
    // editor finishes closing first, so a removed line is not pulled away from under it).
    void setDeferCodeRule(std::function<bool()> defer) { m_defer = std::move(defer); }

    // The payment value (the kind's payment column), nullopt when empty.
    std::optional<double> paymentValue() const;
    // The payment box has been entered since 新增 (the sale then keeps SK with the change).
    bool paymentEntered() const { return m_paymentEntered; }
    void setPaymentEntered(bool on) { m_paymentEntered = on; }
    // The payment figures from ZJE and the payment: QK = ZJE - payment, never below 0; the sale
    // splits it into the change ZL and the open QK (cents), and once the payment was entered
    // SK = payment - change.
    virtual void updatePayment();

Q_SIGNALS:
    // The totals were taken again (a window recomputes what it shows from them).
    void linesPosted();
    // The price level followed the customer's price type.
    void priceLevelChanged(int level);

protected:
    QList<QVariantMap> linesToSave() const override;
    void afterSaved() override;
    void renumber(const QString &number) override;
    // The totals of the kind's rule.
    virtual void takeTotals();

private:
    void onLineEdited(int row, const QString &field);
    bool isSalesKind() const;
    void readCustomerDiscount();
    void runCodeRule(int row);
    // Refuses approving lines whose article is no longer in bm_sp.
    Outcome refuseMissingArticles();

    RowSetModel *m_lines = nullptr;
    std::function<bool()> m_defer;
    int m_freshLine = -1;  // a line just added and not yet filled
    int m_priceLevel = 0;
    double m_discount = 1;
    bool m_loading = false;
    bool m_paymentEntered = false;
    // The article code each line was filled with, to put back when a code typed over it
    // could not be looked up (lines loaded unchanged keep theirs as stored).
    QList<std::pair<QPersistentModelIndex, QString>> m_filledCodes;
    QVariant filledCode(int row) const;
    void rememberFilledCode(int row, const QString &code);
    // The default party 新增 filled in, while it is still the document's party.
    std::optional<DocumentParty> m_newParty;
};

}  // namespace qimora
