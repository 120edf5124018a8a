#pragma once

// Document: the widget-free business document, base of LineDocument (header + goods or
// settlement lines) and SingleRowDocument (one header row).
//
// A document holds its header values (upper-case column names of the kinds table), its
// loaded / stored / modified state and the whole life cycle: number, load, save (renumbering when
// another till took the number), delete, the kind's checks, approve and cancel through
// ApprovalRunner, and the look-ups of party, employee and default party. It never shows a
// message: every operation returns a Outcome (ok, or the text to show and how), and a
// rule that runs from a signal (an article code typed into the grid) emits messageRaised().
//
// How a kind gets a document and a window
// ---------------------------------------
// 1. The kind's row in DocumentKinds says everything that is data: tables, columns, party,
//    default party, checks and their texts, approval texts and right, the payment column, the
//    columns other documents change (settledColumns), whether cancelling saves first.
// 2. Its rules sit in the document, one place per kind: LineDocument fills and recomputes goods
//    lines by the kind's LineRule and takes the header totals per rule; the approval statements
//    come from Posting::approve / Posting::unapprove for the kind (a new kind adds its statements
//    there). A kind with more state derives from LineDocument or SingleRowDocument and overrides
//    the virtual rules (checks(), approvalStatements(), postLines() ...).
// 3. Widget-free use (tests, batch work):
//        LineDocument doc(db, DocumentKinds::get(u"rkd"_s));
//        doc.newDocument();                    // number, default party, maker
//        doc.setLineArticle(doc.newLine(), u"A01"_s);
//        if (Outcome o = doc.approve(); !o.ok) ... o.text
// 4. A window binds controls to the document: LineDocumentWindow (seven line kinds) and
//    SingleRowDocumentWindow (srd zcd czd djf) create the document, show its header values
//    (headerValueChanged), write edits back with setHeaderValue(), run the tool bar through the
//    life cycle and show each outcome through Prompt (LineDocumentWindow::showOutcome). A kind's
//    window adds only its own controls.
//
// Rules kept here:
//  - A document that failed to load (loadFailed()) is never saved: what is stored stays.
//  - There is one save path: save(). It takes the guard against a number another till stored
//    meanwhile (the document moves to the next free number) for every caller: the save button,
//    print, approve, cancel and the closing question.
//  - A save that finds the document approved meanwhile (another screen or till) fails with its
//    reason, and the document is loaded again as stored: its lines and figures were not saved.
//  - Deleting a document never stored from here only closes it: a document stored under its
//    number is another till's.
//  - "保存失败！" is followed by the engine's reason on a second line; every caught DbError is
//    logged through lcDocuments. Run inside a transaction of the caller's, a save or an approval
//    that failed because another connection got in the way (DbError::isTransient) throws that
//    DbError instead: only the caller's transaction can start over.
//  - Columns other documents change (the kind's settledColumns: QK and HK of the goods kinds,
//    written by receipts and payments) are read again from the store after a save, an approval
//    or a cancellation; the save works QK out from the stored HK (DocumentStore), so a window's
//    stale copy never writes them back.
//  - The unsaved-changes flag stands for a change: a stored document loaded (from a query, by
//    its number) and not edited closes without the question; a new one asks.

#include "core/DocumentKinds.h"
#include "data/Database.h"
#include "documents/framework/ApprovalRunner.h"
#include "core/Outcome.h"
#include "documents/framework/DocumentStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qimora {

// A party (customer, supplier, item) found by its code: the code as stored and its name.
struct DocumentParty {
    QString code;
    QString name;
};

class Document : public QObject {
    Q_OBJECT

public:
    ~Document() override;
    Q_DISABLE_COPY_MOVE(Document)

    const DocumentKind &kind() const { return m_kind; }
    Database &db() const { return m_db; }

    // --- state ---------------------------------------------------------------------------------
    QString number() const { return m_number; }
    // A document is loaded once a number was loaded (stored or new under that number).
    bool isLoaded() const { return m_loaded; }
    // The number's header was read from (or written to) the database.
    bool isStored() const { return m_stored; }
    // Loading failed: the document shows what it could read and refuses every save.
    bool loadFailed() const { return m_loadFailed; }
    // The unsaved-changes flag.
    bool isModified() const { return m_modified; }
    void setModified(bool on = true) { m_modified = on; }
    // SH of the loaded header is "T".
    bool isApproved() const;

    // --- header ----------------------------------------------------------------------------
    const QVariantMap &header() const { return m_header; }
    QVariant headerValue(const QString &column) const;
    double headerNumber(const QString &column) const;
    // Sets a header value (emits headerValueChanged); marks the document modified unless quiet
    // or the value is the one it holds already.
    void setHeaderValue(const QString &column, const QVariant &value, bool quiet = false);

