/*
 * Keeps a receipt or payment consistent with its lines while it is edited, listed, saved and
 * approved. An edited amount is rounded and the payment figures follow from the lines, together
 * with the stored-value switch that loading takes from the header. Approval runs in a fixed order:
 * checks, payment figures, save, then the approval unit, which works on what was stored. The
 * document then reads its approval state again whatever the result, because another till may have
 * changed it.
 */
#include "documents/settlements/SettlementDocument.h"

#include "data/Rights.h"
#include "documents/settlements/OpenDocuments.h"
#include "documents/settlements/SettlementApproval.h"
#include "documents/settlements/Settlements.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

SettlementDocument::SettlementDocument(Database &db, const DocumentKind &kind, QObject *parent,
                                       RowSetModel *lines)
    : LineDocument(db, kind, parent, lines) {
    // Connected after the line document's own handler: the amount is rounded, then the totals
    // follow the rounded one.
    connect(this->lines(), &RowSetModel::valueEdited, this, [this](int row, const QString &field) {
        if (field.compare(u"BCSK"_s, Qt::CaseInsensitive) != 0)
            return;
        const QVariant typed = this->lines()->value(row, u"BCSK"_s);
        if (isBlankValue(typed))
            return;
        // Rounds to two decimals and writes back only when that changes the figure: 12.341 becomes
        // 12.34, while 12.34 is left alone. A blank cell has already returned above, so it stays
        // blank and does not turn into 0.
        const double cents = LineArithmetic::round2(LineArithmetic::number(typed));
        if (cents != LineArithmetic::number(typed)) {
            // Negative zero compares equal to 0, so the conditional replaces it with plain 0.0 and
            // no minus sign is kept.
            this->lines()->setValue(row, u"BCSK"_s, cents == 0 ? 0.0 : cents);
            postLines();
        }
    });
}

void SettlementDocument::afterSaved() {
    // The store left out the lines that name no document: so do the lines shown.
    RowSetModel *m = lines();
    // Runs from the last row up, so removing a row does not shift the rows still to be visited.
    for (int r = m->rowCount() - 1; r >= 0; --r) {
        if (isBlankValue(m->value(r, u"DJ_ID"_s)))
            m->removeRow(r);
    }
    LineDocument::afterSaved();
}

SettlementDocument::~SettlementDocument() = default;

Outcome SettlementDocument::load(const QString &number) {
    // The base load comes first because both members below are derived from the lines and header
    // it fills in.
    const Outcome o = LineDocument::load(number);
    m_listedParty =
        lines()->rowCount() > 0 ? headerValue(m_kind.partyCodeColumn).toString() : QString();
    const SettlementRule *rule = Settlements::rule(m_kind);
    m_usesStoredValue = rule && rule->storedValue && headerNumber(u"CS"_s) != 0;
    return o;
}

void SettlementDocument::close() {
    m_listedParty.clear();
    m_usesStoredValue = false;
    LineDocument::close();
}

Outcome SettlementDocument::listOpenDocuments() {
    const QString party = headerValue(m_kind.partyCodeColumn).toString();
    QList<QVariantMap> open;
    try {
        // Reads into a local list before touching the lines, so a failed read returns with the
        // lines and the listed party as they were.
        open = OpenDocuments::list(m_db, m_kind, party);
    } catch (const DbError &e) {
        Outcome failed;
        readFailed(e, &failed);
        return failed;
    }
    m_listedParty = party;
    RowSetModel *m = lines();
    m->clear();
    for (QVariantMap line : open) {
        // Each listed line gets this document's own number as its ID, which ties it to this
        // header.
        line.insert(u"ID"_s, m_number);
        setLineMap(m->appendRow(), line);
    }
    setModified(true);
    postLines();
    return Outcome::done();
}

void SettlementDocument::setUsesStoredValue(bool on) {
    const SettlementRule *rule = Settlements::rule(m_kind);
    // Ignored for a kind whose rule has no stored value, so the flag stays false there, and for an
    // approved document, whose payment is already posted.
    if (!rule || !rule->storedValue || isApproved())
        return;
    m_usesStoredValue = on;
    setModified(true);
    updatePayment();
}

