#pragma once

#include "core/IniFile.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

namespace qimora {

// The operator's settings in Default.ini of the program folder, with their keys and defaults in
// one place. "T" is true, anything else false; a missing key (or a missing file) gives the
// default. A Settings object is a snapshot read when it is made: read one where a value is
// needed and save() it right after changing it, so keys other windows wrote meanwhile are kept.
//
//   [dl]   user   login name of the last sign-in            "sa"
//          mm     remembered password, sealed               (absent: the initial password)
//          bcmm   remember the password                     T
//          srtx   open the birthday reminders at start      T
//          cs     number of successful sign-ins             0
//   [dbdz] sfdz   use Tdbdz as the database                 F
//          Tdbdz  database file or server address           "T"
//   [xsd]  yl     print without preview                     T
//          skdy   print after the payment is confirmed      T
//          gdxp   print the receipt format (sales)          T
//          port   where receipt bytes go                    "LPT1"
//   [dc]   tlj    folder of import and export files         the program folder's backup folder
//   [kc]   zdtx   tell at sign-in of articles below minimum  T
//          zdtxrq the day that was last told (yyyy-MM-dd)   (absent: never)
//   [sy]   the till (收银设置; its receipt port is [xsd] port)
//          slcm   "3*6901234567892" is one line of 3        T
//          hbsm   a repeated scan adds to the last line     F
//          sljian quick selection <-> quantity key          "F4"
//          cztm   scale bar codes are read                  T
//          czbz   scale flags: "20-29", "20,21,28"          "20-29"
//          czcd   lengths of flag, code and value           "2,5,5"
//          czlx   scale value: "zl" weight, "je" price      "zl"
//          qkxw   ask before booking a walk-in debt         T
//          qx     approving a cash sale opens the drawer    F
//          xpkd   receipt paper: "" the layout, "58", "80"  ""
//          qdqd   ESC @ before the receipt, cut after       F
//          dxs    the large figures 应收 实收 找零          T
//          gdqd   held sales, F8 and F9                     T
//          gdlb   held sales: "number|yyyy-MM-dd hh:mm:ss" joined by ";"  (absent: none)
//          lxxs   on a server: selling goes on while it is out of reach     T
//          lxxl   the till's offline number series, 1-3 letters or digits  "" (from the till's id)
//          lxsx   minutes between refreshes of the till's local copy       5 (1 to 1440)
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
    IniFile m_file;
};

}  // namespace qimora
