#pragma once

#include "core/DocumentKinds.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qimora {

class Database;

// The open documents a receipt (skd) or payment (fkd) lists when its party is chosen: the
// party's approved documents (SH "T") whose open amount QK is not 0, first the sales documents
// (purchase receipts), then the sales returns (purchase returns), each in number order. Each
// becomes a settlement line (upper-case keys of the line table): DJLX, DJ_ID, RQ, JBR, ZDR, ZSL,
// ZJE, SS (what was paid at once), QK (the open amount; minus QK for a return), BCSK (= QK) and
// BZ. Throws DbError.
namespace OpenDocuments {

// One listed document, as it becomes a line.
struct OpenDocument {
    QString type;  // DJLX
    QString id;    // DJ_ID
    QVariant date;
    QString handler;  // JBR
    QString maker;    // ZDR
    double quantity = 0;
    double total = 0;
    double paid = 0;  // SS
    double open = 0;  // QK (negative for a return); BCSK starts equal
    QVariant remark;
    // The settlement line (upper-case keys of the line table).
    QVariantMap line() const;
};

QList<OpenDocument> documents(Database &db, const DocumentKind &settlementKind,
                              const QString &partyCode);
// documents() as settlement lines.
QList<QVariantMap> list(Database &db, const DocumentKind &settlementKind, const QString &partyCode);

// The footer total of BCSK over lines, to two decimals (the receipt's SS or CS).
double settledTotal(const QList<QVariantMap> &lines);

}  // namespace OpenDocuments

}  // namespace qimora
