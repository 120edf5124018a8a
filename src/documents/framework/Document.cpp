#include "documents/framework/Document.h"

#include "core/LineArithmetic.h"
#include "documents/framework/DocumentLog.h"
#include "documents/framework/DocumentNumber.h"
#include "documents/framework/Posting.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

bool isBlankValue(const QVariant &v) {
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

Document::Document(Database &db, const DocumentKind &kind, QObject *parent)
    : QObject(parent), m_db(db), m_kind(kind), m_store(db, kind) {}

Document::~Document() = default;

void Document::logFailure(const char *step, const QString &reason) const {
    qCWarning(lcDocuments).noquote() << m_kind.code << m_number << step << reason;
}

Outcome Document::loadOutcome(const QString &reason) const {
    if (!m_loadFailed)
        return Outcome::done();
    logFailure("读取", reason);
    return Outcome::failure(withReason(u"读取单据失败！"_s, reason));
}

void Document::readFailed(const DbError &e, Outcome *outcome) const {
    logFailure("读取", e.message());
    if (outcome)
        *outcome = Outcome::failure(withReason(u"读取失败！"_s, e.message()));
}

bool Document::isApproved() const {
    return m_header.value(u"SH"_s).toString().trimmed() == u"T";
}

QVariant Document::headerValue(const QString &column) const {
    return m_header.value(column.toUpper());
}

double Document::headerNumber(const QString &column) const {
    return LineArithmetic::number(headerValue(column));
}

void Document::setHeaderValue(const QString &column, const QVariant &value, bool quiet) {
    const QString col = column.toUpper();
    // Only a change counts as one: the same value set again (a code box left as it was) leaves
    // the document as unchanged as it was.
    const QVariant before = m_header.value(col);
    if (!quiet && !(isBlankValue(before) ? isBlankValue(value) : before == value))
        m_modified = true;
    m_header.insert(col, value);
    Q_EMIT headerValueChanged(col);
}

void Document::loadHeader(const QString &number, QString &reason) {
    std::optional<QVariantMap> stored;
    try {
        stored = m_store.header(number);
    } catch (const DbError &e) {
        if (reason.isEmpty())
            reason = e.message();
    }
    m_loadFailed = !reason.isEmpty();
    m_number = number;
    resetHeader(number);
    if (stored)
        m_header.insert(*stored);
    m_header.insert(u"ID"_s, number);
    m_stored = stored.has_value();
}

void Document::resetHeader(const QString &number) {
    // A new document holds every header column from the start (empty until typed), so that a
    // template printing one of them shows it blank rather than its name.
    m_header.clear();
    for (const QString &c : m_kind.headerColumns)
        m_header.insert(c, QVariant());
    m_header.insert(u"ID"_s, number);
}

std::optional<QString> Document::makeNumber(Outcome *outcome) const {
    try {
        return DocumentNumber::make(m_db, m_kind);
    } catch (const DbError &e) {
        logFailure("单号", e.message());
        if (outcome)
            *outcome = Outcome::failure(withReason(u"生成单号失败！"_s, e.message()));
        return std::nullopt;
    }
}

Outcome Document::saveFailed(const QString &reason) const {
    logFailure("保存", reason);
    return Outcome::failure(withReason(u"保存失败！"_s, reason));
}

void Document::renumber(const QString &number) {
    m_number = number;
    m_header.insert(u"ID"_s, number);
    Q_EMIT numberChanged(number);
}

Outcome Document::save() {
    if (!m_loaded || m_number.isEmpty())
        return saveFailed(u"没有单据"_s);
    if (m_loadFailed)
        return saveFailed(u"单据没有读取成功，不能覆盖已保存的单据"_s);
    m_header.insert(u"ID"_s, m_number);
    const bool wasApproved = isApproved();
    try {
        try {
            m_store.save(m_header, linesToSave(), !m_stored);
            // Another till took the number meanwhile: the store gave this one the next.
            if (m_store.savedNumber() != m_number)
                renumber(m_store.savedNumber());
        } catch (const DocumentStore::NumberTaken &e) {
            // Another till saved a document under this number since it was made here (the
            // same operator on two tills): this one takes the next free number instead of
            // overwriting that one.
            logFailure("保存", e.message());
            renumber(DocumentNumber::make(m_db, m_kind));
            m_store.save(m_header, linesToSave(), true);
        }
    } catch (const DocumentStore::Refused &e) {
        logFailure("保存", e.message());
        return Outcome::failure(e.message());
    } catch (const DbError &e) {
        // Only the outermost transaction can start over after another connection got in the way.
        if (e.isTransient() && m_db.transactionDepth() > 0)
            throw;
        return saveFailed(e.message());
    }
    if (!wasApproved && m_store.keptApproved()) {
        // Approved on another screen or till since it was loaded here: the store kept what was
        // posted and took only the columns editable while approved. Saying "saved" would lose
        // the edits of lines and figures without a word; the document shows what is stored.
        const QString reason =
            u"当前单据已在别处审核通过，只保存了可在审核后修改的内容，"
            u"商品明细和金额没有保存"_s;
        logFailure("保存", reason);
        // What is shown must be what is stored; when it cannot be read again, say that too.
        if (const Outcome reloaded = load(m_number); !reloaded.ok)
            return Outcome::failure(withReason(u"保存失败！"_s, reason + u'\n' + reloaded.text));
        return Outcome::failure(withReason(u"保存失败！"_s, reason));
    }
    m_stored = true;
    m_modified = false;
    afterSaved();
    // The open amount was worked out from the stored settlement: show what was stored.
    rereadSettledColumns();
    return Outcome::done();
}

void Document::takeApprovedElsewhere(const QString &number) {
    renumber(number);
    if (m_kind.headerColumns.contains(u"SH"_s))
        m_header.insert(u"SH"_s, u"T"_s);
    m_modified = false;
    Q_EMIT approvalStateChanged(true);
}

bool Document::refreshApprovalState() {
    QString mark;
    try {
        mark = m_store.approvalMark(m_number);
    } catch (const DbError &e) {
        logFailure("审核状态", e.message());
        mark = m_header.value(u"SH"_s).toString().trimmed();
    }
    const bool approved = m_kind.hasLines() ? !(mark.isEmpty() || mark == u"F") : mark == u"T";
    if (m_kind.headerColumns.contains(u"SH"_s))
        m_header.insert(u"SH"_s, approved ? u"T"_s : u"F"_s);
    Q_EMIT approvalStateChanged(approved);
    return approved;
}

void Document::rereadSettledColumns() {
    if (m_kind.settledColumns.isEmpty())
        return;
    try {
        const std::optional<QVariantMap> stored = m_store.header(m_number);
        if (!stored)
            return;
        for (const QString &c : m_kind.settledColumns) {
            m_header.insert(c, stored->value(c));
            Q_EMIT headerValueChanged(c);
        }
    } catch (const DbError &e) {
        logFailure("读取", e.message());
    }
}

ApprovalRunner::Result Document::runApproval(bool approving,
                                             const QList<PostingStatement> &statements) {
    ApprovalRunner runner(m_db, m_kind);
    const ApprovalRunner::Result r =
        approving ? runner.approve(m_number, statements) : runner.unapprove(m_number, statements);
    if (r.status == ApprovalRunner::Result::Failed) {
        logFailure(approving ? "审核" : "取消审核", r.error);
        // Run inside a transaction of the caller's (the offline sales' hand-over): only that
        // one can start over after another connection got in the way, so it hears of it.
        if (const DbError e(r.error, r.code); e.isTransient() && m_db.transactionDepth() > 0)
            throw e;
    }
    if (r.ok()) {
        m_header.insert(u"SH"_s, approving ? u"T"_s : u"F"_s);
        rereadSettledColumns();
    } else if (r.status == ApprovalRunner::Result::Failed) {
        m_header.insert(u"SH"_s, approving ? u"F"_s : u"T"_s);
    }
    return r;
}

void Document::close() {
    m_header.clear();
    m_number.clear();
    m_loaded = false;
    m_stored = false;
    m_loadFailed = false;
    m_modified = false;
    Q_EMIT numberChanged(QString());
    Q_EMIT loaded();
}

// --- look-ups ------------------------------------------------------------------------------------

QList<PostingStatement> Document::approvalStatements() const {
    return Posting::approve(m_kind, m_db.dialect());
}

QList<PostingStatement> Document::unapprovalStatements() const {
    return Posting::unapprove(m_kind, m_db.dialect());
}

std::optional<DocumentParty> Document::findParty(const QString &code, Outcome *outcome) {
    if (m_kind.partyTable.isEmpty() || code.trimmed().isEmpty())
        return std::nullopt;
    try {
        QSqlQuery q = m_db.query(u"select bm, mc from "_s + m_kind.partyTable + u" where "_s +
                                     m_db.dialect().caselessEquals(u"bm"_s),
                                 {code});
        if (q.next())
            return DocumentParty{q.value(0).toString(), q.value(1).toString()};
    } catch (const DbError &e) {
        readFailed(e, outcome);
    }
    return std::nullopt;
}

std::optional<DocumentParty> Document::defaultParty(Outcome *outcome) {
    if (!m_kind.hasDefaultParty())
        return std::nullopt;
    try {
        QSqlQuery q = m_db.query(u"select "_s + m_kind.defaultPartyCodeColumn + u","_s +
                                 m_kind.defaultPartyNameColumn + u" from bm_gsxx"_s);
        if (q.next())
            return DocumentParty{q.value(0).toString(), q.value(1).toString()};
    } catch (const DbError &e) {
        readFailed(e, outcome);
    }
    return std::nullopt;
}

QStringList Document::employeeNames(Outcome *outcome) const {
    QStringList out;
    try {
        QSqlQuery q = m_db.query(u"select mc from bm_yg"_s);
        while (q.next())
            out << q.value(0).toString();
    } catch (const DbError &e) {
        readFailed(e, outcome);
    }
    return out;
}

QString Document::operatorEmployeeName(Outcome *outcome) const {
    try {
        return m_db
            .scalar(u"select mc from bm_yg where bm=?"_s,
                    {DocumentNumber::operatorEmployeeCode(m_db)})
            .toString();
    } catch (const DbError &e) {
        readFailed(e, outcome);
    }
    return {};
}

}  // namespace qimora
