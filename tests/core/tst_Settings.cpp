/*
 * Checks Settings, which gives typed access to the text values of an IniFile. The program folder
 * is first pointed at a temporary folder, because a Settings made without a file reads Default.ini
 * there and save() writes to it. One table of rows runs the getters against an empty and a filled
 * file; the other tests cover saving, the list of held sales and the masking of passwords in log
 * texts.
 */
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

using Read = std::function<QVariant(const Settings &)>;
// Test data columns need a type known to Qt's meta-type system. With the getter itself as a
// column, one test body can check settings of different types.
Q_DECLARE_METATYPE(Read)

class tst_Settings : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // Qt Test runs this before the first data function. The row for dc tlj needs that order, since
    // it asks ProgramFolder for its default while the rows are being built.
    void initTestCase() { ProgramFolder::set(m_home.path()); }

    // Every key of Default.ini: its default when the key is missing, and what a stored text
    // reads as ("T" is true, anything else false).
    void keysReadTheirDefaultsAndStoredValues_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Read>("read");
        QTest::addColumn<QVariant>("missing");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("read_back");
        // The last three arguments belong together: missing is expected from an empty file, back
        // is expected once stored has been written under the key.
        auto row = [](const char *name, const QString &section, const QString &key, Read read,
                      const QVariant &missing, const QString &stored, const QVariant &back) {
            QTest::newRow(name) << section << key << read << missing << stored << back;
        };
        row(
            "dl user", u"dl"_s, u"user"_s,
            [](const Settings &s) { return QVariant(s.loginName()); }, u"sa"_s, u"张三"_s,
            u"张三"_s);
        row(
            "dl bcmm", u"dl"_s, u"bcmm"_s,
            [](const Settings &s) { return QVariant(s.rememberPassword()); }, true, u"F"_s, false);
        // A lower-case t reads as false although the default is true: the comparison with T minds
        // case, and a value that is present wins over the default.
        row(
            "dl srtx", u"dl"_s, u"srtx"_s,
            [](const Settings &s) { return QVariant(s.birthdayReminder()); }, true, u"t"_s, false);
        row(
            "dl cs", u"dl"_s, u"cs"_s, [](const Settings &s) { return QVariant(s.signInCount()); },
            0, u"7"_s, 7);
        // A text that is no number gives the default 0, as if the key were missing.
        row(
            "dl cs not a number", u"dl"_s, u"cs"_s,
            [](const Settings &s) { return QVariant(s.signInCount()); }, 0, u"x"_s, 0);
        row(
            "dbdz sfdz", u"dbdz"_s, u"sfdz"_s,
            [](const Settings &s) { return QVariant(s.useNamedDatabase()); }, false, u"T"_s, true);
        // The T here is ordinary text and not a truth value; this key holds the name of a
        // database, while sfdz beside it is the flag that says whether to use it.
        row(
            "dbdz Tdbdz", u"dbdz"_s, u"Tdbdz"_s,
            [](const Settings &s) { return QVariant(s.namedDatabase()); }, u"T"_s, u"/d/shop.db"_s,
            u"/d/shop.db"_s);
        row(
            "xsd yl", u"xsd"_s, u"yl"_s,
            [](const Settings &s) { return QVariant(s.printWithoutPreview()); }, true, u"F"_s,
            false);
        row(
            "xsd skdy", u"xsd"_s, u"skdy"_s,
            [](const Settings &s) { return QVariant(s.printAfterPayment()); }, true, u"F"_s, false);
        row(
            "xsd gdxp", u"xsd"_s, u"gdxp"_s,
            [](const Settings &s) { return QVariant(s.printReceiptFormat()); }, true, u"F"_s,
            false);
        // Blanks around the stored name are cut off, so that a hand-edited file still yields a
        // usable port name. The quantity key below is treated the same way.
        row(
            "xsd port", u"xsd"_s, u"port"_s,
            [](const Settings &s) { return QVariant(s.receiptPort()); }, u"LPT1"_s,
            u" /dev/usb/lp0 "_s, u"/dev/usb/lp0"_s);
        row(
            "sy slcm", u"sy"_s, u"slcm"_s,
            [](const Settings &s) { return QVariant(s.quantityPrefix()); }, true, u"F"_s, false);
        row(
            "sy hbsm", u"sy"_s, u"hbsm"_s,
            [](const Settings &s) { return QVariant(s.mergeRepeatedScans()); }, false, u"T"_s,
            true);
        row(
            "sy sljian", u"sy"_s, u"sljian"_s,
            [](const Settings &s) { return QVariant(s.quantityKey()); }, u"F4"_s, u" F2 "_s,
            u"F2"_s);
        // A key that is present but empty counts as missing here, so the till is not left without
        // a quantity key.
        row(
            "sy sljian empty", u"sy"_s, u"sljian"_s,
            [](const Settings &s) { return QVariant(s.quantityKey()); }, u"F4"_s, QString(),
            u"F4"_s);
        row(
            "sy cztm", u"sy"_s, u"cztm"_s,
            [](const Settings &s) { return QVariant(s.scaleLabels()); }, true, u"F"_s, false);
        // The ranges come back as the stored text; this getter does not take them apart. The same
        // holds for the lengths in the next row.
        row(
            "sy czbz", u"sy"_s, u"czbz"_s,
            [](const Settings &s) { return QVariant(s.scaleFlags()); }, u"20-29"_s, u"21,28"_s,
            u"21,28"_s);
        row(
            "sy czcd", u"sy"_s, u"czcd"_s,
            [](const Settings &s) { return QVariant(s.scaleLengths()); }, u"2,5,5"_s, u"2,6,4"_s,
            u"2,6,4"_s);
        // This flag is not stored as T or F: the text je makes it true, and a missing key gives
        // false.
        row(
            "sy czlx", u"sy"_s, u"czlx"_s,
            [](const Settings &s) { return QVariant(s.scaleLabelsHoldPrice()); }, false, u"je"_s,
            true);
        row(
            "sy qkxw", u"sy"_s, u"qkxw"_s,
            [](const Settings &s) { return QVariant(s.askWalkInDebt()); }, true, u"F"_s, false);
        row(
            "sy qx", u"sy"_s, u"qx"_s, [](const Settings &s) { return QVariant(s.cashDrawer()); },
            false, u"T"_s, true);
        // The enum is compared as an int because both sides travel in a QVariant. 58 selects its
        // own width, while 76 in the next row is not known and gives Layout, the same as a missing
        // key.
        row(
            "sy xpkd 58", u"sy"_s, u"xpkd"_s,
            [](const Settings &s) { return QVariant(int(s.receiptWidth())); },
            int(Settings::ReceiptWidth::Layout), u"58"_s, int(Settings::ReceiptWidth::Mm58));
        row(
            "sy xpkd other", u"sy"_s, u"xpkd"_s,
            [](const Settings &s) { return QVariant(int(s.receiptWidth())); },
            int(Settings::ReceiptWidth::Layout), u"76"_s, int(Settings::ReceiptWidth::Layout));
        row(
            "sy qdqd", u"sy"_s, u"qdqd"_s,
            [](const Settings &s) { return QVariant(s.receiptInitAndCut()); }, false, u"T"_s, true);
        row(
            "sy dxs", u"sy"_s, u"dxs"_s, [](const Settings &s) { return QVariant(s.bigFigures()); },
            true, u"F"_s, false);
        row(
            "sy gdqd", u"sy"_s, u"gdqd"_s,
            [](const Settings &s) { return QVariant(s.heldSalesOn()); }, true, u"F"_s, false);
        // The default is worked out from the program folder in force, so it moves with the folder
        // set in initTestCase.
        row(
            "dc tlj", u"dc"_s, u"tlj"_s,
            [](const Settings &s) { return QVariant(s.transferFolder()); },
            ProgramFolder::file(u"Backup"_s), u"/data/export"_s, u"/data/export"_s);
    }
    void keysReadTheirDefaultsAndStoredValues() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(Read, read);
        QFETCH(QVariant, missing);
        QFETCH(QString, stored);
        QFETCH(QVariant, read_back);
        // An empty IniFile is passed on purpose: Settings without an argument would read
        // Default.ini from the program folder, and values saved there could hide a wrong default.
        QCOMPARE(read(Settings(IniFile())), missing);
        IniFile file;
        file.setValue(section.toUpper(), key.toUpper(), stored);  // names match without case
        QCOMPARE(read(Settings(file)), read_back);
    }

    // Written through the typed setters, read again from the program folder's Default.ini; keys
    // the object does not know are kept.
    void savedSettingsKeepOtherKeys() {
        // The file has to be complete and closed before Settings is constructed, since the
        // constructor is what reads it.
        QFile f(ProgramFolder::file(u"Default.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[dl]\nuser=sa\n[other]\nkeep=1\n");
        f.close();
        Settings s;
        s.setLoginName(u"李四"_s);
        // The file has no cs, so the count starts from its default 0 and 1 is saved.
        s.setSignInCount(s.signInCount() + 1);
        s.setPrintWithoutPreview(false);
        s.setTransferFolder(u"/x"_s);
        QVERIFY(s.save());
        // A new object without an argument reads the file afresh, which shows that the values
        // reached the disk and not just the memory of s.
        const Settings again;
        QCOMPARE(again.loginName(), u"李四"_s);
        QCOMPARE(again.signInCount(), 1);
        QCOMPARE(again.printWithoutPreview(), false);
        QCOMPARE(again.transferFolder(), u"/x"_s);
        QCOMPARE(again.file().value(u"other"_s, u"keep"_s), u"1"_s);
    }

    // The held sales of the till: entries without a number are dropped, an unreadable time
    // stays an invalid time, and the list is written back in the same form.
    void heldSalesListReadsAndWrites() {
        IniFile file;
        // Split at the semicolons this gives four entries: A1 with a time, an empty one, one with
        // a time but no number, and B2 with blanks around it and x for a time. The first and the
        // last remain, B2 without its blanks.
        file.setValue(u"sy"_s, u"gdlb"_s, u"A1|2024-05-06 10:00:00;;|2024-05-06 11:00:00; B2 |x"_s);
        Settings s(file);
        const QList<Settings::HeldEntry> held = s.heldSales();
        QCOMPARE(held.size(), 2);
        QCOMPARE(held.at(0).first, u"A1"_s);
        QCOMPARE(held.at(0).second, QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        QCOMPARE(held.at(1).first, u"B2"_s);
        QVERIFY(!held.at(1).second.isValid());
        // The list replaces the stored one, so B2 is gone afterwards. The seconds of C3 show that
        // the written time is not rounded to minutes, and no semicolon follows the last entry.
        s.setHeldSales({held.at(0), {u"C3"_s, QDateTime(QDate(2024, 5, 7), QTime(9, 30, 5))}});
        QCOMPARE(s.file().value(u"sy"_s, u"gdlb"_s),
                 u"A1|2024-05-06 10:00:00;C3|2024-05-07 09:30:05"_s);
        // An empty list must read back as empty, not as one entry without a number.
        s.setHeldSales({});
        QVERIFY(s.heldSales().isEmpty());
    }

    void logsNeverShowAPassword_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        // The password contains a colon itself, so the mask has to reach from the colon after the
        // user to the @ sign; stopping at the second colon would leave the end of it in the log.
        // User, host and port stay readable.
        QTest::newRow("server address") << u"无法打开 postgresql://shop:s3cr:et@db:5432/shop"_s
                                        << u"无法打开 postgresql://shop:***@db:5432/shop"_s;
        // In this form the password ends at the semicolon, and the settings after it must survive.
        QTest::newRow("password key")
            << u"host=db password=abc;user=x"_s << u"host=db password=***;user=x"_s;
        QTest::newRow("no secret")
            << u"UNIQUE constraint failed: bm_sp.BM"_s << u"UNIQUE constraint failed: bm_sp.BM"_s;
        // Without a password there is nothing to mask, and the address must not gain a *** that
        // suggests one.
        QTest::newRow("user without password")
            << u"postgresql://shop@db/shop"_s << u"postgresql://shop@db/shop"_s;
    }
    void logsNeverShowAPassword() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(Log::withoutSecrets(text), logged);
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_Settings.moc"
