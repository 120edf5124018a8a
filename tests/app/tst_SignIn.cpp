/*
 * Checks sign-in against the employee table bm_yg, the login settings in Default.ini, the sealing
 * of a remembered password and the password change. A test that touches data builds its own
 * test::TestShop first and takes the database from it. Passwords are put into the table hashed or
 * as plain text, the test goes through SignIn or PasswordChange, and the stored row or the
 * settings are then read back. A SignIn object carries the count of failed attempts, so a test
 * that needs a fresh count makes a new object.
 */
#include "app/PasswordChange.h"
#include "app/RememberedPassword.h"
#include "app/SignIn.h"
#include "app/Tdl.h"
#include "core/IniFile.h"
#include "core/InstallSettings.h"
#include "core/Settings.h"
#include "data/Password.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

class tst_SignIn : public QObject {
    Q_OBJECT

private:
    // The password goes into MM exactly as given, so the caller chooses between a hash and plain
    // text. Code 001 gets the name 员工001, and DLMC takes the login name.
    static void addEmployee(Database &db, const QString &code, const QString &login,
                            const QString &storedPassword) {
        db.exec(u"insert into bm_yg (BM,MC,DLMC,MM) values (?,?,?,?)"_s,
                {code, u"员工"_s + code, login, storedPassword});
    }
    // Reads MM directly, without SignIn, so that a test can tell a hash from plain text.
    static QString storedPassword(Database &db, const QString &code) {
        return db.scalar(u"select MM from bm_yg where BM=?"_s, {code}).toString();
    }

private Q_SLOTS:
    // Whatever form the password had in the new shop, the row must hold a hash once the sign-in
    // has succeeded.
    void administratorSignsInWithTheInitialPassword() {
        test::TestShop shop;
        SignIn signIn(shop.db());
        QCOMPARE(signIn.attempt(u"sa"_s, InstallSettings::initialPassword()), SignIn::Result::Ok);
        QCOMPARE(signIn.operatorCode(), u"000"_s);
        QCOMPARE(signIn.operatorName(), u"系统管理员"_s);
        QVERIFY(isHash(storedPassword(shop.db(), u"000"_s)));
    }

    // The three lists of a row run in parallel: index i is one attempt, all of them on the same
    // SignIn. Results are held as int, so attempts() casts what it gets before comparing.
    void attempts_data() {
        QTest::addColumn<QStringList>("logins");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QList<int>>("results");
        using R = SignIn::Result;
        // Three empty names would use up the limit if they counted; the fourth attempt still signs
        // in.
        QTest::newRow("empty name is no attempt")
            << QStringList{u""_s, u""_s, u""_s, u"SA"_s}
            << QStringList{u"x"_s, u"x"_s, u"x"_s, u"Secret 1"_s}
            << QList<int>{int(R::EmptyName), int(R::EmptyName), int(R::EmptyName), int(R::Ok)};
        QTest::newRow("login name without regard to case")
            << QStringList{u"SA"_s} << QStringList{u"Secret 1"_s} << QList<int>{int(R::Ok)};
        // Nothing is trimmed or folded in a password, so the trailing blank of the third one is an
        // error too. Being the third failure, it gives TooManyAttempts instead of WrongPassword.
        QTest::newRow("password case and blanks count")
            << QStringList{u"sa"_s, u"sa"_s, u"sa"_s}
            << QStringList{u"secret 1"_s, u"Secret1"_s, u"Secret 1 "_s}
            << QList<int>{int(R::WrongPassword), int(R::WrongPassword), int(R::TooManyAttempts)};
        // Four unknown names are one more than the number of wrong passwords that ends the
        // sign-in, yet the fifth attempt succeeds.
        QTest::newRow("unknown names never end it")
            << QStringList{u"x"_s, u"y"_s, u"z"_s, u"w"_s, u"sa"_s}
            << QStringList{u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"Secret 1"_s}
            << QList<int>{int(R::UnknownName), int(R::UnknownName), int(R::UnknownName),
                          int(R::UnknownName), int(R::Ok)};
        // Two failures stay just below the limit of three, so the right password is still
        // accepted.
        QTest::newRow("two wrong then right")
            << QStringList{u"sa"_s, u"sa"_s, u"sa"_s} << QStringList{u"1"_s, u"2"_s, u"Secret 1"_s}
            << QList<int>{int(R::WrongPassword), int(R::WrongPassword), int(R::Ok)};
    }
    void attempts() {
        QFETCH(QStringList, logins);
        QFETCH(QStringList, passwords);
        QFETCH(QList<int>, results);
        test::TestShop shop;
        // Gives the administrator a password with a capital and a blank, which the rows on case
        // and blanks depend on.
        shop.db().exec(u"update bm_yg set MM=? where BM=?"_s,
                       {hashPassword(u"Secret 1"_s), u"000"_s});
        SignIn signIn(shop.db());
        // The length of logins drives the loop and the other two lists are indexed without a
        // check, so each row needs three lists of equal length.
        for (int i = 0; i < logins.size(); ++i)
            QCOMPARE(int(signIn.attempt(logins[i], passwords[i])), results[i]);
    }

