// Bar codes drawn from zint's layout: the painted bars read back as zint's module pattern, with
// the quiet zones and the human-readable digits.
#include "report/Barcode.h"
#include "report/BarcodeSymbol.h"
#include "report/ReportRenderer.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// Reads the modules back along a line through the bars of a symbol painted at `px` pixels per
// module: '1' where the centre of a module is dark.
QString readBack(const BarcodeSymbol &s, int px, double y, int *firstBar) {
    // The symbol measures itself in modules, so scaling by `px` gives one module a whole number of
    // pixels. With px 4, a symbol 113 modules wide needs an image 452 pixels wide.
    QImage image(qCeil(s.size.width() * px), qCeil(s.size.height() * px), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&image);
        s.paint(p, QRectF(0, 0, s.size.width() * px, s.size.height() * px), u"Noto Sans"_s);
    }
    QString modules;
    *firstBar = -1;
    // `y` is in modules too: y 2 at 4 pixels per module reads pixel row 8.
    const int row = int(y * px);
    for (int m = 0; m < int(s.size.width()); ++m) {
        // Sampling the middle of a module keeps the result clear of edges: at 4 pixels per module,
        // module 11 is read at column 46. Pixels count as dark below half brightness.
        const bool dark = qGray(image.pixel(m * px + px / 2, row)) < 128;
        if (dark && *firstBar < 0)
            *firstBar = m;
        // Light modules before the first bar are only counted through `firstBar`, so the string
        // starts with a bar, as zint's pattern does, and can be compared directly.
        if (*firstBar >= 0)
            modules += dark ? u'1' : u'0';
    }
    // The light modules after the last bar are the right quiet zone, not part of the pattern.
    while (modules.endsWith(u'0'))
        modules.chop(1);
    return modules;
}

// What a scanner reads from EAN/UPC modules: the digits of an EAN-13 (95 modules) or EAN-8 (67),
// empty when the guards or a digit do not read.
QString decodeEan(const QString &m) {
    // Only the left-hand odd-parity set L is spelled out, indexed by digit. The other two sets are
    // derived from it below, so one table serves both halves.
    static const QStringList left{u"0001101"_s, u"0011001"_s, u"0010011"_s, u"0111101"_s,
                                  u"0100011"_s, u"0110001"_s, u"0101111"_s, u"0111011"_s,
                                  u"0110111"_s, u"0001011"_s};
    // The index is the leading digit of an EAN-13, which has no bars of its own and shows only in
    // the mix of L and G codes in the left half.
    static const QStringList parities{u"LLLLLL"_s, u"LLGLGG"_s, u"LLGGLG"_s, u"LLGGGL"_s,
                                      u"LGLLGG"_s, u"LGGLLG"_s, u"LGGGLL"_s, u"LGLGLG"_s,
                                      u"LGLGGL"_s, u"LGGLGL"_s};
    auto inverted = [](QString p) {
        for (QChar &c : p)
            c = c == u'1' ? u'0' : u'1';
        return p;
    };
    auto reversed = [](QString p) {
        std::reverse(p.begin(), p.end());
        return p;
    };
    // Digits per half follow from the width: 3 + 6*7 + 5 + 6*7 + 3 = 95 and 3 + 4*7 + 5 + 4*7 + 3
    // = 67. Another width gives 0 and is rejected.
    const int half = m.size() == 95 ? 6 : m.size() == 67 ? 4 : 0;
    if (half == 0 || !m.startsWith(u"101"_s) || !m.endsWith(u"101"_s) ||
        m.mid(3 + 7 * half, 5) != u"01010"_s)
        return {};
    QString digits, parity;
    for (int i = 0; i < half; ++i) {
        const QString p = m.mid(3 + 7 * i, 7);
        // A pattern that is not L is noted as G first and proved afterwards; if the G lookup fails
        // too, the whole read fails.
        qsizetype d = left.indexOf(p);
        parity += d >= 0 ? u'L' : u'G';
        if (d < 0)
            d = left.indexOf(reversed(inverted(p)));  // G is R reversed, R is L inverted
        if (d < 0)
            return {};
        digits += QChar(u'0' + int(d));
    }
    // The right half uses R codes alone, so it adds nothing to the parity. It begins after the
    // centre guard: at module 50 for an EAN-13, 36 for an EAN-8.
    for (int i = 0; i < half; ++i) {
        const qsizetype d = left.indexOf(inverted(m.mid(3 + 7 * half + 5 + 7 * i, 7)));
        if (d < 0)
            return {};
        digits += QChar(u'0' + int(d));
    }
    // An EAN-8 hides no digit in its parity, so anything but four L codes is a misread.
    if (half == 4)
        return parity == u"LLLL"_s ? digits : QString();
    // A UPC-A has six L codes, which is index 0, so it comes back as 13 digits with a leading 0
    // that the caller has to strip.
    const qsizetype first = parities.indexOf(parity);
    return first < 0 ? QString() : QChar(u'0' + int(first)) + digits;
}

