#include "data/Rights.h"
#include "app/ShellLauncher.h"
#include "app/Tdl.h"
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "core/IniFile.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"
#include "ui/LookAndFeel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// DummyWindow objects built since init(); tells a newly built window from one brought forward.
int g_created = 0;

// A stand-in for a business window of a later module.
class DummyWindow : public QWidget {
public:
    // The ID box starts empty, so text put into it later shows whether the same window came back
    // or a new one was built.
    explicit DummyWindow(QWidget *parent) : QWidget(parent) {
        ++g_created;
        setWindowTitle(u"销售出库单"_s);
        auto *id = new QLineEdit(this);
        id->setObjectName(u"ID"_s);
    }
};

int g_reminderShown = 0;

// A long-lived window can exist without having been shown, so this one counts show events and not
// constructions.
class DummyReminder : public QDialog {
public:
    explicit DummyReminder(QWidget *parent) : QDialog(parent) { setObjectName(u"SRTX"_s); }

protected:
    void showEvent(QShowEvent *e) override {
        ++g_reminderShown;
        QDialog::showEvent(e);
    }
};

// BB_LR is not registered here, and oneWindowPerKind() relies on that for its entry without a
// window.
void registerDummies() {
    for (const QString &name : {u"YW_XSD"_s, u"YW_RKD"_s, u"YW_XTD"_s, u"JC_SP"_s, u"BB_KCMX"_s})
        WindowCatalog::addChild(name, [](QWidget *parent) { return new DummyWindow(parent); });
    WindowCatalog::addLongLived(u"TSRTX"_s,
                                [](QWidget *parent) { return new DummyReminder(parent); });
}