    // A login name given twice (spelt alike or in another case): each signs in with its own
    // password, the administrator among them; a password of neither is a failed attempt.
    void aLoginNameGivenTwiceSignsInByThePassword() {
        test::TestShop shop;
        Database &db = shop.db();
        // Three rows share the login name but have different passwords, so operatorCode() shows
        // which row was matched.
        db.exec(u"update bm_yg set MM=? where BM=?"_s, {hashPassword(u"admin"_s), u"000"_s});
        addEmployee(db, u"001"_s, u"sa"_s, hashPassword(u"one"_s));
        addEmployee(db, u"002"_s, u"SA"_s, hashPassword(u"two"_s));
        for (const auto &[login, password, code] :
             {std::tuple{u"sa"_s, u"admin"_s, u"000"_s}, std::tuple{u"sa"_s, u"one"_s, u"001"_s},
              std::tuple{u"sa"_s, u"two"_s, u"002"_s}, std::tuple{u"Sa"_s, u"admin"_s, u"000"_s}}) {
            // A new object for each pair keeps the operator of the previous round out of the
            // comparison.
            SignIn signIn(db);
            QCOMPARE(signIn.attempt(login, password), SignIn::Result::Ok);
            QCOMPARE(signIn.operatorCode(), code);
        }
        SignIn wrong(db);
        // The name exists, so a password that fits none of the three rows is WrongPassword and not
        // UnknownName.
        QCOMPARE(wrong.attempt(u"sa"_s, u"three"_s), SignIn::Result::WrongPassword);
    }

    // A remembered password that no longer signs in (changed on another till) is not the
    // operator's attempt: however often, it ends nothing.
    void aRememberedPasswordThatFailsIsNotCounted() {
        test::TestShop shop;
        shop.db().exec(u"update bm_yg set MM=? where BM=?"_s,
                       {hashPassword(u"Secret 1"_s), u"000"_s});
        SignIn signIn(shop.db());
        // With <= the loop makes one round more than maxAttempts, so a failure that was counted
        // would change the result before the end. The third argument marks the password as the
        // remembered one.
        for (int i = 0; i <= SignIn::maxAttempts; ++i)
            QCOMPARE(signIn.attempt(u"sa"_s, u"old"_s, true),
                     SignIn::Result::RememberedPasswordFailed);
        QCOMPARE(signIn.failedAttempts(), 0);
        // The same wrong password without the mark is the operator's own attempt and raises the
        // count from 0 to 1.
        QCOMPARE(signIn.attempt(u"sa"_s, u"old"_s), SignIn::Result::WrongPassword);
        QCOMPARE(signIn.failedAttempts(), 1);
        QCOMPARE(signIn.attempt(u"sa"_s, u"Secret 1"_s, true), SignIn::Result::Ok);

        Settings settings;
        SignIn::rememberSettings(settings, u"sa"_s, u"old"_s, true, true);
        // Forgetting must leave mm present but empty: with no value stored, storedPassword() falls
        // back to the initial password.
        SignIn::forgetPassword(settings);
        QVERIFY(settings.save());
        QCOMPARE(SignIn::storedPassword(Settings()), QString());  // not the initial password
    }

    // rememberedLogin is the operator the settings belong to, and remembered is what they must
    // yield after zs has changed the password. The row with ls keeps "old 1", because the change
    // was not made by that operator.
    void passwordChangeReplacesTheRememberedPassword_data() {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("rememberedLogin");
        QTest::addColumn<QString>("remembered");
        QTest::newRow("remembered") << true << u"zs"_s << u"new 1"_s;
        QTest::newRow("login spelt in another case") << true << u"ZS"_s << u"new 1"_s;
        QTest::newRow("not remembered") << false << u"zs"_s << QString();
        QTest::newRow("another operator's") << true << u"ls"_s << u"old 1"_s;
    }
    void passwordChangeReplacesTheRememberedPassword() {
        QFETCH(bool, remember);
        QFETCH(QString, rememberedLogin);
        QFETCH(QString, remembered);
        test::TestShop shop;
        addEmployee(shop.db(), u"001"_s, u"zs"_s, hashPassword(u"old 1"_s));
        Settings before;
        SignIn::rememberSettings(before, rememberedLogin, u"old 1"_s, remember, true);
        QVERIFY(before.save());
        // The database and the settings are followed up separately: change() finds the employee by
        // code, passwordChanged() goes by the login name.
        QCOMPARE(PasswordChange::change(shop.db(), u"001"_s, u"old 1"_s, u"new 1"_s, u"new 1"_s),
                 PasswordChange::Result::Ok);
        // Built after the save, so it starts from what was written. The result is then read from
        // this object, without another save.
        Settings settings;
        SignIn::passwordChanged(settings, u"zs"_s, u"new 1"_s);
        QCOMPARE(SignIn::storedPassword(settings), remembered);
    }

