/*
 * Turns one typed or scanned text into a document line, a refusal or a list to pick from. scan()
 * strips a quantity prefix, tries the text as a scale label, then falls back to the ordinary
 * look-up; a single article goes to add(). Several matches change no line and leave the quantity
 * in m_pickQuantity for takePick(), which therefore has to come before the next scan.
 */
#include "documents/framework/CounterScan.h"

#include "documents/framework/GoodsLookup.h"
#include "documents/framework/LineDocument.h"
#include "documents/sales/TillSettings.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The article of a scale label's code: as printed, else without its leading zeros.
std::optional<QVariantMap> scaleArticle(Database &goods, const QString &code) {
    if (std::optional<QVariantMap> article = GoodsLookup::article(goods, code))
        return article;
    QString bare = code;
    // Stops at one character, so "00123" becomes "123" and "000" becomes "0", not an empty code.
    while (bare.size() > 1 && bare.startsWith(u'0'))
        bare.remove(0, 1);
    // Nothing was stripped, so a second look-up would only repeat the first.
    if (bare == code)
        return std::nullopt;
    return GoodsLookup::article(goods, bare);
}

}  // namespace

// The rules are a copy: changed settings take effect only after another tillRules() and
// setRules().
CounterScan::Rules CounterScan::tillRules(const TillSettings &till) {
    Rules r;
    r.quantityPrefix = till.quantityPrefix;
    r.mergeRepeats = till.mergeRepeats;
    r.scaleLabels = till.scaleLabels;
    r.scale = till.scale;
    return r;
}

CounterScan::Result CounterScan::scan(const QString &text) {
    return scan(text, m_doc.goodsDb());
}

CounterScan::Result CounterScan::scan(const QString &typed, Database &goods) {
    Result r;
    QString text = typed.trimmed();
    if (!m_doc.isLoaded() || text.isEmpty())
        return r;
    const auto refused = [&r](const QString &message) {
        r.status = Result::Refused;
        r.outcome = Outcome::failure(message);
        return r;
    };
    double quantity = 1;
    // Drops the quantity of an earlier list that was never picked from, so it can't reach a later
    // pick.
    m_pickQuantity = 1;
    if (m_rules.quantityPrefix) {
        // Takes up to six digits and three decimals: "2.5 × A01" gives 2.5 and "A01". With seven
        // digits before the sign nothing matches, and the whole text is looked up.
        static const QRegularExpression prefix(
            u"^(\\d{1,6}(?:\\.\\d{1,3})?)\\s*[*＊×]\\s*(\\S.*)$"_s);
        const QRegularExpressionMatch m = prefix.match(text);
        if (m.hasMatch()) {
            quantity = m.captured(1).toDouble();
            text = m.captured(2).trimmed();
            if (quantity <= 0)
                return refused(u"数量必须大于0！"_s);
        }
    }
    try {
        bool badCheckDigit = false;
        if (m_rules.scaleLabels) {
            const ScaleBarcode label = ScaleBarcode::parse(text, m_rules.scale);
            if (label.status == ScaleBarcode::Status::Ok) {
                if (const std::optional<QVariantMap> article =
                        scaleArticle(goods, label.articleCode)) {
                    // A 0.5 weight with prefix 2 adds 1.0. For a price label the 1 is a
                    // placeholder, since add() ignores the quantity when an amount is given.
                    if (label.value == ScaleLayout::Value::Weight)
                        add(*article, label.quantity * quantity, std::nullopt);
                    else
                        add(*article, 1, label.amount);
                    r.status = Result::Added;
                    return r;
                }
                // No such article: the text may still be a bar code of the shop's own.
            } else if (label.status == ScaleBarcode::Status::BadCheckDigit) {
                // Only remembered here: the text still goes through quickMatch(), and the flag
                // merely selects the message when that finds nothing.
                badCheckDigit = true;
            }
        }
        const QList<QVariantMap> rows = GoodsLookup::quickMatch(goods, m_doc.kind(), text);
        if (rows.size() == 1) {
            add(rows.first(), quantity, std::nullopt);
            r.status = Result::Added;
        } else if (rows.size() > 1) {
            // For "3*A0" the list gets "A0" to search for, while the 3 waits here.
            m_pickQuantity = quantity;
            r.status = Result::Several;
            r.text = text;
        } else {
            return refused(badCheckDigit ? u"称重条码校验位错误，请重新扫描！"_s
                                         : m_doc.kind().quickNotFoundText);
        }
    } catch (const DbError &e) {
        m_doc.logFailure("快捷选择", e.message());
        r.status = Result::Refused;
        r.outcome = Outcome::failure(u"读取失败！"_s, e.message());
        // Tells a failed read from the other refusals, which leave this empty.
        r.readError = e;
    }
    return r;
}

void CounterScan::add(const QVariantMap &article, double quantity, std::optional<double> amount) {
    RowSetModel *lines = m_doc.lines();
    const QString code = article.value(u"bm"_s).toString();
    const int count = lines->rowCount();
    // Only the last line is compared, so scanning A, B, A makes three lines. The count check must
    // precede the access to count - 1.
    if (m_rules.mergeRepeats && !amount && count > 0 &&
        lines->value(count - 1, u"SPBM"_s).toString().compare(code, Qt::CaseInsensitive) == 0) {
        const int last = count - 1;
        lines->setValue(last, u"SL"_s,
                        LineArithmetic::number(lines->value(last, u"SL"_s)) + quantity);
        m_doc.recomputeLine(last, u"SL"_s);
        m_doc.postLines();
        return;
    }
    const int row = m_doc.newLine();
    m_doc.fillLine(row, article, LineArithmetic::FillSource::QuickSelection);
    if (amount) {
        // A price label: the amount as printed, the quantity it buys at the line's price.
        const double price = LineArithmetic::number(lines->value(row, u"DJ"_s));
        // Without a positive price there is nothing to divide by; the line then gets only the
        // amount.
        if (price > 0) {
            // Rounded to three decimals: 12.50 at a price of 30 gives 0.417.
            lines->setValue(row, u"SL"_s, std::round(*amount / price * 1000) / 1000);
            m_doc.recomputeLine(row, u"SL"_s);
        }
        // Set after the quantity, because 0.417 × 30 is 12.51 and the line has to carry the
        // printed 12.50.
        lines->setValue(row, u"JE"_s, *amount);
        m_doc.recomputeLine(row, u"JE"_s);
    } else if (quantity != 1) {
        lines->setValue(row, u"SL"_s, quantity);
        m_doc.recomputeLine(row, u"SL"_s);
    }
    m_doc.postLines();
}

Outcome CounterScan::takePick(const QString &code) {
    // Read and reset in one step, ahead of the article, so a failed pick uses up the quantity too.
    const double quantity = std::exchange(m_pickQuantity, 1.0);
    const int row = m_doc.newLine();
    const Outcome o = m_doc.setLineArticle(row, code);
    if (!o.ok)
        return o;
    if (quantity != 1) {
        m_doc.lines()->setValue(row, u"SL"_s, quantity);
        m_doc.recomputeLine(row, u"SL"_s);
    }
    m_doc.postLines();
    return o;
}

}  // namespace qimora