// The main window of a shop already signed in, shown.
struct Fixture {
    // Signs in before a form exists, because open() builds Tform1 on the current session. Without
    // arguments the operator is the administrator; tests of limited rights pass another code and
    // name.
    explicit Fixture(const QString &code = u"000"_s, const QString &name = u"系统管理员"_s) {
        shop.signIn(code, name, u"sa"_s);
    }
    // Handling the pending events after show() lets the work of the first showing run before the
    // test goes on. With show set to false the caller can first change the size or look at a form
    // that has not been shown. The reference is valid as long as the fixture.
    Tform1 &open(bool show = true) {
        form = std::make_unique<Tform1>(Tform1::SignInMode::CurrentSession);
        form->createLongLivedWindows();
        if (show) {
            form->show();
            QCoreApplication::processEvents();
        }
        return *form;
    }
    // Counts the frames that still hold a widget; an empty frame does not count as an open window.
    int openChildren() const {
        int n = 0;
        for (QMdiSubWindow *sub : form->mdiArea()->subWindowList())
            if (sub->widget())
                ++n;
        return n;
    }
    // Members are destroyed in reverse order: the form goes first, while the prompt and the shop
    // it works with still exist.
    test::TestShop shop;
    test::ScriptedPrompt prompt;
    std::unique_ptr<Tform1> form;
};

}  // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerDummies(); }
    // QtTest calls this before each test function and before each row of a data table, so the
    // counts start from zero for a row too.
    void init() {
        g_created = 0;
        g_reminderShown = 0;
    }

    // Compares the menu tree with a fixed list and then the rights codes with the positions in
    // that list. Inserting or moving an entry in the middle of a menu shifts the codes expected
    // for the entries after it, and rights stored for employees hold those codes.
    void menuHasEveryEntryInOrder() {
        Fixture f;
        Tform1 &form = f.open(false);
        // Menu order, with a top-level menu followed by its entries. The menu bar itself holds xt,
        // JC, YW, BB and BZ.
        const QStringList expected = {
            u"xt"_s,         u"XT_CSH"_s,     u"N8"_s,         u"XT_ZTSJ"_s,    u"N24"_s,
            u"XT_ZTBF"_s,    u"XT_ZTHF"_s,    u"XT_YSXF"_s,    u"XT_DRDC"_s,    u"N1"_s,
            u"N27"_s,        u"XT_MM"_s,      u"XT_PB"_s,      u"JC"_s,         u"JC_GSXX"_s,
            u"JC_YG"_s,      u"JC_GHS"_s,     u"JC_KH"_s,      u"JC_SRTX"_s,    u"N7"_s,
            u"JC_SPLB"_s,    u"JC_SP"_s,      u"N46"_s,        u"JC_SZXM"_s,    u"N3"_s,
            u"N5"_s,         u"YW"_s,         u"YW_RKD"_s,     u"YW_THD"_s,     u"N15"_s,
            u"YW_XSD"_s,     u"YW_XTD"_s,     u"N60"_s,        u"YW_PDD"_s,     u"N37"_s,
            u"YW_SKD"_s,     u"YW_FKD"_s,     u"N43"_s,        u"YW_SRD"_s,     u"YW_ZCD"_s,
            u"BB"_s,         u"BB_KCMX"_s,    u"BB_LR"_s,      u"BB_RB"_s,      u"N30"_s,
            u"BB_RKDCX"_s,   u"BB_THDCX"_s,   u"BB_XSDCX"_s,   u"BB_XTDCX"_s,   u"BB_PDDCX"_s,
            u"BB_FKDCX"_s,   u"BB_SKDCX"_s,   u"BB_SRDCX"_s,   u"BB_ZCDCX"_s,   u"N32"_s,
            u"BB_RKDMXCX"_s, u"BB_THDMXCX"_s, u"BB_XSDMXCX"_s, u"BB_XTDMXCX"_s, u"BB_FKDMXCX"_s,
            u"BB_SKDMXCX"_s, u"N4"_s,         u"N6"_s,         u"N70"_s,        u"BB_JYGK"_s,
            u"BZ"_s,         u"N2"_s,         u"BZ_GY"_s,      u"BZ_TC"_s};
        QCOMPARE(form.menuNames(), expected);
        for (const QString &name : expected) {
            // Looks the action up by object name as well, so that both ways must lead to the same
            // object.
            auto *a = form.findChild<QAction *>(name);
            QVERIFY2(a && a == form.action(name), qPrintable(name));
        }
        QCOMPARE(form.menuBar()->actions().size(), 5);
        QVERIFY(form.action(u"N24"_s)->isSeparator());
        QCOMPARE(form.action(u"YW_XSD"_s)->text(), u"销售出库单"_s);
        QCOMPARE(form.action(u"BZ"_s)->text(), u"帮助"_s);
        // Hidden entries stand in the list above all the same, and they take up a position like
        // the others.
        QVERIFY(!form.action(u"XT_DRDC"_s)->isVisible());
        QVERIFY(!form.action(u"BB_RB"_s)->isVisible());
        QCOMPARE(form.windowTitle(), u"Qimora超市管理系统(普及版)  v23.0307"_s);
        QCOMPARE(form.operatorPanelText(), u"操作员：系统管理员"_s);
        QCOMPARE(form.findChild<QLabel *>(u"Label1"_s)->text(), u"超市管理系统"_s);
        for (int i = 1; i <= 7; ++i)
            QVERIFY(form.findChild<QAbstractButton *>(u"BitBtn%1"_s.arg(i)));

        // Codes of the business menus are the entry's position in its menu plus 10.
        int position = -1;
        // Counts the top-level menus as they pass: xt is 1, JC 2, YW 3, BB 4 and BZ 5.
        int column = 0;
        for (const QString &name : expected) {
            if (form.menuBar()->actions().contains(form.action(name))) {
                ++column;
                position = -1;
                continue;
            }
            // Counted before separators are skipped, so they use up a number. In YW the entries
            // run YW_RKD 0, YW_THD 1, N15 2, YW_XSD 3, which gives YW_XSD the code 13.
            ++position;
            // Only JC, YW and BB are checked against the rule of position plus 10.
            if (column < 2 || column > 4 || form.action(name)->isSeparator())
                continue;
            const RightEntry *e = Rights::forAction(name);
            QVERIFY2(e, qPrintable(name));
            QCOMPARE(e->column, column);
            QCOMPARE(e->code.toInt(), position + 10);
        }
    }

    // Takes the header through its sources in order: the picture named in LOG, image.jpg, then the
    // built-in background; the name in GSMC, then the design text.
    void headerShowsTheCompany() {
        Fixture f;
        // Saved below under both file names, so the pixmap measures 64 by 40 whichever of the two
        // files is loaded.
        QImage picture(64, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(f.shop.file(u"shop.png"_s)));
        // Written before open(), so the first showing already has it; the later changes are
        // followed by refreshCompany().
        f.shop.db().exec(u"update bm_gsxx set GSMC=?, LOG=?"_s, {u"一号店"_s, u"shop.png"_s});
        Tform1 &form = f.open();
        QCOMPARE(form.findChild<QLabel *>(u"Label1"_s)->text(), u"一号店"_s);
        auto *background = form.findChild<QLabel *>(u"Image2"_s);
        QCOMPARE(background->pixmap().size(), QSize(64, 40));
        QCOMPARE(background->size(), form.mdiArea()->viewport()->size());  // stretched

        // No picture, or one that does not load: image.jpg, and the header keeps the name.
        QVERIFY(picture.save(f.shop.file(u"image.jpg"_s), "JPG"));
        // The null string is the case without a picture, the other name a file that is not in the
        // shop's folder.
        for (const QString &log : {QString(), u"missing.jpg"_s}) {
            f.shop.db().exec(u"update bm_gsxx set LOG=?"_s, {log});
            form.refreshCompany();
            QCOMPARE(background->pixmap().size(), QSize(64, 40));
            QCOMPARE(form.findChild<QLabel *>(u"Label1"_s)->text(), u"一号店"_s);
        }
        QVERIFY(QFile::remove(f.shop.file(u"image.jpg"_s)));
        form.refreshCompany();
        QVERIFY(!background->pixmap().isNull());  // the built-in background
        // Without a name the header keeps its design text.
        f.shop.db().exec(u"update bm_gsxx set GSMC=?"_s, {QString()});
        form.refreshCompany();
        QCOMPARE(form.findChild<QLabel *>(u"Label1"_s)->text(), u"超市管理系统"_s);
        // Falling back is silent: no box may have come up on the way.
        QVERIFY(f.prompt.messages().isEmpty());
    }

    // An entry opens its window once and afterwards brings that one forward. Closing destroys the
    // window, and the entry then builds a new one.
    void oneWindowPerKind() {
        Fixture f;
        Tform1 &form = f.open();
        QAction *sales = form.action(u"YW_XSD"_s);
        sales->trigger();
        QWidget *first = form.child(u"YW_XSD"_s);
        QVERIFY(first);
        first->findChild<QLineEdit *>(u"ID"_s)->setText(u"X1"_s);
        form.action(u"JC_SP"_s)->trigger();
        sales->trigger();  // brings the open one forward
        // One window for YW_XSD and one for JC_SP; the second trigger of YW_XSD added none.
        QCOMPARE(g_created, 2);
        QCOMPARE(f.openChildren(), 2);
        QCOMPARE(form.mdiArea()->activeSubWindow()->widget(), first);

        // QPointer turns null when the widget is deleted. The deletion may wait for the event
        // loop, so QTRY_VERIFY keeps handling events until it has happened or the time is up.
        QPointer<QWidget> closed(first);
        form.mdiArea()->activeSubWindow()->close();
        QTRY_VERIFY(closed.isNull());  // closing destroys it
        QVERIFY(!form.child(u"YW_XSD"_s));
        sales->trigger();
        QWidget *second = form.child(u"YW_XSD"_s);
        QVERIFY(second);
        // The empty box proves a new window, since the first one held X1.
        QCOMPARE(second->findChild<QLineEdit *>(u"ID"_s)->text(), QString());
        QCOMPARE(g_created, 3);

        // A window that closes itself takes its frame along.
        QPointer<QMdiSubWindow> frame(qobject_cast<QMdiSubWindow *>(second->parentWidget()));
        // Closes the inner widget, where the step above closed the frame; the frame must not stay
        // behind empty.
        second->close();
        QTRY_VERIFY(frame.isNull());
        QVERIFY(!form.child(u"YW_XSD"_s));

        // Entries without a window of this installation do nothing.
        form.action(u"BB_LR"_s)->trigger();
        // What is left is the JC_SP window opened earlier.
        QCOMPARE(f.openChildren(), 1);
        QVERIFY(f.prompt.messages().isEmpty());
    }

    // Rights must hold on every way to a window tried here: menu entry, tool-bar button and a
    // direct openChild().
    void rightsGovernMenuAndToolBar() {
        Fixture f(u"001"_s, u"张三"_s);
        // The row has to exist before open(), as the rights are applied at the first showing.
        // "QX-13," in QX3 grants position 3 of the YW menu, which is YW_XSD; YW_RKD would need 10
        // and YW_XTD 14.
        f.shop.db().exec(
            u"insert into bm_yg (BM,MC,DLMC,QX1,QX2,QX3,QX4) values (?,?,?,?,?,?,?)"_s,
            {u"001"_s, u"张三"_s, u"zs"_s, u"QX-16,"_s, QString(), u"QX-13,"_s, u"QX-"_s});
        Tform1 &form = f.open();
        QVERIFY(form.action(u"YW_XSD"_s)->isEnabled());
        QVERIFY(!form.action(u"YW_RKD"_s)->isEnabled());
        QVERIFY(!form.action(u"YW_XTD"_s)->isEnabled());
        QVERIFY(!form.action(u"JC_SP"_s)->isEnabled());  // empty QX2: nothing
        QVERIFY(!form.action(u"XT_ZTBF"_s)->isEnabled());
        QVERIFY(form.action(u"BZ_GY"_s)->isEnabled());  // 帮助 has no rights
        // 导入导出 is not among the rights of every string: Ctrl+F12 shows it disabled, and why.
        QTest::keyClick(&form, Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(form.action(u"XT_DRDC"_s)->isVisible());
        QVERIFY(!form.action(u"XT_DRDC"_s)->isEnabled());
        QCOMPARE(f.prompt.texts(), QStringList{Rights::importExportRefusal()});
        // Emptied so that the check for no messages further down covers just the refused clicks.
        f.prompt.clear();

        // The tool-bar buttons look as their entries do; 退出 has no right.
        auto button = [&form](const QString &name) {
            return form.findChild<QAbstractButton *>(name);
        };
        for (const auto &[name, enabled] :
             {std::pair{u"BitBtn1"_s, false}, std::pair{u"BitBtn2"_s, true},
              std::pair{u"BitBtn3"_s, false}, std::pair{u"BitBtn4"_s, false},
              std::pair{u"BitBtn5"_s, false}, std::pair{u"BitBtn7"_s, true}})
            QVERIFY2(button(name)->isEnabled() == enabled, qPrintable(name));
        // None of these four attempts may build a window or raise a box. The creation count also
        // catches a window that was built and dropped again.
        button(u"BitBtn1"_s)->click();        // 采购入库: disabled
        button(u"BitBtn3"_s)->click();        // 销售退货: disabled
        form.action(u"YW_RKD"_s)->trigger();  // another window's click
        QVERIFY(!form.openChild(u"YW_RKD"_s));
        QCOMPARE(g_created, 0);
        QVERIFY(f.prompt.messages().isEmpty());
        button(u"BitBtn2"_s)->click();  // 销售出库
        QVERIFY(form.child(u"YW_XSD"_s));
        QCOMPARE(g_created, 1);
    }

    // The value goes into Default.ini; the row "missing" writes nothing there, and the reminder
    // then shows as it does for T.
    void birthdayReminderAtFirstShowing_data() {
        QTest::addColumn<QString>("srtx");
        QTest::addColumn<int>("shown");
        QTest::newRow("missing") << QString() << 1;
        QTest::newRow("T") << u"T"_s << 1;
        QTest::newRow("F") << u"F"_s << 0;
    }
    void birthdayReminderAtFirstShowing() {
        QFETCH(QString, srtx);
        QFETCH(int, shown);
        // An operator without the right: the reminder opens before the rights apply.
        Fixture f(u"001"_s, u"张三"_s);
        // Code 10 is the first entry of the JC menu. JC_SRTX stands at position 4 and would need
        // 14, so its entry stays disabled although the reminder itself comes up.
        f.shop.db().exec(u"insert into bm_yg (BM,MC,DLMC,QX2) values (?,?,?,?)"_s,
                         {u"001"_s, u"张三"_s, u"zs"_s, u"QX-10,"_s});
        if (!srtx.isEmpty()) {
            // The setting must be on disk before open(), which makes the first showing.
            IniFile ini(f.shop.file(u"Default.ini"_s));
            ini.setValue(u"dl"_s, u"srtx"_s, srtx);
            QVERIFY(ini.save());
        }
        Tform1 &form = f.open();
        QCOMPARE(g_reminderShown, shown);
        QVERIFY(!form.action(u"JC_SRTX"_s)->isEnabled());
        form.hide();
        form.show();  // rights and reminder only at the first showing
        QCOMPARE(g_reminderShown, shown);
    }

    // The administrator's side of the refusal in rightsGovernMenuAndToolBar(): the same key shows
    // the entry enabled and without a message. BB_RB is hidden as well but does not answer to this
    // key.
    void ctrlF12ShowsImportExport() {
        Fixture f;
        Tform1 &form = f.open();
        form.activateWindow();
        form.setFocus();
        QTest::keyClick(&form, Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(form.action(u"XT_DRDC"_s)->isVisible());
        QVERIFY(form.action(u"XT_DRDC"_s)->isEnabled());  // the administrator
        QVERIFY(!form.action(u"BB_RB"_s)->isVisible());
        QVERIFY(f.prompt.messages().isEmpty());
    }

    // At 1024×768: the boxes of the sign-in come before the birthday reminder, which stays on
    // top and would cover them.
    void signInBoxesOpenBeforeTheBirthdayReminder() {
        // Notes for each box whether the reminder had already been shown when the box came up.
        struct Recorder final : PromptHandler {
            QList<bool> reminderShown;
            QMessageBox::StandardButton show(const PromptRequest &) override {
                reminderShown << (g_reminderShown > 0);
                return QMessageBox::Ok;
            }
        } recorder;
        // Gives the sign-in one box to raise, so that there is something to compare the reminder
        // with.
        WindowCatalog::addCommand(WindowCatalog::signInReminderCommand(), [](QWidget *main) {
            Prompt::info(u"有1种商品低于最低库存，请及时补货！"_s, Prompt::defaultCaption(), main);
        });
        Fixture f;
        // Installed after the fixture, whose own prompt is the handler until then, and before
        // show(), from which the boxes come.
        Prompt::setHandler(&recorder);
        Tform1 &form = f.open(false);
        form.resize(1024, 768);
        form.show();
        // The reminder may need the event loop to come up, so the test waits for it. The list must
        // then hold a single false: one box, raised while the reminder had not been shown.
        QTRY_COMPARE(g_reminderShown, 1);
        QCOMPARE(recorder.reminderShown, QList<bool>{false});
        // The handler is held as a plain pointer and recorder ends with this function, so it must
        // not stay installed.
        Prompt::setHandler(&f.prompt);
        // An empty function takes the command out again; otherwise the box would also come up in
        // later tests that expect no messages.
        WindowCatalog::addCommand(WindowCatalog::signInReminderCommand(), {});
    }

    void clockShowsTheWeekday() {
        // A Sunday with a one-digit month and hour: the expected text leaves the month as 1 but
        // writes the hour as 09.
        const QDateTime sunday(QDate(2024, 1, 14), QTime(9, 5, 7));
        // The date in Chinese whatever the system's locale.
        const QLocale system = QLocale();
        // Starting from the C locale makes sure that the Chinese form comes from apply() and not
        // from the system's settings.
        QLocale::setDefault(QLocale::c());
        LookAndFeel::apply();
        QCOMPARE(Tform1::clockText(sunday), u"2024/1/14 09:05:07 星期日"_s);
        // Under the locale found at the start the hour may come with or without its zero, but the
        // weekday must still be Chinese.
        QLocale::setDefault(system);
        QVERIFY(Tform1::clockText(sunday).endsWith(u" 星期日"_s));
        QVERIFY(Tform1::clockText(sunday.addDays(1)).endsWith(u" 星期一"_s));
        QVERIFY(Tform1::clockText(sunday).contains(u"09:05:07"_s) ||
                Tform1::clockText(sunday).contains(u"9:05:07"_s));
        Fixture f;
        Tform1 &form = f.open();
        const QString before = form.clockPanelText();
        QVERIFY(!before.isEmpty());
        // The panel has to change by itself. Its text carries seconds, so three seconds leave room
        // for a late tick.
        QTRY_VERIFY_WITH_TIMEOUT(form.clockPanelText() != before, 3000);
    }

    void exitQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("backups");
        QTest::newRow("yes: backup and close") << int(QMessageBox::Yes) << true << 1;
        QTest::newRow("no: close") << int(QMessageBox::No) << true << 0;
        QTest::newRow("cancel: stay") << int(QMessageBox::Cancel) << false << 0;
    }
    // Answers the exit question in the three possible ways and checks the window, the backup and
    // an open child window after each.
    void exitQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, backups);
        int backupsRun = 0;
        // The command holds a reference to the local counter, so it has to be removed before this
        // function ends.
        WindowCatalog::addCommand(WindowCatalog::exitBackupCommand(),
                                  [&backupsRun](QWidget *) { ++backupsRun; });
        Fixture f;
        Tform1 &form = f.open();
        form.action(u"YW_XSD"_s)->trigger();
        f.prompt.clear();
        // Queued before the click, because the question is asked and answered while click() runs.
        f.prompt.answer(QMessageBox::StandardButton(answer));
        form.findChild<QAbstractButton *>(u"BitBtn7"_s)->click();
        QCOMPARE(f.prompt.texts(),
                 QStringList{u"退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"_s});
        QCOMPARE(f.prompt.last().caption, u"提示"_s);
        QCOMPARE(f.prompt.last().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(form.isVisible(), !closed);
        QCOMPARE(backupsRun, backups);
        // A closed child window may be deleted only later by the event loop, so the check waits.
        // After Cancel the child must still be there.
        QTRY_COMPARE(form.child(u"YW_XSD"_s) != nullptr, !closed);
        WindowCatalog::addCommand(WindowCatalog::exitBackupCommand(), {});
    }

    // Leaving for the upgrade asks twice, and the updater starts on the first Yes whatever the
    // second answer is.
    void upgradeStartsTheUpdaterEvenWhenTheExitIsCancelled() {
        Fixture f;
        QList<ShellLauncher::Request> requests;
        // Keeps the requests in a list in place of starting programs or opening folders.
        ShellLauncher::setHandler([&requests](const ShellLauncher::Request &r) {
            requests << r;
            return true;
        });
        Tform1 &form = f.open();
        form.action(u"N8"_s)->trigger();  // No: nothing
        QCOMPARE(f.prompt.lastText(), u"升级前需要先退出软件，是否现在退出？"_s);
        QVERIFY(requests.isEmpty());

        // An empty file is enough for the updater to be found; it is created after the case
        // answered with No.
        QFile updater(f.shop.file(u"UPDate.exe"_s));
        QVERIFY(updater.open(QIODevice::WriteOnly));
        updater.close();
        // Answers are used in order: Yes to leaving for the upgrade, Cancel to the exit question
        // after it.
        f.prompt.answer(QMessageBox::Yes);
        f.prompt.answer(QMessageBox::Cancel);
        form.action(u"N8"_s)->trigger();
        QVERIFY(form.isVisible());
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].kind, ShellLauncher::Request::Program);
        QCOMPARE(requests[0].target, f.shop.file(u"UPDate.exe"_s));

        // The other launches use the same handler: the screen saver is a program with an argument,
        // while a click on Image1 asks for the shop's folder as a path.
        form.action(u"XT_PB"_s)->trigger();
        QCOMPARE(requests.last().target, u"xdg-screensaver"_s);
        QCOMPARE(requests.last().arguments, QStringList{u"activate"_s});
        QTest::mouseClick(form.findChild<QLabel *>(u"Image1"_s), Qt::LeftButton);
        QCOMPARE(requests.last().kind, ShellLauncher::Request::Path);
        QCOMPARE(requests.last().target, f.shop.folder());
        const qsizetype before = requests.size();
        form.action(u"N2"_s)->trigger();  // no manual in the folder: nothing
        QCOMPARE(requests.size(), before);
        // The handler refers to the local list, so it must go before the list does.
        ShellLauncher::setHandler({});
    }

    // Loads, changes and saves rights in the permission window, going back and forth between two
    // employees to see that one's boxes do not leak into the other's.
    void permissionWindow() {
        Fixture f;
        Database &db = f.shop.db();
        // Code 12 in QX5 is the box C5_3: set for employee 001, not set for 002.
        db.exec(u"insert into bm_yg (BM,MC,DLMC,QX5) values (?,?,?,?)"_s,
                {u"001"_s, u"甲"_s, u"a"_s, u"QX-12,"_s});
        db.exec(u"insert into bm_yg (BM,MC,DLMC,QX5) values (?,?,?,?)"_s,
                {u"002"_s, u"乙"_s, u"b"_s, u"QX-"_s});
        Tform1 &form = f.open();
        form.action(u"N1"_s)->trigger();
        QWidget *w = form.child(u"N1"_s);
        QVERIFY(w);
        QCOMPARE(w->metaObject()->className(), "qimora::TGGQX");
        QCOMPARE(w->windowTitle(), u"权限设置"_s);
        auto *employee = w->findChild<QComboBox *>(u"YG_1"_s);
        QCOMPARE(employee->currentText(), u"系统管理员"_s);
        // The administrator and the two employees inserted above.
        QCOMPARE(employee->count(), 3);
        QVERIFY(w->findChild<QCheckBox *>(u"C4_3"_s)->isHidden());
        for (const QString &box : Rights::boxes())
            QVERIFY2(w->findChild<QCheckBox *>(box), qPrintable(box));

        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice by the
        // user, so the signal is raised by hand to make the window load the employee's boxes.
        auto select = [employee](const QString &name) {
            employee->setCurrentIndex(employee->findText(name));
            Q_EMIT employee->activated(employee->currentIndex());
        };
        auto *cancelRight = w->findChild<QCheckBox *>(u"C5_3"_s);
        select(u"甲"_s);
        QVERIFY(cancelRight->isChecked());
        select(u"乙"_s);
        QVERIFY(!cancelRight->isChecked());

        w->findChild<QCheckBox *>(u"C4_4"_s)->setChecked(true);
        w->findChild<QCheckBox *>(u"C1_2"_s)->setChecked(true);
        w->findChild<QAbstractButton *>(u"SpeedButton2"_s)->click();
        QCOMPARE(f.prompt.lastText(), u"保存成功！"_s);
        // C4_4 and C1_2 both end up in QX1, so the number after the C does not name the column.
        // The stored text has the prefix QX- and a comma after each code, the last included.
        QCOMPARE(db.scalar(u"select QX1 from bm_yg where BM='002'"_s).toString(), u"QX-16,11,"_s);
        // Employee 001 must not have gained the box, and on the way back 002 must still have it.
        select(u"甲"_s);
        QVERIFY(!w->findChild<QCheckBox *>(u"C4_4"_s)->isChecked());
        select(u"乙"_s);
        QVERIFY(w->findChild<QCheckBox *>(u"C4_4"_s)->isChecked());

        // Typing a name and Enter picks a listed employee and adds nothing to the list.
        employee->setEditText(u"甲"_s);
        QTest::keyClick(employee->lineEdit(), Qt::Key_Return);
        QVERIFY(cancelRight->isChecked());
        // An editable QComboBox by default adds unknown text to its list on Enter; the count
        // staying at 3 shows that this one does not.
        employee->setEditText(u"丙"_s);
        QTest::keyClick(employee->lineEdit(), Qt::Key_Return);
        QCOMPARE(employee->count(), 3);
        // Back to a listed employee, so that in the next step the typed text is all that fails to
        // match.
        select(u"乙"_s);

        // A name that matches no employee saves nothing and says so.
        employee->setEditText(u"丙"_s);
        w->findChild<QAbstractButton *>(u"SpeedButton2"_s)->click();
        // If no new box came up, the last text would still be the success of the earlier save, and
        // this check would fail.
        QVERIFY(f.prompt.lastText() != u"保存成功！"_s);
        QVERIFY(f.prompt.lastText().contains(u"丙"_s));

        QPointer<QWidget> window(w);
        w->findChild<QAbstractButton *>(u"SpeedButton3"_s)->click();
        QTRY_VERIFY(window.isNull());
    }

    // The two windows live differently: the password window survives its closing and comes back as
    // the same object, while the about window is a child that closing destroys.
    void passwordWindowAndAbout() {
        Fixture f;
        Tform1 &form = f.open();
        form.action(u"XT_MM"_s)->trigger();
        QWidget *mm = form.longLived(u"Tggmm"_s);
        QVERIFY(mm && mm->isVisible());
        QCOMPARE(mm->windowTitle(), u"密码修改 [系统管理员]"_s);
        mm->close();
        QVERIFY(form.longLived(u"Tggmm"_s));  // kept alive
        form.action(u"XT_MM"_s)->trigger();
        QCOMPARE(form.longLived(u"Tggmm"_s), mm);
        QCOMPARE(mm->windowTitle(), u"密码修改 [系统管理员]"_s);
        QCOMPARE(mm->findChild<QLineEdit *>(u"LabeledEdit_NEW"_s)->maxLength(), 12);
        mm->findChild<QLineEdit *>(u"LabeledEdit_OLD"_s)->setText(u"wrong"_s);
        mm->findChild<QAbstractButton *>(u"BitBtn1"_s)->click();
        QCOMPARE(f.prompt.lastText(), u"原密码错！"_s);
        QCOMPARE(f.prompt.last().caption, u"提示："_s);

        // Enter moves on through the boxes and confirms in 验证.
        f.prompt.clear();
        // Focus is followed through QApplication::focusWidget(), which needs the window to be
        // active; showing it does not guarantee that.
        QApplication::setActiveWindow(mm);
        auto *oldBox = mm->findChild<QLineEdit *>(u"LabeledEdit_OLD"_s);
        auto *newBox = mm->findChild<QLineEdit *>(u"LabeledEdit_NEW"_s);
        auto *verifyBox = mm->findChild<QLineEdit *>(u"LabeledEdit_V"_s);
        oldBox->setFocus();
        QTest::keyClick(oldBox, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), newBox);
        // The keypad's Enter is a key of its own in Qt and must move on just as Return does.
        QTest::keyClick(newBox, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), verifyBox);
        // Moving between the boxes must not confirm yet; the refusal may come just from the last
        // one.
        QVERIFY(f.prompt.messages().isEmpty());
        QTest::keyClick(verifyBox, Qt::Key_Return);
        QCOMPARE(f.prompt.texts(), QStringList{u"原密码错！"_s});

        form.action(u"BZ_GY"_s)->trigger();
        QWidget *about = form.child(u"BZ_GY"_s);
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), u"关于本软件"_s);
        QVERIFY(about->findChild<QLabel *>(u"Label1"_s)->text().contains(u"(普及版)"_s));
        // The key is pressed in the about window, yet it opens a child of the main window. The
        // keypad modifier marks the 0 as the keypad's.
        QTest::keyClick(about, Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(form.child(u"BB_KCMX"_s));  // like 库存明细 of the tool bar
        QPointer<QWidget> closed(about);
        about->findChild<QAbstractButton *>(u"Button1"_s)->click();
        QTRY_VERIFY(closed.isNull());

        // Writes pictures of the windows when the variable names a file, and checks nothing. The
        // name should contain .png, as the others are made from it: main.png gives main-dl.png,
        // main-mm.png and main-qx.png.
        if (qEnvironmentVariableIsSet("QIMORA_SCREENSHOT")) {
            form.resize(1280, 800);
            form.action(u"YW_XSD"_s)->trigger();
            QCoreApplication::processEvents();
            const QString file = qEnvironmentVariable("QIMORA_SCREENSHOT");
            form.grab().save(file);
            Tdl dialog;
            dialog.show();
            dialog.grab().save(QString(file).replace(u".png"_s, u"-dl.png"_s));
            mm->show();
            mm->grab().save(QString(file).replace(u".png"_s, u"-mm.png"_s));
            form.action(u"N1"_s)->trigger();
            form.child(u"N1"_s)->window()->grab().save(
                QString(file).replace(u".png"_s, u"-qx.png"_s));
        }
    }
};

// Supplies main() with a QApplication. The include after it is needed because a class with
// Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
