#include "documents/settlements/SettlementApproval.h"
#include "core/FigureText.h"
#include "core/LineArithmetic.h"

#include "data/Database.h"
#include "documents/framework/ApprovalRunner.h"
#include "documents/framework/DocumentStore.h"
#include "documents/settlements/SettlementPosting.h"
#include "documents/settlements/Settlements.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

bool isEmptyValue(const QVariant &v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

SettlementApproval::Result refused(const QString &message) {
    SettlementApproval::Result r;
    r.status = SettlementApproval::Result::Refused;
    r.message = message;
    return r;
}

}  // namespace

SettlementApproval::SettlementApproval(Database &db, const DocumentKind &kind)
    : m_db(db), m_kind(kind) {}

QString SettlementApproval::staleText(const QStringList &documents) {
    return u"以下单据在列出后已有变动（在别处收付款、取消审核或删除）或不属于当前往来单位，"
           u"请重新列出单据后再审核：\n"_s +
           documents.join(u'\n');
}

QString SettlementApproval::missingAmountText(const DocumentKind &kind) {
    return kind.code == u"djf" ? u"请输入兑现积分！"_s : u"请输入充值金额！"_s;
}

QString SettlementApproval::nonPositiveText(const DocumentKind &kind) {
    return kind.code == u"djf" ? u"兑现积分必须大于零！"_s : u"充值金额必须大于零！"_s;
}

QString SettlementApproval::stateChangedText(bool approving) {
    return approving ? u"当前单据已审核，不能重复审核！"_s : u"当前单据未审核，不能取消审核！"_s;
}

SettlementApproval::Result SettlementApproval::approve(const QString &id) {
    return run(id, true);
}

SettlementApproval::Result SettlementApproval::unapprove(const QString &id) {
    return run(id, false);
}

SettlementApproval::Result SettlementApproval::approve(const QVariantMap &row, bool asNew) {
    return runRow(row, true, asNew);
}

SettlementApproval::Result SettlementApproval::unapprove(const QVariantMap &row) {
    return runRow(row, false, false);
}

void SettlementApproval::lockSettledDocuments(const QString &id) {
    if (!m_db.dialect().isPostgres())
        return;  // SQLite: the transaction holds the write lock from its start
    const SettlementRule *rule = Settlements::rule(m_kind);
    for (const SettledSide &side : rule->sides) {
        m_db.query(u"select id from "_s + side.table + u" where id in (select dj_id from "_s +
                       m_kind.lineTable + u" where id=? and djlx=?) order by id for update"_s,
                   {id, side.documentType});
    }
}

QStringList SettlementApproval::staleDocuments(const QString &id) {
    QStringList out;
    const SettlementRule *rule = Settlements::rule(m_kind);
    if (!rule)
        return out;
    const QString party = rule->partyColumn.toLower();
    for (const SettledSide &side : rule->sides) {
        // The listed open amount is the document's QK (minus QK for a return) as it was listed.
        const QString now = side.isReturn ? u"-coalesce(d.qk,0)"_s : u"coalesce(d.qk,0)"_s;
        QSqlQuery q = m_db.query(
            u"select s.dj_id from "_s + m_kind.lineTable + u" s left join "_s + side.table +
                u" d on d.id=s.dj_id where s.id=? and s.djlx=? and coalesce(s.dj_id,'')<>'' and "
                u"(d.id is null or d.sh is null or d.sh<>'T' or d."_s +
                party + u" is null or d."_s + party + u"<>(select "_s + party + u" from "_s +
                m_kind.headerTable + u" where id=?) or abs("_s + now +
                u"-coalesce(s.qk,0))>=0.005) order by s.dj_id"_s,
            {id, side.documentType, id});
        while (q.next())
            out << q.value(0).toString();
    }
    return out;
}

void SettlementApproval::storePayment(const QString &id, const QList<QVariantMap> &lines) {
    const SettlementRule *rule = Settlements::rule(m_kind);
    const std::optional<QVariantMap> header = DocumentStore(m_db, m_kind).header(id);
    const bool storedValue =
        rule->storedValue && header && LineArithmetic::number(header->value(u"CS"_s)) != 0;
    const SettlementPayment paid = Settlements::payment(lines, storedValue);
    if (rule->storedValue)
        m_db.exec(u"update "_s + m_kind.headerTable + u" set ss=?, cs=? where id=?"_s,
                  {paid.cash, paid.storedValue, id});
    else
        m_db.exec(u"update "_s + m_kind.headerTable + u" set ss=? where id=?"_s, {paid.cash, id});
}

