/*
 * Checks how a receipt layout turns into the bytes sent to a printer. A layout text gives title,
 * goods and footer lines; expandLine puts values from the header or one goods line in place of the
 * bracketed names, fit brings a value to a width counted in GBK bytes, and build joins the
 * finished lines between a fixed opening and closing byte pair. The tests climb the same path,
 * from one line to a whole receipt, and share one sale as their data.
 */
#include "core/Gbk.h"
#include "core/ReceiptTemplate.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

class tst_ReceiptTemplate : public QObject {
    Q_OBJECT

    static ReceiptData sale() {
        ReceiptData d;
        // The field decides how a number prints, not the type stored here: SS is the whole number
        // 20 and prints as 20.00, while JF is 11 and prints as 11.
        d.header = {{u"ID"_s, u"2024010100100001"_s},
                    {u"KHBM"_s, u"001"_s},
                    {u"KHMC"_s, u"张三"_s},
                    {u"ZJE"_s, 11.0},
                    {u"SS"_s, 20},
                    {u"QK"_s, 0},
                    {u"JF"_s, 11}};
        // Both lines come to 5.50 (2 x 2.75 and 2.5 x 2.2), which makes the 11.00 of ZJE. The long
        // second name and the fractional quantity are there for the cutting and number format
        // rows.
        d.lines = {{{u"SPBM"_s, u"0001"_s},
                    {u"SPMC"_s, u"可乐"_s},
                    {u"SL"_s, 2.0},
                    {u"DJ"_s, 2.75},
                    {u"JE"_s, 5.5},
                    {u"BZ"_s, u""_s}},
                   {{u"SPBM"_s, u"0002"_s},
                    {u"SPMC"_s, u"矿泉水饮料大瓶装"_s},
                    {u"SL"_s, 2.5},
                    {u"DJ"_s, 2.2},
                    {u"JE"_s, 5.5},
                    {u"BZ"_s, u"赠"_s}}};
        d.operatorCode = u"007"_s;
        d.now = QDateTime(QDate(2024, 1, 1), QTime(9, 30, 5));
        return d;
    }

private Q_SLOTS:
    void expandLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("goodsLine");
        QTest::addColumn<QString>("expected");
        // Name 4 bytes + 6 blanks, quantity right in 4, amount right in 8 with two decimals.
        QTest::newRow("widths") << u"[spmc,10][sl,4][je,8]"_s << 0
                                << u"可乐      "
                                   "   2"
                                   "    5.50"_s;
        QTest::newRow("no width unpadded") << u"客户:[khmc]!"_s << 0 << u"客户:张三!"_s;
        QTest::newRow("unknown name") << u"[abc,5]|[ID]"_s << 0 << u"abc|ID"_s;
        QTest::newRow("header money right") << u"[zje,8][ss][QK,5]"_s << 0
                                            << u"   11.00"
                                               "20.00"
                                               " 0.00"_s;
        // Nine bytes hold four Chinese characters of two bytes and half of a fifth, so the fifth
        // is dropped and a blank fills the ninth byte.
        QTest::newRow("cut left keeps left") << u"[spmc,9]|"_s << 1 << u"矿泉水饮 |"_s;
        QTest::newRow("quantity general") << u"[sl]/[dj]"_s << 1 << u"2.5/2.20"_s;
        QTest::newRow("trimmed name") << u"[ spbm , 6 ]."_s << 0 << u"0001  ."_s;
        QTest::newRow("operator and time")
            << u"[czybm] [now]"_s << 0 << u"007 2024-01-01 09:30:05"_s;
        QTest::newRow("points left") << u"[JF,4]|"_s << 0 << u"11  |"_s;
        QTest::newRow("open without close") << u"[spbm] [khmc"_s << 0 << u"0001 [khmc"_s;
        // Expansion stops when a closing bracket comes before the next opening one, and the rest
        // prints as it stands. The next row shows this in mid-line: after [spbm] the rest is
        // x]y[spmc], so spmc stays unexpanded.
        QTest::newRow("close before open") << u"a]b[spbm]"_s << 0 << u"a]b[spbm]"_s;
        QTest::newRow("close before second open")
            << u"[spbm]x]y[spmc]"_s << 0 << u"0001x]y[spmc]"_s;
        // A width that is not a number counts as no width: the value prints in full, without
        // padding.
        QTest::newRow("bad width") << u"[spbm,x]"_s << 0 << u"0001"_s;
        QTest::newRow("empty name") << u"[]"_s << 0 << u""_s;
        QTest::newRow("line remark") << u"[bz,3]|"_s << 1 << u"赠 |"_s;
    }
    void expandLine() {
        QFETCH(QString, line);
        QFETCH(int, goodsLine);
        QFETCH(QString, expected);
        const ReceiptData d = sale();
        QCOMPARE(ReceiptTemplate::expandLine(line, d, d.lines[goodsLine]), expected);
    }

    void fit_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left pads right") << u"ab"_s << 4 << false << u"ab  "_s;
        QTest::newRow("right pads left") << u"ab"_s << 4 << true << u"  ab"_s;
        QTest::newRow("right cut keeps right") << u"12345.50"_s << 5 << true << u"45.50"_s;
        QTest::newRow("left cut keeps left") << u"12345.50"_s << 5 << false << u"12345"_s;
        // The right three bytes of the four would begin with half of the first character. That
        // half becomes a blank, so the result is still three bytes wide.
        QTest::newRow("half a character") << u"可乐"_s << 3 << true << u" 乐"_s;
        // Width 0 means no fitting at all, not an empty field.
        QTest::newRow("zero leaves") << u"可乐"_s << 0 << false << u"可乐"_s;
    }
    void fit() {
        QFETCH(QString, value);
        QFETCH(int, width);
        QFETCH(bool, right);
        QFETCH(QString, expected);
        QCOMPARE(ReceiptTemplate::fit(value, width, right), expected);
    }

    void valueIsNotExpandedAgain() {
        ReceiptData d = sale();
        // The customer's name looks like a field itself. It must come out as typed; expanding the
        // result again would find the same field over and over.
        d.header[u"KHMC"_s] = u"[khmc]"_s;
        QCOMPARE(ReceiptTemplate::expandLine(u"<[khmc]>"_s, d, {}), u"<[khmc]>"_s);
    }

    void buildBytes_data() {
        QTest::addColumn<int>("currentLine");
        QTest::addColumn<QString>("titleName");
        QTest::newRow("first line current") << 0 << u"可乐"_s;
        QTest::newRow("second line current") << 1 << u"矿泉水饮料大瓶装"_s;
        // -1 stands for no current line, and the title then falls back to the first goods line.
        QTest::newRow("no line current") << -1 << u"可乐"_s;
    }

    void buildBytes() {
        QFETCH(int, currentLine);
        QFETCH(QString, titleName);
        // Count decides how many lines a section has, not the keys present: F1 is absent, yet the
        // footer has three lines. D0 is printed once for each goods line.
        const ReceiptTemplate t = ReceiptTemplate::fromText(
            u"[Title]\nCount=2\nT0=No.[id]\nT1=[spmc]\n[Data]\nCount=1\nD0=[spmc,6][je,6]\n"
            u"[Footer]\nCount=3\nF0=合计[zje,7]\nF2=[spbm]\n"_s);
        QCOMPARE(t.titleLines.size(), 2);
        QCOMPARE(t.footerLines.size(), 3);
        ReceiptData d = sale();
        d.currentLine = currentLine;
        QByteArray expected("\x1C\x26", 2);
        expected += "No.2024010100100001\r\n";
        expected += Gbk::encode(titleName) + "\r\n";  // title lines take the current goods line
        expected += Gbk::encode(u"可乐  "_s) + "  5.50\r\n";
        expected += Gbk::encode(u"矿泉水"_s) + "  5.50\r\n";
        expected += Gbk::encode(u"合计"_s) + "  11.00\r\n";
        expected += "\r\n";      // a missing line prints empty
        expected += "0001\r\n";  // the footer takes the first goods line again
        expected += QByteArray("\x1C\x2E", 2);
        QCOMPARE(t.build(d), expected);
    }

    void missingCountAndFile() {
        const ReceiptTemplate t = ReceiptTemplate::fromText(u"[Title]\nT0=x\n"_s);
        // Without Count the section has no lines although T0 is there, so build gives just the
        // opening and closing bytes.
        QVERIFY(t.titleLines.isEmpty());
        QCOMPARE(t.build(sale()), QByteArray("\x1C\x26\x1C\x2E", 4));
        ReceiptTemplate missing;
        // A layout that cannot be found is reported as false, unlike a missing ini file, which
        // loads as true.
        QVERIFY(!missing.load(u"/nonexistent/xpjlt.piv"_s));
        ReceiptData empty;
        // With no data at all a text field is blank to its width and an amount prints as 0.00;
        // neither falls back to the field's name as an unknown name does.
        QCOMPARE(ReceiptTemplate::expandLine(u"[spmc,4]|[je]"_s, empty, {}), u"    |0.00"_s);
    }

    void gbkLayoutFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"xpjlt.piv"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Gbk::encode(u"[Title]\r\nCount=1\r\nT0=欢迎光临[khmc]\r\n"_s));
        f.close();
        ReceiptTemplate t;
        QVERIFY(t.load(path));
        QCOMPARE(t.titleLines, QStringList{u"欢迎光临[khmc]"_s});
    }
};

QTEST_GUILESS_MAIN(tst_ReceiptTemplate)
#include "tst_ReceiptTemplate.moc"