// What a scanner reads from Code 128 modules (code sets B and C, their check symbol verified).
QString decodeCode128(const QString &m) {
    // The position in the table is the symbol value. Each string gives the widths of alternating
    // bars and spaces, starting with a bar. They add up to 11 modules, except for the last, the
    // stop symbol, whose seven runs make 13.
    static const char *const widths[107] = {
        "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
        "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
        "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
        "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
        "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
        "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
        "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
        "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
        "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
        "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
        "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
        "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
    QList<int> values;
    // Each pass moves on by a whole symbol. The bound guarantees 11 readable modules, and a cap on
    // the count limits the work on a pattern that is not Code 128.
    for (qsizetype at = 0; at + 11 <= m.size() && values.size() < 200;) {
        QByteArray runs;
        qsizetype i = at;
        // The stop symbol has to be recognised by its full 13 modules. `mid` returns fewer near
        // the end, which cannot match, so the longer length is used only when that many modules
        // exist.
        const int symbolModules = m.mid(at, 13) == u"1100011101011"_s ? 13 : 11;
        while (i < at + symbolModules) {
            qsizetype j = i;
            while (j < at + symbolModules && m[j] == m[i])
                ++j;
            // Turns the symbol into the table's notation: 11010010000 has runs 2, 1, 1, 2, 1, 4
            // and becomes "211214".
            runs += char('0' + (j - i));
            i = j;
        }
        int value = -1;
        for (int v = 0; v < 107; ++v)
            if (runs == widths[v])
                value = v;
        if (value < 0)
            return {};
        values.append(value);
        at += symbolModules;
    }
    // The least that can be read is start, check and stop. Only the starts for code set B (104)
    // and code set C (105) are accepted.
    if (values.size() < 3 || values.last() != 106 || (values[0] != 104 && values[0] != 105))
        return {};
    // The start value counts once and each later symbol is weighted by its position; the last two,
    // check and stop, are left out. For "1234" in code set C: 105 + 12*1 + 34*2 = 185, and 185 %
    // 103 = 82 is the check symbol.
    int sum = values[0];
    for (qsizetype i = 1; i + 2 < values.size(); ++i)
        sum += values[i] * int(i);
    if (sum % 103 != values[values.size() - 2])
        return {};
    QString out;
    bool setC = values[0] == 105;
    for (qsizetype i = 1; i + 2 < values.size(); ++i) {
        const int v = values[i];
        // The same value means different things in the two sets: 100 leaves set C and 99 enters
        // it. Otherwise a set C value is a pair of digits, padded so that 7 reads "07", and a set
        // B value is the character code less 32, so 51 is 'S'.
        if (setC && v == 100)
            setC = false;
        else if (!setC && v == 99)
            setC = true;
        else if (setC)
            out += u"%1"_s.arg(v, 2, 10, QChar(u'0'));
        else
            out += QChar(char16_t(v + 32));
    }
    return out;
}

}  // namespace

