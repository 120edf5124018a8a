/*
 * Checks the program's appearance without showing a window: controls are painted into images with
 * and without focus, locale and style are read back after LookAndFeel::apply, and a message box is
 * measured after Prompt::prepare.
 */
#include "ui/LookAndFeel.h"
#include "ui/Prompt.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// The element as the style paints it, with or without the keyboard.
QImage paint(QStyle &style, QStyle::ControlElement element, bool focus) {
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 120, 32);
    option.text = u"会员价"_s;
    option.palette = style.standardPalette();
    option.fontMetrics = QFontMetrics(QApplication::font());
    option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Off;
    if (focus)
        option.state |= QStyle::State_HasFocus;
    // A new image holds undefined pixels, so the fill is needed: otherwise two paintings could
    // differ without any focus frame.
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    style.drawControl(element, &option, &painter);
    return image;
}

}  // namespace

class tst_LookAndFeel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Enter moves the focus without a Tab: the control that has it still shows a frame.
    void focusShowsWithoutATab_data() {
        // The element travels as an int and is cast back in the test.
        QTest::addColumn<int>("element");
        QTest::newRow("check box") << int(QStyle::CE_CheckBox);
        QTest::newRow("push button") << int(QStyle::CE_PushButton);
        QTest::newRow("radio button") << int(QStyle::CE_RadioButton);
    }
    void focusShowsWithoutATab() {
        QFETCH(int, element);
        FocusFrameStyle style(QStyleFactory::create(u"Fusion"_s));
        const auto e = QStyle::ControlElement(element);
        QVERIFY(paint(style, e, true) != paint(style, e, false));
    }

    void startUpLooks() {
        const QLocale before;
        // Starting from the C locale proves that apply itself brings in Chinese. The previous
        // default is put back at the end, since it is shared by the whole process.
        QLocale::setDefault(QLocale::c());
        LookAndFeel::apply();
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        // 21 December 2026 is a Monday.
        QCOMPARE(QLocale().toString(QDate(2026, 12, 21), u"dddd"_s), u"星期一"_s);
        QVERIFY(dynamic_cast<FocusFrameStyle *>(QApplication::style()));
        QLocale::setDefault(before);
    }

    // A short message in a box still shows its whole caption.
    void messageBoxShowsItsWholeCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("program name") << u"Qimora超市管理系统(普及版)"_s;
        QTest::newRow("prompt") << Prompt::defaultCaption();
    }
    void messageBoxShowsItsWholeCaption() {
        QFETCH(QString, caption);
        const PromptRequest request{caption, u"打印成功"_s, QMessageBox::NoIcon, QMessageBox::Ok,
                                    QMessageBox::Ok};
        QMessageBox box(request.icon, request.caption, request.text, request.buttons);
        // Must come before adjustSize, so that the measured size includes what prepare sets up.
        Prompt::prepare(box, request);
        box.adjustSize();
        // The message is much shorter than the program name, so the text alone wouldn't make the
        // box this wide. The extra 100 pixels leave room beside the caption.
        QVERIFY(box.width() > box.fontMetrics().horizontalAdvance(caption) + 100);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), u"确定"_s);
    }
};

QTEST_MAIN(tst_LookAndFeel)
#include "tst_LookAndFeel.moc"
