// Randomised input for the receipt placeholder expansion, the expression evaluator and the
// template reader. Run once under AddressSanitizer (-DQIMORA_SANITIZE=ON); QIMORA_FUZZ_ROUNDS and
// QIMORA_FUZZ_SEED change the amount and the seed.
#include "core/ReceiptTemplate.h"
#include "report/ReportEngine.h"
#include "report/ReportExpression.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// An unset variable, text that is not a number, zero and negative values all fall back to the
// default, so a loop bounded by this never gets a negative count.
int rounds(int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QIMORA_FUZZ_ROUNDS", &ok);
    return ok && n > 0 ? n : fallback;
}

// Called at the start of each test, so a test's sequence does not depend on which other tests ran
// before it. The ok flag decides, not the value, so a seed of 0 is honoured; a negative seed wraps
// to its unsigned equivalent.
QRandomGenerator generator() {
    bool ok = false;
    const quint32 seed = quint32(qEnvironmentVariableIntValue("QIMORA_FUZZ_SEED", &ok));
    return QRandomGenerator(ok ? seed : 20240506u);
}

// A text made of pieces that matter to the parsers.
QString randomText(QRandomGenerator &g, int maxPieces) {
    // The pool mixes syntax characters, field and function names, and awkward text: a number too
    // large for 32 bits, a character outside the basic plane, half of a surrogate pair and a
    // control character.
    static const QStringList pieces = {u"["_s,           u"]"_s,
                                       u","_s,           u" "_s,
                                       u"spmc"_s,        u"sl"_s,
                                       u"je"_s,          u"dj"_s,
                                       u"id"_s,          u"khmc"_s,
                                       u"QK"_s,          u"zje"_s,
                                       u"now"_s,         u"JF"_s,
                                       u"bz"_s,          u"-3"_s,
                                       u"99999999999"_s, u"10"_s,
                                       u"0"_s,           u"可乐"_s,
                                       u"\U0001F600"_s,  QString(QChar(0xD800)),
                                       u"\x01"_s,        u"\""_s,
                                       u"."_s,           u"SUM("_s,
                                       u")"_s,           u"PAGE#"_s,
                                       u"TOTALPAGES"_s,  u"COUNT"_s,
                                       u"BM_GSXX"_s,     u"DATE"_s,
                                       u"SPMC"_s,        u"JE"_s,
                                       u"\n"_s,          u"\t"_s};
    QString s;
    // The upper bound of bounded() is exclusive, hence the + 1: with maxPieces 12 the text has 0
    // to 12 pieces, so empty text is tried too.
    const int n = int(g.bounded(maxPieces + 1));
    for (int i = 0; i < n; ++i)
        s += pieces[int(g.bounded(int(pieces.size())))];
    return s;
}

ReceiptData sale() {
    ReceiptData d;
    // The KHMC value contains a placeholder for its own field, so an expansion that scanned its
    // own output again would meet the same name once more. 1e300 makes for a very long number when
    // written out in full.
    d.header = {{u"ID"_s, u"2024"_s}, {u"KHMC"_s, u"[khmc]张三"_s}, {u"ZJE"_s, 1e300}};
    // The first line holds brackets inside a value, a negative zero and an amount that is not a
    // number; the second has no fields, so every lookup in it misses.
    d.lines = {{{u"SPMC"_s, u"可乐]["_s}, {u"SL"_s, -0.0}, {u"JE"_s, u"abc"_s}}, {}};
    // A fixed time keeps the result of a given seed independent of the day the test runs.
    d.now = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    return d;
}

}  // namespace

