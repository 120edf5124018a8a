/*
 * Runs the program's start through startUp(), from the login dialog to the main window, with the
 * settings file, the desktop launcher and a first start in an empty folder. The dialog is modal
 * inside startUp(), so a test registers its callback before the call, and the callback fills the
 * boxes and presses the buttons while startUp() waits. The result is the main window, which the
 * test then owns, or null when the start was ended. HOME is one folder for the whole run, so a
 * launcher file can outlast the test that made it.
 */
#include "app/AppInfo.h"
#include "app/DesktopShortcut.h"
#include "app/Startup.h"
#include "app/TDM_CS.h"
#include "app/Tdl.h"
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "core/IniFile.h"
#include "core/InstallSettings.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "data/Password.h"
#include "data/Session.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// Fills the login dialog when it opens and presses 登 录 once per password given (or 退 出 when
// the list is empty).
void signInWith(const QStringList &passwords, QStringList *seen = nullptr) {
    // The callback runs after this function has returned, so the passwords are copied into it. The
    // list behind seen is only pointed to and must live until startUp() is done.
    test::whenModal([passwords, seen](QWidget *w) {
        auto *dialog = qobject_cast<Tdl *>(w);
        QVERIFY(dialog);
        // Taken before anything is typed, so it shows what the dialog filled in by itself: login
        // name, password, hint and title, at indexes 0 to 3.
        if (seen)
            *seen << dialog->findChild<QLineEdit *>(u"Edit1"_s)->text()
                  << dialog->findChild<QLineEdit *>(u"Edit2"_s)->text()
                  << dialog->findChild<QLabel *>(u"Label3"_s)->text() << dialog->windowTitle();
        if (passwords.isEmpty()) {
            dialog->findChild<QAbstractButton *>(u"BitBtn3"_s)->click();
            return;
        }
        for (const QString &p : passwords) {
            // A success or the last permitted failure closes the dialog, and the passwords left
            // over are then not tried.
            if (!dialog->isVisible())
                break;
            dialog->findChild<QLineEdit *>(u"Edit2"_s)->setText(p);
            dialog->findChild<QAbstractButton *>(u"BitBtn4"_s)->click();
        }
    });
}

}  // namespace

