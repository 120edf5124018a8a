/*
 * Holds the database's tables as data and derives from them the SQL that creates them and the
 * texts that explain their columns. Small builders make the column definitions, buildTables()
 * assembles them once, and tables() hands out the one list that table(), gloss() and
 * createStatements() walk. create() runs the statements and records the version in the same
 * transaction; storedVersion() reads it back. A changed definition reaches newly created tables
 * only, as nothing here alters an existing one.
 */
#include "data/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

// The pointer leads into this TableDef's own list, so it lasts as long as the definition does.
// Names match without regard to case, unlike the key comparison in createTableSql().
const ColumnDef *TableDef::column(const QString &name) const {
    for (const ColumnDef &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace Schema {

namespace {

// The width goes to Dialect::textType() unchanged; the columns for long contents, such as the
// rights and the password hash, pass 0 here instead of a character count.
ColumnDef text(const QString &name, int width, const QString &caption, const QString &meaning) {
    return {name, ColumnType::Text, width, false, caption, meaning};
}
// Decimal without a default: prices and factors an empty value must not pretend to know.
ColumnDef dec(const QString &name, const QString &caption, const QString &meaning) {
    return {name, ColumnType::Decimal, 0, false, caption, meaning};
}
// Decimal that starts at 0: running totals and document figures.
ColumnDef zero(const QString &name, const QString &caption, const QString &meaning) {
    // The true is zeroDefault, which columnSql() turns into DEFAULT 0. The default applies only
    // when an insert leaves the column out; an explicit null is still stored as null, since no NOT
    // NULL goes with it.
    return {name, ColumnType::Decimal, 0, true, caption, meaning};
}
ColumnDef date(const QString &name, const QString &caption, const QString &meaning) {
    return {name, ColumnType::Date, 0, false, caption, meaning};
}
// Without a default a new row holds null until someone sets it, so a reader has to expect three
// states: yes, no and unset.
ColumnDef yesNo(const QString &name, const QString &caption, const QString &meaning) {
    return {name, ColumnType::Bool, 0, false, caption, meaning};
}
ColumnDef integer(const QString &name, const QString &caption, const QString &meaning) {
    return {name, ColumnType::Integer, 0, false, caption, meaning};
}

// The remark box of a line document's header takes 100 characters.
constexpr int remarkWidth = 100;

// The documents of a range by approval: the approved ones of a range in one pass, the others
// (few) without reading the approved ones.
const QString approvalIndex = u"SH, RQ"_s;

// Document numbers are 16 characters (date, operator code, sequence).
ColumnDef docId() {
    // Eight characters go to the date and three to the operator's code, which leaves 5 of the 16
    // for the sequence. djf_zb declares its own ID of 50 characters instead of using this.
    return text(u"ID"_s, 16, u"单号"_s,
                u"document number: yyyymmdd, the operator's code, a sequence per kind and day"_s);
}
// The columns every document header has.
ColumnDef docDate() {
    // Each document header built with this column also lists RQ as an index, so a range of dates
    // can be read without scanning the table.
    return date(u"RQ"_s, u"日期"_s, u"document date"_s);
}
// Stores the employee's name and not the code. The width of 50 equals that of MC in bm_yg, from
// which the name comes, so the two have to grow together.
ColumnDef handler() {
    return text(u"JBR"_s, 50, u"经办人"_s, u"handling employee (name)"_s);
}
ColumnDef maker() {
    return text(u"ZDR"_s, 50, u"制单人"_s, u"document maker: the signed-in employee's name"_s);
}
// The caption can differ by table, and gloss() compares captions too: asked for SH without a table
// it gives two lines, one for 审核 and one for 审核状态 (czd_zb and djf_zb).
ColumnDef approval(const QString &caption = u"审核"_s) {
    return text(u"SH"_s, 50, caption, u"approval mark: T approved, anything else not"_s);
}
ColumnDef remark(int width) {
    return text(u"BZ"_s, width, u"备注"_s, u"remark"_s);
}

// Columns copied from an article into a goods line keep the article's widths, so a long name
// or maker fits the line as it fits the article.
QList<ColumnDef> articleCopy() {
    // Shared by the lines of purchases, sales, their returns and stock counts. The widths are
    // written out a second time here, so a wider column in bm_sp needs the same change in this
    // list: SPMC 100 follows MC 100, for example.
    return {
        text(u"SPBM"_s, 50, u"商品编码"_s, u"article code, the BM of bm_sp"_s),
        text(u"SPMC"_s, 100, u"商品名称"_s, u"article name"_s),
        text(u"TXM"_s, 50, u"条形码"_s, u"bar code"_s),
        text(u"XH"_s, 50, u"型号"_s, u"model"_s),
        text(u"DW"_s, 100, u"单位"_s, u"unit"_s),
        text(u"SCCJ"_s, 100, u"生产厂家"_s, u"maker"_s),
    };
}

// rkd_zb (a receipt: SF paid at once) and thd_zb (a return: SS refunded at once).
TableDef purchaseHeader(const QString &name, bool isReturn) {
    // The column's name changes with the direction, not just its caption: a receipt has SF and no
    // SS, a return SS and no SF. Code that handles both tables has to pick the name by kind.
    const ColumnDef paid =
        isReturn ? zero(u"SS"_s, u"实收"_s, u"refund received from the supplier at once"_s)
                 : zero(u"SF"_s, u"实付"_s, u"paid to the supplier at once"_s);
    return {name,
            {
                docId(),
                docDate(),
                text(u"GHSBM"_s, 50, u"供货商编码"_s, u"supplier code, the BM of bm_ghs"_s),
                text(u"GHSMC"_s, 50, u"供货商名称"_s, u"supplier name"_s),
                handler(),
                maker(),
                zero(u"ZSL"_s, u"总数量"_s, u"total quantity of the lines"_s),
                zero(u"ZJE"_s, u"总金额"_s, u"total amount of the lines"_s),
                paid,
                zero(u"QK"_s, u"欠款"_s,
                     isReturn ? u"open amount: the refund the supplier still owes"_s
                              : u"open amount: still owed to the supplier"_s),
                zero(u"HK"_s, u"还款"_s, u"settled later through supplier payments (fkd)"_s),
                remark(remarkWidth),
                approval(),
            },
            u"ID"_s,
            {u"RQ"_s, u"GHSBM"_s, approvalIndex}};
}

// The key stays empty because the lines of one document share its ID; createTableSql() then writes
// no PRIMARY KEY. The index on ID finds a document's lines, the one on SPBM an article's.
TableDef purchaseLines(const QString &name) {
    QList<ColumnDef> cols{docId()};
    cols << articleCopy();
    cols << zero(u"SL"_s, u"数量"_s, u"quantity"_s) << zero(u"DJ"_s, u"单价"_s, u"unit price"_s)
         << zero(u"JE"_s, u"金额"_s, u"amount: SL x DJ"_s) << remark(50);
    return {name, cols, {}, {u"ID"_s, u"SPBM"_s}};
}

// The figures build on each other: ZQDJ 100 with ZK 0.88 gives DJ 88, and SL 2 makes JE 176. They
// are ordinary stored columns, so whoever changes one has to write the others. isReturn alters
// only the caption and meaning of ML.
TableDef salesLines(const QString &name, bool isReturn) {
    QList<ColumnDef> cols{docId()};
    cols << articleCopy();
    cols << zero(u"ZQDJ"_s, u"原价"_s, u"price before discount, at the customer's price level"_s)
         << zero(u"SL"_s, u"数量"_s, u"quantity"_s)
         // ZK, the discount factor, has no default: 0 would price the line at nothing.
         << dec(u"ZK"_s, u"折扣"_s, u"discount factor: 0.88 sells at 88 percent"_s)
         << zero(u"DJ"_s, u"单价"_s, u"unit price after discount"_s)
         << zero(u"JE"_s, u"金额"_s, u"amount: SL x DJ"_s)
         << zero(u"JJ"_s, u"进价"_s, u"cost price taken for the line"_s)
         << (isReturn ? zero(u"ML"_s, u"扣出毛利"_s, u"gross margin taken back"_s)
                      : zero(u"ML"_s, u"毛利"_s, u"gross margin of the line"_s))
         << remark(50);
    return {name, cols, {}, {u"ID"_s, u"SPBM"_s}};
}

// skd_mx (a receipt settles sales and sales returns) and fkd_mx (a payment settles purchase
// receipts and returns): one line per settled document, with that document's figures.
TableDef settlementLines(const QString &name, bool isPayment) {
    // Both directions keep the column name BCSK and differ only in its caption, which lets hz_mx
    // sum either kind in one column. The index on DJ_ID leads from a settled document to the lines
    // that settled it.
    return {name,
            {
                docId(),
                text(u"DJLX"_s, 50, u"单据类型"_s,
                     u"kind of the settled document, as its caption (销售出库单)"_s),
                text(u"DJ_ID"_s, 50, u"单据单号"_s, u"number of the settled document"_s),
                date(u"RQ"_s, u"日期"_s, u"date of the settled document"_s),
                text(u"JBR"_s, 50, u"经办人"_s, u"handling employee of the settled document"_s),
                text(u"ZDR"_s, 50, u"制单人"_s, u"maker of the settled document"_s),
                zero(u"ZSL"_s, u"总数量"_s, u"total quantity of the settled document"_s),
                zero(u"ZJE"_s, u"总金额"_s, u"total amount of the settled document"_s),
                zero(u"SS"_s, u"实收"_s, u"what the settled document was paid at once"_s),
                zero(u"QK"_s, u"欠款"_s, u"what the settled document still had open"_s),
                isPayment ? zero(u"BCSK"_s, u"本次付款"_s, u"amount settled by this payment"_s)
                          : zero(u"BCSK"_s, u"本次收款"_s, u"amount settled by this receipt"_s),
                remark(50),
            },
            {},
            {u"ID"_s, u"DJ_ID"_s}};
}

// srd_zb (other income) and zcd_zb (expenses): no lines and no approval.
TableDef cashDocument(const QString &name, bool isExpense) {
    // The two tables have the same columns; isExpense changes only the explanation of XM. XM
    // copies the item's name, so its width follows MC of bm_xm.
    return {name,
            {
                docId(),
                text(u"XM"_s, 50, u"项目"_s,
                     isExpense ? u"expense item: the MC of a bm_xm row with SZ yes"_s
                               : u"income item: the MC of a bm_xm row with SZ no"_s),
                docDate(),
                zero(u"JE"_s, u"金额"_s, u"amount"_s),
                remark(200),
            },
            u"ID"_s,
            {u"RQ"_s}};
}

// The initialisers are positional: name, columns, key, plain indexes, caseless columns, composite
// key, unique columns. An empty pair of braces therefore holds a place and can't be dropped when a
// later one is filled. The order of the tables is also the order of creation and of the lines
// gloss() returns; no table's SQL refers to another table, so creation itself doesn't depend on
// it.
QList<TableDef> buildTables() {
    QList<TableDef> t;
    // Master tables.
    t << TableDef{
        u"bm_sp"_s,
        {
            text(u"BM"_s, 50, u"商品编码"_s, u"article code; lines name it SPBM"_s),
            text(u"MC"_s, 100, u"商品名称"_s, u"article name; source of JP"_s),
            text(u"TXM"_s, 50, u"条形码"_s, u"bar code"_s),
            text(u"XH"_s, 50, u"型号"_s, u"model"_s),
            text(u"DW"_s, 100, u"单位"_s, u"unit"_s),
            text(u"SCCJ"_s, 100, u"生产厂家"_s, u"maker"_s),
            text(u"BZ"_s, 200, u"备注"_s, u"remark"_s),
            zero(u"KCSL"_s, u"库存数量"_s, u"stock quantity; may fall below zero"_s),
            zero(u"CBJJ"_s, u"成本均价"_s,
                 u"moving average cost: KCJE / KCSL, or KCJE while KCSL is 0"_s),
            zero(u"KCJE"_s, u"库存金额"_s, u"stock value"_s),
            dec(u"JJ"_s, u"进价"_s, u"purchase price"_s),
            dec(u"LSJ"_s, u"零售价"_s, u"retail price (price level 原价)"_s),
            dec(u"SJ1"_s, u"售价一"_s, u"sales price level one"_s),
            dec(u"SJ2"_s, u"售价二"_s, u"sales price level two"_s),
            dec(u"SJ3"_s, u"售价三"_s, u"sales price level three"_s),
            dec(u"SJ4"_s, u"售价四"_s, u"sales price level four"_s),
            dec(u"SJ5"_s, u"售价五"_s, u"sales price level five"_s),
            text(u"JP"_s, 50, u"简拼"_s, u"short spelling of MC"_s),
            text(u"LB"_s, 50, u"类别"_s,
                 u"category code: the article is in every category whose BM it starts with"_s),
            // Reorder points: empty means the article is not watched.
            dec(u"ZDKC"_s, u"最低库存"_s, u"lowest stock before reordering"_s),
            dec(u"ZGKC"_s, u"最高库存"_s, u"stock a reorder fills up to"_s),
        },
        u"BM"_s,
        {u"TXM"_s, u"LB"_s, u"JP"_s},
        {u"BM"_s}};
    // Categories nest through their codes alone: an article whose LB is "0102" belongs to the
    // category "0102" and also to "01". Changing a BM here therefore moves articles unless their
    // LB changes with it.
    t << TableDef{u"bm_splb"_s,
                  {
                      text(u"BM"_s, 50, u"编码"_s, u"category code"_s),
                      text(u"MC"_s, 50, u"名称"_s, u"category name"_s),
                  },
                  u"BM"_s,
                  {}};
    // Balances are stored, not calculated: with ZJF 500 and DXJF 120, SYJF has to be written as
    // 380. Code that changes one of the three has to keep the others in step, as the table has no
    // constraint that ties them together.
    t << TableDef{
        u"bm_kh"_s,
        {
            text(u"BM"_s, 50, u"编码"_s, u"customer code; documents name it KHBM or KH"_s),
            text(u"MC"_s, 50, u"名称"_s, u"customer name (also 姓名)"_s),
            text(u"LJ"_s, 50, u"年龄"_s, u"age"_s),
            text(u"XB"_s, 50, u"性别"_s, u"sex"_s),
            text(u"DH"_s, 50, u"电话"_s, u"telephone"_s),
            text(u"QQ"_s, 50, {}, u"instant-messaging number"_s),
            date(u"SR"_s, u"生日"_s, u"birthday"_s),
            date(u"SRBAK"_s, u"生日备注"_s, u"second birthday date"_s),
            text(u"DW"_s, 100, u"单位"_s, u"organisation"_s),
            text(u"DZ"_s, 100, u"地址"_s, u"address"_s),
            text(u"JP"_s, 50, u"简拼"_s, u"short spelling of MC"_s),
            text(u"JG"_s, 50, u"适用价格"_s,
                 u"price level of the customer's sales: 原价 or 售价一 to 售价五"_s),
            dec(u"ZK"_s, u"折扣"_s, u"discount factor of the customer's sales lines"_s),
            zero(u"ZJF"_s, u"总积分"_s, u"total points earned"_s),
            zero(u"DXJF"_s, u"兑现积分"_s, u"points redeemed (djf)"_s),
            zero(u"SYJF"_s, u"剩余积分"_s, u"points remaining: earned less redeemed"_s),
            zero(u"LJXF"_s, u"累计消费"_s, u"cumulative spending"_s),
            zero(u"ZHYE"_s, u"账户余额"_s, u"stored-value balance: recharges (czd) less use"_s),
            zero(u"ZHQK"_s, u"账户欠款"_s, u"debt on account: open sales less receipts"_s),
            text(u"BZ"_s, 50, u"备注"_s, u"remark"_s),
        },
        u"BM"_s,
        {u"JP"_s},
        {u"BM"_s}};
    // No plain index is declared, yet the caseless entry for BM still creates one,
    // ix_bm_ghs_bm_ci, beside the primary key's own.
    t << TableDef{u"bm_ghs"_s,
                  {
                      text(u"BM"_s, 50, u"编码"_s, u"supplier code; documents name it GHSBM"_s),
                      text(u"MC"_s, 50, u"名称"_s, u"supplier name"_s),
                      text(u"LXR"_s, 50, u"联系人"_s, u"contact person"_s),
                      text(u"DH"_s, 50, u"电话"_s, u"telephone"_s),
                      text(u"DZ"_s, 50, u"地址"_s, u"address"_s),
                      zero(u"LJJE"_s, u"累计金额"_s, u"cumulative purchase amount"_s),
                      zero(u"ZHQK"_s, u"合计欠款"_s, u"amount the shop owes the supplier"_s),
                      text(u"BZ"_s, 50, u"备注"_s, u"remark"_s),
                  },
                  u"BM"_s,
                  {},
                  {u"BM"_s}};
    // MM holds a password hash (about 100 characters), the rights columns at least 68.
    t << TableDef{
        u"bm_yg"_s,
        {
            text(u"BM"_s, 50, u"编码"_s,
                 u"employee code; three characters of it go into document numbers"_s),
            text(u"MC"_s, 50, u"姓名"_s, u"employee name; written into JBR and ZDR of documents"_s),
            text(u"DLMC"_s, 50, u"登录名称"_s, u"login name"_s),
            text(u"MM"_s, 0, u"密码"_s, u"hash of the login password, never the password"_s),
            text(u"DH"_s, 50, u"电话"_s, u"telephone"_s),
            text(u"DZ"_s, 50, u"地址"_s, u"address"_s),
            date(u"SR"_s, u"生日"_s, u"birthday"_s),
            date(u"SRBZ"_s, u"生日备注"_s, u"second birthday date"_s),
            text(u"BZ"_s, 50, u"备注"_s, u"remark"_s),
            text(u"QX1"_s, 0, {}, u"rights in the menu 系统维护"_s),
            text(u"QX2"_s, 0, {}, u"rights in the menu 基础资料"_s),
            text(u"QX3"_s, 0, {}, u"rights in the menu 业务管理"_s),
            text(u"QX4"_s, 0, {}, u"rights in the menu 业务报表"_s),
            text(u"QX5"_s, 0, {},
                 u"other rights: viewing cost and stock value, cancelling approvals"_s),
        },
        u"BM"_s,
        {},
        {u"BM"_s, u"DLMC"_s}};
    // Has no key, so a row can't be addressed by one. The range given for XJF is only explanation,
    // since columnSql() writes no check; with XJF 10, spending of 250 yuan is worth 25 points.
    t << TableDef{
        u"bm_gsxx"_s,
        {
            text(u"GSMC"_s, 0, u"公司名称"_s, u"shop name, shown by the main window"_s),
            text(u"DH"_s, 0, u"电话"_s, u"telephone"_s),
            text(u"DZ"_s, 0, u"公司地址"_s, u"address"_s),
            text(u"MR_GHS"_s, 0, u"默认供货商"_s, u"supplier code of new purchase documents"_s),
            text(u"MR_GHSMC"_s, 0, {}, u"name of the default supplier"_s),
            text(u"MR_KH"_s, 0, u"默认客户"_s, u"customer code of new sales documents"_s),
            text(u"MR_KHMC"_s, 0, {}, u"name of the default customer"_s),
            text(u"LOG"_s, 0, u"背景图文件"_s,
                 u"the main window's background picture, relative to the program folder"_s),
            text(u"BF"_s, 0, u"备份位置"_s,
                 u"folder of the backup made on exit; the file name is appended to it"_s),
            integer(u"XJF"_s, {}, u"points rate: yuan of spending per point, 0 to 10000"_s),
        },
        {},
        {}};
    // SZ decides which document an item is offered to: yes for zcd_zb, no for srd_zb. Those
    // documents keep the name and not BM, so renaming an item leaves their XM as it was.
    t << TableDef{
        u"bm_xm"_s,
        {
            text(u"BM"_s, 50, u"编码"_s, u"item code"_s),
            text(u"MC"_s, 50, u"名称"_s, u"item name; documents copy it into XM"_s),
            yesNo(u"SZ"_s, u"支出"_s,
                  u"yes: an expense item (费用支出单); no: an income item (其它收入单)"_s),
        },
        u"BM"_s,
        {},
        {u"BM"_s}};
    // The upper-case name is harmless to look-ups, as table() ignores case, and both engines fold
    // or ignore the case of an unquoted name. MC as the key allows one initial per character.
    t << TableDef{u"BM_JP"_s,
                  {
                      text(u"MC"_s, 10, {}, u"one Chinese character"_s),
                      text(u"JP"_s, 10, {}, u"its initial in short spellings"_s),
                  },
                  u"MC"_s,
                  {}};
    // DM is the key, so each code has one format. The longest code named in its description,
    // kc_kcdtb, takes 8 of the 10 characters.
    t << TableDef{u"gg_dj"_s,
                  {
                      text(u"DM"_s, 10, {},
                           u"print-format code: a document kind (xsd), a report (bb_xsd) or the "
                           u"stock detail (kc_kcdtb)"_s),
                      text(u"MC"_s, 50, u"名称"_s, u"name of the format"_s),
                      text(u"DZ"_s, 100, u"位置"_s, u"template file inside PrintFormat"_s),
                  },
                  u"DM"_s,
                  {}};
    t << TableDef{u"gg_xtb"_s,
                  {
                      text(u"MC"_s, 50, {}, u"table offered by import and export"_s),
                      text(u"SM"_s, 50, {}, u"description shown to the operator"_s),
                      text(u"XZ"_s, 1, {}, u"selection mark"_s),
                  },
                  u"MC"_s,
                  {}};

    // Documents.
    t << purchaseHeader(u"rkd_zb"_s, false) << purchaseLines(u"rkd_mx"_s);
    t << purchaseHeader(u"thd_zb"_s, true) << purchaseLines(u"thd_mx"_s);
    // For cash, SS 100 with ZL 12 leaves SK 88. The unique index on LXID refuses a till's sale
    // that is handed over a second time, while any number of server sales fit beside each other
    // because nulls don't collide in a unique index on either engine. Such sales must stay null:
    // an empty text is a value and could occur only once.
    t << TableDef{
        u"xsd_zb"_s,
        {
            docId(),
            docDate(),
            text(u"KHBM"_s, 50, u"客户编码"_s, u"customer code, the BM of bm_kh"_s),
            text(u"KHMC"_s, 50, u"客户名称"_s, u"customer name"_s),
            handler(),
            maker(),
            zero(u"ZSL"_s, u"总数量"_s, u"total quantity of the lines"_s),
            zero(u"ZJE"_s, u"总金额"_s, u"total amount of the lines"_s),
            zero(u"SK"_s, u"收款"_s, u"cash kept: SS less ZL"_s),
            zero(u"ZL"_s, u"找零"_s, u"change given"_s),
            zero(u"SS"_s, u"实收"_s, u"cash handed over by the customer, typed at the counter"_s),
            zero(u"QK"_s, u"欠款"_s, u"open amount: still owed by the customer"_s),
            zero(u"HK"_s, u"还款"_s, u"settled later through customer receipts (skd)"_s),
            zero(u"ZML"_s, u"总毛利"_s, u"total gross margin"_s),
            zero(u"JF"_s, u"本单积分"_s, u"points earned by this document"_s),
            remark(remarkWidth),
            approval(),
            text(u"LXID"_s, 50, u"离线编号"_s,
                 u"id a till gave a sale it made while the server was out of reach, so the "
                 u"hand-over posts it once whatever fails in between; NULL for a sale made "
                 u"on the server"_s),
        },
        u"ID"_s,
        {u"RQ"_s, u"KHBM"_s, approvalIndex},
        {},
        {},
        {u"LXID"_s}};
    t << salesLines(u"xsd_mx"_s, false);
    // The mirror of xsd_zb, but the money paid out at once is SF, and there is no SK, SS or ZL.
    // ZML has no caption, so gloss() shows its meaning alone.
    t << TableDef{
        u"xtd_zb"_s,
        {
            docId(),
            docDate(),
            text(u"KHBM"_s, 50, u"客户编码"_s, u"customer code, the BM of bm_kh"_s),
            text(u"KHMC"_s, 50, u"客户"_s, u"customer name"_s),
            handler(),
            maker(),
            zero(u"ZSL"_s, u"总数量"_s, u"total quantity of the lines"_s),
            zero(u"ZJE"_s, u"总金额"_s, u"total amount of the lines"_s),
            zero(u"SF"_s, u"实付"_s, u"refunded to the customer at once"_s),
            zero(u"QK"_s, u"欠款"_s, u"open amount: the refund still owed to the customer"_s),
            zero(u"HK"_s, u"还款"_s, u"settled later through customer receipts (skd)"_s),
            zero(u"JF"_s, u"积分"_s, u"points taken back"_s),
            remark(remarkWidth),
            approval(),
            zero(u"ZML"_s, {}, u"gross margin taken back"_s),
        },
        u"ID"_s,
        {u"RQ"_s, u"KHBM"_s, approvalIndex}};
    t << salesLines(u"xtd_mx"_s, true);
    // ZSL and ZJE are differences and may be negative, where other documents carry totals under
    // the same names.
    t << TableDef{u"pdd_zb"_s,
                  {
                      docId(),
                      docDate(),
                      handler(),
                      maker(),
                      zero(u"ZSL"_s, u"盈亏数量"_s, u"total quantity gained or lost"_s),
                      zero(u"ZJE"_s, u"盈亏金额"_s, u"total value gained or lost"_s),
                      remark(remarkWidth),
                      approval(),
                  },
                  u"ID"_s,
                  {u"RQ"_s}};
    {
        QList<ColumnDef> cols{docId()};
        cols << articleCopy();
        // Each YK column is counted less book: SL 10 and XSL 8 give YKSL -2, and JE 50 with XJE 40
        // gives YKJE -10. A negative figure is a loss.
        cols << zero(u"SL"_s, u"库存数量"_s, u"book quantity"_s)
             << zero(u"XSL"_s, u"实际数量"_s, u"counted quantity"_s)
             << zero(u"YKSL"_s, u"盈亏数量"_s, u"difference in quantity: XSL less SL"_s)
             << zero(u"JE"_s, u"库存金额"_s, u"book value"_s)
             << zero(u"XJE"_s, u"实际金额"_s, u"counted value"_s)
             << zero(u"YKJE"_s, u"盈亏金额"_s, u"difference in value: XJE less JE"_s) << remark(50);
        t << TableDef{u"pdd_mx"_s, cols, {}, {u"ID"_s, u"SPBM"_s}};
    }
    // CS draws on ZHYE in bm_kh, the balance that czd_zb recharges, so it has its own column apart
    // from the SS received from the customer.
    t << TableDef{
        u"skd_zb"_s,
        {
            docId(),
            docDate(),
            text(u"KHBM"_s, 50, u"客户编码"_s, u"customer code, the BM of bm_kh"_s),
            text(u"KHMC"_s, 50, u"客户姓名"_s, u"customer name"_s),
            handler(),
            maker(),
            zero(u"SS"_s, u"实收"_s, u"received from the customer"_s),
            zero(u"CS"_s, u"充值抵扣"_s, u"part paid from the stored-value balance ZHYE"_s),
            remark(remarkWidth),
            approval(),
        },
        u"ID"_s,
        {u"RQ"_s, u"KHBM"_s, approvalIndex}};
    t << settlementLines(u"skd_mx"_s, false);
    // SS is money going out here, while in skd_zb and thd_zb it comes in. The sums in hz_zb share
    // one SS column for all kinds, so they make sense only when read by LX.
    t << TableDef{u"fkd_zb"_s,
                  {
                      docId(),
                      docDate(),
                      text(u"GHSBM"_s, 50, u"供货商编码"_s, u"supplier code, the BM of bm_ghs"_s),
                      text(u"GHSMC"_s, 50, u"供货商名称"_s, u"supplier name"_s),
                      handler(),
                      maker(),
                      zero(u"SS"_s, u"收款"_s, u"amount paid to the supplier"_s),
                      remark(remarkWidth),
                      approval(),
                  },
                  u"ID"_s,
                  {u"RQ"_s, u"GHSBM"_s, approvalIndex}};
    t << settlementLines(u"fkd_mx"_s, true);
    t << cashDocument(u"srd_zb"_s, false) << cashDocument(u"zcd_zb"_s, true);
    // The customer's code is named KH here and in djf_zb but KHBM in the sales documents, so a
    // query over both has to map the names.
    t << TableDef{u"czd_zb"_s,
                  {
                      docId(),
                      docDate(),
                      text(u"KH"_s, 50, u"客户"_s, u"customer code, the BM of bm_kh"_s),
                      zero(u"JE"_s, u"金额"_s, u"amount recharged onto the customer's ZHYE"_s),
                      remark(200),
                      approval(u"审核状态"_s),
                  },
                  u"ID"_s,
                  {u"RQ"_s, u"KH"_s}};
    t << TableDef{u"djf_zb"_s,
                  {
                      text(u"ID"_s, 50, u"单号"_s, u"document number"_s),
                      docDate(),
                      text(u"KH"_s, 50, u"客户"_s, u"customer code, the BM of bm_kh"_s),
                      zero(u"BCJF"_s, u"兑现积分"_s, u"points redeemed from the customer's SYJF"_s),
                      remark(200),
                      approval(u"审核状态"_s),
                  },
                  u"ID"_s,
                  {u"RQ"_s, u"KH"_s}};

    // Kept sums of the approved documents, maintained by every approval and its cancellation in
    // the same transaction (ReportSums) so that the reports read a row a day instead of every
    // document of a range. LX is the kind's code ("xsd"), RQ the documents' date.
    // hz_zb: per kind, day and QF (1: the documents still owe, QK > 0; 0: QK <= 0; 2: no QK): DJS
    // the number of documents and the sums of their header figures (each kind fills the columns it
    // has).
    t << TableDef{
        u"hz_zb"_s,
        {
            text(u"LX"_s, 10, u"单据类型"_s, u"the kind's code (xsd, rkd, skd...)"_s),
            date(u"RQ"_s, u"日期"_s, u"the documents' date"_s),
            integer(u"QF"_s, u"欠款状态"_s, u"1: the documents still owe (QK > 0); 0: QK <= 0; 2: no QK"_s),
            zero(u"DJS"_s, u"单据数"_s, u"number of approved documents"_s),
            zero(u"ZSL"_s, u"总数量"_s, u"sum of the headers' ZSL"_s),
            zero(u"ZJE"_s, u"总金额"_s, u"sum of the headers' ZJE"_s),
            zero(u"SF"_s, u"实付"_s, u"sum of the headers' SF"_s),
            zero(u"SS"_s, u"实收"_s, u"sum of the headers' SS"_s),
            zero(u"SK"_s, u"收款"_s, u"sum of the headers' SK, the cash kept"_s),
            zero(u"QK"_s, u"欠款"_s, u"sum of the headers' QK, the open amounts"_s),
            zero(u"ZML"_s, u"总毛利"_s, u"sum of the headers' ZML"_s),
            zero(u"CS"_s, u"充值抵扣"_s, u"sum of the headers' CS"_s),
        },
        {},
        {},
        {},
        {u"LX"_s, u"RQ"_s, u"QF"_s}};
    // hz_mx: per kind and day, MXS the number of lines and the sums of the line figures.
    t << TableDef{
        u"hz_mx"_s,
        {
            text(u"LX"_s, 10, u"单据类型"_s, u"the kind's code (xsd, rkd, skd...)"_s),
            date(u"RQ"_s, u"日期"_s, u"the documents' date"_s),
            zero(u"MXS"_s, u"明细数"_s, u"number of lines of the approved documents"_s),
            zero(u"SL"_s, u"数量"_s, u"sum of the lines' SL"_s),
            zero(u"JE"_s, u"金额"_s, u"sum of the lines' JE"_s),
            zero(u"JJ"_s, u"进价"_s, u"sum of the lines' JJ"_s),
            zero(u"ML"_s, u"毛利"_s, u"sum of the lines' ML"_s),
            zero(u"ZSL"_s, u"总数量"_s, u"sum of the lines' ZSL"_s),
            zero(u"ZJE"_s, u"总金额"_s, u"sum of the lines' ZJE"_s),
            zero(u"SS"_s, u"实收"_s, u"sum of the lines' SS"_s),
            zero(u"QK"_s, u"欠款"_s, u"sum of the lines' QK"_s),
            zero(u"BCSK"_s, u"本次收款"_s, u"sum of the lines' BCSK"_s),
        },
        {},
        {},
        {},
        {u"LX"_s, u"RQ"_s}};
    // hz_sp: sales and sales returns per day and article: quantity and amount of the lines.
    t << TableDef{
        u"hz_sp"_s,
        {
            text(u"LX"_s, 10, u"单据类型"_s, u"xsd or xtd"_s),
            date(u"RQ"_s, u"日期"_s, u"the documents' date"_s),
            text(u"SPBM"_s, 50, u"商品编码"_s, u"article code, the BM of bm_sp"_s),
            zero(u"SL"_s, u"数量"_s, u"quantity sold (or returned) that day"_s),
            zero(u"JE"_s, u"金额"_s, u"amount sold (or returned) that day"_s),
        },
        {},
        {},
        {},
        {u"LX"_s, u"RQ"_s, u"SPBM"_s}};
    return t;
}

// The switch has no default, so a compiler can warn when a new ColumnType is not handled. The
// return after it covers a value outside the enumeration.
QString typeSql(const ColumnDef &c, const Dialect &d) {
    switch (c.type) {
        case ColumnType::Text:
            return d.textType(c.width);
        case ColumnType::Decimal:
            return d.decimalType();
        case ColumnType::Date:
            return d.dateType();
        case ColumnType::Bool:
            return d.boolType();
        case ColumnType::Integer:
            return u"INTEGER"_s;
    }
    return u"TEXT"_s;
}

}  // namespace

// Built on the first call and never changed afterwards; C++ makes that initialisation happen once
// even with several threads. The pointers that table() and column() give out into this list
// therefore stay valid while the program runs.
const QList<TableDef> &tables() {
    static const QList<TableDef> all = buildTables();
    return all;
}

// Null means the name isn't in the schema, and callers have to allow for it: gloss() answers with
// an empty text, RowSetWriter skips its check of the code's spelling.
const TableDef *table(const QString &name) {
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// With a table named, returns that column's text, or an empty one if either name is unknown.
// Without a table it searches all of them and merges equal texts, one line for each different
// text.
QString gloss(const QString &column, const QString &table) {
    const auto line = [](const ColumnDef &c) {
        return c.caption.isEmpty() ? c.meaning : c.caption + u'：' + c.meaning;
    };
    if (!table.isEmpty()) {
        // The parameter hides the function of the same name, hence the qualified call.
        const TableDef *t = Schema::table(table);
        const ColumnDef *c = t ? t->column(column) : nullptr;
        return c ? line(*c) : QString();
    }
    // Each different gloss once, in table order, with the tables that share it.
    QStringList glosses;
    // Runs parallel to glosses: owners[i] lists the tables whose column has the text glosses[i],
    // so both have to be appended to together.
    QList<QStringList> owners;
    for (const TableDef &t : tables()) {
        if (const ColumnDef *c = t.column(column)) {
            const QString text = line(*c);
            // Texts are compared whole, caption included. DW gives "单位：unit" for bm_sp and the
            // goods lines, and a second entry "单位：organisation" for bm_kh.
            const qsizetype i = glosses.indexOf(text);
            if (i < 0) {
                glosses << text;
                owners << QStringList{t.name};
            } else {
                owners[i] << t.name;
            }
        }
    }
    // The table names are added only when there is something to tell apart: DH reads
    // "电话：telephone" everywhere and comes back without them. This has to wait until the search is
    // done, because indexOf() above matches the bare text.
    if (glosses.size() > 1) {
        for (qsizetype i = 0; i < glosses.size(); ++i)
            glosses[i] += u" ("_s + owners.at(i).join(u", "_s) + u')';
    }
    return glosses.join(u'\n');
}

// Gives the column's part of CREATE TABLE, in the order name, type, key, default.
QString columnSql(const ColumnDef &column, const Dialect &dialect, bool primaryKey) {
    QString sql = column.name + u' ' + typeSql(column, dialect);
    // NOT NULL is spelled out because SQLite, unlike PostgreSQL, accepts nulls in a primary key
    // that isn't an INTEGER one.
    if (primaryKey)
        sql += u" NOT NULL PRIMARY KEY"_s;
    if (column.zeroDefault)
        sql += u" DEFAULT 0"_s;
    return sql;
}

// A definition may set key or compositeKey but not both, since each writes a PRIMARY KEY and a
// table can have one.
QString createTableSql(const TableDef &table, const Dialect &dialect) {
    QStringList cols;
    for (const ColumnDef &c : table.columns) {
        // This comparison and the one for compositeKey regard case, so a key must be spelled
        // exactly like its column; "bm" for BM would leave the table without a primary key.
        QString sql = columnSql(c, dialect, !table.key.isEmpty() && c.name == table.key);
        if (table.compositeKey.contains(c.name))
            sql += u" NOT NULL"_s;
        cols << sql;
    }
    if (table.compositeKey.isEmpty())
        return u"CREATE TABLE "_s + table.name + u" ("_s + cols.join(u", "_s) + u')';
    cols << u"PRIMARY KEY ("_s + table.compositeKey.join(u", "_s) + u')';
    // WITHOUT ROWID makes SQLite keep the rows in the primary key's own tree, so the days of one
    // LX in hz_zb lie next to each other and need no second look-up. PostgreSQL doesn't know the
    // clause.
    return u"CREATE TABLE "_s + table.name + u" ("_s + cols.join(u", "_s) + u')' +
           (dialect.isPostgres() ? QString() : u" WITHOUT ROWID"_s);
}

// Since only the first column counts, approvalIndex on rkd_zb becomes ix_rkd_zb_sh, and a second
// index of the same table starting with SH would get the same name and fail.
QString indexName(const TableDef &table, const QString &indexed) {
    // An index of several columns ("SH, RQ") is named after its first one.
    return u"ix_%1_%2"_s.arg(table.name.toLower(), indexed.section(u',', 0, 0).trimmed().toLower());
}

// The plain indexes come without IF NOT EXISTS, so this list suits a table just created; running
// it again fails at the first index that is there. The other two kinds can be repeated.
QStringList createIndexSql(const TableDef &table) {
    QStringList out;
    for (const QString &c : table.indexed)
        out << u"CREATE INDEX %1 ON %2 (%3)"_s.arg(indexName(table, c), table.name.toLower(),
                                                   c.toLower());
    out << createCaselessIndexSql(table);
    out << createUniqueIndexSql(table);
    return out;
}

// For xsd_zb this gives "ux_xsd_zb_lxid ON xsd_zb (lxid)". The entry goes into the index name as
// it is, so it has to be a single column. Creation fails if the rows already hold duplicates.
QStringList createUniqueIndexSql(const TableDef &table) {
    QStringList out;
    for (const QString &c : table.unique) {
        out << u"CREATE UNIQUE INDEX IF NOT EXISTS ux_%1_%2 ON %1 (%2)"_s.arg(table.name.toLower(),
                                                                              c.toLower());
    }
    return out;
}

// The index is on an expression, and an engine uses it only for conditions written with that same
// expression. It isn't unique: codes differing only in case are refused by RowSetWriter, not by
// the database. The ending _ci keeps its name apart from a plain index on the same column.
QStringList createCaselessIndexSql(const TableDef &table) {
    QStringList out;
    const Dialect any;  // lower() reads alike on both engines
    for (const QString &c : table.caseless) {
        out << u"CREATE INDEX IF NOT EXISTS ix_%1_%2_ci ON %1 (%3)"_s.arg(
            table.name.toLower(), c.toLower(), any.caseless(c.toLower()));
    }
    return out;
}

// Each table comes directly before its indexes, which need it to exist. The table for the version
// is added last and isn't part of tables(), so gloss() and table() don't know it.
QStringList createStatements(const Dialect &dialect) {
    QStringList out;
    for (const TableDef &t : tables()) {
        out << createTableSql(t, dialect);
        out << createIndexSql(t);
    }
    out << u"CREATE TABLE %1 (name %2 NOT NULL PRIMARY KEY, value %3)"_s.arg(
        QLatin1StringView(metaTable), dialect.textType(50), dialect.textType(0));
    return out;
}

// Meant for a database without these tables: CREATE TABLE has no IF NOT EXISTS, so the first one
// already there stops the run before the commit.
void create(Database &db) {
    Transaction tx(db);
    for (const QString &sql : createStatements(db.dialect()))
        db.exec(sql);
    // Written in the same transaction as the tables, so a version is found only where the whole
    // set was committed; both engines include CREATE statements in a transaction.
    db.exec(u"INSERT INTO %1 (name, value) VALUES (?, ?)"_s.arg(QLatin1StringView(metaTable)),
            {u"version"_s, QString::number(version)});
    tx.commit();
}

// 0 means that no version is recorded. The table is looked for first because selecting from a
// missing one is an error; a value that isn't a number also reads as 0 through toInt().
int storedVersion(Database &db) {
    if (!db.tableExists(QLatin1StringView(metaTable)))
        return 0;
    return db
        .scalar(u"SELECT value FROM %1 WHERE name=?"_s.arg(QLatin1StringView(metaTable)),
                {u"version"_s}, 0)
        .toInt();
}

}  // namespace Schema

}  // namespace qimora
