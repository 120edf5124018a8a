/*
 * Keeps a goods document's header and its lines consistent while they are loaded, edited, saved,
 * approved and closed. An edit in the line model arrives at onLineEdited(), which either fills the
 * line from an article or runs the line arithmetic, then postLines() takes the header totals and
 * after them the payment figures. Party changes pass through takeParty(), which stores the terms
 * that later line fills and the points read. Approval saves first, because the checks and postings
 * work on stored rows. The flag m_loading mutes posting while the lines are being swapped, and
 * m_modified records whether there is something to save.
 */
#include "documents/framework/LineDocument.h"

#include "data/Rights.h"
#include "documents/framework/GoodsLookup.h"
#include "documents/framework/Posting.h"
#include "documents/sales/CustomerTerms.h"
#include "documents/sales/SalesPayment.h"
#include "documents/sales/SalesPoints.h"

#include <QDate>
#include <QPersistentModelIndex>
#include <QSqlQuery>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

// A model made here is a child of the document, while a model passed in keeps the parent it came
// with. Columns are set only on a model that has none, so a window's subclass may bring its own
// layout.
LineDocument::LineDocument(Database &db, const DocumentKind &kind, QObject *parent,
                           RowSetModel *lines)
    : Document(db, kind, parent), m_lines(lines ? lines : new RowSetModel(this)) {
    if (m_lines->columns().isEmpty())
        m_lines->setColumns(lineColumns(kind));
    connect(m_lines, &RowSetModel::valueEdited, this, &LineDocument::onLineEdited);
    // Removing a row changes the sums, so the totals are posted at once, and setLineArticle()
    // relies on this when it drops a line. Row numbers shift on a removal, so the remembered fresh
    // line is forgotten rather than left pointing at another row.
    connect(m_lines, &RowSetModel::rowRemoved, this, [this] {
        if (m_loading)
            return;
        m_modified = true;
        m_freshLine = -1;
        postLines();
    });
}

LineDocument::~LineDocument() = default;

// The order of the columns matters: the sales return branch addresses them by position, so a
// column inserted before SPMC would change which ones it unlocks.
QList<RowSetColumn> LineDocument::lineColumns(const DocumentKind &kind) {
    using C = RowSetColumn;
    QList<RowSetColumn> cols;
    cols << C::text(u"ID"_s, u"单号"_s).setHidden();
    cols << C::text(u"SPBM"_s, u"商品编码"_s, 50).setButton();
    cols << C::text(u"SPMC"_s, u"商品名称"_s, 100).setReadOnly();
    cols << C::text(u"TXM"_s, u"条形码"_s, 50).setReadOnly();
    cols << C::text(u"XH"_s, u"型号"_s, 50).setReadOnly();
    cols << C::text(u"DW"_s, u"单位"_s, 100).setReadOnly();
    cols << C::text(u"SCCJ"_s, u"生产厂家"_s, 100).setReadOnly();
    switch (kind.lineRule) {
        case LineRule::Sales:
        case LineRule::SalesReturn: {
            const bool ret = kind.lineRule == LineRule::SalesReturn;
            if (ret) {
                // Index 0 is ID and index 1 is SPBM, so the loop starts at SPMC and makes the five
                // descriptive columns from SPMC to SCCJ editable on a return.
                for (int i = 2; i < cols.size(); ++i)
                    cols[i].setReadOnly(false);
            }
            cols << C::number(u"ZQDJ"_s, u"原价"_s, u"#0.00"_s);
            cols << C::number(u"SL"_s, u"数量"_s);
            cols << C::number(u"ZK"_s, u"折扣"_s);
            cols << C::number(u"DJ"_s, u"单价"_s, u"#0.00"_s);
            cols << C::number(u"JE"_s, u"金额"_s, u"#0.00"_s);
            // On a sale JJ and ML are only hidden, not left out, because takeTotals() still sums
            // ML for the header.
            cols << C::number(u"JJ"_s, u"进价"_s, u"#0.00"_s).setHidden(!ret);
            cols << C::number(u"ML"_s, ret ? u"扣出毛利"_s : u"毛利"_s, u"#0.00"_s).setHidden(!ret);
            break;
        }
        // Here only XSL and XJE, besides the article code and the remark, accept input. The stock
        // figures and the differences are shown read-only.
        case LineRule::StockTake:
            cols << C::number(u"SL"_s, u"库存数量"_s).setReadOnly();
            cols << C::number(u"XSL"_s, u"实际数量"_s);
            cols << C::number(u"YKSL"_s, u"盈亏数量"_s).setReadOnly();
            cols << C::number(u"JE"_s, u"库存金额"_s, u"#0.00"_s).setReadOnly();
            cols << C::number(u"XJE"_s, u"实际金额"_s, u"#0.00"_s);
            cols << C::number(u"YKJE"_s, u"盈亏金额"_s, u"#0.00"_s).setReadOnly();
            break;
        default:
            cols << C::number(u"SL"_s, u"数量"_s);
            cols << C::number(u"DJ"_s, u"单价"_s, u"#0.00"_s);
            cols << C::number(u"JE"_s, u"金额"_s, u"#0.00"_s);
            break;
    }
    cols << C::text(u"BZ"_s, u"备注"_s, 50);
    return cols;
}

