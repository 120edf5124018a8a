/*
 * Opens the master-data windows through the main form, by menu action, and checks what only shows
 * there: the window's name and caption, the closing of its frame, and pick lists that outlive a
 * single use. The windows are registered once for the class, while every test builds its own shop
 * and main form. Prompts are answered by a handler object, so no test waits for an operator.
 */
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "masterdata/MasterListWindow.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"
#include "ui/DataGrid.h"
#include "ui/PickList.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {
// Answers like a real message box: the box runs its own event loop before it returns.
class LoopingPrompt final : public PromptHandler {
public:
    // The handler is in force exactly as long as this object lives. Copying is disabled because
    // the destructor of a copy would unset the handler while the original is still in use.
    LoopingPrompt() { Prompt::setHandler(this); }
    ~LoopingPrompt() override { Prompt::setHandler(nullptr); }
    Q_DISABLE_COPY_MOVE(LoopingPrompt)

    QMessageBox::StandardButton show(const PromptRequest &request) override {
        // Events already queued are handled while the question is still open, which is when a
        // close begun by the button could run into itself. A handler that answered at once would
        // not reach that state.
        QCoreApplication::processEvents();
        texts << request.text;
        // No is taken when it is offered, so unsaved changes are dropped; a plain message gets Ok.
        return request.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    }
    QStringList texts;
};
}  // namespace

// The master-data windows as the main window opens them: menu entries, long-lived pick lists.
class MasterdataMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerMasterdataWindows(); }

    void menuEntriesOpenTheirWindows_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("JC_GSXX") << u"JC_GSXX"_s << u"TBM_GSXX"_s << u"公司信息"_s;
        QTest::newRow("JC_YG") << u"JC_YG"_s << u"TBM_YG"_s << u"员工资料"_s;
        QTest::newRow("JC_GHS") << u"JC_GHS"_s << u"TBM_GHS"_s << u"供货商信息"_s;
        QTest::newRow("JC_KH") << u"JC_KH"_s << u"TBM_KH"_s << u"客户信息"_s;
        QTest::newRow("JC_SPLB") << u"JC_SPLB"_s << u"TBM_SPLB"_s << u"商品类别"_s;
        QTest::newRow("JC_SP") << u"JC_SP"_s << u"TFormSP"_s << u"商品资料"_s;
        QTest::newRow("JC_SZXM") << u"JC_SZXM"_s << u"TBMXM"_s << u"收支项目资料"_s;
    }
    void menuEntriesOpenTheirWindows() {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.show();
        QWidget *w = form.openChild(action);
        QVERIFY(w);
        QCOMPARE(w->objectName(), window);
        // The class name carries its namespace, so TFormSP must report itself as qimora::TFormSP,
        // while the object name is the bare TFormSP.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), u"qimora::"_s + window);
        QCOMPARE(w->windowTitle(), caption);
    }

    void exitButtonTakesTheFrameAlongAfterAMessage_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        const QString ask = u"当前还没有保存，是否现在保存？"_s;
        QTest::newRow("customers") << u"JC_KH"_s << u"SpeedButton5"_s << ask;
        QTest::newRow("goods") << u"JC_SP"_s << u"SpeedButton5"_s << ask;
        QTest::newRow("employees") << u"JC_YG"_s << u"SpeedButton5"_s << ask;
        QTest::newRow("company") << u"JC_GSXX"_s << u"BitBtn2"_s << u"背景图片路径不正确  "_s;
    }
    void exitButtonTakesTheFrameAlongAfterAMessage() {
        QFETCH(QString, action);
        QFETCH(QString, button);
        QFETCH(QString, message);
        test::TestShop shop;
        // This is what makes the company window speak on closing. The other three cases get their
        // message from the modified flag set below.
        shop.db().exec(u"update bm_gsxx set LOG=?"_s, {u"missing.jpg"_s});  // 公司信息 says so
        Tform1 form(Tform1::SignInMode::CurrentSession);
        form.show();
        QWidget *w = form.openChild(action);
        QVERIFY(w);
        // The cast gives null for a window that is not a master list, and the flag is then left
        // alone.
        if (auto *list = qobject_cast<MasterListWindow *>(w))
            list->setModified(true);
        // Installed only after the window is open, so texts holds just what the exit button brings
        // up.
        LoopingPrompt prompt;
        w->findChild<QAbstractButton *>(button)->click();
        QCOMPARE(prompt.texts, QStringList{message});
        QTRY_VERIFY(!form.child(action));              // the frame follows once the event loop runs
        QCOMPARE(prompt.texts, QStringList{message});  // asked once, not again by the frame
        // The menu entry opens the window anew, with its controls.
        w = form.openChild(action);
        QVERIFY(w && w->isVisible());
    }

    void longLivedPickListsWriteIntoTheCompanyWindow() {
        test::TestShop shop;
        test::ScriptedPrompt prompt;
        shop.db().exec(u"insert into bm_kh (bm, mc) values ('K1','张三'),('K2','李四')"_s);
        Tform1 form(Tform1::SignInMode::CurrentSession);
        // The pick lists are made before the company window opens, and nothing below hands them to
        // it. Its button has to find the existing list.
        form.createLongLivedWindows();
        for (const QString &name : {u"Txzkh"_s, u"Txzghs"_s, u"Txz_xm"_s})
            QVERIFY2(qobject_cast<PickList *>(form.longLived(name)), qPrintable(name));
        QVERIFY(form.longLived(u"TSRTX"_s));
        form.show();
        QWidget *company = form.openChild(u"JC_GSXX"_s);
        QVERIFY(company);
        // The callback must be set up before the click, because the click returns only once the
        // modal list has closed. Row 1 is the second customer, K2, and Return picks it.
        test::whenModal([](QWidget *dialog) {
            auto *grid = dialog->findChild<DataGrid *>(u"DBGridEh1"_s);
            grid->setCurrentRow(1);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        company->findChild<QAbstractButton *>(u"BitBtn4"_s)->click();
        QCOMPARE(company->findChild<QLineEdit *>(u"MR_KH"_s)->text(), u"K2"_s);
        QCOMPARE(company->findChild<QLineEdit *>(u"KHMC"_s)->text(), u"李四"_s);
    }
};

QTEST_MAIN(MasterdataMenuTest)
#include "tst_MasterdataMenu.moc"
