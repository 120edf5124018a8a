#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qimora {

// What a receipt is printed from: the header of the sale (keys matched without regard to case:
// ID, KHBM, KHMC, ZJE, SS, QK, JF), its goods lines (SPBM, SPMC, BZ, SL, DJ, JE), the signed-in
// operator's code and the time of printing.
struct ReceiptData {
    QVariantMap header;
    QList<QVariantMap> lines;
    QString operatorCode;
    QDateTime now;
    // The goods line the document's grid stands on: the line values of the title lines come
    // from it (an index outside the lines: the first line).
    int currentLine = 0;
};

// The receipt layout PrintFormat/xpjlt.piv: sections Title, Data and Footer, each with Count and
// the lines T0.., D0.., F0.. (a missing Count counts 0, a missing line is empty).
class ReceiptTemplate {
public:
    ReceiptTemplate() = default;

    // Reads the layout (a settings file, UTF-8 or GBK). Returns false when the file is missing or
    // unreadable; the layout is then empty.
    bool load(const QString &path);
    static ReceiptTemplate fromText(const QString &iniText);

    QStringList titleLines;
    QStringList dataLines;
    QStringList footerLines;

    // The bytes sent to the printer: FS & (1C 26), the title lines (line values of the current
    // line), the data lines once per goods line, the footer lines (line values of the first line,
    // which is current again after the goods lines), each line in GBK ending in CR LF, then FS .
    // (1C 2E).
    QByteArray build(const ReceiptData &data) const;

    // One line with its placeholders replaced: "[name]" or "[name,width]" (name matched exactly,
    // case included). Values of goods lines come from `current` (the current line). An unknown name
    // prints as itself; a "[" without a "]" after it, or a "]" before the first "[", ends the
    // replacement and the rest prints unchanged. A replaced value is never expanded again.
    static QString expandLine(const QString &line, const ReceiptData &data,
                              const QVariantMap &current);

    // Pads or cuts text to `width` GBK bytes (0: unchanged): left alignment pads on the right and
    // keeps the left part, right alignment pads on the left and keeps the right part.
    static QString fit(const QString &text, int width, bool alignRight);
};

}  // namespace qimora
