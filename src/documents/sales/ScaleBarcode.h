#pragma once

#include <QString>
#include <QStringList>

namespace qimora {

// The EAN-13 labels a shop scale prints: a flag, the article's code on the scale, a value (the
// weight in grams or the price in fen) and the EAN check digit. The common layout is 2+5+5: flag
// "20" to "29", five digits of article code, five digits of value.
struct ScaleLayout {
    enum class Value { Weight, Price };

    QStringList flags = parseFlags(QStringLiteral("20-29"));
    int flagLength = 2;
    int codeLength = 5;
    int valueLength = 5;
    Value value = Value::Weight;

    // Flag, code and value fill the twelve digits before the check digit; each is at least 1.
    bool isValid() const;

    // Flags as a setting: "20-29", or a list "20,21,28", or both ("20-23,28").
    static QStringList parseFlags(const QString &text);
    static QString flagsText(const QStringList &flags);
};

// A bar code read against a scale layout.
struct ScaleBarcode {
    enum class Status {
        NotScale,       // not 13 digits, or the flag is not one of the layout's
        BadCheckDigit,  // a scale label whose check digit does not match
        Ok,
    };
    Status status = Status::NotScale;
    QString articleCode;  // the code digits as printed (leading zeros kept)
    double quantity = 0;  // kg, for a weight label
    double amount = 0;    // yuan, for a price label
    ScaleLayout::Value value = ScaleLayout::Value::Weight;

    static ScaleBarcode parse(const QString &text, const ScaleLayout &layout);
    // The EAN-13 check digit of the first twelve digits.
    static int checkDigit(QStringView twelveDigits);
};

}  // namespace qimora
