#include "core/DocumentKinds.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

QStringList goodsLineColumns() {
    return {u"ID"_s,   u"SPBM"_s, u"SPMC"_s, u"TXM"_s, u"XH"_s, u"DW"_s,
            u"SCCJ"_s, u"SL"_s,   u"DJ"_s,   u"JE"_s,  u"BZ"_s};
}

QStringList salesLineColumns() {
    return {u"ID"_s, u"SPBM"_s, u"SPMC"_s, u"TXM"_s, u"XH"_s, u"DW"_s, u"SCCJ"_s, u"ZQDJ"_s,
            u"SL"_s, u"ZK"_s,   u"DJ"_s,   u"JE"_s,  u"JJ"_s, u"ML"_s, u"BZ"_s};
}

QStringList settlementLineColumns() {
    return {u"ID"_s,  u"DJLX"_s, u"DJ_ID"_s, u"RQ"_s, u"JBR"_s,  u"ZDR"_s,
            u"ZSL"_s, u"ZJE"_s,  u"SS"_s,    u"QK"_s, u"BCSK"_s, u"BZ"_s};
}

// What every kind takes from its code: the tables <code>_zb (and <code>_mx), the print code.
DocumentKind baseKind(const QString &code, const QString &caption, const QString &window,
                      const QString &action, DocumentShape shape) {
    DocumentKind k;
    k.code = code;
    k.caption = caption;
    k.windowClass = window;
    k.actionName = action;
    k.shape = shape;
    k.headerTable = code + u"_zb"_s;
    if (shape == DocumentShape::Lines)
        k.lineTable = code + u"_mx"_s;
    k.printCode = code;
    k.unapproveFailedText = u"取消审核失败！"_s;
    k.unapproveDoneText = u"取消审核成功！"_s;
    return k;
}

DocumentKind lineKind(const QString &code, const QString &caption, const QString &window,
                      const QString &action) {
    DocumentKind k = baseKind(code, caption, window, action, DocumentShape::Lines);
    k.unapproveRight = u"12"_s;
    k.approveFailedText = u"审核通过失败！"_s;
    k.approveDoneText = u"审核通过成功！"_s;
    k.partyMissingText = u"请输入客户编码和姓名!"_s;
    k.noLinesText = u"请先选择商品！"_s;
    k.quickNotFoundText = u"您输入的编码不存！"_s;
    k.approvedEditableColumns = {u"RQ"_s, u"JBR"_s, u"BZ"_s};
    return k;
}

void customerParty(DocumentKind &k, bool withDefault) {
    k.party = PartyKind::Customer;
    k.partyCodeColumn = u"KHBM"_s;
    k.partyNameColumn = u"KHMC"_s;
    k.partyTable = u"bm_kh"_s;
    k.partyPickTag = k.windowClass.toUpper();
    if (withDefault) {
        k.defaultPartyCodeColumn = u"mr_kh"_s;
        k.defaultPartyNameColumn = u"mr_khmc"_s;
    }
}

void supplierParty(DocumentKind &k, bool withDefault, const QString &tag) {
    k.party = PartyKind::Supplier;
    k.partyCodeColumn = u"GHSBM"_s;
    k.partyNameColumn = u"GHSMC"_s;
    k.partyTable = u"bm_ghs"_s;
    k.partyPickTag = tag;
    if (withDefault) {
        k.defaultPartyCodeColumn = u"mr_ghs"_s;
        k.defaultPartyNameColumn = u"mr_ghsmc"_s;
    }
}

DocumentKind singleKind(const QString &code, const QString &caption, const QString &window,
                        const QString &action) {
    DocumentKind k = baseKind(code, caption, window, action, DocumentShape::SingleRow);
    k.approveFailedText = u"审核失败！"_s;
    k.approveDoneText = u"审核成功！"_s;
    k.approvedEditableColumns = {u"RQ"_s, u"BZ"_s};
    return k;
}