class tst_ReportFuzz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiptPlaceholders() {
        QRandomGenerator g = generator();
        const ReceiptData d = sale();
        for (int i = 0; i < rounds(20000); ++i) {
            const QString line = randomText(g, 12);
            // Odd and even rounds alternate between the filled line and the empty one.
            const QString out = ReceiptTemplate::expandLine(line, d, d.lines[i % 2]);
            // Text without an opening bracket has to come back unchanged. For other input no
            // expected result is known, so the call only has to return normally.
            if (!line.contains(u'['))
                QCOMPARE(out, line);
        }
    }

    void receiptLayouts() {
        QRandomGenerator g = generator();
        const ReceiptData d = sale();
        // A layout costs more than a single line, so 20000 rounds become 400 layouts; a round
        // count below 50 gives none.
        for (int i = 0; i < rounds(20000) / 50; ++i) {
            QString ini;
            for (const QString &section : {u"Title"_s, u"Data"_s, u"Footer"_s}) {
                ini += u'[' + section + u"]\n"_s;
                // Count runs from -5 to 1999 while just five numbered entries follow, so the
                // reader meets negative counts and counts far beyond the keys present.
                ini += u"Count="_s + QString::number(int(g.bounded(-5, 2000))) + u'\n';
                // Keys are the section's first letter and an index, such as T0 to T4 for Title.
                // The random value may contain a line break, which splits the entry and leaves a
                // stray line behind.
                for (int k = 0; k < 5; ++k)
                    ini += section.left(1) + QString::number(k) + u'=' + randomText(g, 8) + u'\n';
                // In about one section of four, loose text follows without a line break of its
                // own, so the next section header can end up in the middle of a line.
                if (g.bounded(4) == 0)
                    ini += randomText(g, 6);
            }
            const ReceiptTemplate t = ReceiptTemplate::fromText(ini);
            const QByteArray bytes = t.build(d);
            // However damaged the layout, the output must keep its opening and closing byte pairs.
            QVERIFY(bytes.startsWith("\x1C\x26") && bytes.endsWith("\x1C\x2E"));
        }
    }

    void expressions() {
        QRandomGenerator g = generator();
        ReportData data;
        // Row 0 is complete; row 1 lacks SPMC and has text in JE, so sums and lookups meet both a
        // missing and a non-numeric value.
        data.setMasterRows({{{u"SPMC"_s, u"可乐"_s}, {u"JE"_s, 1.5}}, {{u"JE"_s, u"x"_s}}});
        data.setDataset(u"BM_GSXX"_s, {{u"GSMC"_s, u"店"_s}});
        // Built once after the data is filled and shared by all rounds. The scope below holds
        // plain pointers to both objects, so they have to outlive each evaluation.
        ReportAggregates agg(data);
        for (int i = 0; i < rounds(20000); ++i) {
            ExpressionScope scope;
            scope.data = &data;
            scope.aggregates = &agg;
            // With two master rows the valid indexes are 0 and 1; the range -1 to 2 adds one step
            // outside at either end.
            scope.row = int(g.bounded(-1, 3));
            scope.inData = g.bounded(2) == 0;
            // first is drawn from -2 to 2 and last from -2 to 4, independently, so a range can be
            // reversed, as in first 2 and last -1, or reach past the rows.
            scope.first = int(g.bounded(-2, 3));
            scope.last = int(g.bounded(-2, 5));
            scope.format = g.bounded(3) == 0 ? u"#,##0.00"_s : QString();
            const QString text = randomText(g, 10);
            const QString out = ReportExpression::evaluate(text, scope);
            if (!text.contains(u'['))
                QCOMPARE(out, text);
        }
    }

    void templateReader() {
        QFile f(u":/PrintFormat/xsd.frf"_s);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Starting from a working template keeps many mutated documents close to valid, so some
        // get past the parser and reach the engine.
        const QByteArray valid = f.readAll();
        QRandomGenerator g = generator();
        // Inserted whole, these can change structure or types in ways single random bytes rarely
        // do: brackets, extreme numbers, known keys and expressions.
        static const QList<QByteArray> tokens = {"{",
                                                 "}",
                                                 "[",
                                                 "]",
                                                 ",",
                                                 ":",
                                                 "\"",
                                                 "null",
                                                 "true",
                                                 "-1e308",
                                                 "1e308",
                                                 "0",
                                                 "\"kind\"",
                                                 "\"MasterData\"",
                                                 "\"items\"",
                                                 "\"height\"",
                                                 "\"x\"",
                                                 "\"w\"",
                                                 "\"Barcode\"",
                                                 "\"Picture\"",
                                                 "\"picture\"",
                                                 "\"////\"",
                                                 "\"paper\"",
                                                 "\"Custom\"",
                                                 "\"width\"",
                                                 "\"margins\"",
                                                 "-99999",
                                                 "\"[SUM(SL)]\"",
                                                 "\"[TOTALPAGES]\""};
        int parsed = 0;
        ReportData data;
        data.setMasterRows({{{u"SPMC"_s, u"可乐"_s}, {u"SL"_s, 2}}, {{u"SL"_s, 3}}});
        for (int i = 0; i < rounds(20000) / 10; ++i) {
            QByteArray doc = valid;
            const int edits = 1 + int(g.bounded(6));
            // Truncating at position 0 or removing bytes can empty the document; the loop then
            // stops, because picking a position and writing to it need at least one byte.
            for (int e = 0; e < edits && !doc.isEmpty(); ++e) {
                const qsizetype at = qsizetype(g.bounded(int(doc.size())));
                switch (g.bounded(4)) {
                    case 0:
                        doc[at] = char(g.bounded(256));
                        break;
                    case 1:
                        doc.truncate(at);
                        break;
                    case 2:
                        doc.insert(at, tokens[int(g.bounded(int(tokens.size())))]);
                        break;
                    default:
                        // Removes 0 to 39 bytes; a length reaching past the end just cuts to the
                        // end.
                        doc.remove(at, qsizetype(g.bounded(40)));
                        break;
                }
            }
            ReportTemplate t;
            QString error;
            if (!ReportTemplate::fromJson(doc, &t, &error)) {
                // A rejected document must come with a reason, and it does not count as parsed.
                QVERIFY(!error.isEmpty());
                continue;
            }
            ++parsed;
            // A new engine each round keeps one template's state from leaking into the next.
            ReportEngine engine;
            engine.setTemplate(t);
            engine.data() = data;
            const PreparedReport &r = engine.prepare();
            QVERIFY(r.pageCount() >= 1);
            // The upper limit catches page breaking that runs away, for instance after an edit
            // changed a height or a margin.
            QVERIFY(r.pageCount() < 100000);
        }
        // Shows how many documents got as far as the engine; a very low number means the run
        // mostly exercised rejection.
        qInfo() << "templates that still parsed:" << parsed;
    }
};

QTEST_MAIN(tst_ReportFuzz)
#include "tst_ReportFuzz.moc"