// --- life cycle ----------------------------------------------------------------------------------

Outcome LineDocument::load(const QString &number) {
    // An empty number is not an error: nothing is read and whatever is loaded now stays.
    if (number.isEmpty())
        return Outcome::done();
    // Set until the terms have been read, so that rows leaving the model do not post totals
    // against a half-loaded header.
    m_loading = true;
    m_freshLine = -1;
    m_newParty.reset();
    m_filledCodes.clear();
    QString reason;
    try {
        m_store.loadLines(*m_lines, number);
    } catch (const DbError &e) {
        // The reason is kept and handed to loadHeader(), and the lines read so far are dropped so
        // that no partial document remains.
        reason = e.message();
        m_lines->clear();
    }
    loadHeader(number, reason);
    // Without lines and without a failed read the header gets its starting values: today's date,
    // SH as F for not approved, and an empty party name and remark.
    if (m_lines->rowCount() == 0 && !m_loadFailed) {
        m_header.insert(u"RQ"_s, QDate::currentDate());
        m_header.insert(u"SH"_s, u"F"_s);
        if (!m_kind.partyNameColumn.isEmpty())
            m_header.insert(m_kind.partyNameColumn, QString());
        m_header.insert(u"BZ"_s, QString());
    }
    m_loaded = true;
    // The terms belong to the party in the header, so they can be read only after loadHeader(). A
    // failure here does not undo the load; it is returned at the end as the outcome, unless the
    // load itself failed.
    const Outcome terms = rereadTerms();
    m_loading = false;
    // A stored document is unchanged until edited; a new one is there to be saved.
    m_modified = !m_stored;
    Q_EMIT loaded();
    refreshApprovalState();
    if (m_loadFailed)
        return loadOutcome(reason);
    return terms;
}

// Takes a number, loads it as an empty document and then fills in party and employee. Each step
// that fails ends the method, and what was set before it stays.
Outcome LineDocument::newDocument() {
    Outcome failed;
    const std::optional<QString> number = makeNumber(&failed);
    if (!number)
        return failed;
    // Cleared before the load, so that the figures of the new document do not start with SK
    // following the change of the previous sale.
    m_paymentEntered = false;
    if (Outcome o = load(*number); !o.ok)
        return o;
    if (std::optional<DocumentParty> party = defaultParty()) {
        if (Outcome o = setParty(party->code, party->name); !o.ok)
            return o;
        // Remembered only after load(), which resets it, and only once the party was accepted.
        // enterPartyText() uses it to tell an untouched default customer from one the user chose.
        m_newParty = party;
    }
    const QString name = operatorEmployeeName();
    if (name.isEmpty())
        return Outcome::plain(u"请在“基础资料-员工资料”中输入至少一个有姓名的员工"_s);
    setHeaderValue(u"JBR"_s, name);
    setHeaderValue(u"ZDR"_s, name);
    return Outcome::done();
}

// ID is left out because newLine() writes the number into a row at once; a row holding nothing but
// its ID would otherwise count as filled. Three rows, one of them with only an ID, give 2.
int LineDocument::filledLineCount() const {
    int filled = 0;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const QVariantMap line = m_lines->rowValues(r);
        for (auto it = line.constBegin(); it != line.constEnd(); ++it) {
            if (it.key().compare(u"ID"_s, Qt::CaseInsensitive) != 0 && !isBlankValue(it.value())) {
                ++filled;
                break;
            }
        }
    }
    return filled;
}

