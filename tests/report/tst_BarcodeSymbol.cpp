// Bar codes drawn from zint's layout: the painted bars read back as zint's module pattern, with
// the quiet zones and the human-readable digits.
#include "report/Barcode.h"
#include "report/BarcodeSymbol.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// Reads the modules back along a line through the bars of a symbol painted at `px` pixels per
// module: '1' where the centre of a module is dark.
QString readBack(const BarcodeSymbol &s, int px, double y, int *firstBar) {
    QImage image(qCeil(s.size.width() * px), qCeil(s.size.height() * px), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        s.paint(p, QRectF(0, 0, s.size.width() * px, s.size.height() * px), u"Noto Sans"_s);
    }
    QString modules;
    *firstBar = -1;
    const int row = int(y * px);
    for (int m = 0; m < int(s.size.width()); ++m) {
        const bool dark = qGray(image.pixel(m * px + px / 2, row)) < 128;
        if (dark && *firstBar < 0)
            *firstBar = m;
        if (*firstBar >= 0)
            modules += dark ? u'1' : u'0';
    }
    while (modules.endsWith(u'0'))
        modules.chop(1);
    return modules;
}

}  // namespace

class tst_BarcodeSymbol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paintedBarsAreZintsModules_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");   // the human-readable digits
        QTest::addColumn<int>("quietZone");  // modules of white before the first bar, at least
        QTest::addColumn<int>("modules");    // width of the symbol without quiet zones
        QTest::newRow("EAN-13 check digit added")
            << int(BarcodeSymbol::Ean13) << u"690123456789"_s << u"6901234567892"_s << 11 << 95;
        QTest::newRow("EAN-8") << int(BarcodeSymbol::Ean8) << u"9638507"_s << u"96385074"_s << 7
                               << 67;
        QTest::newRow("UPC-A") << int(BarcodeSymbol::UpcA) << u"03600029145"_s << u"036000291452"_s
                               << 9 << 95;
        // Code 128 takes code set C for the digits: 12 digits are 6 symbols, not 12.
        QTest::newRow("Code 128 digits") << int(BarcodeSymbol::Code128) << u"123456789012"_s
                                         << u"123456789012"_s << 10 << 11 * (1 + 6 + 1) + 13;
        QTest::newRow("Code 128 text")
            << int(BarcodeSymbol::Code128) << u"SP-0001"_s << u"SP-0001"_s << 10 << -1;
    }
    void paintedBarsAreZintsModules() {
        QFETCH(int, type);
        QFETCH(QString, data);
        QFETCH(QString, text);
        QFETCH(int, quietZone);
        QFETCH(int, modules);
        const BarcodeSymbol s = BarcodeSymbol::encode(BarcodeSymbol::Type(type), data);
        QVERIFY2(s.isValid(), qPrintable(s.error));
        if (modules > 0)
            QCOMPARE(s.modules.size(), modules);
        if (type == BarcodeSymbol::Ean13)  // our own EAN-13 tables agree with zint
            QCOMPARE(s.modules, Barcode::ean13(data));
        QStringList shown;
        for (const BarcodeSymbol::Text &t : s.texts)
            shown.append(t.text);
        QCOMPARE(shown.join(QString()).remove(u' '), text);
        int firstBar = -1;
        const QString painted = readBack(s, 4, 2, &firstBar);
        QCOMPARE(painted, s.modules);
        QVERIFY2(firstBar >= quietZone, qPrintable(QString::number(firstBar)));
        QVERIFY(s.size.width() - firstBar - s.modules.size() >= quietZone - 4);
    }

    void qrModulesAreSquareWithAQuietZone() {
        const BarcodeSymbol s =
            BarcodeSymbol::encode(BarcodeSymbol::Qr, u"农夫山泉 6901234567892"_s);
        QVERIFY2(s.isValid(), qPrintable(s.error));
        QVERIFY(s.texts.isEmpty());
        QCOMPARE(s.size.width(), s.size.height());
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            s.paint(p, QRectF(0, 0, 400, 200), u"Noto Sans"_s);
        }
        // Square and centred in a wide box: nothing dark outside the middle 200 pixels.
        QRect dark;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    dark |= QRect(x, y, 1, 1);
        QVERIFY(dark.left() >= 100 + 4 * 200 / int(s.size.width()) - 1);
        QVERIFY(dark.right() <= 300);
        QCOMPARE(dark.width(), dark.height());
    }

    void dataTheSymbologyCannotCarryIsRefused_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::newRow("EAN-13 letters") << int(BarcodeSymbol::Ean13) << u"69012345678A"_s;
        QTest::newRow("EAN-13 wrong check") << int(BarcodeSymbol::Ean13) << u"6901234567893"_s;
        QTest::newRow("EAN-8 too long") << int(BarcodeSymbol::Ean8) << u"123456789"_s;
        QTest::newRow("Code 128 Chinese") << int(BarcodeSymbol::Code128) << u"可乐"_s;
        QTest::newRow("empty") << int(BarcodeSymbol::Code128) << QString();
    }
    void dataTheSymbologyCannotCarryIsRefused() {
        QFETCH(int, type);
        QFETCH(QString, data);
        const BarcodeSymbol s = BarcodeSymbol::encode(BarcodeSymbol::Type(type), data);
        QVERIFY(!s.isValid());
        QVERIFY(!s.error.isEmpty());
    }
};

QTEST_MAIN(tst_BarcodeSymbol)
#include "tst_BarcodeSymbol.moc"