// Checks symbols at two levels: the painted pixels against the module pattern the encoder
// returned, and the painted pixels against the text itself through the decoders above, which share
// no code with the encoder.
class tst_BarcodeSymbol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paintedBarsAreZintsModules_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");   // the human-readable digits
        QTest::addColumn<int>("quietZone");  // modules of white before the first bar, at least
        QTest::addColumn<int>("modules");    // width of the symbol without quiet zones
        // Twelve digits go in and thirteen come out: 6+0+2+4+6+8 = 26 and 3*(9+1+3+5+7+9) = 102
        // make 128, so the check digit is 2.
        QTest::newRow("EAN-13 check digit added")
            << int(BarcodeSymbol::Ean13) << u"690123456789"_s << u"6901234567892"_s << 11 << 95;
        QTest::newRow("EAN-8") << int(BarcodeSymbol::Ean8) << u"9638507"_s << u"96385074"_s << 7
                               << 67;
        QTest::newRow("UPC-A") << int(BarcodeSymbol::UpcA) << u"03600029145"_s << u"036000291452"_s
                               << 9 << 95;
        // Code 128 takes code set C for the digits: 12 digits are 6 symbols, not 12.
        QTest::newRow("Code 128 digits") << int(BarcodeSymbol::Code128) << u"123456789012"_s
                                         << u"123456789012"_s << 10 << 11 * (1 + 6 + 1) + 13;
        // A width of -1 leaves the module count unchecked.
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
        // The digits may be laid out in several pieces with spaces between them, so they are
        // joined and stripped before comparing.
        QStringList shown;
        for (const BarcodeSymbol::Text &t : s.texts)
            shown.append(t.text);
        QCOMPARE(shown.join(QString()).remove(u' '), text);
        int firstBar = -1;
        const QString painted = readBack(s, 4, 2, &firstBar);
        QCOMPARE(painted, s.modules);
        QVERIFY2(firstBar >= quietZone, qPrintable(QString::number(firstBar)));
        // The right margin may be up to 4 modules narrower than the left one: with a left zone of
        // 11, as for EAN-13, at least 7 must remain on the right.
        QVERIFY(s.size.width() - firstBar - s.modules.size() >= quietZone - 4);
    }

    // A label prints an article's bar code so that the till scans back the very same code: a
    // retail item picks UPC-A, EAN-13 or EAN-8 by the code's length, and Code 128 for anything
    // else (a wrong check digit or another length included), never adding a digit.
    void labelCarriesTheArticlesCodeExactly_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("symbology");
        QTest::newRow("12 digits: UPC-A") << u"123456789012"_s << int(BarcodeSymbol::UpcA);
        QTest::newRow("13 digits: EAN-13") << u"6901234567892"_s << int(BarcodeSymbol::Ean13);
        // Thirteen digits stay an EAN-13 even with a leading 0. Drawn as a UPC-A it would scan
        // back without that 0 and no longer match the article's code.
        QTest::newRow("UPC-A sent as 13") << u"0123456789012"_s << int(BarcodeSymbol::Ean13);
        QTest::newRow("8 digits: EAN-8") << u"96385074"_s << int(BarcodeSymbol::Ean8);
        // The right check digit for these twelve digits is 2, so the code must be carried as plain
        // text rather than corrected.
        QTest::newRow("13, wrong check") << u"6901234567893"_s << int(BarcodeSymbol::Code128);
        QTest::newRow("12, wrong check") << u"123456789013"_s << int(BarcodeSymbol::Code128);
        QTest::newRow("7 digits") << u"9638507"_s << int(BarcodeSymbol::Code128);
        QTest::newRow("11 digits") << u"03600029145"_s << int(BarcodeSymbol::Code128);
        QTest::newRow("shop's own code") << u"SP-0001"_s << int(BarcodeSymbol::Code128);
    }
    void labelCarriesTheArticlesCodeExactly() {
        QFETCH(QString, code);
        QFETCH(int, symbology);
        // The item's own retail type must not matter: whichever of the three the label asks for,
        // the code alone decides the symbology.
        for (ReportItem::BarcodeType itemType :
             {ReportItem::Ean13, ReportItem::Ean8, ReportItem::UpcA}) {
            ReportItem item;
            item.kind = ReportItem::Barcode;
            item.barcode = itemType;
            const BarcodeSymbol s = ReportRenderer::barcodeSymbol(item, code);
            QVERIFY2(s.isValid(), qPrintable(s.error));
            QCOMPARE(int(s.type), symbology);
            int firstBar = -1;
            const QString painted = readBack(s, 4, 2, &firstBar);
            // Decoding starts from the painted pixels, not from `s.modules`, so an error in
            // encoding or in painting shows up here.
            QString decoded =
                s.type == BarcodeSymbol::Code128 ? decodeCode128(painted) : decodeEan(painted);
            if (s.type == BarcodeSymbol::UpcA && decoded.startsWith(u'0'))
                decoded.remove(0, 1);  // a UPC-A is the EAN-13 with a leading 0
            QCOMPARE(decoded, code);
        }
    }

    void qrModulesAreSquareWithAQuietZone() {
        const BarcodeSymbol s =
            BarcodeSymbol::encode(BarcodeSymbol::Qr, u"农夫山泉 6901234567892"_s);
        QVERIFY2(s.isValid(), qPrintable(s.error));
        QVERIFY(s.texts.isEmpty());
        QCOMPARE(s.size.width(), s.size.height());
        // In a box of 400 by 200 the largest square has a side of 200 and, when centred, covers x
        // from 100 to 300.
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            s.paint(p, QRectF(0, 0, 400, 200), u"Noto Sans"_s);
        }
        // Square and centred in a wide box: nothing dark outside the middle 200 pixels.
        QRect dark;
        // Grows a bounding box over all the dark pixels.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    dark |= QRect(x, y, 1, 1);
        // The quiet zone is 4 modules of 200 / width pixels, less one pixel for rounding. For a
        // symbol 33 modules wide, 4 * 200 / 33 is 24, so the first dark column must be 123 or
        // later.
        QVERIFY(dark.left() >= 100 + 4 * 200 / int(s.size.width()) - 1);
        QVERIFY(dark.right() <= 300);
        // The finder patterns of a QR code reach three of its corners, so the dark area itself
        // must be square.
        QCOMPARE(dark.width(), dark.height());
    }

    void dataTheSymbologyCannotCarryIsRefused_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::newRow("EAN-13 letters") << int(BarcodeSymbol::Ean13) << u"69012345678A"_s;
        // All thirteen digits are given here, so the encoder has to verify the last one (2 would
        // be right) instead of adding it.
        QTest::newRow("EAN-13 wrong check") << int(BarcodeSymbol::Ean13) << u"6901234567893"_s;
        QTest::newRow("EAN-8 too long") << int(BarcodeSymbol::Ean8) << u"123456789"_s;
        QTest::newRow("Code 128 Chinese") << int(BarcodeSymbol::Code128) << u"可乐"_s;
        QTest::newRow("empty") << int(BarcodeSymbol::Code128) << QString();
    }
    // Refusal means an invalid symbol together with a message, so that a caller has something to
    // show.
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
