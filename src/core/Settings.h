#pragma once

#include "core/IniFile.h"

#include <QDate>
#include <QString>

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

    // --- [dc] import and export -----------------------------------------------------------------
    QString transferFolder() const;
    void setTransferFolder(const QString &folder);

    // --- [kc] reorder points ----------------------------------------------------------------
    bool reorderReminder() const;
    void setReorderReminder(bool on);
    QDate reorderReminderDay() const;
    void setReorderReminderDay(const QDate &day);

private:
    IniFile m_file;
};

}  // namespace qimora
