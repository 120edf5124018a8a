#pragma once

#include "core/DocumentKinds.h"
#include "documents/framework/Posting.h"

#include <QList>
#include <QString>

namespace qimora {

class Database;

// Approval and un-approval of a stored document as one unit: the SH change and the kind's
// posting statements run in ONE transaction. The SH change is made first and only when the
// stored mark still allows it (approve: SH is not "T"; un-approve: SH is "T"), so a document
// that another till approved (or un-approved) meanwhile is refused and nothing is posted twice.
// When statement n fails everything is rolled back: SH and every master row stay as they were.
// Before the first posting statement the document's articles are locked in key order
// (Posting::lockArticles), so tills posting the same articles queue instead of deadlocking; a
// unit that still fails by a deadlock, a serialization failure or a busy file is run again from
// its start, a bounded number of times (Database::inTransaction), before it reports Failed.
class ApprovalRunner {
public:
    struct Result {
        enum Status {
            Done,          // SH changed and every statement ran; committed
            StateChanged,  // the stored SH was already the target state (or the row is missing)
            Failed         // a statement failed; everything rolled back
        };
        Status status = Done;
        // 1-based number of the failing posting statement; 0 when the SH change or the commit
        // failed.
        int statement = 0;
        QString error;  // the engine's message
        // The engine's error code: a failure because another connection was in the way
        // (DbError::isTransient) may well succeed run again from the outermost transaction.
        QString code;
        bool ok() const { return status == Done; }
    };

    ApprovalRunner(Database &db, const DocumentKind &kind);

    // SH := "T" and the statements (default: Posting::approve(kind)), in order.
    Result approve(const QString &id) {
        return approve(id, Posting::approve(m_kind, m_db.dialect()));
    }
    Result approve(const QString &id, const QList<PostingStatement> &statements);
    // SH := "F" and the reversing statements (default: Posting::unapprove(kind)), in order.
    Result unapprove(const QString &id) {
        return unapprove(id, Posting::unapprove(m_kind, m_db.dialect()));
    }
    Result unapprove(const QString &id, const QList<PostingStatement> &statements);

    // The message of a failed result: the kind's failure text, followed by the statement number
    // on kinds with numbered failures ("审核通过失败！2").
    QString failureText(bool approving, const Result &result) const;

    // Whether the operator (by employee name, as the rights are kept) may cancel approvals of
    // the kind: the kind's right code occurs in qx5. A kind without a right code: always.
    static bool mayUnapprove(Database &db, const DocumentKind &kind, const QString &operatorName);

private:
    Result run(const QString &id, const QList<PostingStatement> &statements, bool approving);

    Database &m_db;
    const DocumentKind &m_kind;
};

}  // namespace qimora
