#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

namespace qimora {

class Database;

// One right: the menu entry it governs (empty for the other rights of QX5), its rights column
// (1 to 5 for QX1 to QX5), its two-digit code and the box of the permission window that writes
// it (empty for an entry governed by the code of another entry's box). The menu, the permission
// window and the checks all read this one table.
struct RightEntry {
    QString action;
    int column = 0;
    QString code;
    QString box;
    QString caption;  // caption of the box
};

// The five rights strings of one employee, QX1 to QX5.
struct RightStrings {
    std::array<QString, 5> qx;
    bool found = false;  // an employee row was found
    QString &operator[](int column) { return qx[size_t(column - 1)]; }
    const QString &operator[](int column) const { return qx[size_t(column - 1)]; }
};

// Operator rights. A rights string is "QX-" followed by two-digit codes, each followed by ",".
// A string that is missing, NULL or empty grants nothing; only the administrator "000" may use
// every menu entry.
class Rights {
public:
    static const QList<RightEntry> &table();
    static QString columnName(int column);    // "QX1"
    static QString groupCaption(int column);  // "系统维护" ... "其他权限"
    // The right of a menu entry, or nullptr for entries without one (帮助, separators).
    static const RightEntry *forAction(const QString &action);

    // A menu entry is usable when its code followed by "," occurs in the string or when the
    // operator is the administrator "000".
    static bool entryAllowed(const QString &rights, const QString &code,
                             const QString &operatorCode);
    // Whether the strings grant the right: a menu entry's by entryAllowed, one of QX5's when its
    // two digits occur in the string.
    static bool grants(const RightStrings &strings, const RightEntry &entry,
                       const QString &operatorCode);
    static bool isAdministrator(const QString &operatorCode);
    // Whether the operator may use the menu entry (true for entries without a right). The
    // checks of a window or key that opens something ask this with the entry's name.
    static bool mayUse(Database &db, const QString &operatorCode, const QString &action);
    // Why 导入导出 ("XT_DRDC") is refused: it may replace whole tables, so only the
    // administrator and an operator holding 权限设置 may use it.
    static QString importExportRefusal();
    // Why the operator may not reset the employee's password, or empty when he may: only an
    // operator holding 权限设置, only for an employee whose rights are all the operator's own
    // too, never for the administrator.
    static QString resetPasswordRefusal(Database &db, const QString &operatorCode,
                                        const QString &employeeCode);

    static RightStrings byCode(Database &db, const QString &employeeCode);
    static RightStrings byName(Database &db, const QString &employeeName);
    // Enabled state of every governed menu entry for the operator.
    static QHash<QString, bool> menuStates(Database &db, const QString &operatorCode);

    // The other rights, looked up by the operator's name and granted when their two digits occur
    // in qx5; no exception for the administrator or an empty string.
    // OpenDrawer ("开钱箱") and TillSettings ("收银设置") serve the counter's tool bar.
    enum class Other { ViewCost, ViewStockValue, CancelApproval, OpenDrawer, TillSettings };
    static bool hasOther(Database &db, const QString &operatorName, Other right);
    static bool mayViewCost(Database &db, const QString &operatorName);
    static bool mayViewStockValue(Database &db, const QString &operatorName);
    static bool mayCancelApproval(Database &db, const QString &operatorName);
    // "生成进货单" in 库存明细: granted as a menu entry is (QX3 code "40").
    static bool mayMakeReorder(Database &db, const QString &operatorCode);

    // The permission window: its boxes in window order, whether a box is ticked by the strings,
    // the strings written for the ticked boxes, and the save by employee name.
    static QStringList boxes();
    static QStringList boxes(int column);
    static QString boxCaption(const QString &box);
    static bool boxTicked(const QString &box, const RightStrings &strings);
    static RightStrings build(const QSet<QString> &tickedBoxes);
    // The codes the box "本菜单其他" writes at the end of QX4, without a final ",".
    static QString otherReportsRun();
    // Writes the five strings into the rows named employeeName; returns the rows changed.
    static int save(Database &db, const QString &employeeName, const RightStrings &strings);
};

}  // namespace qimora