Outcome LineDocument::checks(CheckPurpose purpose) const {
    switch (m_kind.checks) {
        case CheckRule::PartyAndLines: {
            // A kind without a party name column is judged by its code alone; with one, both must
            // be filled.
            const bool nameEmpty = !m_kind.partyNameColumn.isEmpty() &&
                                   isBlankValue(headerValue(m_kind.partyNameColumn));
            const bool codeEmpty = isBlankValue(headerValue(m_kind.partyCodeColumn));
            if (nameEmpty || codeEmpty)
                return Outcome::failure(m_kind.partyMissingText);
            if (filledLineCount() == 0)
                return Outcome::failure(m_kind.noLinesText);
            return Outcome::done();
        }
        // Printing and approving pass without this check. On a save the result is not ok although
        // its message is of the success type, so the caller stops but the user sees no error.
        case CheckRule::LinesOnSave:
            if (purpose == CheckPurpose::Save && filledLineCount() == 0)
                return {false, Outcome::Message::Success, m_kind.noLinesText};
            return Outcome::done();
        default:
            return Outcome::done();
    }
}

Outcome LineDocument::saveChecked() {
    if (!m_loaded)
        return Outcome::done();
    if (Outcome c = checks(CheckPurpose::Save); !c.ok)
        return c;
    if (Outcome s = save(); !s.ok)
        return s;
    return Outcome::success(u"保存成功！"_s);
}

Outcome LineDocument::prepareToPrint() {
    // Not ok with no message: the caller does not print, and the user is told nothing because
    // there is no document.
    if (!m_loaded)
        return {false, Outcome::Message::None, {}};
    if (Outcome c = checks(CheckPurpose::Print); !c.ok)
        return c;
    return save();
}

// The approval is tested twice: first on the state held here, then by the store when it deletes.
// The second test catches an approval made elsewhere since the document was loaded.
Outcome LineDocument::remove() {
    if (m_number.isEmpty())
        return {false, Outcome::Message::None, {}};
    const QString refused = u"当前单据已“收款确认”不能删除！"_s;
    if (isApproved())
        return Outcome::plain(refused);
    // A document never saved here has nothing stored to delete: what may be stored under its
    // number is another till's document (the same operator, the same number made on both).
    if (!m_stored) {
        close();
        return Outcome::success(u"删除成功!"_s);
    }
    try {
        if (m_store.remove(m_number) == DocumentStore::DeleteResult::RefusedApproved) {
            // The state shown here was out of date, so it is read again before the refusal is
            // reported.
            refreshApprovalState();
            return Outcome::plain(refused);
        }
    } catch (const DocumentStore::Refused &e) {
        return Outcome::failure(e.message());
    } catch (const DbError &e) {
        logFailure("删除", e.message());
        return Outcome::failure(withReason(u"删除失败！"_s, e.message()));
    }
    close();
    return Outcome::success(u"删除成功!"_s);
}

// The order is fixed: checks, save, the search for missing articles, then the posting.
// refuseMissingArticles() queries the line table by number, so it sees the current lines only
// after the save.
Outcome LineDocument::approve() {
    if (!m_loaded)
        return {false, Outcome::Message::None, {}};
    if (Outcome c = checks(CheckPurpose::Approve); !c.ok)
        return c;
    if (Outcome s = save(); !s.ok)
        return s;
    if (Outcome missing = refuseMissingArticles(); !missing.ok)
        return missing;
    const ApprovalRunner::Result r = runApproval(true, approvalStatements());
    // Read again on failure too, since a StateChanged result means the stored state differs from
    // the one held here.
    refreshApprovalState();
    if (r.ok()) {
        // The customer's account moved with the sale.
        if (Outcome terms = rereadTerms(); !terms.ok)
            Q_EMIT messageRaised(terms);
        return Outcome::success(m_kind.approveDoneText);
    }
    if (r.status == ApprovalRunner::Result::StateChanged)
        return Outcome::failure(u"当前单据已审核，不能重复审核！"_s);
    Outcome failed = Outcome::failure(ApprovalRunner(m_db, m_kind).failureText(true, r));
    failed.detail = r.error;
    return failed;
}