SettlementApproval::Result SettlementApproval::post(const QString &id, bool approving) {
    if (approving && Settlements::rule(m_kind)) {
        lockSettledDocuments(id);
        DocumentStore store(m_db, m_kind);
        if (store.isApproved(id)) {
            Result changed;
            changed.status = Result::StateChanged;
            changed.message = stateChangedText(true);
            return changed;
        }
        if (const QStringList stale = staleDocuments(id); !stale.isEmpty()) {
            Result r = refused(staleText(stale));
            r.stale = stale;
            return r;
        }
        // The lines as stored are what is posted, and what is paid follows them.
        const QList<QVariantMap> lines = store.lines(id);
        if (const QString wrong = Settlements::wrongAmountText(m_kind, lines); !wrong.isEmpty())
            return refused(wrong);
        storePayment(id, lines);
    }
    ApprovalRunner runner(m_db, m_kind);
    const ApprovalRunner::Result r =
        approving ? runner.approve(id, SettlementPosting::approve(m_kind, m_db.dialect()))
                  : runner.unapprove(id, SettlementPosting::unapprove(m_kind, m_db.dialect()));
    Result result;
    if (r.status == ApprovalRunner::Result::StateChanged) {
        result.status = Result::StateChanged;
        result.message = stateChangedText(approving);
    } else if (!r.ok()) {
        if (const DbError e(r.error, r.code); e.isTransient())
            throw e;  // the outermost transaction runs the unit again
        result.status = Result::Failed;
        result.error = r.error;
        result.message = runner.failureText(approving, r);
    }
    return result;
}

SettlementApproval::Result SettlementApproval::failed(const DbError &e, bool approving) const {
    Result result;
    result.status = Result::Failed;
    result.error = e.message();
    result.message = approving ? m_kind.approveFailedText : m_kind.unapproveFailedText;
    return result;
}

SettlementApproval::Result SettlementApproval::run(const QString &id, bool approving) {
    Result result;
    // Thrown out of the transaction to roll it back with the result already said.
    struct Answered {};
    try {
        // The settled documents are locked, then posted: a deadlock with another till (or a busy
        // file) runs the whole unit again from its start when this is the outermost transaction.
        m_db.inTransaction([&] {
            result = post(id, approving);
            if (!result.ok())
                throw Answered{};
        });
    } catch (const Answered &) {
    } catch (const DbError &e) {
        result = failed(e, approving);
    }
    return result;
}

SettlementApproval::Result SettlementApproval::runRow(const QVariantMap &row, bool approving,
                                                      bool asNew) {
    const QString customer = row.value(u"KH"_s).toString().trimmed();
    if (customer.isEmpty())
        return refused(m_kind.partyMissingText);
    const QString amountColumn = m_kind.code == u"djf" ? u"BCJF"_s : u"JE"_s;
    QVariantMap stored = row;
    if (approving) {
        const QVariant amount = row.value(amountColumn);
        if (isEmptyValue(amount))
            return refused(missingAmountText(m_kind));
        // A typed amount that is no number would reach the balance as 0 (or as its leading
        // digits): it is asked for again.
        if (amount.typeId() == QMetaType::QString) {
            const std::optional<double> d = FigureText::parse(amount.toString());
            if (!d)
                return refused(missingAmountText(m_kind));
            stored.insert(amountColumn, *d);
        }
        // A recharge pays money in and a redemption takes points out: an amount of 0 or less
        // would take stored value out or create points.
        if (!(stored.value(amountColumn).toDouble() > 0))
            return refused(nonPositiveText(m_kind));
    }
    Result result;
    struct Answered {};
    try {
        // The row, its mark and the balance are one unit: a deadlock with another till (or a
        // busy file) runs all of it again from its start, the customer's look-up included.
        m_db.inTransaction([&] {
            QVariantMap attempt = stored;
            if (approving) {
                // The code as stored, whatever the case it was typed in: the balance statement
                // finds the customer by it.
                const QVariant code = m_db.scalar(
                    u"select bm from bm_kh where "_s + m_db.dialect().caselessEquals(u"bm"_s),
                    {customer});
                if (isEmptyValue(code)) {
                    result = refused(unknownCustomerText());
                    throw Answered{};
                }
                attempt.insert(u"KH"_s, code.toString());
            }
            DocumentStore store(m_db, m_kind);
            store.save(attempt, {}, asNew);
            const QString id = store.savedNumber();
            result = post(id, approving);
            if (!result.ok())
                throw Answered{};
            result.number = id;
        });
    } catch (const Answered &) {
    } catch (const DbError &e) {
        result = failed(e, approving);
    }
    return result;
}

}  // namespace qimora
