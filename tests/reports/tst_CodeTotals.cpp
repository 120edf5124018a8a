#include "reports/CodeTotals.h"

#include <QtTest>

#include <map>
#include <random>

using namespace qimora;

// Sums per code over many lines in no order: the same as a plain map, whatever the length of the
// codes and however often the table grows; take() hands a code's sums over once.
class tst_CodeTotals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sumsAsAPlainMapDoes() {
        std::mt19937 random(7);
        std::vector<std::string> codes;
        for (int i = 0; i < 3000; ++i) {
            std::string code = "SP" + std::to_string(i);
            if (i % 7 == 0)  // longer than what an entry holds itself
                code += std::string(45, char('a' + i % 26));
            codes.push_back(code);
        }
        codes.push_back({});  // an empty code is a code too
        CodeTotals totals;
        std::map<std::string, std::pair<double, double>> expected;
        for (int line = 0; line < 50000; ++line) {
            const std::string &code = codes[random() % codes.size()];
            const double quantity = double(random() % 5) - 1;
            const double amount = double(random() % 1000) / 4;
            totals.add(code, quantity, amount);
            expected[code].first += quantity;
            expected[code].second += amount;
        }
        std::map<std::string, std::pair<double, double>> summed;
        for (const CodeTotals::Total &t : totals.totals())
            QVERIFY(summed.emplace(std::string(t.code), std::pair{t.quantity, t.amount}).second);
        QCOMPARE(summed.size(), expected.size());
        QVERIFY(summed == expected);

        const std::string &some = codes[14];
        const CodeTotals::Total taken = totals.take(some);
        QCOMPARE(taken.amount, expected[some].second);
        QCOMPARE(totals.take(some).amount, 0.0);
        QCOMPARE(totals.take("not added").quantity, 0.0);
        totals.add(some, 1, 2);  // added again after the take
        QCOMPARE(totals.take(some).amount, 2.0);

        // Taken a batch at a time, with codes never added and a code twice: each code's sums
        // once, at its own place in the batch.
        expected.erase(some);
        std::vector<std::string_view> batch{"not added", codes[1], codes[7], codes[1], {}};
        for (int i = 20; i < 120; ++i)
            batch.push_back(codes[size_t(i)]);
        const std::vector<CodeTotals::Total> batchTaken = totals.take(batch);
        QCOMPARE(batchTaken.size(), batch.size());
        std::map<std::string, int> seen;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            QCOMPARE(batchTaken[i].code, batch[i]);
            const auto it = expected.find(std::string(batch[i]));
            const bool first = seen[std::string(batch[i])]++ == 0;
            const double amount = it != expected.end() && first ? it->second.second : 0.0;
            QCOMPARE(batchTaken[i].amount, amount);
        }
        QCOMPARE(totals.take(codes[7]).amount, 0.0);
        QCOMPARE(totals.take(codes[200]).amount, expected[codes[200]].second);
    }
};

QTEST_APPLESS_MAIN(tst_CodeTotals)
#include "tst_CodeTotals.moc"