Outcome LineDocument::unapprove(const QString &operatorName) {
    if (!m_loaded)
        return {false, Outcome::Message::None, {}};
    // The right is asked for only on kinds that name one; on others the operator's name is not
    // looked at.
    if (!m_kind.unapproveRight.isEmpty() && !Rights::mayCancelApproval(m_db, operatorName))
        return Outcome::plain(u"您没有权限取消审核，请联系管理员！"_s);
    if (m_kind.saveBeforeUnapprove) {
        if (Outcome s = save(); !s.ok)
            return s;
    }
    const ApprovalRunner::Result r = runApproval(false, unapprovalStatements());
    refreshApprovalState();
    if (r.ok()) {
        // SH is stored by the runner; this keeps what was edited while approved (date,
        // 经办人, remark). The settled columns were read back first.
        if (Outcome s = save(); !s.ok)
            return Outcome::failure(withReason(m_kind.unapproveFailedText, s.text));
        if (Outcome terms = rereadTerms(); !terms.ok)
            Q_EMIT messageRaised(terms);
        return Outcome::success(m_kind.unapproveDoneText);
    }
    if (r.status == ApprovalRunner::Result::StateChanged)
        return Outcome::failure(u"当前单据未审核，不能取消审核！"_s);
    Outcome failed = Outcome::failure(ApprovalRunner(m_db, m_kind).failureText(false, r));
    failed.detail = r.error;
    return failed;
}

// Compares the stored lines with bm_sp in one query. Lines with an empty or null code are passed
// over, and distinct lists a code once: with two lines of a missing A1 and one line without a
// code, the message names A1 a single time.
Outcome LineDocument::refuseMissingArticles() {
    // An article deleted from 商品资料 since its line was made would be posted as money without
    // stock: the party's figures would move and the goods go nowhere.
    if (!m_kind.lineColumns.contains(u"SPBM"_s))
        return Outcome::done();
    QStringList missing;
    try {
        QSqlQuery q = m_db.query(u"select distinct spbm from "_s + m_kind.lineTable +
                                     u" l where id=? and coalesce(spbm,'')<>'' and not exists "
                                     u"(select 1 from bm_sp where bm_sp.bm=l.spbm) order by spbm"_s,
                                 {m_number});
        while (q.next())
            missing << q.value(0).toString();
    } catch (const DbError &e) {
        // A failed query refuses the approval, because it leaves open whether an article is
        // missing.
        logFailure("审核", e.message());
        return Outcome::failure(withReason(m_kind.approveFailedText, e.message()));
    }
    if (missing.isEmpty())
        return Outcome::done();
    return Outcome::failure(u"以下商品已不在商品资料中，请删除这些商品行后再审核：\n"_s +
                                    missing.join(u'\n'));
}

// The lines are emptied under m_loading before the base class closes, so the row-removed handler
// does not post totals or mark the document as modified.
void LineDocument::close() {
    m_loading = true;
    m_filledCodes.clear();
    m_lines->clear();
    m_freshLine = -1;
    m_loading = false;
    Document::close();
}

QList<QVariantMap> LineDocument::linesToSave() const {
    return DocumentStore::linesOf(*m_lines);
}

void LineDocument::afterSaved() {
    m_lines->acceptChanges();
}

// The lines carry the document number in ID, so each of them has to follow the header or it would
// be saved under the old number.
void LineDocument::renumber(const QString &number) {
    Document::renumber(number);
    for (int r = 0; r < m_lines->rowCount(); ++r)
        m_lines->setValue(r, u"ID"_s, number);
}

// --- party ---------------------------------------------------------------------------------------

bool LineDocument::isSalesKind() const {
    return m_kind.lineRule == LineRule::Sales || m_kind.lineRule == LineRule::SalesReturn;
}

// Levels run from 0 to 5; others are ignored, and an unchanged level sends no signal. Lines
// already filled are not repriced here: lineContext() hands the level to the next fill.
void LineDocument::setPriceLevel(int level) {
    if (level < 0 || level > 5 || level == m_priceLevel)
        return;
    m_priceLevel = level;
    Q_EMIT priceLevelChanged(level);
}

// Takes the party from the header, not from m_terms, since the header was just loaded or saved.
// Kinds other than the sales kinds have no figures, so their terms are reset to code and name. The
// signal is sent after a failed read as well, because code and name may have changed.
Outcome LineDocument::rereadTerms() {
    if (m_kind.partyCodeColumn.isEmpty())
        return Outcome::done();
    const QString code = headerValue(m_kind.partyCodeColumn).toString();
    const QString name =
        m_kind.partyNameColumn.isEmpty() ? QString() : headerValue(m_kind.partyNameColumn).toString();
    Outcome outcome;
    if (isSalesKind()) {
        if (Result<CustomerTerms> terms = CustomerTerms::read(m_db, code))
            m_terms = *terms;
        else
            outcome = terms.failure();  // the figures stay those last read
    } else {
        m_terms = CustomerTerms();
    }
    // The party is the one stored, whatever the customer table says of it now.
    m_terms.code = code;
    m_terms.name = name;
    Q_EMIT customerTermsChanged();
    return outcome;
}

