#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qimora {

// The eleven kinds of business document as one table. Everything that differs between kinds and
// is not a statement or a widget is a field of its row; the document framework reads the row and
// each kind window adds only small overrides.
//
// Table and column names here are the only identifiers the document framework splices into SQL:
// they come from this fixed table, never from input.
//
// The codes are the initials of the kinds' Chinese names:
//   xsd 销售单 sale            xtd 销退单 sales return      rkd 入库单 purchase receipt
//   thd 退货单 purchase return pdd 盘点单 stock-take        skd 收款单 customer receipt
//   fkd 付款单 supplier payment srd 收入单 other income     zcd 支出单 expense
//   czd 充值单 recharge        djf 兑(现)积分 points redemption
// <code>_zb is the kind's header table (主表), <code>_mx its line table (明细); the columns of
// both are glossed in data/Schema.cpp.

enum class DocumentShape {
    Lines,     // header row + line rows in a grid (xsd xtd rkd thd pdd skd fkd)
    SingleRow  // one header row edited in a small form (srd zcd czd djf)
};

enum class PartyKind {
    None,         // pdd
    Customer,     // KHBM / KHMC from bm_kh
    Supplier,     // GHSBM / GHSMC from bm_ghs
    Item,         // XM, an item name from bm_xm
    CustomerCode  // KH, a customer code only
};

// How a goods line is filled from its article and how its numbers follow each other.
enum class LineRule {
    None,            // no goods lines (settlements, single-row kinds)
    Sales,           // xsd: cost cbjj, else jj; price level and customer discount
    SalesReturn,     // xtd: cost cbjj; ML of a typed DJ is (DJ - JJ) x SL
    Receipt,         // rkd: DJ = jj, JE = SL x DJ
    PurchaseReturn,  // thd: DJ = jj, JE = SL x DJ rounded to a whole number (ties to even)
    StockTake        // pdd: book and counted figures, differences
};

// Which checks run before save (and print and approve, where the kind has them).
enum class CheckRule {
    PartyAndLines,  // xsd xtd rkd thd skd fkd: party name and code, at least one line
    LinesOnSave,    // pdd: at least one line, on save only
    ItemName,       // srd zcd: item not empty, on save
    CustomerCode    // czd djf: customer code not empty, on save, approve, un-approve
};

struct DocumentKind {
    QString code;         // "xsd"; also the print-format code except czd/djf (see above)
    QString caption;      // "销售出库单"
    QString windowClass;  // "Txsd"
    QString actionName;   // menu action of the main window that opens it ("YW_XSD")
    DocumentShape shape = DocumentShape::Lines;
    QString headerTable;  // "xsd_zb"
    QString lineTable;    // "xsd_mx"; empty for single-row kinds
    // Header columns in table order (upper case, as the windows spell them).
    QStringList headerColumns;
    // Line columns in table order; empty for single-row kinds.
    QStringList lineColumns;

    PartyKind party = PartyKind::None;
    QString partyCodeColumn;  // "KHBM" / "GHSBM" / "XM" / "KH"; empty without party
    QString partyNameColumn;  // "KHMC" / "GHSMC"; empty where the kind stores only a code
    QString partyTable;       // "bm_kh" / "bm_ghs" / "bm_xm"
    // Columns of bm_gsxx filled in on 新增 (empty: no default party).
    QString defaultPartyCodeColumn;  // "mr_kh" / "mr_ghs"
    QString defaultPartyNameColumn;  // "mr_khmc" / "mr_ghsmc"
    // Caller tag the kind's window gives the supplier or customer pick list ("TXSD", "Tthd").
    QString partyPickTag;

    bool hasApproval = true;
    // Approval failures carry the number of the failing statement ("审核通过失败！2").
    bool numberedFailures = false;
    // Right (two digits in qx5) needed to cancel an approval; empty: none needed. "12" is
    // 取消审核权, the right to cancel approvals (Rights keeps the table of rights).
    QString unapproveRight;
    // Failure texts of approval and un-approval (numbered kinds append the statement number).
    QString approveFailedText;    // "审核通过失败！" / "审核失败！"
    QString unapproveFailedText;  // "取消审核失败！"

    QString printCode;  // gg_dj.dm of the kind's template ("rkd"; czd and djf use "srd")

    // Payment box: objectName of the box and the header column it is bound to; both empty
    // where the kind has none. xsd "SS"/"SS", xtd "SS"/"SF", rkd "SF"/"SF", thd "ss"/"SS".
    QString paymentBox;
    QString paymentColumn;

    CheckRule checks = CheckRule::PartyAndLines;
    QString partyMissingText;  // "请输入客户编码和姓名!" / "请输入项目名称!" / "请输入姓名!"
    QString noLinesText;  // "请先选择商品！" / "请先选择单据！" / "请先选择您要盘点的商品！"

    LineRule lineRule = LineRule::None;
    // Goods lists and the quick selection offer only articles with kcsl<>0 (xsd, thd).
    bool stockedGoodsOnly = false;
    // Message of a quick selection that matches nothing.
    QString quickNotFoundText;  // "您输入的商品不存在！" on xsd, "您输入的编码不存！" elsewhere

    // Header columns that stay editable (and are saved) while the stored document is approved.
    // SH itself is only ever written by the approval runner.
    QStringList approvedEditableColumns;
    // Header columns a document window never writes (HK: written by the settlements).
    QStringList columnsNotSaved;
    // Header columns other documents change while this one is open (QK and HK of an approved
    // goods document, settled by receipts and payments): read back from the store after an
    // approval or a cancellation, never written from an old copy.
    QStringList settledColumns;
    // Cancelling an approval saves the document first (the stock-take).
    bool saveBeforeUnapprove = false;
    // Single-row kinds: the column whose empty value makes a loaded row a new one (XM, JE, BCJF).
    QString mainColumn;
    // Success texts of approval and cancellation.
    QString approveDoneText;    // "审核通过成功！" / "审核成功！"
    QString unapproveDoneText;  // "取消审核成功！"
    // A successful approval empties the screen (the recharge and the points redemption).
    bool closeAfterApproval = false;

    bool hasLines() const { return shape == DocumentShape::Lines; }
    bool hasParty() const { return party != PartyKind::None; }
    bool hasDefaultParty() const { return !defaultPartyCodeColumn.isEmpty(); }
    bool hasPayment() const { return !paymentColumn.isEmpty(); }
    bool hasGoodsLines() const { return lineRule != LineRule::None; }
};

namespace DocumentKinds {

// All eleven kinds in the order xsd xtd rkd thd pdd skd fkd srd zcd czd djf.
const QList<DocumentKind> &all();
// The kind of a code ("rkd"); nullptr for an unknown code.
const DocumentKind *find(const QString &code);
// The kind of a code; an unknown code is a programming error (asserts, then returns xsd).
const DocumentKind &get(const QString &code);

}  // namespace DocumentKinds

}  // namespace qimora
