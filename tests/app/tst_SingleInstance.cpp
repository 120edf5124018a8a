/*
 * Checks that a folder admits one running instance at a time, within a process and between
 * processes. The test program plays both parts: started plainly it runs the tests, started with
 * --try-lock and a folder it only tries the lock and reports through its exit code.
 */
#include "app/SingleInstance.h"
#include "support/ScriptedPrompt.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

class tst_SingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondInstanceIsRefusedOnce() {
        QTemporaryDir folder;
        test::ScriptedPrompt prompt;
        SingleInstance first(folder.path());
        QVERIFY(first.acquireOrTell());
        QVERIFY(first.lockPath().endsWith(u"Qimora超市管理系统.lock"_s));
        {
            // The refused object is destroyed at the end of this block, which must not release the
            // lock of the first.
            SingleInstance second(folder.path());
            QVERIFY(!second.acquireOrTell());
            QCOMPARE(prompt.texts(), QStringList{u"程序已运行！"_s});
            QCOMPARE(prompt.last().caption, u"提示"_s);
            QCOMPARE(prompt.last().buttons, QMessageBox::Ok);
        }
        QVERIFY(first.acquire());  // the running one keeps its lock

        // Another program on the same folder is refused; on another folder it runs.
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {u"--try-lock"_s, folder.path()});
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.exitCode(), 1);
        QTemporaryDir elsewhere;
        other.start(QCoreApplication::applicationFilePath(), {u"--try-lock"_s, elsewhere.path()});
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.exitCode(), 0);
    }

    void lockIsFreedWithItsProgram() {
        QTemporaryDir folder;
        {
            // Leaving the block destroys the holder, and that alone has to free the lock.
            SingleInstance first(folder.path());
            QVERIFY(first.acquire());
        }
        SingleInstance next(folder.path());
        QVERIFY(next.acquire());
    }
};

int main(int argc, char *argv[]) {
    // Decided before QApplication is built, since the child needs no windows. Exit code 0 means
    // the lock was gained, 1 that it was refused.
    if (argc == 3 && qstrcmp(argv[1], "--try-lock") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance instance(QString::fromLocal8Bit(argv[2]));
        return instance.acquire() ? 0 : 1;
    }
    QApplication app(argc, argv);
    tst_SingleInstance tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_SingleInstance.moc"
