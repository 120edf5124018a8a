// Short spellings and fixed-width padding, without a database.
#include "core/Gbk.h"
#include "core/PadText.h"
#include "core/ShortSpelling.h"

#include <QFile>
#include <QHash>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {
// Makes a character from its two-byte GBK code, high byte first: 0xB0A1 becomes the bytes B0 and
// A1. The length 2 is given explicitly, as the array has no terminating zero.
QString fromCode(quint16 code) {
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    return Gbk::decode(QByteArray(bytes, 2));
}
}  // namespace

// A character's initial is looked for in two stages: fixed GBK code ranges first, then a table
// reached through a function the caller passes in. The tests take the whole spelling, the edges of
// the ranges, the table that ships with the program and, apart from these, the padding.
class tst_TextRoutines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortSpelling_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spelling");
        QTest::newRow("王小明") << u"王小明"_s << u"WXM"_s;
        QTest::newRow("A4纸") << u"A4纸"_s << u"A4Z"_s;
        QTest::newRow("abc keeps its case") << u"abc"_s << u"abc"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks and signs stay") << u"可口 可乐-500ml"_s << u"KK KL-500ml"_s;
        // The first character lies in a fixed range and gives P; the second falls in a gap between
        // the ranges, so its X can come from the table alone.
        QTest::newRow("训 from the table") << u"培训"_s << u"PX"_s;
        // A row with an empty letter has the same effect as no row: the character adds nothing,
        // and no placeholder is put in.
        QTest::newRow("no row: left out") << u"培鍙"_s << u"P"_s;
        QTest::newRow("full-width sign: no row") << u"（大）"_s << u"D"_s;
        QTest::newRow("not GBK: from the table") << u"€😀果"_s << u"EG"_s;
        // The literal operator takes the length from the array, so the NUL really is inside the
        // text and does not end it after the a.
        QTest::newRow("NUL left out") << QString(u"a\0b"_s) << u"ab"_s;
    }
    void shortSpelling() {
        QFETCH(QString, text);
        QFETCH(QString, spelling);
        // A stand-in for BM_JP: 训 and the euro sign have rows, 鍙 has an empty one.
        const QHash<QString, QString> table{{u"训"_s, u"X"_s}, {u"€"_s, u"E"_s}, {u"鍙"_s, {}}};
        // The look-up notes each character it is asked for, so the test can check afterwards when
        // the table was used. A character without a row yields an empty text.
        QStringList asked;
        const auto lookup = [&](const QString &c) {
            asked << c;
            return table.value(c);
        };
        QCOMPARE(ShortSpelling(text, lookup), spelling);
        // The table is asked only for what the ranges do not cover.
        for (const QString &c : asked)
            QVERIFY2(!u"王小明纸培大可乐果"_s.contains(c), qPrintable(c));
    }

    void rangeBoundaries_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("letter");
        QTest::newRow("first A") << 0xB0A1 << u"A"_s;
        QTest::newRow("last A") << 0xB0C4 << u"A"_s;
        QTest::newRow("first B") << 0xB0C5 << u"B"_s;
        QTest::newRow("last X") << 0xD188 << u"X"_s;
        // From 0xD189 to 0xD1B8 no letter is given: 0xD188 is still X and 0xD1B9 is already Y.
        // Both ends of the gap are tested, because a range one code too long would give a wrong
        // letter without any error.
        QTest::newRow("gap start") << 0xD189 << QString();
        QTest::newRow("训 in the gap") << 0xD1B5 << QString();
        QTest::newRow("gap end") << 0xD1B8 << QString();
        QTest::newRow("first Y") << 0xD1B9 << u"Y"_s;
        QTest::newRow("last Z") << 0xD7F9 << u"Z"_s;
        QTest::newRow("level two") << 0xD8A1 << QString();
        QTest::newRow("symbols") << 0xA1A1 << QString();
    }
    void rangeBoundaries() {
        QFETCH(int, code);
        QFETCH(QString, letter);
        // A null character means no letter and is turned into an empty text for the comparison.
        // The next check sends the same code through decoding and PinyinInitial, so both ways in
        // must agree.
        const QChar c = rangeInitial(quint16(code));
        QCOMPARE(c.isNull() ? QString() : QString(c), letter);
        QCOMPARE(PinyinInitial(fromCode(quint16(code))), letter);
    }

    void shippedInitialTableIsTheDerivedOne() {
        QFile file(u":/bm_jp.txt"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray derived;
        // The whole file is compared byte by byte, so the order of the rows counts as well as
        // their content: character, tab, letter and line feed in UTF-8.
        for (const auto &[character, letter] : deriveInitialTable())
            derived += (character + u'\t' + letter + u'\n').toUtf8();
        // When this fails, regenerate the file: bench_foundation --write-initials
        // resources/bm_jp.txt
        QVERIFY(derived == file.readAll());
        // Two empty tables would be equal too; one known row shows that something was derived.
        QVERIFY(derived.contains("训\tX\n"));
    }

    void padText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("padded");
        QTest::newRow("right") << u"12"_s << 5 << u"R"_s << u"   12"_s;
        QTest::newRow("left") << u"12"_s << 5 << u"L"_s << u"12   "_s;
        QTest::newRow("left cut") << u"12"_s << 1 << u"L"_s << u"1"_s;
        // The side is empty here, and the result is the same as for R: whatever is not L keeps the
        // right end.
        QTest::newRow("right cut") << u"12"_s << 1 << u""_s << u"2"_s;
        QTest::newRow("width 0") << u"12"_s << 0 << u"L"_s << u"12"_s;
        // A negative width gives an empty text, whereas width 0 above leaves the text alone.
        QTest::newRow("negative width") << u"12"_s << -3 << u"L"_s << QString();
        QTest::newRow("exact") << u"12"_s << 2 << u"L"_s << u"12"_s;
        QTest::newRow("Chinese counts two") << u"可乐"_s << 6 << u"L"_s << u"可乐  "_s;
        QTest::newRow("Chinese right") << u"可乐"_s << 6 << u"R"_s << u"  可乐"_s;
        QTest::newRow("half a character, left") << u"可乐"_s << 3 << u"L"_s << u"可 "_s;
        QTest::newRow("half a character, right") << u"可乐"_s << 3 << u"R"_s << u" 乐"_s;
        // A takes one byte and the first Chinese character two; the fourth byte would be half of
        // the next character and becomes a blank.
        QTest::newRow("mixed") << u"A可乐B"_s << 4 << u"L"_s << u"A可 "_s;
        QTest::newRow("lower-case side is not L") << u"12"_s << 4 << u"l"_s << u"  12"_s;
    }
    void padText() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, side);
        QFETCH(QString, padded);
        const QString result = PadText(text, width, side);
        QCOMPARE(result, padded);
        // The exact width is promised for positive widths alone: 0 leaves the text at its own
        // width, and a negative width empties it.
        if (width > 0)
            QCOMPARE(Gbk::width(result), width);
    }
};

QTEST_GUILESS_MAIN(tst_TextRoutines)
#include "tst_TextRoutines.moc"
