/*
 * Approves a single-row member document or cancels its approval. Both public calls go through
 * run(), which checks the loaded row, passes its header to SettlementApproval and, on success,
 * brings the number and the stored and modified flags into line with the database.
 */
#include "documents/settlements/MemberAccountDocument.h"

#include "documents/settlements/SettlementApproval.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

MemberAccountDocument::MemberAccountDocument(Database &db, const DocumentKind &kind,
                                             QObject *parent)
    : SingleRowDocument(db, kind, parent) {}

MemberAccountDocument::~MemberAccountDocument() = default;

Outcome MemberAccountDocument::approve() {
    return run(true);
}

Outcome MemberAccountDocument::unapprove(const QString &) {
    return run(false);  // no right is needed
}

Outcome MemberAccountDocument::run(bool approving) {
    if (!m_loaded || m_number.isEmpty())
        return {false, Outcome::Message::None, {}};
    if (Outcome c = checks(); !c.ok)
        return c;
    if (m_loadFailed)
        return Outcome::failure(approving ? m_kind.approveFailedText
                                                  : m_kind.unapproveFailedText);
    SettlementApproval approval(m_db, m_kind);
    // A row not yet stored is inserted by the approval itself, in the same transaction as the
    // posting, so it needs no save beforehand.
    const SettlementApproval::Result r =
        approving ? approval.approve(m_header, !m_stored) : approval.unapprove(m_header);
    // Refused and StateChanged are answers for the user; only Failed is logged.
    if (r.status == SettlementApproval::Result::Failed)
        logFailure(approving ? "审核" : "取消审核", r.error);
    if (r.ok()) {
        // Another till stored a row under this number meanwhile: this one took the next.
        if (!r.number.isEmpty() && r.number != m_number)
            renumber(r.number);
        m_stored = true;
        m_modified = false;
    }
    // Needed after a failure too: StateChanged means the mark in the database is not what this
    // call expected.
    refreshApprovalState();
    if (!r.ok())
        return Outcome::failure(r.message);
    if (approving && m_kind.closeAfterApproval)
        close();
    return Outcome::success(approving ? m_kind.approveDoneText : m_kind.unapproveDoneText);
}

}  // namespace qimora