    // The hint names the initial password only while the administrator signs in with it.
    void hintOnlyWhileSaHasTheInitialPassword() {
        test::TestShop shop;
        QVERIFY(SignIn::administratorHasInitialPassword(shop.db()));
        {
            Tdl dialog;
            // The dialog is not shown here, so isVisible() would be false either way; isHidden()
            // tells whether the label itself was hidden.
            QVERIFY(!dialog.findChild<QLabel *>(u"Label3"_s)->isHidden());
        }
        QCOMPARE(PasswordChange::change(shop.db(), u"000"_s, InstallSettings::initialPassword(),
                                        u"mine"_s, u"mine"_s),
                 PasswordChange::Result::Ok);
        QVERIFY(!SignIn::administratorHasInitialPassword(shop.db()));
        // The hint is settled when the dialog is constructed, so a second one is needed after the
        // change.
        Tdl dialog;
        QVERIFY(dialog.findChild<QLabel *>(u"Label3"_s)->isHidden());
    }

    // Texts are compared to the letter: the unknown name has straight quotation marks, the empty
    // name and the wrong password have curly ones.
    void messages() {
        QCOMPARE(SignIn::message(SignIn::Result::EmptyName), u"请先填写“登录名称”!"_s);
        QCOMPARE(SignIn::message(SignIn::Result::UnknownName), u"\"登录名称\"不存在,请重新填写!"_s);
        QCOMPARE(SignIn::message(SignIn::Result::WrongPassword), u"“登录密码”有误,请重新填写!"_s);
        QCOMPARE(SignIn::message(SignIn::Result::TooManyAttempts),
                 u"错误次数过多，系统将自动退出！"_s);
    }

    void plainPasswordOfAnOlderSetIsReplacedByItsHash() {
        test::TestShop shop;
        addEmployee(shop.db(), u"007"_s, u"bond"_s, u"Shaken"_s);
        SignIn wrong(shop.db());
        QCOMPARE(wrong.attempt(u"bond"_s, u"shaken"_s), SignIn::Result::WrongPassword);
        // A failed attempt must leave the plain text as it was; only the matching password may
        // replace it.
        QCOMPARE(storedPassword(shop.db(), u"007"_s), u"Shaken"_s);
        SignIn right(shop.db());
        QCOMPARE(right.attempt(u"bond"_s, u"Shaken"_s), SignIn::Result::Ok);
        const QString stored = storedPassword(shop.db(), u"007"_s);
        QVERIFY(isHash(stored));
        QVERIFY(!stored.contains(u"Shaken"_s));
        // Signs in once more, this time against the hash that the previous sign-in wrote.
        QCOMPARE(SignIn(shop.db()).attempt(u"bond"_s, u"Shaken"_s), SignIn::Result::Ok);
    }

    void settingsAfterSignIn() {
        test::TestShop shop;
        Settings ini;  // Default.ini of the shop's program folder
        // Nothing has been saved yet, so both values are the defaults.
        QCOMPARE(SignIn::storedLoginName(ini), u"sa"_s);
        QCOMPARE(SignIn::storedPassword(ini), InstallSettings::initialPassword());

        // The last two arguments end up in bcmm and srtx, here as T and F. The password has
        // letters outside ASCII to show that they survive sealing and opening.
        SignIn::rememberSettings(ini, u"SA"_s, u"pässwörd"_s, true, false);
        QVERIFY(ini.save());
        Settings settings;
        // A reference into settings, so the second rememberSettings() below shows through it
        // without saving or reading again.
        const IniFile &again = settings.file();
        QCOMPARE(again.value(u"dl"_s, u"user"_s), u"SA"_s);
        QCOMPARE(again.value(u"dl"_s, u"cs"_s), u"1"_s);
        QCOMPARE(again.value(u"dl"_s, u"bcmm"_s), u"T"_s);
        QCOMPARE(again.value(u"dl"_s, u"srtx"_s), u"F"_s);
        const QString sealed = again.value(u"dl"_s, u"mm"_s);
        QVERIFY(RememberedPassword::isSealed(sealed));
        QVERIFY(!sealed.contains(u"pässwörd"_s));
        QCOMPARE(SignIn::storedPassword(settings), u"pässwörd"_s);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::exists(RememberedPassword::keyFile()));
        // The key opens the sealed password, so no permission bit may be set for the group or for
        // others.
        QVERIFY(!(QFile::permissions(RememberedPassword::keyFile()) & others));

