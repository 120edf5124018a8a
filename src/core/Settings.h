#pragma once

#include "core/IniFile.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

namespace qimora {

// A key of Default.ini: its section, its name and what it reads as when it is missing (or the
// file is). T is bool for a flag ("T" true, anything else false), int for a number, QStringView
// for a text. Names match without regard to case.
template <typename T>
struct Setting {
    QStringView section;
    QStringView key;
    T fallback;
};

// Every key of Default.ini, declared once with its default. Settings reads and writes them.
namespace DefaultIni {

// --- [dl] sign-in: written by the login dialog at each successful sign-in ----------------------
// Login name of the last sign-in; fills the login box, and the document windows find the
// operator's employee row by it.
inline constexpr Setting<QStringView> loginName{u"dl", u"user", u"sa"};
// The remembered password, sealed; kept only while "记住密码" is ticked. Absent: the initial
// password of the installation (InstallSettings).
inline constexpr Setting<QStringView> storedPassword{u"dl", u"mm", u""};
// "记住密码" is ticked.
inline constexpr Setting<bool> rememberPassword{u"dl", u"bcmm", true};
// "自动打开生日提醒" is ticked: the main window opens the birthday reminders when first shown.
inline constexpr Setting<bool> birthdayReminder{u"dl", u"srtx", true};
// Successful sign-ins on this installation; while 0 the desktop shortcut is made.
inline constexpr Setting<int> signInCount{u"dl", u"cs", 0};

// --- [dbdz] database: edited by hand -----------------------------------------------------------
// Use the database named by Tdbdz instead of the program folder's data/data.db.
inline constexpr Setting<bool> useNamedDatabase{u"dbdz", u"sfdz", false};
// The database file, or a server address (postgresql://...).
inline constexpr Setting<QStringView> namedDatabase{u"dbdz", u"Tdbdz", u"T"};

// --- [xsd] printing of the line documents: written when a document window closes ---------------
// "不预览直接打印": print without the preview; shared by every document window.
inline constexpr Setting<bool> printWithoutPreview{u"xsd", u"yl", true};
// "收款确认后打印": approving prints first; shared by every document window.
inline constexpr Setting<bool> printAfterPayment{u"xsd", u"skdy", true};
// "使用小票打印格式": the sale prints on the receipt printer, not through its template.
inline constexpr Setting<bool> printReceiptFormat{u"xsd", u"gdxp", true};
// Where receipt bytes go: a printer port or device file. Empty reads as the default too.
inline constexpr Setting<QStringView> receiptPort{u"xsd", u"port", u"LPT1"};

// --- [dc] import and export: written when the import and export window closes ------------------
// Folder of the import and export files. Empty or missing: this folder of the program folder.
inline constexpr Setting<QStringView> transferFolder{u"dc", u"tlj", u"Backup"};
// Days the exit backups are kept (one a day); older ones are removed at the next exit. At least 1.
inline constexpr Setting<int> exitBackupDays{u"dc", u"bfts", 30};

// --- [kc] reorder points -----------------------------------------------------------------------
// Tell at sign-in of the articles below their lowest stock.
inline constexpr Setting<bool> reorderReminder{u"kc", u"zdtx", true};
// The day that was last told, yyyy-MM-dd; absent: never.
inline constexpr Setting<QStringView> reorderReminderDay{u"kc", u"zdtxrq", u""};

// --- [sy] this till (收银设置; its receipt port is [xsd] port) --------------------------------
// "3*6901234567892" is one line of 3.
inline constexpr Setting<bool> quantityPrefix{u"sy", u"slcm", true};
// A repeated scan adds to the last line instead of making a new one.
inline constexpr Setting<bool> mergeRepeatedScans{u"sy", u"hbsm", false};
// The key that moves between the quick selection and the quantity, as QKeySequence text.
// Empty reads as the default too.
inline constexpr Setting<QStringView> quantityKey{u"sy", u"sljian", u"F4"};
// Scale bar codes (weight or price labels) are read.
inline constexpr Setting<bool> scaleLabels{u"sy", u"cztm", true};
// The flags that mark a scale label: a range "20-29" or a list "20,21,28".
inline constexpr Setting<QStringView> scaleFlags{u"sy", u"czbz", u"20-29"};
// Lengths of a scale label's flag, article code and value.
inline constexpr Setting<QStringView> scaleLengths{u"sy", u"czcd", u"2,5,5"};
// What a scale label's value is: "zl" a weight, "je" a price.
inline constexpr Setting<QStringView> scaleValue{u"sy", u"czlx", u"zl"};
// Ask before booking the debt of a walk-in customer.
inline constexpr Setting<bool> askWalkInDebt{u"sy", u"qkxw", true};
// Approving a cash sale opens the cash drawer.
inline constexpr Setting<bool> cashDrawer{u"sy", u"qx", false};
// "审核通过后打印小票": approving a sale at the till prints its receipt (with 使用小票打印格式);
// the till's own switch, apart from the document windows' skdy.
inline constexpr Setting<bool> receiptOnApproval{u"sy", u"xpdy", true};
// Receipt paper: "" the layout file xpjlt.piv, "58" xpjlt58.piv, "80" xpjlt80.piv.
inline constexpr Setting<QStringView> receiptWidth{u"sy", u"xpkd", u""};
// ESC @ before the receipt, a cut after it.
inline constexpr Setting<bool> receiptInitAndCut{u"sy", u"qdqd", false};
// The large figures 应收 实收 找零 on the till.
inline constexpr Setting<bool> bigFigures{u"sy", u"dxs", true};
// Held sales (F8 holds, F9 takes back).
inline constexpr Setting<bool> heldSalesOn{u"sy", u"gdqd", true};
// The held sales of this till: "number|yyyy-MM-dd hh:mm:ss" joined by ";"; absent: none.
inline constexpr Setting<QStringView> heldSales{u"sy", u"gdlb", u""};
// On a server: selling goes on while it is out of reach (the local copy and the outbox).
inline constexpr Setting<bool> offlineSelling{u"sy", u"lxxs", true};
// The till's offline number series, 1 to 3 letters or digits; empty: drawn from the till's id.
inline constexpr Setting<QStringView> offlineSeries{u"sy", u"lxxl", u""};
// Minutes between refreshes of the till's local copy, 1 to 1440.
inline constexpr Setting<int> offlineRefreshMinutes{u"sy", u"lxsx", 5};

}  // namespace DefaultIni

// The operator's settings in Default.ini of the program folder (the keys are DefaultIni's). A
// Settings object is a snapshot read when it is made: read one where a value is needed and save()
// it right after changing it, so keys other windows wrote meanwhile are kept.
class Settings {
public:
    // Default.ini of the program folder, read now.
    Settings();
    // The settings a loaded (or empty) file holds; save() writes to that file's path.
    Settings(IniFile file);  // NOLINT(google-explicit-constructor): an IniFile is its settings