QList<DocumentKind> buildKinds() {
    QList<DocumentKind> kinds;

    // xsd, a sale at the counter: approving it takes the lines' quantities and costs out of stock
    // and adds the document's points JF, spending ZJE and open amount QK to the customer.
    DocumentKind xsd = lineKind(u"xsd"_s, u"销售出库单"_s, u"Txsd"_s, u"YW_XSD"_s);
    xsd.headerColumns = {u"ID"_s,  u"RQ"_s,  u"KHBM"_s, u"KHMC"_s, u"JBR"_s, u"ZDR"_s,
                         u"ZSL"_s, u"ZJE"_s, u"SK"_s,   u"ZL"_s,   u"SS"_s,  u"QK"_s,
                         u"HK"_s,  u"ZML"_s, u"JF"_s,   u"BZ"_s,   u"SH"_s};
    xsd.lineColumns = salesLineColumns();
    customerParty(xsd, true);
    xsd.numberedFailures = true;
    xsd.paymentBox = u"SS"_s;
    xsd.paymentColumn = u"SS"_s;
    xsd.lineRule = LineRule::Sales;
    xsd.stockedGoodsOnly = true;
    xsd.quickNotFoundText = u"您输入的商品不存在！"_s;
    xsd.approvedEditableColumns << u"JF"_s;
    xsd.columnsNotSaved = {u"HK"_s};
    xsd.settledColumns = {u"QK"_s, u"HK"_s};
    kinds << xsd;

    // xtd, goods a customer brings back: the reverse of a sale (stock back in, points, spending
    // and debt taken back); SF is what the shop refunds at once.
    DocumentKind xtd = lineKind(u"xtd"_s, u"销售退货单"_s, u"Txtd"_s, u"YW_XTD"_s);
    xtd.headerColumns = {u"ID"_s,  u"RQ"_s,  u"KHBM"_s, u"KHMC"_s, u"JBR"_s,
                         u"ZDR"_s, u"ZSL"_s, u"ZJE"_s,  u"SF"_s,   u"QK"_s,
                         u"HK"_s,  u"JF"_s,  u"BZ"_s,   u"SH"_s,   u"ZML"_s};
    xtd.lineColumns = salesLineColumns();
    customerParty(xtd, true);
    xtd.numberedFailures = true;
    xtd.paymentBox = u"SS"_s;
    xtd.paymentColumn = u"SF"_s;
    xtd.lineRule = LineRule::SalesReturn;
    xtd.approvedEditableColumns << u"JF"_s;
    xtd.columnsNotSaved = {u"HK"_s};
    xtd.settledColumns = {u"QK"_s, u"HK"_s};
    kinds << xtd;

    // rkd, goods received from a supplier: stock and its value rise, the average cost follows, the
    // supplier's cumulative purchases LJJE rise by ZJE and the shop's debt ZHQK by the open QK.
    DocumentKind rkd = lineKind(u"rkd"_s, u"采购入库单"_s, u"Trkd"_s, u"YW_RKD"_s);
    rkd.headerColumns = {u"ID"_s,  u"RQ"_s, u"GHSBM"_s, u"GHSMC"_s, u"JBR"_s, u"ZDR"_s, u"ZSL"_s,
                         u"ZJE"_s, u"SF"_s, u"QK"_s,    u"HK"_s,    u"BZ"_s,  u"SH"_s};
    rkd.lineColumns = goodsLineColumns();
    supplierParty(rkd, true, u"TXSD"_s);
    rkd.numberedFailures = true;
    rkd.paymentBox = u"SF"_s;
    rkd.paymentColumn = u"SF"_s;
    rkd.lineRule = LineRule::Receipt;
    rkd.columnsNotSaved = {u"HK"_s};
    rkd.settledColumns = {u"QK"_s, u"HK"_s};
    kinds << rkd;

    // thd, goods sent back to a supplier: stock and the supplier's figures fall; SS is the refund
    // received at once.
    DocumentKind thd = lineKind(u"thd"_s, u"采购退货单"_s, u"Tthd"_s, u"YW_THD"_s);
    thd.headerColumns = {u"ID"_s,  u"RQ"_s, u"GHSBM"_s, u"GHSMC"_s, u"JBR"_s, u"ZDR"_s, u"ZSL"_s,
                         u"ZJE"_s, u"SS"_s, u"QK"_s,    u"HK"_s,    u"BZ"_s,  u"SH"_s};
    thd.lineColumns = goodsLineColumns();
    supplierParty(thd, true, u"Tthd"_s);
    thd.paymentBox = u"ss"_s;
    thd.paymentColumn = u"SS"_s;
    thd.lineRule = LineRule::PurchaseReturn;
    thd.stockedGoodsOnly = true;
    thd.columnsNotSaved = {u"HK"_s};
    thd.settledColumns = {u"QK"_s, u"HK"_s};
    kinds << thd;

    // pdd, a count of the shelves: approving it sets each article's stock to the counted quantity
    // and value (cancelling sets the book figures back). No party.
    DocumentKind pdd = lineKind(u"pdd"_s, u"盘点单"_s, u"Tpdd"_s, u"YW_PDD"_s);
    pdd.headerColumns = {u"ID"_s,  u"RQ"_s,  u"JBR"_s, u"ZDR"_s,
                         u"ZSL"_s, u"ZJE"_s, u"BZ"_s,  u"SH"_s};
    pdd.lineColumns = {u"ID"_s, u"SPBM"_s, u"SPMC"_s, u"TXM"_s, u"XH"_s,  u"DW"_s,   u"SCCJ"_s,
                       u"SL"_s, u"XSL"_s,  u"YKSL"_s, u"JE"_s,  u"XJE"_s, u"YKJE"_s, u"BZ"_s};
    pdd.checks = CheckRule::LinesOnSave;
    pdd.partyMissingText.clear();
    pdd.noLinesText = u"请先选择您要盘点的商品！"_s;
    pdd.lineRule = LineRule::StockTake;
    pdd.saveBeforeUnapprove = true;
    kinds << pdd;

    // skd, money received from a customer against approved sales and returns: each line settles
    // one document (its QK falls, its HK rises), the customer's debt ZHQK falls, and CS is taken
    // from the stored-value balance ZHYE.
    DocumentKind skd = lineKind(u"skd"_s, u"收款单"_s, u"Tskd"_s, u"YW_SKD"_s);
    skd.headerColumns = {u"ID"_s,  u"RQ"_s, u"KHBM"_s, u"KHMC"_s, u"JBR"_s,
                         u"ZDR"_s, u"SS"_s, u"CS"_s,   u"BZ"_s,   u"SH"_s};
    skd.lineColumns = settlementLineColumns();
    customerParty(skd, false);
    skd.noLinesText = u"请先选择单据！"_s;
    kinds << skd;

    // fkd, money paid to a supplier against approved receipts and returns: each line settles one
    // document, the shop's debt to the supplier ZHQK falls.
    DocumentKind fkd = lineKind(u"fkd"_s, u"付款单"_s, u"Tfkd"_s, u"YW_FKD"_s);
    fkd.headerColumns = {u"ID"_s,  u"RQ"_s, u"GHSBM"_s, u"GHSMC"_s, u"JBR"_s,
                         u"ZDR"_s, u"SS"_s, u"BZ"_s,    u"SH"_s};
    fkd.lineColumns = settlementLineColumns();
    supplierParty(fkd, false, u"TFKD"_s);
    fkd.noLinesText = u"请先选择单据！"_s;
    kinds << fkd;

    // srd, income outside sales (an item of bm_xm with SZ no): one row, no approval; the cash
    // daily report lists it. zcd, an expense, is the same with an expense item.
    DocumentKind srd = singleKind(u"srd"_s, u"其它收入单"_s, u"TSRD"_s, u"YW_SRD"_s);
    srd.headerColumns = {u"ID"_s, u"XM"_s, u"RQ"_s, u"JE"_s, u"BZ"_s};
    srd.party = PartyKind::Item;
    srd.partyCodeColumn = u"XM"_s;
    srd.partyTable = u"bm_xm"_s;
    srd.hasApproval = false;
    srd.approveFailedText.clear();
    srd.unapproveFailedText.clear();
    srd.checks = CheckRule::ItemName;
    srd.partyMissingText = u"请输入项目名称!"_s;
    srd.approvedEditableColumns.clear();
    srd.mainColumn = u"XM"_s;
    srd.approveDoneText.clear();
    srd.unapproveDoneText.clear();
    kinds << srd;

    DocumentKind zcd = srd;
    zcd.code = u"zcd"_s;
    zcd.caption = u"费用支出单"_s;
    zcd.windowClass = u"TZCD"_s;
    zcd.actionName = u"YW_ZCD"_s;
    zcd.headerTable = u"zcd_zb"_s;
    zcd.printCode = u"zcd"_s;
    kinds << zcd;

    // czd, money a customer pays in as stored value: approving it adds JE to the customer's ZHYE.
    // Opened by the menu action N3 (充值单); prints with the format of srd.
    DocumentKind czd = singleKind(u"czd"_s, u"客户充值单"_s, u"TCZD"_s, u"N3"_s);
    czd.headerColumns = {u"ID"_s, u"RQ"_s, u"KH"_s, u"JE"_s, u"BZ"_s, u"SH"_s};
    czd.party = PartyKind::CustomerCode;
    czd.partyCodeColumn = u"KH"_s;
    czd.partyTable = u"bm_kh"_s;
    czd.printCode = u"srd"_s;
    czd.checks = CheckRule::CustomerCode;
    czd.partyMissingText = u"请输入姓名!"_s;
    czd.mainColumn = u"JE"_s;
    czd.closeAfterApproval = true;
    kinds << czd;

    // djf, points a customer exchanges: approving it moves BCJF from SYJF to DXJF. Opened by the
    // menu action N5 (兑现积分).
    DocumentKind djf = czd;
    djf.code = u"djf"_s;
    djf.caption = u"积分兑现单"_s;
    djf.windowClass = u"TDXJFD"_s;
    djf.actionName = u"N5"_s;
    djf.headerTable = u"djf_zb"_s;
    djf.headerColumns = {u"ID"_s, u"RQ"_s, u"KH"_s, u"BCJF"_s, u"BZ"_s, u"SH"_s};
    djf.mainColumn = u"BCJF"_s;
    kinds << djf;

    return kinds;
}

}  // namespace

namespace DocumentKinds {

const QList<DocumentKind> &all() {
    static const QList<DocumentKind> kinds = buildKinds();
    return kinds;
}

const DocumentKind *find(const QString &code) {
    for (const DocumentKind &k : all()) {
        if (k.code.compare(code, Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

const DocumentKind &get(const QString &code) {
    const DocumentKind *k = find(code);
    Q_ASSERT_X(k, "DocumentKinds::get", "unknown document kind");
    return k ? *k : all().first();
}

}  // namespace DocumentKinds

}  // namespace qimora
