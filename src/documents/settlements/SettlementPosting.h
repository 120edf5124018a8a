#pragma once

#include "core/DocumentKinds.h"
#include "documents/framework/Posting.h"

#include <QList>

namespace qimora {

// The posting statements of the settlement and member-account kinds, run by ApprovalRunner with
// the document number bound to every '?'.
//
// skd / fkd, per settled document d (the lines of one document summed, so each document is
// settled once however often it is listed), b = the line's BCSK:
//   sales document / purchase receipt:  QK -= b, HK += b
//   sales return / purchase return:     QK += b, HK -= b   (b is listed negative)
//   party (the header's customer or supplier): zhqk -= total of b
//   skd only: the customer's zhye -= the header's CS.
// Only documents that are still approved (SH "T") and belong to the header's party are touched,
// and only the party named in the header. The un-approval adds every figure back.
//
// czd: the customer's zhye += JE; djf: syjf -= BCJF, dxjf += BCJF (the header's KH). Figures keep
// the four decimals of their columns on both engines.
namespace SettlementPosting {

QList<PostingStatement> approve(const DocumentKind &kind, const Dialect &dialect);
QList<PostingStatement> unapprove(const DocumentKind &kind, const Dialect &dialect);

}  // namespace SettlementPosting

}  // namespace qimora