Result<CustomerTerms> LineDocument::lookUpParty(const QString &code) {
    if (isSalesKind())
        return CustomerTerms::read(m_db, code);
    Outcome failed;
    const std::optional<DocumentParty> party = findParty(code, &failed);
    // An empty result from findParty() can mean an unknown code or a failed read; only the message
    // tells them apart. An unknown code is returned as terms with found left false, not as a
    // failure.
    if (failed.hasMessage())
        return failed;
    CustomerTerms terms;
    if (party) {
        terms.found = true;
        terms.code = party->code;
        terms.name = party->name;
    }
    return terms;
}

void LineDocument::takeParty(const CustomerTerms &terms) {
    if (m_kind.partyCodeColumn.isEmpty())
        return;
    // A different code means the default party was replaced. The same code in other letter case
    // keeps the mark.
    if (m_newParty && m_newParty->code.compare(terms.code, Qt::CaseInsensitive) != 0)
        m_newParty.reset();
    // Stored before the lines are posted below, because takeTotals() reads the points rate from
    // m_terms.
    m_terms = terms;
    setHeaderValue(m_kind.partyCodeColumn, terms.code);
    if (!m_kind.partyNameColumn.isEmpty())
        setHeaderValue(m_kind.partyNameColumn, terms.name);
    Q_EMIT customerTermsChanged();
    // The points are the customer's: another customer (the walk-in one earns none) takes them
    // again.
    if (isSalesKind() && !m_loading && filledLineCount() > 0 && !isApproved())
        postLines(true);
}

// Writes the party of m_terms back over whatever was typed into the header, so that after a failed
// look-up header and terms name the same party.
void LineDocument::keepParty() {
    if (m_kind.partyCodeColumn.isEmpty())
        return;
    setHeaderValue(m_kind.partyCodeColumn, m_terms.code, true);
    if (!m_kind.partyNameColumn.isEmpty())
        setHeaderValue(m_kind.partyNameColumn, m_terms.name, true);
}

Outcome LineDocument::setParty(const QString &code, const QString &name) {
    if (m_kind.partyCodeColumn.isEmpty())
        return Outcome::done();
    CustomerTerms terms;
    if (isSalesKind()) {
        Result<CustomerTerms> read = CustomerTerms::read(m_db, code);
        if (!read) {
            keepParty();
            return read.failure();
        }
        terms = *read;
    }
    // The caller's code and name win over those read from the customer table; only the figures
    // come from there. An empty code leaves found false.
    terms.found = !code.isEmpty();
    terms.code = code;
    terms.name = name;
    takeParty(terms);
    return Outcome::done();
}

void LineDocument::applyCustomerTerms(const CustomerTerms &terms) {
    takeParty(terms);
    setPriceLevel(LineArithmetic::levelOfPriceType(terms.priceType));
}

void LineDocument::setCustomerDiscount(double discount) {
    // Built from a fresh CustomerTerms, so figures of the former customer do not linger. Only the
    // terms change; the header's party is read, not written.
    CustomerTerms terms;
    terms.found = true;
    terms.code = headerValue(m_kind.partyCodeColumn).toString();
    terms.name = headerValue(m_kind.partyNameColumn).toString();
    terms.discount = discount;
    m_terms = terms;
    Q_EMIT customerTermsChanged();
}

// Due 30 with nothing received goes on to the customer test, while due 30 with 10 received returns
// false at once. A total of zero, or a negative one, leaves no debt either.
Result<bool> LineDocument::leavesWalkInDebt() {
    const std::optional<double> cash = paymentValue();
    if (!m_loaded || isApproved() || (cash && *cash != 0) || !(headerNumber(u"ZJE"_s) > 0))
        return false;
    const QString code = headerValue(m_kind.partyCodeColumn).toString().trimmed();
    // The walk-in flag in m_terms counts only for the code it was read with. If the header holds
    // another code, the database is asked instead.
    if (code.compare(m_terms.code.trimmed(), Qt::CaseInsensitive) == 0)
        return m_terms.walkIn;
    try {
        return CustomerTerms::isWalkIn(m_db, code);
    } catch (const DbError &e) {
        logFailure("默认客户", e.message());
        return Outcome::failure(u"读取失败！"_s, e.message());
    }
}

Outcome LineDocument::enterPartyCode(const QString &code) {
    if (code.trimmed().isEmpty())
        return Outcome::done();
    return enterParty(lookUpParty(code));
}