class tst_Startup : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() {
        // The launcher goes to a desktop folder of our own.
        qputenv("HOME", m_home.path().toLocal8Bit());
        // If set, it would take precedence over the .config folder under HOME and lead out of the
        // temporary folder.
        qunsetenv("XDG_CONFIG_HOME");
    }

    void signInOpensTheMainWindow() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        QStringList seen;
        signInWith({InstallSettings::initialPassword()}, &seen);
        std::unique_ptr<Tform1> form(startUp());
        QVERIFY(form);
        QVERIFY(TDM_CS::instance());
        // The addresses are compared: with a session already there, start-up must use that one and
        // not open a second.
        QCOMPARE(&TDM_CS::instance()->session(), &shop.session());
        QCOMPARE(form.get(), Tform1::instance());
        QCOMPARE(Session::current().operatorCode(), u"000"_s);
        QCOMPARE(Session::current().loginName(), u"sa"_s);
        QCOMPARE(form->operatorPanelText(), u"操作员：系统管理员"_s);
        QCOMPARE(seen.value(0), u"sa"_s);
        QCOMPARE(seen.value(1), InstallSettings::initialPassword());  // default of mm
        QCOMPARE(seen.value(2),
                 u"初始密码：登录名称用\"sa\"，登录密码是"_s + InstallSettings::initialPassword());
        QCOMPARE(seen.value(3), u"Qimora超市管理系统(普及版) v23.0307"_s);
        // Captions are shown as they are: with a display name set, the platform would append
        // it to every window title (then the display name no longer follows the name).
        QCoreApplication::setApplicationName(u"probe"_s);
        // Without a display name of its own Qt returns the application name, so seeing "probe"
        // here proves that none was set.
        QCOMPARE(QGuiApplication::applicationDisplayName(), u"probe"_s);
        // The name belongs to the whole process, so the title is set again for what follows.
        QCoreApplication::setApplicationName(AppInfo::title());
        QVERIFY(prompt.messages().isEmpty());
        QVERIFY(QFile::exists(shop.file(u"backup"_s)));
        // Qt's own texts in the program's language.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"取消"_s);

        const IniFile ini(shop.file(u"Default.ini"_s));
        QCOMPARE(ini.value(u"dl"_s, u"user"_s), u"sa"_s);
        QCOMPARE(ini.value(u"dl"_s, u"cs"_s), u"1"_s);
        QVERIFY(!ini.value(u"dl"_s, u"mm"_s).contains(InstallSettings::initialPassword()));

        // Every window the modules registered opens inside the shell and closes again.
        form->show();
        QCoreApplication::processEvents();
        prompt.clear();
        // The windows stay open side by side through the loop, so each must also open while the
        // earlier ones are there.
        for (const QString &name : WindowCatalog::childActions()) {
            QAction *entry = form->action(name);
            QVERIFY2(entry, qPrintable(name));
            entry->trigger();
            QVERIFY2(form->child(name), qPrintable(name));
        }
        for (const QString &name : WindowCatalog::longLivedNames())
            QVERIFY2(form->longLived(name), qPrintable(name));
        // Runs only with QIMORA_SCREENSHOT set, whose value is the path the picture is saved to.
        // It checks nothing.
        if (qEnvironmentVariableIsSet("QIMORA_SCREENSHOT")) {
            form->mdiArea()->closeAllSubWindows();
            QCoreApplication::processEvents();
            form->resize(1280, 800);
            form->action(u"YW_RKD"_s)->trigger();
            QCoreApplication::processEvents();
            form->grab().save(qEnvironmentVariable("QIMORA_SCREENSHOT"));
        }
        form->mdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
    }

    void enterMovesToTheNextBox() {
        test::TestShop shop;
        Tdl dialog;
        dialog.show();
        // QApplication::focusWidget() below gives the focus of the active window, so the dialog
        // has to be made active first.
        QApplication::setActiveWindow(&dialog);
        auto *name = dialog.findChild<QLineEdit *>(u"Edit1"_s);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit *>(u"Edit2"_s));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.databaseReady());
    }

    void cancelEndsBeforeAnyWindow() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        signInWith({});
        QVERIFY(!startUp());
        QVERIFY(!Tform1::instance());
        // The settings are written by a successful sign-in, so a cancelled one leaves no file.
        QVERIFY(!QFile::exists(shop.file(u"Default.ini"_s)));
    }

    void threeWrongPasswordsEndTheProgram() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        // The fourth password is the right one: it would sign in if the dialog were still open
        // after three failures.
        signInWith({u"1"_s, u"2"_s, u"3"_s, InstallSettings::initialPassword()});
        QVERIFY(!startUp());
        QCOMPARE(prompt.texts(),
                 (QStringList{u"“登录密码”有误,请重新填写!"_s, u"“登录密码”有误,请重新填写!"_s,
                              u"错误次数过多，系统将自动退出！"_s}));
    }

    void rememberedPasswordAndShortcut() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        // An earlier test may have left the launcher in the shared HOME, and then finding it below
        // would prove nothing.
        QFile::remove(DesktopShortcut::path());
        // A cancelled first start still leaves the launcher: no sign-in has succeeded yet.
        signInWith({});
        QVERIFY(!startUp());
        QVERIFY(QFile::exists(DesktopShortcut::path()));
        QFile launcher(DesktopShortcut::path());
        QVERIFY(launcher.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(launcher.readAll());
        QVERIFY(text.contains(u"Name=Qimora超市管理系统(普及版)"_s));
        QVERIFY(text.contains(u"--home"_s));
        // The line breaks on both sides make this match the whole line, not just a part of a
        // longer value.
        QVERIFY(text.contains(u"\nIcon=qimora\n"_s));
        launcher.close();

        // Sign in without 记住密码: the next start shows an empty password box.
        test::whenModal([](QWidget *w) {
            w->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(false);
            w->findChild<QCheckBox *>(u"CheckBox2"_s)->setChecked(false);
            // Typed in capitals on purpose: the name signs in all the same, is stored as typed and
            // comes back as SA at the next start.
            w->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"SA"_s);
            w->findChild<QLineEdit *>(u"Edit2"_s)->setText(InstallSettings::initialPassword());
            w->findChild<QAbstractButton *>(u"BitBtn4"_s)->click();
        });
        std::unique_ptr<Tform1> form(startUp());
        QVERIFY(form);
        // The main window is destroyed before the next start, which makes its own.
        form.reset();
        const IniFile ini(shop.file(u"Default.ini"_s));
        QCOMPARE(ini.value(u"dl"_s, u"mm"_s), QString());
        QCOMPARE(ini.value(u"dl"_s, u"bcmm"_s), u"F"_s);
        QCOMPARE(ini.value(u"dl"_s, u"srtx"_s), u"F"_s);
        QCOMPARE(ini.value(u"dl"_s, u"user"_s), u"SA"_s);

        // Removed so that the check at the end can tell whether the next start writes it again.
        QVERIFY(QFile::remove(DesktopShortcut::path()));
        QStringList seen;
        QList<bool> ticks;
        // Only records what the dialog shows and then cancels, so the stored values are seen
        // unchanged.
        test::whenModal([&seen, &ticks](QWidget *w) {
            seen << w->findChild<QLineEdit *>(u"Edit1"_s)->text()
                 << w->findChild<QLineEdit *>(u"Edit2"_s)->text();
            ticks << w->findChild<QCheckBox *>(u"CheckBox1"_s)->isChecked()
                  << w->findChild<QCheckBox *>(u"CheckBox2"_s)->isChecked();
            w->findChild<QAbstractButton *>(u"BitBtn3"_s)->click();
        });
        QVERIFY(!startUp());
        QCOMPARE(seen, (QStringList{u"SA"_s, QString()}));
        QCOMPARE(ticks, (QList<bool>{false, false}));
        QVERIFY(!QFile::exists(DesktopShortcut::path()));  // never after a sign-in
    }

    // At 1024×768: after a password change under 修改密码 the next start fills in the new
    // password; a remembered password changed elsewhere is forgotten and is no attempt.
    void rememberedPasswordFollowsAPasswordChange() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        signInWith({InstallSettings::initialPassword()});
        std::unique_ptr<Tform1> form(startUp());
        QVERIFY(form);
        form->resize(1024, 768);
        form->show();
        form->action(u"XT_MM"_s)->trigger();
        QWidget *mm = form->longLived(u"Tggmm"_s);
        QVERIFY(mm);
        // Polls until the window is up, as it may take a turn of the event loop to appear.
        QTRY_VERIFY(mm->isVisible());
        mm->findChild<QLineEdit *>(u"LabeledEdit_OLD"_s)
            ->setText(InstallSettings::initialPassword());
        mm->findChild<QLineEdit *>(u"LabeledEdit_NEW"_s)->setText(u"new 12"_s);
        mm->findChild<QLineEdit *>(u"LabeledEdit_V"_s)->setText(u"new 12"_s);
        mm->findChild<QAbstractButton *>(u"BitBtn1"_s)->click();
        QCOMPARE(prompt.texts(), QStringList{u"密码修改成功！"_s});
        form.reset();

        QStringList seen;
        test::whenModal([&seen](QWidget *w) {
            seen << w->findChild<QLineEdit *>(u"Edit2"_s)->text();
            // Presses 登 录 without typing, so the sign-in succeeds only if the password filled in
            // is the new one.
            w->findChild<QAbstractButton *>(u"BitBtn4"_s)->click();
        });
        form.reset(startUp());
        QVERIFY(form);
        QCOMPARE(seen, QStringList{u"new 12"_s});
        form.reset();

        // Changed on another till: the remembered password fails once, uncounted, and is gone.
        shop.db().exec(u"update bm_yg set MM=? where BM=?"_s, {hashPassword(u"other"_s), u"000"_s});
        // Drops the message of the password change, so that the comparison below sees only the
        // texts of this start.
        prompt.clear();
        seen.clear();
        test::whenModal([&seen](QWidget *w) {
            auto *password = w->findChild<QLineEdit *>(u"Edit2"_s);
            auto *signIn = w->findChild<QAbstractButton *>(u"BitBtn4"_s);
            // The first press sends the remembered "new 12", which fails uncounted. Then "1" and
            // "2" are failures one and two, and "other" signs in. Had the first press counted, "2"
            // would have been the third failure and ended the program.
            signIn->click();
            // A new Settings reads the stored state at once, so mm must already be emptied in the
            // file here, before any sign-in has succeeded.
            seen << password->text() << Settings().file().value(u"dl"_s, u"mm"_s);
            for (const QString &typed : {u"1"_s, u"2"_s, u"other"_s}) {
                password->setText(typed);
                signIn->click();
            }
        });
        form.reset(startUp());
        QVERIFY(form);  // two wrong passwords typed: the sign-in goes on
        QCOMPARE(seen, (QStringList{QString(), QString()}));
        QCOMPARE(prompt.texts(), QStringList(3, u"“登录密码”有误,请重新填写!"_s));
        form.reset();
    }

    void firstStartCreatesTheAccountSet() {
        // No session: start-up makes the data module, and the dialog creates data/data.db.
        QTemporaryDir folder;
        // Points the program at an empty folder. A TestShop is left out here because it would
        // bring a session along.
        qputenv("QIMORA_HOME", folder.path().toLocal8Bit());
        test::ScriptedPrompt prompt;
        signInWith({InstallSettings::initialPassword()});
        std::unique_ptr<Tform1> form(startUp());
        // If the start fails, the texts of the prompts are printed as the reason.
        QVERIFY2(form, qPrintable(prompt.texts().join(u'\n')));
        QCOMPARE(ProgramFolder::path(), QDir::cleanPath(folder.path()));
        QVERIFY(QFile::exists(folder.filePath(u"data/data.db"_s)));
        QVERIFY(QFile::exists(folder.filePath(u"image.jpg"_s)));
        form.reset();
        // Start-up made the data module in this test, so the test deletes it, after the window.
        // Its session must go with it.
        delete TDM_CS::instance();
        QVERIFY(!Session::exists());
    }

    // Last: should the dialog open after all, it is cancelled.
    void anEmptyInitialPasswordIsRefusedAtStart() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        IniFile install(InstallSettings::filePath());
        // The key is written with an empty value, so it is present and not merely absent.
        install.setValue(u"install"_s, u"initialPassword"_s, QString());
        QVERIFY(install.save());
        signInWith({});
        QVERIFY(!startUp());
        // Exactly one message: the start stops at the refusal, with no further prompt after it.
        QCOMPARE(prompt.messages().size(), 1);
        QVERIFY2(prompt.lastText().startsWith(u"初始密码不能为空！"_s),
                 qPrintable(prompt.lastText()));
        // Takes the file away again, so that the empty password does not outlast this test.
        QVERIFY(QFile::remove(InstallSettings::filePath()));
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
