/*
 * Decides what an operator may do by looking for two-digit codes in the five rights strings of the
 * employee row, and builds those strings from the ticked boxes of the permission window. The menu
 * checks, the box lookups and build() walk the one list in table(), while hasOther() and
 * mayMakeReorder() carry their codes as literals that have to match it. Checks that take a
 * Database read bm_yg anew at each call, so saved rights count from the next check on. hasOther()
 * finds its row by employee name, the other checks by employee code.
 */
#include "data/Rights.h"

#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// Shared by all the entries that stand or fall together as one box. boxTicked() and build()
// compare against it to use the whole run of codes instead of the code of a single entry.
const QString kOtherReportsBox = u"C4_4"_s;
// Every QX1 the permission window writes begins with this code. It grants nothing: 导入导出 is
// governed by the code of 权限设置.
const QString kSystemPrefixCode = u"16"_s;
}  // namespace

// Built once, on the first call, and never changed, so the pointers forAction() hands out stay
// valid. The order of the rows matters: boxes() lists the window's boxes in it and build() writes
// the codes in it. Rows sharing a box need the same column and caption, because boxCaption() and
// boxTicked() stop at the first row that matches.
const QList<RightEntry> &Rights::table() {
    // Codes of the menus 基础资料, 业务管理 and 业务报表 are the entry's position in its menu
    // (separators counted, from 0) plus 10.
    static const QList<RightEntry> entries = {
        {u"XT_CSH"_s, 1, u"10"_s, u"C1_1"_s, u"初始化"_s},
        {u"XT_ZTSJ"_s, 1, u"11"_s, u"C1_2"_s, u"账套升级"_s},
        {u"N8"_s, 1, u"11"_s, u"C1_2"_s, u"账套升级"_s},
        {u"XT_ZTBF"_s, 1, u"13"_s, u"C1_3"_s, u"账套备份"_s},
        {u"XT_ZTHF"_s, 1, u"14"_s, u"C1_4"_s, u"账套恢复"_s},
        {u"XT_YSXF"_s, 1, u"15"_s, u"C1_5"_s, u"压缩修复"_s},
        // 导入导出 replaces whole tables (stored values, debts, password hashes): it is governed by
        // the code of 权限设置, so only the administrator and who may set rights may use it.
        {u"XT_DRDC"_s, 1, u"17"_s, {}, {}},
        {u"N1"_s, 1, u"17"_s, u"C1_7"_s, u"权限设置"_s},
        {u"XT_MM"_s, 1, u"19"_s, u"C1_8"_s, u"修改密码"_s},
        {u"XT_PB"_s, 1, u"20"_s, u"C1_9"_s, u"屏幕保护"_s},

        {u"JC_GSXX"_s, 2, u"10"_s, u"C2_1"_s, u"公司信息"_s},
        {u"JC_YG"_s, 2, u"11"_s, u"C2_2"_s, u"员工资料"_s},
        {u"JC_GHS"_s, 2, u"12"_s, u"C2_3"_s, u"供货商"_s},
        {u"JC_KH"_s, 2, u"13"_s, u"C2_4"_s, u"客户资料"_s},
        {u"JC_SRTX"_s, 2, u"14"_s, u"C2_5"_s, u"生日提醒"_s},
        {u"JC_SPLB"_s, 2, u"16"_s, u"C2_6"_s, u"商品类别"_s},
        {u"JC_SP"_s, 2, u"17"_s, u"C2_7"_s, u"商品资料"_s},
        {u"JC_SZXM"_s, 2, u"19"_s, u"C2_8"_s, u"收支项目资料"_s},
        {u"N3"_s, 2, u"20"_s, u"C2_9"_s, u"充值单"_s},
        {u"N5"_s, 2, u"21"_s, u"C2_10"_s, u"兑现积分"_s},

        {u"YW_RKD"_s, 3, u"10"_s, u"C3_1"_s, u"采购入库单"_s},
        {u"YW_THD"_s, 3, u"11"_s, u"C3_2"_s, u"采购退货单"_s},
        {u"YW_XSD"_s, 3, u"13"_s, u"C3_3"_s, u"销售出库单"_s},
        {u"YW_XTD"_s, 3, u"14"_s, u"C3_4"_s, u"销售退货单"_s},
        {u"YW_PDD"_s, 3, u"16"_s, u"C3_5"_s, u"盘点单"_s},
        {u"YW_SKD"_s, 3, u"18"_s, u"C3_6"_s, u"收款单"_s},
        {u"YW_FKD"_s, 3, u"19"_s, u"C3_7"_s, u"付款单"_s},
        {u"YW_SRD"_s, 3, u"21"_s, u"C3_8"_s, u"其它收入单"_s},
        {u"YW_ZCD"_s, 3, u"22"_s, u"C3_9"_s, u"费用支出单"_s},
        // Rights of this program's own, with codes the menu positions never reach.
        {{}, 3, u"40"_s, u"C3_10"_s, u"生成进货单"_s},

        {u"BB_KCMX"_s, 4, u"10"_s, u"C4_1"_s, u"库存明细"_s},
        {u"BB_LR"_s, 4, u"11"_s, u"C4_2"_s, u"利润查询"_s},
        {u"BB_RB"_s, 4, u"12"_s, u"C4_3"_s, u"现金日报"_s},
        // Its box comes before the run of 本菜单其他, whose codes end without ",".
        {u"BB_JYGK"_s, 4, u"33"_s, u"C4_5"_s, u"经营概况"_s},
        {u"BB_RKDCX"_s, 4, u"14"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_THDCX"_s, 4, u"15"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_XSDCX"_s, 4, u"16"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_XTDCX"_s, 4, u"17"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_PDDCX"_s, 4, u"18"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_FKDCX"_s, 4, u"19"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_SKDCX"_s, 4, u"20"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_SRDCX"_s, 4, u"21"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_ZCDCX"_s, 4, u"22"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_RKDMXCX"_s, 4, u"24"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_THDMXCX"_s, 4, u"25"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_XSDMXCX"_s, 4, u"26"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_XTDMXCX"_s, 4, u"27"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_FKDMXCX"_s, 4, u"28"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"BB_SKDMXCX"_s, 4, u"29"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"N4"_s, 4, u"30"_s, kOtherReportsBox, u"本菜单其他"_s},
        {u"N6"_s, 4, u"31"_s, kOtherReportsBox, u"本菜单其他"_s},

        {{}, 5, u"10"_s, u"C5_1"_s, u"查看库存明细中成本均价"_s},
        {{}, 5, u"11"_s, u"C5_2"_s, u"查看库存明细中库存金额"_s},
        {{}, 5, u"12"_s, u"C5_3"_s, u"取消审核权"_s},
        {{}, 5, u"13"_s, u"C5_4"_s, u"开钱箱"_s},
        {{}, 5, u"14"_s, u"C5_5"_s, u"收银设置"_s},
    };
    return entries;
}

QString Rights::columnName(int column) {
    return u"QX%1"_s.arg(column);
}

QString Rights::groupCaption(int column) {
    static const QStringList captions = {u"系统维护"_s, u"基础资料"_s, u"业务管理"_s, u"业务报表"_s,
                                         u"其他权限"_s};
    // Any column outside 1 to 5 gives an empty caption instead of an index past the list.
    return column >= 1 && column <= 5 ? captions[column - 1] : QString();
}

// The name has to match exactly, including case. mayUse() takes nullptr to mean that no right is
// needed, so a new menu entry that is to be governed must get its row in table().
const RightEntry *Rights::forAction(const QString &action) {
    // Rows without an action would match an empty name, and the caller would get the right of
    // 生成进货单, the first such row.
    if (action.isEmpty())
        return nullptr;
    for (const RightEntry &e : table())
        if (e.action == action)
            return &e;
    return nullptr;
}

bool Rights::isAdministrator(const QString &operatorCode) {
    // Compared as text, so "0" or "0000" is an ordinary operator.
    return operatorCode == u"000"_s;
}

bool Rights::entryAllowed(const QString &rights, const QString &code, const QString &operatorCode) {
    // The comma is part of the match: "QX-10,13," grants 13, but a string ending in "13" without a
    // comma does not.
    return isAdministrator(operatorCode) || rights.contains(code + u',');
}

bool Rights::grants(const RightStrings &strings, const RightEntry &entry,
                    const QString &operatorCode) {
    // Rights of this column need no comma after the code and make no exception for the
    // administrator, as in hasOther().
    if (entry.column == 5)
        return strings[5].contains(entry.code);
    return entryAllowed(strings[entry.column], entry.code, operatorCode);
}

namespace {
// Takes the first row only. Without a row the strings stay empty and found stays false; a NULL
// column also becomes an empty string, which grants nothing.
RightStrings readStrings(Database &db, const QString &sql, const QString &key) {
    RightStrings s;
    QSqlQuery q = db.query(sql, {key});
    if (q.next()) {
        s.found = true;
        // Fields are read by position, so the select list must name QX1 to QX5 in this order.
        for (int c = 1; c <= 5; ++c)
            s[c] = q.value(c - 1).toString();
    }
    return s;
}
}  // namespace

RightStrings Rights::byCode(Database &db, const QString &employeeCode) {
    return readStrings(db, u"select QX1,QX2,QX3,QX4,QX5 from bm_yg where BM=?"_s, employeeCode);
}

RightStrings Rights::byName(Database &db, const QString &employeeName) {
    return readStrings(db, u"select QX1,QX2,QX3,QX4,QX5 from bm_yg where mc=?"_s, employeeName);
}

// Entries without a right are absent from the result, not listed as true. An unknown operator gets
// false everywhere, because empty strings contain no code, unless the code is the administrator's.
QHash<QString, bool> Rights::menuStates(Database &db, const QString &operatorCode) {
    const RightStrings s = byCode(db, operatorCode);
    QHash<QString, bool> states;
    for (const RightEntry &e : table())
        if (!e.action.isEmpty() && e.column <= 4)
            states.insert(e.action, entryAllowed(s[e.column], e.code, operatorCode));
    return states;
}

bool Rights::mayUse(Database &db, const QString &operatorCode, const QString &action) {
    const RightEntry *entry = forAction(action);
    if (!entry)
        return true;  // an entry without a right (帮助)
    // Answered before the row is read, so the administrator passes even with empty strings or no
    // employee row.
    if (isAdministrator(operatorCode))
        return true;
    const RightStrings s = byCode(db, operatorCode);
    return s.found && grants(s, *entry, operatorCode);
}

QString Rights::importExportRefusal() {
    return u"只有系统管理员或拥有“权限设置”权限的操作员才能使用“导入导出”！"_s;
}

QString Rights::resetPasswordRefusal(Database &db, const QString &operatorCode,
                                     const QString &employeeCode) {
    // Comes first so that it holds for every caller, the administrator included.
    if (isAdministrator(employeeCode))
        return u"不能重设系统管理员的密码！"_s;
    if (!mayUse(db, operatorCode, u"N1"_s))
        return u"只有拥有“权限设置”权限的操作员才能重设密码！"_s;
    // The administrator needs no comparison of strings, which could refuse him over a right of
    // QX5, where grants() makes no exception for him.
    if (isAdministrator(operatorCode))
        return {};
    const RightStrings mine = byCode(db, operatorCode);
    const RightStrings theirs = byCode(db, employeeCode);
    // One right the employee has and the operator lacks is enough to refuse. With "13," in the
    // employee's QX3 and only "10," in the operator's, 销售出库单 decides it. Codes that no row of the
    // table carries are not compared, and an employee without a row has nothing to compare.
    for (const RightEntry &e : table())
        if (grants(theirs, e, employeeCode) && !grants(mine, e, operatorCode))
            return u"该员工拥有您没有的权限，不能重设其密码！"_s;
    return {};
}

bool Rights::hasOther(Database &db, const QString &operatorName, Other right) {
    // CancelApproval is the last branch, so a value added to Other without a branch of its own
    // would be checked as code 12.
    const QString code = right == Other::ViewCost         ? u"10"_s
                         : right == Other::ViewStockValue ? u"11"_s
                         : right == Other::OpenDrawer     ? u"13"_s
                         : right == Other::TillSettings   ? u"14"_s
                                                          : u"12"_s;
    const QVariant qx5 = db.scalar(u"select qx5 from bm_yg where mc=?"_s, {operatorName});
    return qx5.toString().contains(code);
}

bool Rights::mayViewCost(Database &db, const QString &operatorName) {
    return hasOther(db, operatorName, Other::ViewCost);
}

bool Rights::mayViewStockValue(Database &db, const QString &operatorName) {
    return hasOther(db, operatorName, Other::ViewStockValue);
}

bool Rights::mayCancelApproval(Database &db, const QString &operatorName) {
    return hasOther(db, operatorName, Other::CancelApproval);
}

bool Rights::mayMakeReorder(Database &db, const QString &operatorCode) {
    // The table row of this right has no action, so mayUse() cannot find it by name; the code here
    // must stay equal to that row's.
    return entryAllowed(byCode(db, operatorCode)[3], u"40"_s, operatorCode);
}

QStringList Rights::boxes(int column) {
    QStringList out;
    // Several entries can share a box, such as the two rows of C1_2, and the box is listed once,
    // where it first appears. Entries with an empty box are governed by another box and get none
    // in the window.
    for (const RightEntry &e : table())
        if (e.column == column && !e.box.isEmpty() && !out.contains(e.box))
            out << e.box;
    return out;
}

QStringList Rights::boxes() {
    QStringList out;
    for (int c = 1; c <= 5; ++c)
        out << boxes(c);
    return out;
}

QString Rights::boxCaption(const QString &box) {
    for (const RightEntry &e : table())
        if (e.box == box)
            return e.caption;
    return {};
}

QString Rights::otherReportsRun() {
    // Also holds 23 and 32, which no table row uses. The text is both written by build() and
    // searched for by boxTicked(), so changing it would make the box appear unticked for strings
    // saved earlier.
    return u"14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32"_s;
}

bool Rights::boxTicked(const QString &box, const RightStrings &strings) {
    // Only the complete run ticks this box; a string with "14,15," alone leaves it unticked
    // although it grants those two reports.
    if (box == kOtherReportsBox)
        return strings[4].contains(otherReportsRun());
    for (const RightEntry &e : table())
        if (e.box == box)
            return strings[e.column].contains(e.code);
    return false;
}

// Makes all five strings from nothing, so a code in the old strings that no ticked box writes is
// lost on saving. With only C1_1 and C1_2 ticked, QX1 becomes "QX-16,10,11," and the other four
// are just "QX-".
RightStrings Rights::build(const QSet<QString> &tickedBoxes) {
    RightStrings s;
    s.found = true;
    for (int c = 1; c <= 5; ++c) {
        QString text = u"QX-"_s;
        if (c == 1)
            text += kSystemPrefixCode + u',';
        QStringList written;
        for (const RightEntry &e : table()) {
            // The list of written boxes keeps a shared box from adding its codes again: C1_2
            // belongs to two rows but writes "11," once.
            if (e.column != c || e.box.isEmpty() || written.contains(e.box) ||
                !tickedBoxes.contains(e.box))
                continue;
            written << e.box;
            // The run brings no final comma, so a box written after it in QX4 would be joined
            // directly to the 32.
            text += e.box == kOtherReportsBox ? otherReportsRun() : e.code + u',';
        }
        s[c] = text;
    }
    return s;
}

int Rights::save(Database &db, const QString &employeeName, const RightStrings &strings) {
    return db.exec(u"update bm_yg set QX1=?,QX2=?,QX3=?,QX4=?,QX5=? where mc=?"_s,
                   {strings[1], strings[2], strings[3], strings[4], strings[5], employeeName});
}

}  // namespace qimora
