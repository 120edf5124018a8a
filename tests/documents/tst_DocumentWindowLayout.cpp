/*
 * Exercises FlowLayout without showing a window: each test puts blocks of known size on a bare
 * host, assigns the layout a rectangle of a chosen width and reads back where the blocks landed.
 * Because block sizes and spacing are fixed, the expected rows can be worked out by hand. The
 * tests move from plain wrapping to captioned fields with a stretch and then to column mode, each
 * with its own host and layout.
 */
#include "documents/framework/DocumentWindowLayout.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

// The wrapping rows of the document windows: the same controls in the same order, more rows
// when narrow, captions with their controls, the right-hand group at the right, columns that
// line up.
class tst_DocumentWindowLayout : public QObject {
    Q_OBJECT

    static constexpr int kSpacing = 6;
    // With one height for the blocks, a layout of n rows is n * 20 + (n - 1) * 6 high, so five
    // rows take 124.
    static constexpr int kHeight = 20;

    static QWidget *block(QWidget *parent, int width) {
        auto *w = new QWidget(parent);
        w->setFixedSize(width, kHeight);
        return w;
    }

    // Counts distinct top edges. That equals the number of rows only while widgets of one row
    // share a top, so pass it blocks of equal height.
    static int rowsOf(const QList<QWidget *> &widgets) {
        QSet<int> tops;
        for (const QWidget *w : widgets)
            tops.insert(w->y());
        return int(tops.size());
    }

    // The height comes from the layout itself for this width, and the rectangle is set directly,
    // so the host needs no resizing or showing first.
    static void place(FlowLayout *layout, int width) {
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
    }

private Q_SLOTS:
    void wrapsInReadingOrder_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        // Five blocks of 100 with their gaps need 524 pixels, three need 312 and two 206. So 320
        // holds three, as four would need 418, and 210 holds two.
        QTest::newRow("wide: one row") << 600 << 1;
        QTest::newRow("three a row") << 320 << 2;
        QTest::newRow("two a row") << 210 << 3;
        QTest::newRow("one a row") << 100 << 5;
    }

    void wrapsInReadingOrder() {
        QFETCH(int, width);
        QFETCH(int, rows);
        QWidget host;
        auto *layout = new FlowLayout(&host);
        layout->setSpacing(kSpacing);
        QList<QWidget *> blocks;
        for (int i = 0; i < 5; ++i) {
            blocks << block(&host, 100);
            layout->addWidget(blocks.last());
        }
        QCOMPARE(layout->heightForWidth(width), rows * kHeight + (rows - 1) * kSpacing);
        place(layout, width);
        QCOMPARE(rowsOf(blocks), rows);
        for (int i = 0; i < blocks.size(); ++i) {
            QVERIFY(
                QRect(0, 0, width, layout->heightForWidth(width)).contains(blocks[i]->geometry()));
            if (i > 0) {  // left to right, then down
                const QRect before = blocks[i - 1]->geometry();
                const QRect now = blocks[i]->geometry();
                QVERIFY(now.top() > before.top() ||
                        (now.top() == before.top() && now.left() > before.right()));
            }
        }
    }

    void captionStaysWithItsControlAndTheRightGroupRight() {
        QWidget host;
        auto *layout = new FlowLayout(&host);
        layout->setSpacing(kSpacing);
        QWidget *first = block(&host, 150);
        auto *caption = new QLabel(u"实收："_s, &host);
        QWidget *box = block(&host, 120);
        QWidget *approve = block(&host, 80);
        layout->addWidget(first);
        layout->addField(caption, box);
        layout->addStretch();
        layout->addWidget(approve);
        for (const int width : {600, 300, 200}) {
            place(layout, width);
            // Caption and box may differ in height, so their centres are compared, with one pixel
            // allowed for integer rounding.
            QVERIFY(qAbs(caption->geometry().center().y() - box->geometry().center().y()) <= 1);
            QVERIFY(caption->geometry().right() < box->x());
            // QRect::right() is left + width - 1: flush right in a width of 600 means 599.
            QCOMPARE(approve->geometry().right(), width - 1);
        }
        // After the 150 block and one gap only 44 pixels are left, too few for the box of 120.
        place(layout, 200);
        QVERIFY(box->y() > first->y());  // the field wrapped as one
    }

    void columnsLineUpAndGrowWithTheWidth() {
        QWidget host;
        auto *layout = new FlowLayout(&host);
        layout->setSpacing(kSpacing);
        layout->setColumns(true);
        QList<QWidget *> boxes;
        const QStringList captions = {u"单号："_s, u"日期："_s, u"经办人："_s, u"制单人："_s};
        for (const QString &text : captions) {
            boxes << block(&host, 100);
            // block() fixes the width at both ends. Lifting the maximum keeps 100 as the minimum
            // but lets the layout stretch the box.
            boxes.last()->setMaximumWidth(QWIDGETSIZE_MAX);
            layout->addField(new QLabel(text, &host), boxes.last());
        }
        QWidget *wide = block(&host, 200);
        wide->setMaximumWidth(QWIDGETSIZE_MAX);
        layout->addField(new QLabel(u"客户："_s, &host), wide, 2);

        // A caption and its box count as one layout item, so index 2 is the third field, not the
        // third widget.
        const int one = layout->itemAt(2)->sizeHint().width();  // the widest caption's field
        place(layout, 2 * one + kSpacing);                      // two columns
        QCOMPARE(boxes[0]->x(), boxes[2]->x());                 // same column, same start
        QCOMPARE(boxes[1]->x(), boxes[3]->x());
        // Four single fields fill two rows of two, and the field spanning both columns takes the
        // third.
        QCOMPARE(rowsOf(boxes + QList<QWidget *>{wide}), 3);
        QVERIFY(wide->width() > boxes[0]->width());  // two columns wide

        place(layout, 6 * one + 5 * kSpacing);  // six columns: all in one row
        QCOMPARE(rowsOf(boxes + QList<QWidget *>{wide}), 1);
    }
};

QTEST_MAIN(tst_DocumentWindowLayout)
#include "tst_DocumentWindowLayout.moc"