void SettlementDocument::updatePayment() {
    if (isApproved())
        return;  // what was posted stays what is shown
    // With lines of 100 and -30 the total is 70: paid in cash, SS is 70 and CS 0; with stored
    // value in use, SS is 0 and CS 70.
    const SettlementPayment paid =
        Settlements::payment(DocumentStore::linesOf(*lines()), m_usesStoredValue);
    setHeaderValue(u"SS"_s, paid.cash, true);
    // CS is written only for a kind whose header has that column.
    if (m_kind.headerColumns.contains(u"CS"_s))
        setHeaderValue(u"CS"_s, paid.storedValue, true);
}

bool SettlementDocument::hasListedLines() const {
    const RowSetModel *m = lines();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (!isBlankValue(m->value(r, u"DJ_ID"_s)))
            return true;
    }
    return false;
}

Outcome SettlementDocument::checks(CheckPurpose purpose) const {
    // These two tests stand before the base checks, so when printing a receipt a missing name is
    // reported first, then missing lines.
    if (purpose == CheckPurpose::Print && m_kind.code == u"skd") {
        if (headerValue(m_kind.partyNameColumn).toString().trimmed().isEmpty())
            return Outcome::failure(u"请输入客户姓名!"_s);
        if (!hasListedLines())
            return Outcome::failure(m_kind.noLinesText);
    }
    if (Outcome c = LineDocument::checks(purpose); !c.ok)
        return c;
    if (purpose == CheckPurpose::Approve && !hasListedLines())
        return Outcome::failure(m_kind.noLinesText);
    // Not tied to a purpose: the amounts are tested for every purpose that gets past the checks
    // above.
    if (const QString wrong =
            Settlements::wrongAmountText(m_kind, DocumentStore::linesOf(*lines()));
        !wrong.isEmpty())
        return Outcome::failure(wrong);
    return Outcome::done();
}

Outcome SettlementDocument::approve() {
    if (!m_loaded)
        return {false, Outcome::Message::None, {}};
    if (Outcome c = checks(CheckPurpose::Approve); !c.ok)
        return c;
    // Must come before the save: the approval reads the stored CS to learn whether the stored
    // value is used.
    updatePayment();
    // The approval is given only the number and compares stored lines, so unsaved edits would not
    // take part in it. A failed save therefore stops here.
    if (Outcome s = save(); !s.ok)
        return s;
    const SettlementApproval::Result r = SettlementApproval(m_db, m_kind).approve(m_number);
    // Only a failed statement is logged; a refusal or a changed state is an ordinary answer and
    // just shows its message.
    if (r.status == SettlementApproval::Result::Failed)
        logFailure("审核", r.error);
    refreshApprovalState();
    if (!r.ok())
        return Outcome::failure(r.message);
    return Outcome::success(m_kind.approveDoneText);
}

Outcome SettlementDocument::unapprove(const QString &operatorName) {
    if (!m_loaded)
        return {false, Outcome::Message::None, {}};
    // The right is tested before the approval unit is called, so an operator without it changes
    // nothing.
    if (!Rights::mayCancelApproval(m_db, operatorName))
        return Outcome::plain(u"您没有权限取消审核，请联系管理员！"_s);
    // Runs as its own unit ahead of the save below, so the cancellation is already in place when
    // the save's outcome is returned.
    const SettlementApproval::Result r = SettlementApproval(m_db, m_kind).unapprove(m_number);
    if (r.status == SettlementApproval::Result::Failed)
        logFailure("取消审核", r.error);
    refreshApprovalState();
    if (!r.ok())
        return Outcome::failure(r.message);
    // SH is stored by the approval; this keeps what was edited while approved.
    if (Outcome s = save(); !s.ok)
        return s;
    return Outcome::success(m_kind.unapproveDoneText);
}

}  // namespace qimora
