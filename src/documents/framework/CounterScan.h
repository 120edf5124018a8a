#pragma once

#include "core/Outcome.h"
#include "data/Database.h"
#include "documents/sales/ScaleBarcode.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace qimora {

class LineDocument;
struct TillSettings;

// What a text typed or scanned into the quick selection adds to a line document: the one rule
// of every goods window and of the counter, online and offline.
//
//  - The till's quantity prefix: "3*6901234567892" (also ＊ or ×, spaces around it) is one line
//    of 3; a quantity of 0 is refused with "数量必须大于0！".
//  - Scale labels (ScaleBarcode): an article found under the label's code (as printed, else
//    without its leading zeros) takes the weight as its quantity (times the prefix) or the
//    printed amount; a label of no such article is looked up as a bar code like any other, and
//    one whose check digit is wrong then says "称重条码校验位错误，请重新扫描！" when nothing
//    else matches.
//  - The look-up is GoodsLookup::quickMatch: an article's code or bar code first, by key, then
//    the search. One article becomes a line; several are for the match list, whose pick
//    (takePick) then takes the quantity typed before the text; none is the kind's
//    quickNotFoundText.
//  - Repeated scans (the till's switch): the article of the last line scanned again adds its
//    quantity to that line (a price label always makes a line of its own).
//  - A failed read says "读取失败！" with the reason and changes no line.
// The articles are read from the document's database, or from another one with the same tables
// (the offline till's local copy); the lines and totals are the document's.
class CounterScan {
public:
    struct Rules {
        bool quantityPrefix = false;
        bool mergeRepeats = false;
        bool scaleLabels = false;
        ScaleLayout scale;
    };
    // The rules of the till's settings (the counter); the other goods windows use none.
    static Rules tillRules(const TillSettings &till);

    struct Result {
        enum Status {
            Nothing,  // no text, or no document loaded
            Added,    // a line was added or the last one took the quantity
            Several,  // for the match list (text: what it searches for)
            Refused   // see outcome; readError when the database could not be read
        } status = Nothing;
        Outcome outcome;
        QString text;
        std::optional<DbError> readError;
    };

    explicit CounterScan(LineDocument &doc) : m_doc(doc) {}

    const Rules &rules() const { return m_rules; }
    void setRules(const Rules &rules) { m_rules = rules; }

    // Scans text into the document, the articles read from its goods source (goodsDb()).
    Result scan(const QString &text);
    // The same with the articles read from goods.
    Result scan(const QString &text, Database &goods);
    // The article the match list of the last scan offered and the operator chose: a new line
    // with the quantity typed before the text (the next pick is of 1 again).
    Outcome takePick(const QString &code);

private:
    void add(const QVariantMap &article, double quantity, std::optional<double> amount);

    LineDocument &m_doc;
    Rules m_rules;
    double m_pickQuantity = 1;
};

}  // namespace qimora
