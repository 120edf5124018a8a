#pragma once

#include "core/DocumentKinds.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qimora {

class Database;
class DbError;

// Approval and cancellation of the settlement and member-account kinds as one unit each.
//
// skd / fkd (approve(id), unapprove(id) on the stored document): before anything is posted the
// settled documents are locked (PostgreSQL: select ... for update, in number order; SQLite:
// the write transaction), then every listed line is compared with its document as it is now. A
// line whose document is no longer approved, has gone, belongs to another party than the header
// or whose open amount differs from the one listed (another till settled it meanwhile) refuses
// the whole approval: nothing is posted, and the message names the documents. So two tills
// settling one sale at once never take its open amount twice; the second one is told to list
// again. Settling more than is listed is allowed (QK turns negative), as is using more stored
// value than the customer holds.
//
// A line whose 本次收款 goes against its document (Settlements::wrongAmountText) refuses the
// approval too.
//
// What the receipt or payment is paid with (SS, and CS on the receipt) is worked out again from
// the stored lines inside the approving transaction (Settlements::payment; the stored CS says
// whether the stored value is used), so a header figure a window wrote never reaches a balance.
//
// czd / djf (approve(row), unapprove(row)): the row is saved, SH changed and the balance (or the
// points) moved in ONE transaction. An approval needs an amount above 0 and an existing
// customer; cancelling takes back whatever was posted.
//
// Each unit, when it is the outermost transaction, runs again from its start after a deadlock, a
// serialization failure or a busy file (Database::inTransaction); only a real failure is Failed.
class SettlementApproval {
public:
    struct Result {
        enum Status {
            Done,          // committed
            StateChanged,  // the stored SH was already the target state (another till)
            Refused,       // a check failed; message says why; nothing written
            Failed         // a statement failed; everything rolled back; message is the kind's
        };
        Status status = Done;
        QString message;    // what to show (empty when Done)
        QStringList stale;  // Refused: the listed documents that changed since listing
        QString error;      // Failed: the engine's text
        QString number;     // single-row kinds, Done: the number the row is stored under
        bool ok() const { return status == Done; }
    };

    SettlementApproval(Database &db, const DocumentKind &kind);

    Result approve(const QString &id);
    Result unapprove(const QString &id);

    // Single-row kinds: row holds the header columns (upper case) as the window shows them.
    // asNew: the row was never stored from this screen, so a row stored under its number is
    // another till's; the row then takes the next free number (Result::number), as a save does.
    Result approve(const QVariantMap &row, bool asNew = false);
    Result unapprove(const QVariantMap &row);

    // The listed lines of a stored settlement whose documents changed since they were listed
    // (numbers in line order). Throws DbError.
    QStringList staleDocuments(const QString &id);

    // Texts of a refusal.
    static QString staleText(const QStringList &documents);
    static QString missingAmountText(const DocumentKind &kind);
    // "充值金额必须大于零！" / "兑现积分必须大于零！"
    static QString nonPositiveText(const DocumentKind &kind);
    static QString unknownCustomerText() { return QStringLiteral("您所输入的编码不存在！"); }
    static QString stateChangedText(bool approving);

private:
    Result run(const QString &id, bool approving);
    Result runRow(const QVariantMap &row, bool approving, bool asNew);
    // The checks and statements of one stored document inside the caller's transaction; a
    // transient failure is thrown (DbError) for the outermost transaction to start over.
    Result post(const QString &id, bool approving);
    // SS (and CS) of a receipt or payment from its stored lines.
    void storePayment(const QString &id, const QList<QVariantMap> &lines);
    Result failed(const DbError &e, bool approving) const;
    void lockSettledDocuments(const QString &id);

    Database &m_db;
    const DocumentKind &m_kind;
};

}  // namespace qimora