Outcome LineDocument::enterParty(const Result<CustomerTerms> &party) {
    if (!party) {
        keepParty();
        return party.failure();
    }
    if (!party->found) {
        // Empty terms clear the code and name in the header as well, so an unknown code does not
        // leave the former party standing behind the message.
        takeParty(CustomerTerms());
        return Outcome::plain(u"您所输入的编码不存在！"_s);
    }
    if (isSalesKind())
        applyCustomerTerms(*party);
    else
        takeParty(*party);
    return Outcome::done();
}

// Tries the text as a customer first and as an article only when no customer has it, so a text
// that is both is taken as the customer. If it is neither, enterParty() reports the unknown code
// and empties the party.
LineDocument::PartyEntry LineDocument::enterPartyText(const QString &text) {
    const QString code = text.trimmed();
    // A cashier who scans at once after 新增 scans into the customer box.
    if (!m_newParty || m_kind.party != PartyKind::Customer || code.isEmpty() ||
        code.compare(m_newParty->code, Qt::CaseInsensitive) == 0) {
        const Outcome o = enterPartyCode(text);
        return {o.ok ? PartyEntry::Party : PartyEntry::Refused, o};
    }
    // A copy, put back once the text proves to be a scan, so that a second scan into the same box
    // is recognised too.
    const DocumentParty kept = *m_newParty;
    // Neither customer nor article is known (a failed read): the customer stays, nothing is
    // scanned.
    const auto refused = [this](const Outcome &failure) {
        keepParty();
        return PartyEntry{PartyEntry::Refused, failure};
    };
    const Result<CustomerTerms> party = lookUpParty(code);
    if (!party)
        return refused(party.failure());
    if (!party->found) {
        try {
            if (!GoodsLookup::byKey(m_db, m_kind, code).isEmpty()) {
                keepParty();
                m_newParty = kept;
                return {PartyEntry::Scan, Outcome::done()};
            }
        } catch (const DbError &e) {
            logFailure("客户", e.message());
            return refused(Outcome::failure(u"读取失败！"_s, e.message()));
        }
    }
    const Outcome o = enterParty(party);
    return {o.ok ? PartyEntry::Party : PartyEntry::Refused, o};
}

// --- lines ---------------------------------------------------------------------------------------

QVariantMap LineDocument::lineMap(int row) const {
    // Keys are put into upper case so that the line rules can look fields up by one spelling,
    // whatever case the model returns.
    QVariantMap out;
    const QVariantMap raw = m_lines->rowValues(row);
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it)
        out.insert(it.key().toUpper(), it.value());
    return out;
}

void LineDocument::setLineMap(int row, const QVariantMap &values) {
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // The rules may set fields this kind has no column for; those are skipped.
        if (m_lines->fieldIndex(it.key()) >= 0)
            m_lines->setValue(row, it.key(), it.value());
    }
}

// The arithmetic works on a copy of the line and returns the names of the fields it set. Only
// those are written back, so the other cells are not touched.
void LineDocument::recomputeLine(int row, const QString &changed) {
    QVariantMap line = lineMap(row);
    const QStringList set = LineArithmetic::apply(m_kind.lineRule, changed, line);
    for (const QString &c : set)
        m_lines->setValue(row, c, line.value(c));
}

LineArithmetic::LineContext LineDocument::lineContext() const {
    LineArithmetic::LineContext c;
    c.documentId = m_number;
    c.priceLevel = m_priceLevel;
    c.customerDiscount = m_terms.discount;
    return c;
}

Outcome LineDocument::setLineArticle(int row, const QString &code,
                                     LineArithmetic::FillSource source) {
    return setLineArticle(row, code, source, goodsDb());
}

// There are three results: a failed read restores the former code and keeps the line, an empty or
// unknown code removes the line, and a found article fills it. The totals are not posted here
// after a fill; that is left to the caller, as runCodeRule() does.
Outcome LineDocument::setLineArticle(int row, const QString &code,
                                     LineArithmetic::FillSource source, Database &goods) {
    std::optional<QVariantMap> article;
    if (!code.trimmed().isEmpty()) {
        try {
            article = GoodsLookup::article(goods, code);
        } catch (const DbError &e) {
            // Not knowing is no "not found": the line stays as it was, its code with it.
            logFailure("读取商品", e.message());
            if (row >= 0 && row < m_lines->rowCount())
                m_lines->setValue(row, u"SPBM"_s, filledCode(row));
            return Outcome::failure(withReason(u"读取失败！"_s, e.message()));
        }
    }
    if (!article) {
        // A line without its article would be saved with a name, a quantity and an amount but
        // post money without stock: it goes.
        if (row >= 0 && row < m_lines->rowCount())
            m_lines->removeRow(row);
        return Outcome::failure(u"您输入的编码不存！"_s);
    }
    fillLine(row, *article, source);
    return Outcome::done();
}

