#pragma once

#include "core/LineArithmetic.h"
#include "data/RowSetModel.h"
#include "documents/framework/CounterScan.h"
#include "documents/framework/Document.h"
#include "documents/sales/CustomerTerms.h"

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
// line with "您输入的编码不存！" (a failed read says "读取失败！" and changes nothing). The quick
// selection scans through counterScan(). A changed value runs the kind's line arithmetic. After
// each change the header totals follow (postLines): ZJE and ZSL from JE and SL (the stock-take from
// YKJE and YKSL), the sales kinds also ZML and the points JF, then the open amount QK of kinds with
// a payment column.
//
// Party: the party and, on the sales kinds, the customer's terms (CustomerTerms: price type,
// discount, account figures, points rate) are read together, once, whenever the party is set,
// typed or loaded, and again after an approval or its cancellation (the account moved). New
// lines take the discount, the totals the points rate. A read that fails says "读取失败！" with
// the reason and leaves party and terms as they were.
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
    // sales kinds also take the customer's terms and the price level of its price type); not
    // found, both are emptied and the plain message "您所输入的编码不存在！" returned. A failed
    // read keeps the party as it was.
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
    // Sets the party (a pick, the default party); the sales kinds read the customer's terms
    // (the price level stays). A failed read keeps party and terms as they were.
    Outcome setParty(const QString &code, const QString &name);
    // The party's terms in force (code and name as the header has them; the sales kinds' figures
    // as last read).
    const CustomerTerms &customerTerms() const { return m_terms; }
    // Takes terms read elsewhere (the offline till's local copy): party, terms and the price
    // level of the price type.
    void applyCustomerTerms(const CustomerTerms &terms);
    // Whether approving now books the sale's due as a debt of the walk-in customer: a sale with
    // something due and nothing received, not approved yet. Reads whether the customer is the
    // walk-in one when the party box holds a code its terms were not read for.
    Result<bool> leavesWalkInDebt();

    // --- lines -----------------------------------------------------------------------------
    // Sales kinds: the price level and the customer discount new lines take.
    int priceLevel() const { return m_priceLevel; }
    void setPriceLevel(int level);
    double customerDiscount() const { return m_terms.discount; }
    // Terms known by their discount alone (read elsewhere): the party as the header has it, no
    // account figures, no points.
    void setCustomerDiscount(double discount);

    // Sets the article code of a line and runs the code rule, reading the article from the
    // article source; not found (or empty): the line is removed and "您输入的编码不存！"
    // returned. A failed read says "读取失败！" with the reason and changes nothing.
    Outcome setLineArticle(
        int row, const QString &code,
        LineArithmetic::FillSource source = LineArithmetic::FillSource::CodeEntry);
    // The same with the article read from goods (the till's local copy while offline).
    Outcome setLineArticle(int row, const QString &code, LineArithmetic::FillSource source,
                           Database &goods);
    // Where the code rule reads articles (a code typed into the grid, setLineArticle without a
    // database): the window's choice at the time of the look-up (the sales window selling
    // offline gives the till's local copy); without one, this document's database.
    void setGoodsSource(std::function<Database &()> source) {
        m_goodsSource = std::move(source);
    }
    Database &goodsDb() { return m_goodsSource ? m_goodsSource() : m_db; }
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

    // The article code rule without a look-up: row takes article (a bm_sp row, read from this
    // database or the offline till's copy): its code as stored, the kind's line rule.
    void fillLine(int row, const QVariantMap &article,
                  LineArithmetic::FillSource source = LineArithmetic::FillSource::CodeEntry);
    // The quick selection and the counter's scan (see CounterScan).
    CounterScan &counterScan() { return m_scan; }

    // Whether a code typed into the grid is looked up after the current event (the grid's
    // editor finishes closing first, so a removed line is not pulled away from under it).
    void setDeferCodeRule(std::function<bool()> defer) { m_defer = std::move(defer); }

    // --- payment and points --------------------------------------------------------------------
    // The payment value (the kind's payment column), nullopt when empty.
    std::optional<double> paymentValue() const;
    // The payment box has been entered since 新增 (the sale then keeps SK with the change).
    bool paymentEntered() const { return m_paymentEntered; }
    void setPaymentEntered(bool on) { m_paymentEntered = on; }
    // The payment figures from ZJE and the payment: QK = ZJE - payment, never below 0; the sale
    // splits it into the change ZL and the open QK (cents), and once the payment was entered
    // SK = payment - change.
    virtual void updatePayment();
    // The payment box was entered (marked as entered from now on): an empty box takes the amount
    // due, or 0 while nothing is due, and the figures follow.
    void enterPayment();
    // The payment was changed: its figures follow; with nothing due nothing is open and no
    // change is given.
    void paymentChanged();
    // The payment box was left: the sale keeps SK, the cash less the change.
    void paymentLeft();
    // 双倍积分 / 取消双倍: the sale's points JF doubled or halved (a change to save).
    void doublePoints();
    void halvePoints();

Q_SIGNALS:
    // The totals were taken again (a window recomputes what it shows from them).
    void linesPosted();
    // The price level followed the customer's price type.
    void priceLevelChanged(int level);
    // The party's terms were read again (customerTerms()).
    void customerTermsChanged();

protected:
    QList<QVariantMap> linesToSave() const override;
    void afterSaved() override;
    void renumber(const QString &number) override;
    // The totals of the kind's rule.
    virtual void takeTotals();

private:
    void onLineEdited(int row, const QString &field);
    bool isSalesKind() const;
    // The party of a typed code: the customer's terms on the sales kinds, else code and name.
    Result<CustomerTerms> lookUpParty(const QString &code);
    // What a look-up found becomes the party (the sales kinds: with its price level).
    Outcome enterParty(const Result<CustomerTerms> &party);
    // Party and terms into the header and the document (the totals follow the points rate).
    void takeParty(const CustomerTerms &terms);
    // A look-up failed: the header's party is again the one the terms are of.
    void keepParty();
    // The terms of the header's party read again (load, approval).
    Outcome rereadTerms();
    void runCodeRule(int row);
    // Refuses approving lines whose article is no longer in bm_sp.
    Outcome refuseMissingArticles();

    RowSetModel *m_lines = nullptr;
    std::function<bool()> m_defer;
    std::function<Database &()> m_goodsSource;
    int m_freshLine = -1;  // a line just added and not yet filled
    int m_priceLevel = 0;
    CustomerTerms m_terms;
    CounterScan m_scan{*this};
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