    // --- life cycle ------------------------------------------------------------------------
    // MakeDocumentNumber: the next number of the kind for the signed-in operator. nullopt when
    // the database failed (outcome tells why).
    std::optional<QString> makeNumber(Outcome *outcome = nullptr) const;
    // Loads the document of the number (nothing stored: a new document under it). An empty
    // number closes the document. A failing read is reported and blocks saving.
    virtual Outcome load(const QString &number) = 0;
    // SaveDocument: writes header (and lines) in one transaction; no checks, no success
    // message. Failure: "保存失败！" and the engine's reason on the next line.
    Outcome save();
    // The save button: the kind's save checks, save(), "保存成功！".
    virtual Outcome saveChecked() = 0;
    // Delete; closes the document on success ("删除成功!").
    virtual Outcome remove() = 0;
    // 审核通过 / 取消审核 (the operator's name decides the right to cancel).
    virtual Outcome approve() = 0;
    virtual Outcome unapprove(const QString &operatorName) = 0;
    // RefreshApprovalState: rereads SH (an empty SH counts as "F"); returns whether approved.
    bool refreshApprovalState();
    // Empties the document: nothing loaded, no number.
    virtual void close();
    // The document was approved into a store of its own outside the kind's tables (a sale a
    // till made offline, kept in its outbox until the server has it): it takes the number it
    // has there and shows as approved and saved.
    void takeApprovedElsewhere(const QString &number);
    // The statements approval and its cancellation run after SH (default: the kind's posting).
    virtual QList<PostingStatement> approvalStatements() const;
    virtual QList<PostingStatement> unapprovalStatements() const;

    // --- look-ups --------------------------------------------------------------------------
    // The kind's party by code, compared without regard to case; nullopt when there is none.
    std::optional<DocumentParty> findParty(const QString &code, Outcome *outcome = nullptr);
    // The default party of 新增 (bm_gsxx); nullopt when the kind has none or it is empty.
    std::optional<DocumentParty> defaultParty(Outcome *outcome = nullptr);
    // mc of every employee in table order (the 经办人 list).
    QStringList employeeNames(Outcome *outcome = nullptr) const;
    // mc of the employee signed in (DocumentNumber::operatorEmployeeCode); empty when there is
    // none.
    QString operatorEmployeeName(Outcome *outcome = nullptr) const;

    // Logs a caught database failure of a step ("保存", "审核") with the engine's reason.
    void logFailure(const char *step, const QString &reason) const;
    // What a load ends with: done, or "读取单据失败！" with the reason when the stored document
    // could not be read.
    Outcome loadOutcome(const QString &reason) const;
    // A look-up that could not read: logged, and "读取失败！" with the reason in *outcome.
    void readFailed(const DbError &e, Outcome *outcome) const;

Q_SIGNALS:
    // A header value was set (by the document or through setHeaderValue).
    void headerValueChanged(const QString &column);
    // The number changed without a load (renumbered on save, emptied on delete).
    void numberChanged(const QString &number);
    // A number was loaded (or the document was closed: isLoaded() false).
    void loaded();
    // The approval state was read or changed.
    void approvalStateChanged(bool approved);
    // A message of a rule that ran from a signal (no caller to return it to).
    void messageRaised(const Outcome &outcome);

protected:
    Document(Database &db, const DocumentKind &kind, QObject *parent);

    // The lines to save (line kinds).
    virtual QList<QVariantMap> linesToSave() const { return {}; }
    // After a successful save (the line model accepts its changes).
    virtual void afterSaved() {}
    // The document takes another number (its lines follow).
    virtual void renumber(const QString &number);
    // Header columns into the header, as the kind's table lists them, all empty.
    void resetHeader(const QString &number);
    // The load's header: the stored header of number over the empty one (ID the number), the
    // number taken and isStored() set. reason holds what the load failed with so far (its
    // lines); a header that cannot be read adds its reason when there is none yet, and
    // loadFailed() says whether there is one.
    void loadHeader(const QString &number, QString &reason);
    // Reads the kind's settledColumns back from the store (after approval or cancellation).
    void rereadSettledColumns();
    // Runs the approval or cancellation through ApprovalRunner; sets SH in the loaded header.
    ApprovalRunner::Result runApproval(bool approving, const QList<PostingStatement> &statements);
    // "保存失败！" + reason, logged.
    Outcome saveFailed(const QString &reason) const;

    Database &m_db;
    const DocumentKind &m_kind;
    DocumentStore m_store;
    QVariantMap m_header;
    QString m_number;
    bool m_loaded = false;
    bool m_stored = false;
    bool m_loadFailed = false;
    bool m_modified = false;
};

// Text of a failure with the engine's reason on a second line.
// Empty, null or blank text.
bool isBlankValue(const QVariant &v);

}  // namespace qimora
