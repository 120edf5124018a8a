/*
 * Fills a goods line from its article and keeps the dependent figures in step when one of them
 * changes. fillFromArticle() writes the starting values, and apply() starts a Chain at the edited
 * column. In a Chain, storing a value fires the rule of its column, so a change runs on until no
 * rule answers. Line columns are looked up in upper case exactly, article fields in any case.
 */
#include "core/LineArithmetic.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora::LineArithmetic {

// nearbyint() follows the current rounding mode, by default ties to even: 0.125 becomes 12.5, then
// 12, then 0.12, while 0.375 becomes 0.38.
double round2(double x) {
    return std::nearbyint(x * 100.0) / 100.0;
}

double round4(double x) {
    return std::nearbyint(x * 10000.0) / 10000.0;
}

double roundWhole(double x) {
    return std::nearbyint(x);
}

double footerTotal(double sum) {
    // Rounds through decimal text instead of scaling, so no multiplication by 100 adds an error of
    // its own.
    return QString::number(sum, 'f', 2).toDouble();
}

// Null, missing and unreadable values count as 0, so the formulas below need no checks.
double number(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : 0.0;
}

QString priceColumn(int level) {
    // Levels outside 1 to 5 use lsj, and so does the -1 that levelOfPriceType() returns for an
    // unknown text.
    if (level <= 0 || level > 5)
        return u"lsj"_s;
    return u"sj"_s + QString::number(level);
}

int levelOfPriceType(const QString &jg) {
    static const QStringList types = {u"原价"_s,   u"售价一"_s, u"售价二"_s,
                                      u"售价三"_s, u"售价四"_s, u"售价五"_s};
    // The position in the list is the level: 原价 is 0 and 售价五 is 5.
    return int(types.indexOf(jg));
}