    static QString filePath();

    // Writes the file back (through a temporary file). False with the reason when that fails;
    // the failure is logged.
    bool save(QString *error = nullptr) const;
    const IniFile &file() const { return m_file; }

    // --- [dl] sign-in --------------------------------------------------------------------------
    QString loginName() const;
    void setLoginName(const QString &name);
    // The remembered password as stored (sealed); hasStoredPassword() is false when the key is
    // missing, which means the initial password.
    bool hasStoredPassword() const;
    QString storedPassword() const;
    void setStoredPassword(const QString &sealed);
    bool rememberPassword() const;
    void setRememberPassword(bool on);
    bool birthdayReminder() const;
    void setBirthdayReminder(bool on);
    int signInCount() const;
    void setSignInCount(int count);

    // --- [dbdz] database ------------------------------------------------------------------------
    bool useNamedDatabase() const;
    QString namedDatabase() const;

    // --- [xsd] printing of the line documents ---------------------------------------------------
    bool printWithoutPreview() const;
    void setPrintWithoutPreview(bool on);
    bool printAfterPayment() const;
    void setPrintAfterPayment(bool on);
    bool printReceiptFormat() const;
    void setPrintReceiptFormat(bool on);
    QString receiptPort() const;
    // Stored trimmed; an empty port stores "LPT1".
    void setReceiptPort(const QString &port);

