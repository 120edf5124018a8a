// The progress window of long batch updates.
#include "ui/Tformspzx.h"

#include <QApplication>
#include <QProgressBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

// Drives the progress window as a batch would: show it, set the range, then report positions until
// it closes itself at the maximum.
class tst_Tformspzx : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closesWhenThePositionReachesTheMaximum() {
        QWidget main;
        main.resize(800, 600);
        main.show();
        Tformspzx progress(&main);
        QCOMPARE(progress.objectName(), u"Tformspzx"_s);
        QCOMPARE(progress.windowTitle(), u"工作进度"_s);
        QCOMPARE(progress.findChildren<QProgressBar *>().size(), 1);
        // Equal minimum and maximum sizes mean the user can't resize it.
        QCOMPARE(progress.minimumSize(), progress.maximumSize());

        progress.show();
        progress.setMinimum(1);
        progress.setMaximum(3);
        // The horizontal and vertical offsets together may come to 8 pixels.
        QVERIFY((progress.geometry().center() - main.geometry().center()).manhattanLength() <= 8);
        // Positions 1 and 2 lie below the maximum of 3, so the window has to stay open.
        for (int row = 1; row < 3; ++row) {
            progress.setPosition(row);
            QCOMPARE(progress.position(), row);
            QVERIFY(progress.isVisible());
        }
        progress.setPosition(3);
        QVERIFY(!progress.isVisible());
    }

    void oneRowClosesAtOnce() {
        Tformspzx progress;
        progress.show();
        progress.setMinimum(1);
        // With minimum and maximum both 1, the first position is already the last.
        progress.setMaximum(1);
        progress.setPosition(1);
        QVERIFY(!progress.isVisible());
    }
};

QTEST_MAIN(tst_Tformspzx)
#include "tst_Tformspzx.moc"