void LineDocument::fillLine(int row, const QVariantMap &article,
                            LineArithmetic::FillSource source) {
    // The line keeps the article's code as stored, so posting finds the article by its key.
    m_lines->setValue(row, u"SPBM"_s, article.value(u"bm"_s));
    rememberFilledCode(row, article.value(u"bm"_s).toString());
    // Read after SPBM was set, so the map written back below carries the stored code and not the
    // text that was typed.
    QVariantMap line = lineMap(row);
    LineArithmetic::fillFromArticle(m_kind.lineRule, article, lineContext(), source, line);
    setLineMap(row, line);
    if (row == m_freshLine)
        m_freshLine = -1;
    m_modified = true;
}

// Prefers the code of the last fill, because the cell itself already holds the new text. A line
// not filled since loading has no entry and falls back to the model's original value.
QVariant LineDocument::filledCode(int row) const {
    for (const auto &[line, code] : m_filledCodes) {
        if (line.isValid() && line.row() == row)
            return code;
    }
    return m_lines->originalValue(row, u"SPBM"_s);
}

// Drops the row's earlier entry and those of removed rows before adding, so a row has at most one.
// Persistent indexes follow the line when rows above it are removed, which plain row numbers would
// not.
void LineDocument::rememberFilledCode(int row, const QString &code) {
    m_filledCodes.removeIf([row](const std::pair<QPersistentModelIndex, QString> &entry) {
        return !entry.first.isValid() || entry.first.row() == row;
    });
    m_filledCodes.append({QPersistentModelIndex(m_lines->index(row, 0)), code});
}

// Two calls without an article code set in between return the same row, so repeated requests do
// not pile up empty lines.
int LineDocument::newLine() {
    if (m_freshLine >= 0 && m_freshLine < m_lines->rowCount() &&
        isBlankValue(m_lines->value(m_freshLine, u"SPBM"_s)))
        return m_freshLine;
    const int row = m_lines->appendRow();
    m_lines->setValue(row, u"ID"_s, m_number);
    m_freshLine = row;
    m_modified = true;
    return row;
}

void LineDocument::lineAppended(int row) {
    m_freshLine = row;
    m_lines->setValue(row, u"ID"_s, m_number);
    m_modified = true;
}

// The totals come first because updatePayment() reads ZJE, and the signal comes last so that
// listeners see finished figures.
void LineDocument::postLines(bool quiet) {
    const bool was = m_modified;
    takeTotals();
    updatePayment();
    Q_EMIT linesPosted();
    if (quiet)
        m_modified = was;
}

void LineDocument::takeTotals() {
    if (!m_kind.headerColumns.contains(u"ZJE"_s))
        return;
    const bool stockTake = m_kind.lineRule == LineRule::StockTake;
    // On a stock-take the total is the net difference and may be negative: YKJE of 5 and -12 give
    // -7.
    setHeaderValue(
        u"ZJE"_s, LineArithmetic::footerTotal(m_lines->sum(stockTake ? u"YKJE"_s : u"JE"_s)), true);
    setHeaderValue(u"ZSL"_s, m_lines->sum(stockTake ? u"YKSL"_s : u"SL"_s), true);
    if (m_kind.lineRule == LineRule::Sales || m_kind.lineRule == LineRule::SalesReturn) {
        setHeaderValue(u"ZML"_s, LineArithmetic::footerTotal(m_lines->sum(u"ML"_s)), true);
        // Uses the ZJE written just above, so this must stay after it.
        setHeaderValue(u"JF"_s, SalesPoints::earned(headerNumber(u"ZJE"_s), m_terms.pointsRate),
                       true);
    }
}

std::optional<double> LineDocument::paymentValue() const {
    if (!m_kind.hasPayment())
        return std::nullopt;
    const QVariant v = headerValue(m_kind.paymentColumn);
    // Blank and 0 are kept apart: a blank payment is one not entered yet, while 0 is an amount.
    if (isBlankValue(v))
        return std::nullopt;
    return LineArithmetic::number(v);
}

