/*
 * Builds the built-in print templates in code. Most come from tables: layouts gives for each
 * report code its title, orientation, columns and totals, and make turns one such entry into bands
 * of text items with bracketed fields. The two shelf label codes go through label, which places
 * its items by a scale taken from the label height. Callers use codes for the list of names and
 * build for one template; the table is rebuilt on each call.
 */
#include "report/DefaultTemplates.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora::DefaultTemplates {

namespace {

// Decides how a column prints: Txt is left-aligned and wraps, Qty is right-aligned without a
// format, Money is right-aligned with two decimals, Date is centred as yyyy-MM-dd. Headings are
// centred whatever the kind.
enum Kind { Txt, Qty, Money, Date };

// One table column. weight is a share of the page width relative to the other columns of the same
// list, not a measure; sum puts a [SUM(field)] in the footer row. The strings are stored as plain
// pointers, so they must outlive the list, as the literals here do.
struct Col {
    const char16_t *field;
    const char16_t *title;
    double weight;
    Kind kind;
    bool sum;
};

struct Party {
    const char16_t *label;  // "客户：" / "供货商：" / nullptr
    const char16_t *field;
};

struct Total {
    const char16_t *label;
    const char16_t *field;
};

// document switches the whole shape of the page: with false, party and totals are ignored and the
// header shows the print date and the row count.
struct Layout {
    const char16_t *code;
    const char16_t *title;
    bool landscape;
    bool document;  // a document (header fields, maker) rather than a list
    Party party;
    QList<Col> columns;
    QList<Total> totals;  // header totals of a document
};

// Shared by the sales and the sales return document, so a change here alters both. These lists are
// built during static initialisation, so codes and build must not be called from another unit's
// static initialiser.
const QList<Col> kSalesLines = {
    {u"SPBM", u"商品编码", 1.3, Txt, false}, {u"SPMC", u"商品名称", 2.4, Txt, false},
    {u"DW", u"单位", 0.6, Txt, false},       {u"ZQDJ", u"原价", 0.9, Money, false},
    {u"SL", u"数量", 0.8, Qty, true},        {u"ZK", u"折扣", 0.6, Qty, false},
    {u"DJ", u"单价", 0.9, Money, false},     {u"JE", u"金额", 1.0, Money, true},
    {u"BZ", u"备注", 1.3, Txt, false}};
const QList<Col> kPurchaseLines = {
    {u"SPBM", u"商品编码", 1.3, Txt, false}, {u"SPMC", u"商品名称", 2.4, Txt, false},
    {u"XH", u"型号", 0.9, Txt, false},       {u"DW", u"单位", 0.6, Txt, false},
    {u"SL", u"数量", 0.8, Qty, true},        {u"DJ", u"单价", 0.9, Money, false},
    {u"JE", u"金额", 1.0, Money, true},      {u"BZ", u"备注", 1.3, Txt, false}};
const QList<Col> kStockTakeLines = {
    {u"SPBM", u"商品编码", 1.3, Txt, false},  {u"SPMC", u"商品名称", 2.2, Txt, false},
    {u"DW", u"单位", 0.6, Txt, false},        {u"SL", u"库存数量", 0.9, Qty, true},
    {u"XSL", u"实际数量", 0.9, Qty, true},    {u"YKSL", u"盈亏数量", 0.9, Qty, true},
    {u"YKJE", u"盈亏金额", 1.0, Money, true}, {u"BZ", u"备注", 1.2, Txt, false}};
// A function rather than a constant because the BCSK heading differs: the receipt and the payment
// document each pass their own. paid is kept as a pointer, so it must live as long as the list.
QList<Col> settlementLines(const char16_t *paid) {
    return {{u"DJLX", u"单据类型", 1.1, Txt, false}, {u"DJ_ID", u"单据单号", 1.7, Txt, false},
            {u"RQ", u"日期", 1.0, Date, false},      {u"ZJE", u"总金额", 1.0, Money, true},
            {u"SS", u"实收", 1.0, Money, true},      {u"QK", u"欠款", 1.0, Money, true},
            {u"BCSK", paid, 1.0, Money, true},       {u"BZ", u"备注", 1.2, Txt, false}};
}
const QList<Col> kSingleRow = {{u"ID", u"单号", 1.6, Txt, false},
                               {u"XM", u"项目", 1.6, Txt, false},
                               {u"RQ", u"日期", 1.0, Date, false},
                               {u"JE", u"金额", 1.1, Money, true},
                               {u"BZ", u"备注", 2.2, Txt, false}};

// Returns the whole table by value. Codes must stay unique, because build takes the first match,
// and the order here is the order codes reports.
QList<Layout> layouts() {
    const Party customer{u"客户：", u"KHMC"};
    const Party supplier{u"供货商：", u"GHSMC"};
    const Party none{nullptr, nullptr};
    QList<Layout> l;
    // Documents.
    l.append({u"xsd",
              u"销售出库单",
              false,
              true,
              customer,
              kSalesLines,
              {{u"总金额：", u"ZJE"}, {u"实收：", u"SS"}, {u"找零：", u"ZL"}, {u"欠款：", u"QK"}}});
    l.append({u"xtd",
              u"销售退货单",
              false,
              true,
              customer,
              kSalesLines,
              {{u"总金额：", u"ZJE"}, {u"实付：", u"SF"}, {u"欠款：", u"QK"}}});
    l.append({u"rkd",
              u"采购入库单",
              false,
              true,
              supplier,
              kPurchaseLines,
              {{u"总金额：", u"ZJE"}, {u"实付：", u"SF"}, {u"欠款：", u"QK"}}});
    l.append({u"thd",
              u"采购退货单",
              false,
              true,
              supplier,
              kPurchaseLines,
              {{u"总金额：", u"ZJE"}, {u"实收：", u"SS"}, {u"欠款：", u"QK"}}});
    l.append({u"pdd",
              u"盘点单",
              false,
              true,
              none,
              kStockTakeLines,
              {{u"盈亏数量：", u"ZSL"}, {u"盈亏金额：", u"ZJE"}}});
    l.append({u"skd",
              u"收款单",
              false,
              true,
              customer,
              settlementLines(u"本次收款"),
              {{u"实收：", u"SS"}, {u"充值抵扣：", u"CS"}}});
    l.append({u"fkd",
              u"付款单",
              false,
              true,
              supplier,
              settlementLines(u"本次付款"),
              {{u"付款：", u"SS"}}});
    l.append({u"srd", u"其它收入单", false, true, none, kSingleRow, {}});
    l.append({u"zcd", u"费用支出单", false, true, none, kSingleRow, {}});

    // Query lists.
    const Col id{u"ID", u"单号", 1.6, Txt, false};
    // The shared columns are copied into each list that names them, so a new weight or sum flag
    // reaches all of those at once. A list that needs another heading or flag spells out its own
    // Col, as bb_xtd does for KHMC.
    const Col rq{u"RQ", u"日期", 1.0, Date, false};
    const Col jbr{u"JBR", u"经办人", 0.8, Txt, false};
    const Col zdr{u"ZDR", u"制单人", 0.8, Txt, false};
    const Col zsl{u"ZSL", u"总数量", 0.8, Qty, true};
    const Col zje{u"ZJE", u"总金额", 1.0, Money, true};
    const Col qk{u"QK", u"欠款", 0.9, Money, true};
    const Col hk{u"HK", u"还款", 0.9, Money, false};
    const Col bz{u"BZ", u"备注", 1.2, Txt, false};
    const Col sh{u"SH", u"审核", 0.5, Txt, false};
    const Col ghsbm{u"GHSBM", u"供货商编码", 1.0, Txt, false};
    const Col ghsmc{u"GHSMC", u"供货商名称", 1.5, Txt, false};
    const Col khbm{u"KHBM", u"客户编码", 1.0, Txt, false};
    const Col khmc{u"KHMC", u"客户名称", 1.4, Txt, false};
    auto money = [](const char16_t *f, const char16_t *t, bool sum) {
        return Col{f, t, 0.9, Money, sum};
    };
    l.append(
        {u"bb_rkd",
         u"采购入库单查询",
         true,
         false,
         none,
         {id, rq, ghsbm, ghsmc, jbr, zdr, zsl, zje, money(u"SF", u"实付", true), qk, hk, bz, sh},
         {}});
    l.append(
        {u"bb_thd",
         u"采购退货单查询",
         true,
         false,
         none,
         {id, rq, ghsbm, ghsmc, jbr, zdr, zsl, zje, money(u"SS", u"实收", true), qk, hk, bz, sh},
         {}});
    // The widest list: 17 columns with weights adding up to 16.2. On the 277 mm of printable A4
    // landscape one unit of weight is about 17.1 mm, which leaves SH about 8.5 mm; another column
    // here narrows all the others.
    l.append({u"bb_xsd",
              u"销售出库单查询",
              true,
              false,
              none,
              {id, rq, khbm, khmc, jbr, zdr, zsl, zje, money(u"SK", u"收款", true),
               money(u"ZL", u"找零", false), money(u"SS", u"实收", true), qk, hk,
               money(u"ZML", u"总毛利", true), Col{u"JF", u"本单积分", 0.7, Qty, false}, bz, sh},
              {}});
    // ZJE is written out here to leave it unsummed, so its footer cell stays empty while the SF
    // and QK columns show sums.
    l.append({u"bb_xtd",
              u"销售退货单查询",
              true,
              false,
              none,
              {id, rq, khbm, Col{u"KHMC", u"客户", 1.4, Txt, false}, jbr, zdr, zsl,
               money(u"ZJE", u"总金额", false), money(u"SF", u"实付", true), qk, hk,
               Col{u"JF", u"积分", 0.7, Qty, false}, bz, sh},
              {}});
    l.append({u"bb_pdd",
              u"盘点单查询",
              true,
              false,
              none,
              {id, rq, jbr, zdr, Col{u"ZSL", u"盈亏数量", 1.0, Qty, true},
               Col{u"ZJE", u"盈亏金额", 1.0, Money, true}, bz, sh},
              {}});
    l.append({u"bb_fkd",
              u"付款单查询",
              true,
              false,
              none,
              {id, rq, ghsbm, ghsmc, jbr, zdr, money(u"SS", u"收款", true), bz, sh},
              {}});
    l.append({u"bb_skd",
              u"收款单查询",
              true,
              false,
              none,
              {id, rq, khbm, Col{u"KHMC", u"客户姓名", 1.4, Txt, false}, jbr, zdr,
               money(u"SS", u"实收", true), money(u"CS", u"充值抵扣", true), bz, sh},
              {}});
    const QList<Col> item = {id, Col{u"XM", u"项目", 1.4, Txt, false}, rq,
                             Col{u"JE", u"金额", 1.0, Money, true},
                             Col{u"BZ", u"备注", 2.0, Txt, false}};
    l.append({u"bb_srd", u"其它收入单查询", true, false, none, item, {}});
    l.append({u"bb_zcd", u"费用支出单查询", true, false, none, item, {}});
    l.append({u"bb_czd",
              u"充值单查询",
              true,
              false,
              none,
              {id, Col{u"KH", u"客户", 1.2, Txt, false}, rq, Col{u"JE", u"金额", 1.0, Money, true},
               Col{u"BZ", u"备注", 2.0, Txt, false}, Col{u"SH", u"审核状态", 0.8, Txt, false}},
              {}});
    l.append(
        {u"bb_djf",
         u"积分兑现单查询",
         true,
         false,
         none,
         {id, Col{u"KH", u"客户", 1.2, Txt, false}, rq, Col{u"BCJF", u"兑现积分", 1.0, Qty, true},
          Col{u"BZ", u"备注", 2.0, Txt, false}, Col{u"SH", u"审核状态", 0.8, Txt, false}},
         {}});

    // Line lists.
    const Col spbm{u"SPBM", u"商品编码", 1.1, Txt, false};
    const Col spmc{u"SPMC", u"商品名称", 1.8, Txt, false};
    const Col txm{u"TXM", u"条形码", 1.2, Txt, false};
    const Col xh{u"XH", u"型号", 0.8, Txt, false};
    const Col dw{u"DW", u"单位", 0.5, Txt, false};
    const Col sccj{u"SCCJ", u"生产厂家", 1.2, Txt, false};
    const Col sl{u"SL", u"数量", 0.7, Qty, true};
    const Col dj{u"DJ", u"单价", 0.8, Money, false};
    const Col je{u"JE", u"金额", 0.9, Money, true};
    const QList<Col> goodsLines = {id, spbm, spmc, txm, xh, dw, sccj, sl, dj, je, bz};
    l.append({u"bb_rkdmx", u"采购入库明细", true, false, none, goodsLines, {}});
    l.append({u"bb_thdmx", u"采购退货明细", true, false, none, goodsLines, {}});
    const QList<Col> salesLines = {id,
                                   spbm,
                                   spmc,
                                   txm,
                                   xh,
                                   dw,
                                   sccj,
                                   Col{u"ZQDJ", u"原价", 0.8, Money, false},
                                   sl,
                                   Col{u"ZK", u"折扣", 0.5, Qty, false},
                                   dj,
                                   je,
                                   Col{u"JJ", u"进价", 0.8, Money, true},
                                   Col{u"ML", u"毛利", 0.8, Money, true},
                                   bz};
    l.append({u"bb_xsdmx", u"销售出库明细", true, false, none, salesLines, {}});
    l.append({u"bb_xtdmx", u"销售退货明细", true, false, none, salesLines, {}});
    // Exactly twelve columns, which still get the normal font size because make tests for more
    // than twelve.
    const QList<Col> settlement = {id,
                                   Col{u"DJLX", u"单据类型", 1.0, Txt, false},
                                   Col{u"DJ_ID", u"单据单号", 1.6, Txt, false},
                                   rq,
                                   jbr,
                                   zdr,
                                   zsl,
                                   zje,
                                   money(u"SS", u"实收", true),
                                   qk,
                                   money(u"BCSK", u"本次收款", true),
                                   bz};
    l.append({u"bb_fkdmx", u"付款单明细", true, false, none, settlement, {}});
    l.append({u"bb_skdmx", u"收款单明细", true, false, none, settlement, {}});

    // The stock detail. Cost and stock value are left out: the window hides them from operators
    // without the rights, and a shipped template must not show them.
    l.append(
        {u"kc_kcdtb",
         u"库存明细表",
         true,
         false,
         none,
         {Col{u"BM", u"商品编码", 1.1, Txt, false}, Col{u"MC", u"商品名称", 2.0, Txt, false}, txm,
          xh, Col{u"SCCJ", u"生产厂家", 1.3, Txt, false}, Col{u"BZ", u"备注", 1.0, Txt, false},
          Col{u"KCSL", u"库存数量", 0.9, Qty, true}, Col{u"LSJ", u"零售价", 0.9, Money, false},
          Col{u"SJ1", u"售价一", 0.9, Money, false}, Col{u"SJ2", u"售价二", 0.9, Money, false}},
         {}});
    return l;
}

// Positions and sizes are in millimetres from the top left corner of the band. Frame, format,
// wrapping and fit keep the defaults of ReportItem, so callers set those on the returned item
// before appending it, since append stores a copy.
ReportItem text(double x, double y, double w, double h, const QString &t, double size = 9,
                int align = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false) {
    ReportItem it;
    it.kind = ReportItem::Text;
    it.rect = QRectF(x, y, w, h);
    it.text = t;
    it.fontSize = size;
    it.alignment = align;
    it.bold = bold;
    return it;
}

QString formatOf(Kind k) {
    switch (k) {
        case Money:
            return u"#0.00"_s;
        case Date:
            return u"yyyy-MM-dd"_s;
        default:
            return {};
    }
}

ReportTemplate make(const Layout &l) {
    ReportTemplate t;
    t.paper = QPageSize::A4;
    t.orientation = l.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    t.margins = QMarginsF(10, 10, 10, 10);
    // Read after paper, orientation and margins are set, because it follows from them: A4 less 10
    // mm on each side gives 190 mm in portrait or 277 mm in landscape.
    const double width = t.printableRectMm().width();
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int center = Qt::AlignCenter;
    const QString title = QString::fromUtf16(l.title);

    // Every band first: references into the band list stay valid only once it stops growing.
    t.ensureBand(ReportBand::ReportTitle, 20);
    // A document header has two rows 6 mm high, at 0 and 7, so it needs 14; a list has one row.
    t.ensureBand(ReportBand::PageHeader, l.document ? 14 : 7);
    t.ensureBand(ReportBand::ColumnHeader, 6.5);
    t.ensureBand(ReportBand::MasterData, 6.5);
    // For a document the 6.5 mm sum row, the totals from 8.5 to 14.5 and the maker line from 15.5
    // to 21.5 must all fit in 22. Moving one of them means checking this height.
    t.ensureBand(ReportBand::MasterFooter, l.document ? 22 : 8.5);
    t.ensureBand(ReportBand::PageFooter, 8);
    ReportBand &top = *t.band(ReportBand::ReportTitle);
    top.items.append(text(0, 0, width, 8, u"[BM_GSXX.\"GSMC\"]"_s, 15, center, true));
    top.items.append(text(0, 9, width, 9, title, 14, center, true));
    ReportItem rule;
    rule.kind = ReportItem::Line;
    rule.rect = QRectF(width / 2 - 22, 18.5, 44, 0);
    rule.lineWidth = 0.4;
    top.items.append(rule);

    ReportBand &header = *t.band(ReportBand::PageHeader);
    if (l.document) {
        const double third = width / 3;
        header.items.append(text(0, 0, third, 6, u"单号：[ID]"_s));
        ReportItem date = text(third, 0, third, 6, u"日期：[RQ]"_s);
        date.format = u"yyyy-MM-dd"_s;
        header.items.append(date);
        if (l.party.label) {
            header.items.append(text(2 * third, 0, third, 6,
                                     QString::fromUtf16(l.party.label) + u'[' +
                                         QString::fromUtf16(l.party.field) + u']'));
        }
        header.items.append(text(0, 7, third, 6, u"经办人：[JBR]"_s));
        // Names ZB explicitly because the line columns include a BZ too, which the table prints as
        // plain [BZ].
        header.items.append(text(third, 7, 2 * third, 6, u"备注：[ZB.\"BZ\"]"_s));
    } else {
        header.items.append(text(0, 0, width / 2, 6, u"打印日期：[DATE]"_s));
        header.items.append(text(width / 2, 0, width / 2, 6, u"共[COUNT]条"_s, 9, right));
    }

    // Weights need not add up to anything in particular; they are divided by this sum, so a list
    // must have at least one column with a weight above zero.
    double totalWeight = 0;
    for (const Col &c : l.columns)
        totalWeight += c.weight;
    const double rowH = 6.5;
    const double size = l.columns.size() > 12 ? 8 : 9;
    ReportBand &columns = *t.band(ReportBand::ColumnHeader);
    ReportBand &data = *t.band(ReportBand::MasterData);
    ReportBand &footer = *t.band(ReportBand::MasterFooter);
    // x is the left edge shared by the heading, data and sum cell of a column, so the three bands
    // line up; labelled remembers that the footer caption has been placed.
    double x = 0;
    bool labelled = false;
    for (int i = 0; i < l.columns.size(); ++i) {
        const Col &c = l.columns[i];
        // On 190 mm the sales lines have weights adding up to 9.8, so SPMC with 2.4 gets 190 * 2.4
        // / 9.8, about 46.5 mm.
        double w = width * c.weight / totalWeight;
        if (i == l.columns.size() - 1)
            w = width - x;  // no rounding gap at the right edge
        const int align = c.kind == Qty || c.kind == Money ? right
                          : c.kind == Date                 ? center
                                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
        ReportItem head = text(x, 0, w, rowH, QString::fromUtf16(c.title), size, center, true);
        head.frame = ReportItem::AllSides;
        columns.items.append(head);
        ReportItem cell =
            text(x, 0, w, rowH, u'[' + QString::fromUtf16(c.field) + u']', size, align);
        cell.frame = ReportItem::AllSides;
        cell.format = formatOf(c.kind);
        cell.wordWrap = c.kind == Txt;  // long names wrap, and the row grows with them
        data.items.append(cell);
        ReportItem total = text(x, 0, w, rowH, QString(), size, align, true);
        total.frame = ReportItem::AllSides;
        if (c.sum) {
            total.text = u"[SUM("_s + QString::fromUtf16(c.field) + u")]"_s;
            total.format = c.kind == Money ? u"#0.00"_s : QString();
        } else if (!labelled) {
            // The caption goes into the first column without a sum, which is SPBM in a sales
            // document and ID in the query lists; later columns without a sum keep an empty framed
            // cell.
            total.text = l.document ? u"合计"_s : u"合计：[COUNT]条"_s;
            total.alignment = center;
            labelled = true;
        }
        footer.items.append(total);
        x += w;
    }
    if (l.document) {
        double tx = 0;
        // A quarter of the width each, so four totals fill the row, as in the sales document; a
        // fifth would start at the right edge of the printable area.
        const double tw = width / 4;
        for (const Total &tot : l.totals) {
            ReportItem it = text(tx, rowH + 2, tw, 6,
                                 QString::fromUtf16(tot.label) + u"[ZB.\""_s +
                                     QString::fromUtf16(tot.field) + u"\"]"_s);
            it.format = u"#0.00"_s;
            footer.items.append(it);
            tx += tw;
        }
        footer.items.append(text(0, rowH + 9, width / 2, 6, u"制单人：[ZDR]"_s));
        footer.items.append(text(width / 2, rowH + 9, width / 2, 6, u"签收："_s));
    }

    ReportBand &pageFooter = *t.band(ReportBand::PageFooter);
    // Both items share one line: the page number is centred on the full width and the print time
    // sits in the last 60 mm. In portrait the page number can reach 35 mm to the right of the
    // centre before it meets that box.
    pageFooter.items.append(text(0, 2, width, 5, u"第[PAGE#]页  共[TOTALPAGES]页"_s, 8, center));
    pageFooter.items.append(text(width - 60, 2, 60, 5, u"[DATE] [TIME]"_s, 8, right));
    return t;
}

}  // namespace

