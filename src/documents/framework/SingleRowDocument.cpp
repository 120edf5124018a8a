/*
 * Carries one stored row from its number through editing, saving, posting and deletion, and hands
 * the result back as an Outcome for the caller to show. load() fills the header held by the base
 * class, and the other methods read or change that header. Approving and cancelling share one
 * routine, which saves the row before it posts. The number and the loaded and stored flags decide
 * which steps may run.
 */
#include "documents/framework/SingleRowDocument.h"

#include "documents/framework/Posting.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

SingleRowDocument::SingleRowDocument(Database &db, const DocumentKind &kind, QObject *parent)
    : Document(db, kind, parent) {}

SingleRowDocument::~SingleRowDocument() = default;

Outcome SingleRowDocument::load(const QString &number) {
    if (number.isEmpty())
        return Outcome::done();
    QString reason;
    loadHeader(number, reason);
    // A blank main value marks a new row. Its defaults go into m_header before loaded() is
    // emitted, so listeners find them in place. After a failed load they stay out, so an
    // unreadable record does not pass for a new one.
    if (!m_loadFailed && isBlankValue(m_header.value(m_kind.mainColumn))) {
        m_header.insert(u"RQ"_s, QDate::currentDate());
        m_header.insert(m_kind.partyCodeColumn, QString());
    }
    m_loaded = true;
    m_modified = false;
    Q_EMIT loaded();
    if (m_kind.hasApproval)
        refreshApprovalState();
    return loadOutcome(reason);
}

Outcome SingleRowDocument::newDocument() {
    Outcome failed;
    const std::optional<QString> number = makeNumber(&failed);
    // Without a number load() is not reached, and the caller gets the reason instead.
    if (!number)
        return failed;
    return load(*number);
}

QString SingleRowDocument::party() const {
    return headerValue(m_kind.partyCodeColumn).toString();
}

void SingleRowDocument::setParty(const QString &codeOrItem) {
    setHeaderValue(m_kind.partyCodeColumn, codeOrItem);
}

Outcome SingleRowDocument::enterCustomerCode(const QString &code, DocumentParty *found) {
    if (code.trimmed().isEmpty())
        return Outcome::done();
    Outcome failed;
    // The code is stored as the look-up returns it, not as typed. When nothing is found, the
    // caller's found stays untouched.
    if (std::optional<DocumentParty> party = findParty(code, &failed)) {
        setParty(party->code);
        if (found)
            *found = *party;
        return Outcome::done();
    }
    setParty(QString());
    // A look-up that failed brings its own message; without one the code does not exist.
    return failed.hasMessage() ? failed : Outcome::plain(u"您所输入的编码不存在！"_s);
}

Outcome SingleRowDocument::checks() const {
    if (isBlankValue(headerValue(m_kind.partyCodeColumn)))
        return Outcome::failure(m_kind.partyMissingText);
    return Outcome::done();
}

Outcome SingleRowDocument::saveChecked() {
    if (!m_loaded)
        return Outcome::done();
    if (Outcome c = checks(); !c.ok)
        return c;
    if (Outcome s = save(); !s.ok)
        return s;
    return Outcome::success(u"保存成功！"_s);
}

Outcome SingleRowDocument::closingSave() {
    if (m_number.isEmpty()) {
        m_modified = false;
        return Outcome::done();
    }
    // Tests the party column directly instead of calling checks(), so an override of checks() has
    // no say here.
    if (isBlankValue(headerValue(m_kind.partyCodeColumn)))
        return Outcome::failure(u"请输入项目名称!"_s);
    return save();
}

Outcome SingleRowDocument::remove() {
    if (m_number.isEmpty())
        return {false, Outcome::Message::None, {}};
    // Never saved here: what may be stored under the number is another till's document.
    if (!m_stored) {
        close();
        return Outcome::success(u"删除成功!"_s);
    }
    try {
        // An approved recharge or redemption keeps the money or points it posted: it is
        // cancelled first, then deleted.
        if (m_store.remove(m_number) == DocumentStore::DeleteResult::RefusedApproved) {
            refreshApprovalState();
            return Outcome::plain(u"当前单据已“收款确认”不能删除！"_s);
        }
    } catch (const DbError &e) {
        logFailure("删除", e.message());
        return Outcome::failure(withReason(u"删除失败！"_s, e.message()));
    }
    close();
    return Outcome::success(u"删除成功!"_s);
}

Outcome SingleRowDocument::runApprovalStep(bool approving) {
    if (!m_kind.hasApproval || !m_loaded)
        return {false, Outcome::Message::None, {}};
    if (Outcome c = checks(); !c.ok)
        return c;
    const QString failedText = approving ? m_kind.approveFailedText : m_kind.unapproveFailedText;
    // Taking the text from its second line on drops the save's headline and keeps the reason: "A",
    // newline, "B" gives "B", and a single line gives nothing. The approval's own failure text
    // becomes the headline.
    if (Outcome s = save(); !s.ok)
        return Outcome::failure(withReason(failedText, s.text.section(u'\n', 1)));
    const ApprovalRunner::Result r =
        runApproval(approving, approving ? approvalStatements() : unapprovalStatements());
    // Read again whatever the result: StateChanged means that the state known before was out of
    // date.
    refreshApprovalState();
    if (r.status == ApprovalRunner::Result::StateChanged)
        return Outcome::failure(approving ? u"当前单据已审核，不能重复审核！"_s
                                                  : u"当前单据未审核，不能取消审核！"_s);
    if (!r.ok())
        return Outcome::failure(failedText);
    if (approving && m_kind.closeAfterApproval)
        close();
    return Outcome::success(approving ? m_kind.approveDoneText : m_kind.unapproveDoneText);
}

Outcome SingleRowDocument::approve() {
    return runApprovalStep(true);
}

Outcome SingleRowDocument::unapprove(const QString &) {
    return runApprovalStep(false);
}

}  // namespace qimora