void LineDocument::updatePayment() {
    if (!m_kind.hasPayment() || !m_kind.headerColumns.contains(u"QK"_s))
        return;
    // What receipts and payments settled (HK) stays settled: a document whose approval was
    // cancelled after a settlement and then edited keeps only the rest open, as its QK and HK
    // always add up to what the document itself leaves unpaid. This is what the window shows;
    // the save works QK out again from the HK stored then.
    const double settled = m_kind.settledColumns.contains(u"HK"_s) ? headerNumber(u"HK"_s) : 0.0;
    const std::optional<double> cash = paymentValue();
    const double open = DocumentStore::unpaid(m_kind, headerNumber(u"ZJE"_s), cash);
    if (m_kind.lineRule == LineRule::Sales) {
        const PaymentSplit split = SalesPayment::split(headerNumber(u"ZJE"_s), cash);
        setHeaderValue(u"ZL"_s, split.change, true);
        // Cash kept follows the change whenever the cash box has been used, so that a line
        // scanned after the cash was typed leaves SK = SS - ZL true.
        if (m_paymentEntered)
            setHeaderValue(u"SK"_s, SalesPayment::kept(cash, split.change), true);
    }
    // With 80 left unpaid by the document and 30 already settled in HK, QK becomes 50.
    setHeaderValue(u"QK"_s, LineArithmetic::round4(open - settled), true);
}

void LineDocument::onLineEdited(int row, const QString &field) {
    const QString f = field.toUpper();
    m_modified = true;
    if (f == u"SPBM") {
        if (m_defer && m_defer()) {
            // The look-up runs on the next pass of the event loop, when rows may have moved. The
            // persistent index finds the line again, and if the line is gone nothing happens.
            const QPersistentModelIndex line = m_lines->index(row, 0);
            QTimer::singleShot(0, this, [this, line] {
                if (line.isValid())
                    runCodeRule(line.row());
            });
            return;
        }
        runCodeRule(row);
        return;
    }
    recomputeLine(row, f);
    // The line is posted with the edit, so the totals follow every cell.
    postLines();
}

// Posts only after a fill. If the line was removed, the row-removed handler has posted already,
// and after a failed read the amounts are unchanged.
void LineDocument::runCodeRule(int row) {
    const QString code = m_lines->value(row, u"SPBM"_s).toString().trimmed();
    const Outcome o = setLineArticle(row, code);
    if (o.ok)
        postLines();
    else
        Q_EMIT messageRaised(o);
}

void LineDocument::enterPayment() {
    if (!m_kind.hasPayment())
        return;
    // Set before the early return below, so that SK follows the change from now on even if the
    // amount stays as it is.
    m_paymentEntered = true;
    const QVariant due = headerValue(u"ZJE"_s);
    // A blank ZJE is passed as no value instead of 0, so onEnter() can tell a document without
    // totals from one whose total is zero.
    const std::optional<double> entered = SalesPayment::onEnter(
        isBlankValue(due) ? std::nullopt : std::optional<double>(headerNumber(u"ZJE"_s)),
        paymentValue());
    if (entered == paymentValue())
        return;
    setHeaderValue(m_kind.paymentColumn, entered ? QVariant(*entered) : QVariant());
    paymentChanged();
}

void LineDocument::paymentChanged() {
    if (!m_kind.hasPayment())
        return;
    // Without a total there is nothing to split, so change and open amount are set to 0 directly
    // and updatePayment() is not run.
    if (isBlankValue(headerValue(u"ZJE"_s))) {
        if (m_kind.lineRule == LineRule::Sales)
            setHeaderValue(u"ZL"_s, 0.0);
        if (m_kind.headerColumns.contains(u"QK"_s))
            setHeaderValue(u"QK"_s, 0.0);
        return;
    }
    updatePayment();
}

// Writes SK without looking at m_paymentEntered, unlike updatePayment(). A blank ZL is passed on
// as no value.
void LineDocument::paymentLeft() {
    if (m_kind.lineRule != LineRule::Sales)
        return;
    const QVariant change = headerValue(u"ZL"_s);
    const std::optional<double> zl = isBlankValue(change)
                                         ? std::nullopt
                                         : std::optional<double>(headerNumber(u"ZL"_s));
    setHeaderValue(u"SK"_s, SalesPayment::kept(paymentValue(), zl));
}

// Works on the JF now in the header. takeTotals() computes JF anew from ZJE and the points rate,
// so a later posting replaces the doubled figure.
void LineDocument::doublePoints() {
    setHeaderValue(u"JF"_s, SalesPoints::doubled(headerNumber(u"JF"_s)));
    m_modified = true;
}

void LineDocument::halvePoints() {
    setHeaderValue(u"JF"_s, SalesPoints::halved(headerNumber(u"JF"_s)));
    m_modified = true;
}

}  // namespace qimora
