#include "ui/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// What the real box looked like while it was open.
struct Seen {
    QWidget *parent = nullptr;
    bool onTop = false;
    QString caption;
    int width = 0;
    bool opened = false;
};

QMessageBox *openBox() {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        return box;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs ask, which opens one box, and answers the box as soon as its event loop runs.
Seen shown(const std::function<void()> &ask) {
    Seen seen;
    QTimer::singleShot(0, qApp, [&seen] {
        QMessageBox *box = openBox();
        if (!box)
            return;
        seen = {box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                box->windowTitle(), box->width(), true};
        box->done(QMessageBox::Ok);
    });
    ask();
    return seen;
}

}  // namespace

class tst_Prompt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The box belongs to the window that asked; right after another box closed no window is
    // active, and then it belongs to the window that stays on top. While one stays on top, so
    // does the box: it never opens under a window of the program.
    void boxNeverOpensUnderAnotherWindow_data() {
        QTest::addColumn<bool>("askedByTheWindow");
        QTest::addColumn<bool>("onTopOpen");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("asked by a box of a window") << true << false << u"window"_s << false;
        QTest::newRow("asked under a window that stays on top")
            << true << true << u"window"_s << true;
        QTest::newRow("nobody active, a window stays on top")
            << false << true << u"onTop"_s << true;
        QTest::newRow("nobody active, the main window") << false << false << u"main"_s << false;
    }
    void boxNeverOpensUnderAnotherWindow() {
        QFETCH(bool, askedByTheWindow);
        QFETCH(bool, onTopOpen);
        QFETCH(QString, owner);
        QFETCH(bool, onTop);
        QMainWindow main;
        main.setObjectName(u"main"_s);
        QWidget window;
        window.setObjectName(u"window"_s);
        auto *box = new QLineEdit(&window);
        QDialog stays;
        stays.setObjectName(u"onTop"_s);
        stays.setWindowFlags(stays.windowFlags() | Qt::WindowStaysOnTopHint);
        main.show();
        window.show();
        if (onTopOpen)
            stays.show();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(nullptr);

        const Seen seen = shown(
            [&] { Prompt::info(u"导出成功！"_s, u"提示："_s, askedByTheWindow ? box : nullptr); });
        QVERIFY(seen.opened);
        QVERIFY(seen.parent);
        QCOMPARE(seen.parent->objectName(), owner);
        QCOMPARE(seen.onTop, onTop);
    }

    void plainMessagesCarryTheApplicationsTitle() {
        QWidget window;
        window.show();
        const Seen seen = shown([&window] { Prompt::plain(u"打印成功"_s, &window); });
        QVERIFY(seen.opened);
        QCOMPARE(seen.caption, Prompt::appTitle());
        QCOMPARE(seen.parent, &window);
        // Wide enough for the whole title beside the title bar's buttons.
        QVERIFY(seen.width > window.fontMetrics().horizontalAdvance(Prompt::appTitle()) + 100);
    }
};

QTEST_MAIN(tst_Prompt)
#include "tst_Prompt.moc"