    // --- [dc] import and export -----------------------------------------------------------------
    QString transferFolder() const;
    int exitBackupDays() const;
    void setTransferFolder(const QString &folder);

    // --- [kc] reorder points ----------------------------------------------------------------
    bool reorderReminder() const;
    void setReorderReminder(bool on);
    QDate reorderReminderDay() const;
    void setReorderReminderDay(const QDate &day);

    // --- [sy] this till -------------------------------------------------------------------------
    bool quantityPrefix() const;
    void setQuantityPrefix(bool on);
    bool mergeRepeatedScans() const;
    void setMergeRepeatedScans(bool on);
    // The key as QKeySequence text; "F4" when missing or empty.
    QString quantityKey() const;
    void setQuantityKey(const QString &key);
    bool scaleLabels() const;
    void setScaleLabels(bool on);
    // The flags and the lengths as stored; the scale layout reads them.
    QString scaleFlags() const;
    void setScaleFlags(const QString &flags);
    QString scaleLengths() const;
    void setScaleLengths(const QString &lengths);
    // A scale label's value is a price ("je"), not a weight ("zl", or anything else).
    bool scaleLabelsHoldPrice() const;
    void setScaleLabelsHoldPrice(bool price);
    bool askWalkInDebt() const;
    void setAskWalkInDebt(bool on);
    bool cashDrawer() const;
    bool receiptOnApproval() const;
    void setReceiptOnApproval(bool on);
    void setCashDrawer(bool on);
    enum class ReceiptWidth { Layout, Mm58, Mm80 };  // xpjlt.piv, xpjlt58.piv, xpjlt80.piv
    ReceiptWidth receiptWidth() const;
    void setReceiptWidth(ReceiptWidth width);
    bool receiptInitAndCut() const;
    void setReceiptInitAndCut(bool on);
    bool bigFigures() const;
    void setBigFigures(bool on);
    bool heldSalesOn() const;
    void setHeldSalesOn(bool on);
    // The held sales of this till, as listed: the number and when it was held. Entries without a
    // number are dropped; an unreadable time is an invalid QDateTime.
    using HeldEntry = std::pair<QString, QDateTime>;
    QList<HeldEntry> heldSales() const;
    void setHeldSales(const QList<HeldEntry> &entries);
    // Selling while the server is out of reach (an account set on a server only).
    bool offlineSelling() const;
    void setOfflineSelling(bool on);
    // The series as stored (trimmed); empty: the till draws one from its own id.
    QString offlineSeries() const;
    void setOfflineSeries(const QString &series);
    // Minutes between refreshes of the local copy, within 1 to 1440; 5 when missing or unreadable.
    int offlineRefreshMinutes() const;
    void setOfflineRefreshMinutes(int minutes);

private:
    bool value(const Setting<bool> &setting) const;
    int value(const Setting<int> &setting) const;
    QString value(const Setting<QStringView> &setting) const;
    // The value trimmed; empty when missing.
    QString trimmed(const Setting<QStringView> &setting) const;
    // The value trimmed; empty reads as the default.
    QString trimmedOrDefault(const Setting<QStringView> &setting) const;
    void setValue(const Setting<bool> &setting, bool on);
    void setValue(const Setting<int> &setting, int number);
    void setValue(const Setting<QStringView> &setting, const QString &text);

    IniFile m_file;
};

}  // namespace qimora
