#include "documents/framework/ApprovalRunner.h"

#include "data/Database.h"
#include "data/ReportSums.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

ApprovalRunner::ApprovalRunner(Database &db, const DocumentKind &kind) : m_db(db), m_kind(kind) {}

ApprovalRunner::Result ApprovalRunner::approve(const QString &id,
                                               const QList<PostingStatement> &statements) {
    return run(id, statements, true);
}

ApprovalRunner::Result ApprovalRunner::unapprove(const QString &id,
                                                 const QList<PostingStatement> &statements) {
    return run(id, statements, false);
}

ApprovalRunner::Result ApprovalRunner::run(const QString &id,
                                           const QList<PostingStatement> &statements,
                                           bool approving) {
    Result result;
    int current = 0;
    // The state is re-read and changed in one statement: a concurrent approval either has
    // committed (the condition no longer holds) or waits for this one.
    const QString sql =
        approving ? u"update "_s + m_kind.headerTable +
                        u" set sh='T' where id=? and (sh is null or sh<>'T')"_s
                  : u"update "_s + m_kind.headerTable + u" set sh='F' where id=? and sh='T'"_s;
    const PostingStatement lock = Posting::lockArticles(m_kind, m_db.dialect());
    // Thrown out of the transaction to roll it back without an error.
    struct Unchanged {};
    try {
        // A deadlock or a busy file runs the whole unit again, SH change included.
        m_db.inTransaction([&] {
            current = 0;
            // The reports' kept sums follow the approval in its own transaction.
            ReportSums sums(m_db, m_kind.code, id);
            if (m_db.exec(sql, {id}) != 1)
                throw Unchanged{};
            if (!statements.isEmpty() && !lock.sql.isEmpty())
                m_db.query(lock.sql, QVariantList(lock.idCount, id));
            for (const PostingStatement &s : statements) {
                ++current;
                QVariantList values;
                for (int i = 0; i < s.idCount; ++i)
                    values << id;
                m_db.exec(s.sql, values);
            }
            current = 0;
            sums.apply();
        });
    } catch (const Unchanged &) {
        result.status = Result::StateChanged;
    } catch (const DbError &e) {
        result.status = Result::Failed;
        result.statement = current;
        result.error = e.message();
        result.code = e.code();
    }
    return result;
}

QString ApprovalRunner::failureText(bool approving, const Result &result) const {
    QString text = approving ? m_kind.approveFailedText : m_kind.unapproveFailedText;
    if (m_kind.numberedFailures && result.statement > 0)
        text += QString::number(result.statement);
    return text;
}

bool ApprovalRunner::mayUnapprove(Database &db, const DocumentKind &kind,
                                  const QString &operatorName) {
    if (kind.unapproveRight.isEmpty())
        return true;
    const QString qx5 = db.scalar(u"select qx5 from bm_yg where mc=?"_s, {operatorName}).toString();
    return qx5.contains(kind.unapproveRight);
}

}  // namespace qimora