// One shelf label: name (two lines, elided past them), price (shrinking to fit) with its unit,
// model and maker, bar code. w × h mm; the sizes grow with the label.
ReportTemplate label(double w, double h, int across, QPageSize::PageSizeId paper,
                     const QMarginsF &margins) {
    ReportTemplate t;
    t.paper = paper;
    // With a custom paper the page is cut to the labels: as wide as all the labels across and one
    // label high.
    if (paper == QPageSize::Custom)
        t.customSize = QSizeF(w * across, h);
    t.margins = margins;
    t.labelColumns = across;
    t.labelWidth = across > 1 ? w : 0;
    // Only the height sets the scale. A 37 mm label gives k = 1.233, so the price font grows from
    // 13 to about 16 and the bar code box ends at 29 * k, about 35.8 mm; the item widths follow w
    // instead.
    const double k = h / 30.0;  // the 40×30 mm label is the measure
    const double pad = 1.5 * k;
    ReportBand &band = t.ensureBand(ReportBand::MasterData, h);
    ReportItem name = text(pad, pad, w - 2 * pad, 7 * k, u"[SPMC]"_s, 6.5 * k,
                           int(Qt::AlignLeft | Qt::AlignTop), true);
    name.wordWrap = true;
    name.fit = ReportItem::Elide;  // the lines of its box, never over the price
    ReportItem price = text(pad, 8 * k, w * 0.55, 7 * k, u"¥[JG]"_s, 13 * k,
                            int(Qt::AlignLeft | Qt::AlignVCenter), true);
    price.format = u"#0.00"_s;
    price.fit = ReportItem::Shrink;  // always whole
    ReportItem unit = text(w * 0.55, 8 * k, w * 0.45 - pad, 7 * k, u"[JGMC]/[DW]"_s, 6 * k,
                           int(Qt::AlignRight | Qt::AlignVCenter));
    ReportItem spec = text(pad, 15 * k, w - 2 * pad, 3.5 * k, u"规格：[XH]  产地：[CD]"_s, 5.5 * k);
    ReportItem code;
    code.kind = ReportItem::Barcode;
    code.barcode = ReportItem::Ean13;  // other article codes print as Code 128
    code.rect = QRectF(pad, 18.5 * k, w - 2 * pad, 10.5 * k);
    code.text = u"[TXM]"_s;
    code.fontSize = 6 * k;
    band.items = {name, price, unit, spec, code};
    return t;
}

