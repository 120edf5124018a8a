#pragma once

#include "data/RowSetColumn.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <limits>
#include <vector>

namespace qimora {

// The values of one column of a row set for every slot (a row's place in the stores), held in
// the column's kind: numbers as hundredths (or doubles where a value needs it), dates as day
// numbers, flags as bytes and texts end to end in one buffer (Latin-1 ones a byte a character,
// repeated ones shared), so a list of articles takes about two hundred bytes a row. Only the
// vectors of the column's kind are used. The readers of a query write into the vectors
// directly; everything else goes through value() and setValue().
struct ColumnStore {
    struct TextRef {
        quint32 offset = 0;  // first byte in chars
        quint32 length = 0;  // characters, with kWideText when UTF-16; 0: null (so is "")
    };
    static constexpr quint32 kWideText = 0x80000000u;
    static constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();
    static constexpr qint32 kNoHundredths = std::numeric_limits<qint32>::min();
    static constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

    explicit ColumnStore(RowSetColumn::Kind k = RowSetColumn::Text) : kind(k) {}

    RowSetColumn::Kind kind;
    // Numbers: as hundredths while every value is a whole number of them within range (the
    // prices and amounts of a shop), else as doubles from the first value that is not.
    std::vector<qint32> hundredths;  // kNoHundredths: null
    std::vector<double> numbers;     // NaN: null; used once `exact` is set
    bool exact = false;
    std::vector<qint32> days;  // Julian day; kNoDay: null
    std::vector<qint8> flags;  // -1: null
    std::vector<TextRef> texts;
    // The texts end to end: one byte a character where every character is Latin-1, else
    // UTF-16 at an even offset. Equal texts of recent rows share their bytes.
    QByteArray chars;
    std::vector<TextRef> recent;  // a small table of recent texts by hash
    quint32 lookups = 0;
    quint32 shared = 0;

    // Holds this many slots of its kind; new ones are null.
    void resize(quint32 capacity);
    // Makes room for this many slots without holding them (the rows a query will bring).
    void reserve(quint32 capacity);
    void shrink();
    // Gives back the text buffer's room beyond its texts where that is more than an eighth.
    void shrinkText();

    // The value of a slot: double, QDate, bool, QString or null.
    QVariant value(quint32 slot) const;
    // value has been converted to the column's kind already.
    void setValue(quint32 slot, const QVariant &value);

    double number(quint32 slot) const;
    void setNumber(quint32 slot, double value);  // NaN: null
    QString text(TextRef t) const;
    void appendText(QString &to, TextRef t) const;
    // A text of `slot`: copied into chars, or shared with an equal one.
    void setText(quint32 slot, QStringView text);
    // The text written to chars from byte `at` (length as in TextRef) becomes the slot's,
    // unless an equal text of a recent row lends its bytes.
    void keepText(quint32 slot, qsizetype at, quint32 length);
};

}  // namespace qimora
