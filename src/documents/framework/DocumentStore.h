#pragma once

#include "core/DocumentKinds.h"
#include "data/Database.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qimora {

class RowSetModel;

// Reads and writes the documents of one kind: the header row in <kind>_zb and, for line kinds,
// the line rows in <kind>_mx. Header and line values are QVariantMaps keyed by the upper-case
// column names of the kinds table; only columns of that table are ever written.
//
// Rules kept here (not in the windows):
//  - save() writes the header and the whole set of lines in one transaction: the stored lines
//    of the number are replaced by the given ones (line rows have no key of their own). On any
//    failure everything is rolled back and DbError is thrown; nothing is written.
//  - SH is never written by save() except as "F" for a new header: approval and un-approval
//    change it (ApprovalRunner), so a screen holding an old state cannot undo another till's
//    approval.
//  - When the stored header is approved, save() writes only the kind's approvedEditableColumns
//    and leaves the lines alone: what was posted stays what is stored.
//  - Points (JF) changed on an approved sale or sales return reach the customer in the same
//    transaction (Posting::customerPointsChanged), so cancelling, which takes back the stored
//    JF, leaves him as he was.
//  - A figure column gets a number: a text typed for it is read by FigureText::parse(); one that is
//    no number refuses the save (SQLite would keep the text and sum its leading digits).
//  - Columns in the kind's columnsNotSaved (HK) are never written by a document window.
//  - The open amount QK of a kind that receipts or payments settle is worked out here, inside
//    the saving transaction, from the stored HK: QK = what the document leaves unpaid (unpaid())
//    less what was settled. A window's copy of HK may be stale (a receipt cancelled on another
//    till since it was loaded), so QK + HK always adds up to what the document leaves unpaid.
//  - A settled document (Settlements::settledState) keeps its party: a save that changes it is
//    refused (Refused, naming the settlement), and so is its deletion.
//  - Settlement lines that name no document (DJ_ID empty) are not stored.
class DocumentStore {
public:
    DocumentStore(Database &db, const DocumentKind &kind);

    const DocumentKind &kind() const { return m_kind; }

    // The stored header of the number, or nullopt when there is none.
    std::optional<QVariantMap> header(const QString &id) const;
    // The stored lines of the number, in stored order.
    QList<QVariantMap> lines(const QString &id) const;
    // Fills a line model with the stored lines of the number ("select * from <mx> where id=?").
    void loadLines(RowSetModel &model, const QString &id) const;
    // The approval mark as stored: "T", "F" or "" (no header: empty).
    QString approvalMark(const QString &id) const;
    bool isApproved(const QString &id) const { return approvalMark(id) == u"T"; }

    // Thrown by save() when a document written as new finds its number stored already and no
    // other number can be given to it (a number typed by hand, not made by DocumentNumber):
    // nothing is written.
    class NumberTaken : public DbError {
    public:
        using DbError::DbError;
    };

    // A save or a delete the document's state does not allow (a settled document moved to
    // another party or deleted): the message says why; nothing is written.
    class Refused : public DbError {
    public:
        using DbError::DbError;
    };

    // What a goods document of a settled kind leaves unpaid: ZJE less the payment (the sale in
    // cents, with the change split off), never below 0.
    static double unpaid(const DocumentKind &kind, double total, std::optional<double> payment);

    // Writes header (its ID names the document) and lines; throws DbError after rolling back.
    // Lines whose columns other than ID are all empty are not stored. asNew: the document was
    // never stored, so a stored header of its number is somebody else's: another till saved
    // under the same number since it was made. The document then takes the next free number of
    // the same day and operator, chosen inside the saving transaction (the key decides between
    // two tills inserting at once; the loser takes the next number), and savedNumber() tells
    // which. A transaction that meets a deadlock or a busy file is run again (Database::
    // inTransaction); only a real failure reaches the caller.
    void save(const QVariantMap &header, const QList<QVariantMap> &lines, bool asNew = false);
    // The number under which the last successful save() stored its document: the header's ID,
    // or the number it took instead.
    QString savedNumber() const { return m_savedNumber; }
    // The last successful save() found its document approved and wrote only the columns
    // editable while approved.
    bool keptApproved() const { return m_keptApproved; }
    // The rows of a line model as line maps (upper-case keys).
    static QList<QVariantMap> linesOf(const RowSetModel &model);

    enum class DeleteResult { Deleted, RefusedApproved, Empty };
    // Deletes header and lines of a not approved document ("delete from <zb> where id=?", then
    // the lines), in one transaction; an approved one is refused. A settled one throws Refused;
    // other failures DbError.
    DeleteResult remove(const QString &id);

private:
    void write(QString &id, const QVariantMap &header, const QList<QVariantMap> &lines, bool asNew);
    QString takeNextNumber(const QString &taken);

    Database &m_db;
    const DocumentKind &m_kind;
    QString m_savedNumber;
    bool m_keptApproved = false;
};

}  // namespace qimora