        // Not remembering empties mm but keeps the key, since an absent mm would read as the
        // initial password. The counter cs goes from 1 to 2 with this second call.
        SignIn::rememberSettings(settings, u"sa"_s, u"pässwörd"_s, false, true);
        QCOMPARE(again.value(u"dl"_s, u"mm"_s), QString());
        QVERIFY(again.contains(u"dl"_s, u"mm"_s));
        QCOMPARE(again.value(u"dl"_s, u"bcmm"_s), u"F"_s);
        QCOMPARE(again.value(u"dl"_s, u"cs"_s), u"2"_s);
    }

    void rememberedPasswordForms() {
        test::TestShop shop;
        IniFile ini;
        ini.setValue(u"dl"_s, u"mm"_s, u"plain-old"_s);  // an earlier installation
        // A value that is not sealed is handed back as it stands.
        QCOMPARE(SignIn::storedPassword(ini), u"plain-old"_s);
        const QString sealed = RememberedPassword::seal(u"x"_s);
        QVERIFY(sealed != RememberedPassword::seal(u"x"_s));  // fresh nonce
        QCOMPARE(RememberedPassword::open(sealed), u"x"_s);
        // A value sealed under another key opens to nothing rather than to garbage.
        QVERIFY(QFile::remove(RememberedPassword::keyFile()));
        QCOMPARE(RememberedPassword::open(sealed), QString());
    }

    // Each refused row has a single fault, so its message can only come from that check. The last
    // row shows that twelve characters are accepted.
    void passwordChange_data() {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong old") << u"abc"_s << u"n"_s << u"n"_s << u"原密码错！"_s;
        QTest::newRow("empty new") << u"Old 1"_s << u""_s << u""_s << u"新密码不能为空！"_s;
        QTest::newRow("mismatch") << u"Old 1"_s << u"n1"_s << u"n2"_s
                                  << u"新密码与验证密码不一致！"_s;
        QTest::newRow("twelve characters")
            << u"Old 1"_s << u"abcdefghijk1"_s << u"abcdefghijk1"_s << u"密码修改成功！"_s;
    }
    void passwordChange() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, verify);
        QFETCH(QString, message);
        test::TestShop shop;
        addEmployee(shop.db(), u"001"_s, u"zs"_s, u"Old 1"_s);  // plain, as an older set holds it
        const auto result =
            PasswordChange::change(shop.db(), u"001"_s, oldPassword, newPassword, verify);
        QCOMPARE(PasswordChange::message(result), message);
        const bool changed = result == PasswordChange::Result::Ok;
        // The old password must work exactly when the change was refused. The temporary SignIn
        // takes its failed count with it, so the check of the new password starts from zero.
        QCOMPARE(SignIn(shop.db()).attempt(u"zs"_s, u"Old 1"_s) == SignIn::Result::Ok, !changed);
        if (changed) {
            QVERIFY(isHash(storedPassword(shop.db(), u"001"_s)));
            QCOMPARE(SignIn(shop.db()).attempt(u"zs"_s, newPassword), SignIn::Result::Ok);
        }
    }

    // Enter moves on from the box it was typed in, also while the dialog is not (yet) the
    // active window, whose remembered focus is the password box.
    void enterMovesOnFromTheBoxThatTookIt() {
        test::TestShop shop;
        Tdl dialog;
        dialog.show();
        auto *remember = dialog.findChild<QCheckBox *>(u"CheckBox1"_s);
        auto *name = dialog.findChild<QLineEdit *>(u"Edit1"_s);
        // keyClick() delivers the key straight to the given widget, whether or not it has the
        // focus. The step must start from that widget: going by the dialog's own focus would start
        // from the password box.
        QTest::keyClick(remember, Qt::Key_Return);
        // The dialog's own focusWidget() is asked because it is kept even while the window is
        // inactive, unlike the application's.
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QCheckBox *>(u"CheckBox2"_s));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QLineEdit *>(u"Edit2"_s));
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_SignIn)
#include "tst_SignIn.moc"