namespace {

QVariant field(const QVariantMap &row, const QString &name) {
    auto it = row.constFind(name);
    if (it != row.constEnd())
        return it.value();
    // Reached only when the exact spelling is absent.
    for (it = row.constBegin(); it != row.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

double num(const QVariantMap &line, const QString &column) {
    return number(line.value(column));
}

class Chain {
public:
    Chain(LineRule rule, QVariantMap &line) : m_rule(rule), m_line(line) {}

    // Stores before firing, because the rules read their operands back from the line. A column set
    // twice is listed twice in assigned().
    void set(const QString &column, double value) {
        m_line.insert(column, value);
        m_set << column;
        fire(column);
    }

    void fire(const QString &c) {
        switch (m_rule) {
            case LineRule::Sales:
            case LineRule::SalesReturn:
                if (c == u"SL" || c == u"ZK") {
                    // With ZQDJ 10, ZK 0.85, SL 3 and JJ 6, DJ becomes 8.5, JE 25.5 and ML 25.5 -
                    // 18 = 7.5. A DJ typed earlier is replaced, since it is computed from ZQDJ and
                    // ZK again.
                    const double dj = round2(num(m_line, u"ZQDJ"_s) * num(m_line, u"ZK"_s));
                    set(u"DJ"_s, dj);
                    set(u"JE"_s, num(m_line, u"SL"_s) * dj);
                    set(u"ML"_s,
                        num(m_line, u"JE"_s) - num(m_line, u"JJ"_s) * num(m_line, u"SL"_s));
                } else if (c == u"DJ") {
                    set(u"JE"_s, num(m_line, u"DJ"_s) * num(m_line, u"SL"_s));
                    // Setting JE has already fired its own rule and written ML as JE - JJ x SL.
                    // The return's formula is written last and stands; the two can differ in the
                    // last binary digits.
                    if (m_rule == LineRule::SalesReturn)
                        set(u"ML"_s,
                            (num(m_line, u"DJ"_s) - num(m_line, u"JJ"_s)) * num(m_line, u"SL"_s));
                    else
                        set(u"ML"_s,
                            num(m_line, u"JE"_s) - num(m_line, u"JJ"_s) * num(m_line, u"SL"_s));
                } else if (c == u"JE") {
                    set(u"ML"_s,
                        num(m_line, u"JE"_s) - num(m_line, u"JJ"_s) * num(m_line, u"SL"_s));
                }
                break;
            case LineRule::Receipt:
                if (c == u"SL" || c == u"DJ")
                    set(u"JE"_s, num(m_line, u"SL"_s) * num(m_line, u"DJ"_s));
                break;
            case LineRule::PurchaseReturn:
                // The price is rounded, not the product: DJ 2.5 and SL 3 give 2 x 3 = 6, and DJ
                // itself keeps 2.5.
                if (c == u"SL" || c == u"DJ")
                    set(u"JE"_s, roundWhole(num(m_line, u"DJ"_s)) * num(m_line, u"SL"_s));
                break;
            case LineRule::StockTake:
                // Differences are counted less book, so XSL 8 against SL 10 gives -2. No rule
                // listens to them, and the chain ends here.
                if (c == u"XSL")
                    set(u"YKSL"_s, num(m_line, u"XSL"_s) - num(m_line, u"SL"_s));
                else if (c == u"XJE")
                    set(u"YKJE"_s, num(m_line, u"XJE"_s) - num(m_line, u"JE"_s));
                break;
            case LineRule::None:
                break;
        }
    }

    QStringList assigned() const { return m_set; }

private:
    LineRule m_rule;
    QVariantMap &m_line;
    QStringList m_set;
};

void copyDescriptive(const QVariantMap &article, QVariantMap &line) {
    line.insert(u"TXM"_s, field(article, u"txm"_s));
    line.insert(u"XH"_s, field(article, u"xh"_s));
    line.insert(u"DW"_s, field(article, u"dw"_s));
    line.insert(u"SCCJ"_s, field(article, u"sccj"_s));
}

}  // namespace

void fillFromArticle(LineRule rule, const QVariantMap &article, const LineContext &context,
                     FillSource source, QVariantMap &line) {
    line.insert(u"ID"_s, context.documentId);
    line.insert(u"SPMC"_s, field(article, u"mc"_s));
    switch (rule) {
        case LineRule::Sales:
        case LineRule::SalesReturn: {
            const double cbjj = number(field(article, u"cbjj"_s));
            double cost = cbjj;
            // Only a sale entered by code falls back to jj when cbjj is zero or missing; the other
            // cases keep a cost of 0.
            if (rule == LineRule::Sales && source == FillSource::CodeEntry && cbjj == 0.0)
                cost = number(field(article, u"jj"_s));
            line.insert(u"JJ"_s, cost);
            line.insert(u"ZQDJ"_s, number(field(article, priceColumn(context.priceLevel))));
            copyDescriptive(article, line);
            line.insert(u"SL"_s, 1.0);
            line.insert(u"ZK"_s, context.customerDiscount);
            // Written without a Chain, as SL is 1 and JE equals DJ: ZQDJ 12.5 at discount 0.9
            // gives 11.25, and with cost 8 ML is 3.25.
            const double dj = round2(num(line, u"ZQDJ"_s) * context.customerDiscount);
            line.insert(u"DJ"_s, dj);
            line.insert(u"JE"_s, dj);
            line.insert(u"JJ"_s, cost);
            line.insert(u"ML"_s, (dj - cost) * 1.0);
            break;
        }
        case LineRule::Receipt:
        case LineRule::PurchaseReturn: {
            const double jj = number(field(article, u"jj"_s));
            line.insert(u"DJ"_s, jj);
            line.insert(u"JE"_s, jj);
            copyDescriptive(article, line);
            Chain chain(rule, line);
            // Setting SL fires the rule and replaces the JE stored above, so DJ must already be in
            // the line. For a purchase return with jj 2.5, JE ends as 2.
            chain.set(u"SL"_s, 1.0);
            break;
        }
        case LineRule::StockTake: {
            copyDescriptive(article, line);
            const double kcsl = number(field(article, u"kcsl"_s));
            const double kcje = number(field(article, u"kcje"_s));
            // The counted figures start equal to the book figures, which makes both differences 0.
            line.insert(u"SL"_s, kcsl);
            line.insert(u"XSL"_s, kcsl);
            line.insert(u"YKSL"_s, 0.0);
            line.insert(u"JE"_s, kcje);
            line.insert(u"XJE"_s, kcje);
            line.insert(u"YKJE"_s, 0.0);
            break;
        }
        case LineRule::None:
            copyDescriptive(article, line);
            break;
    }
}

QStringList apply(LineRule rule, const QString &changed, QVariantMap &line) {
    Chain chain(rule, line);
    // The new value must already be in the line. Firing without setting keeps the edited column
    // out of the returned list, which holds only what followed from it.
    chain.fire(changed.toUpper());
    return chain.assigned();
}

double openAmount(double zje, const std::optional<double> &paid) {
    // With nothing known as paid the whole zje is open. Overpayment gives 0, as with zje 100 and
    // 120 paid, and so does a negative zje.
    const double d = paid ? zje - *paid : zje;
    return d < 0 ? 0.0 : d;
}

}  // namespace qimora::LineArithmetic