// Any code other than spbq gets the A4 sheet, so the caller must pass only the two label codes.
// The sheet fills A4 exactly: 3 * 70 = 210 mm across, and 8 * 37 = 296 mm down plus two margins of
// 0.5 mm makes 297.
ReportTemplate labelTemplate(const QString &code) {
    if (code == u"spbq"_s)  // a 40×30 mm label roll: one label a page
        return label(40, 30, 1, QPageSize::Custom, QMarginsF(0, 0, 0, 0));
    // A4 sheets of 3×8 labels, 70×37 mm, left to right then down.
    return label(70, 37, 3, QPageSize::A4, QMarginsF(0, 0.5, 0, 0.5));
}

// A code listed here must also be known to build: those from the table are by construction, while
// the two label codes are named in both functions and have to be kept in step.
QStringList codes() {
    QStringList out;
    for (const Layout &l : layouts())
        out.append(QString::fromUtf16(l.code));
    out << u"spbq"_s << u"spbq_a4"_s;
    return out;
}

// The comparison is exact, including case. An unknown code gives a default-constructed template
// and no error.
ReportTemplate build(const QString &code) {
    if (code == u"spbq"_s || code == u"spbq_a4"_s)
        return labelTemplate(code);
    for (const Layout &l : layouts()) {
        if (code == QString::fromUtf16(l.code))
            return make(l);
    }
    return {};
}

}  // namespace qimora::DefaultTemplates
