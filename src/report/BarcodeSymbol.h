#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace qimora {

// A bar code as zint lays it out: bars (or QR modules) and the human-readable text, in units of
// the module width (X), with the quiet zones the symbology requires.
struct BarcodeSymbol {
    enum Type { Ean13, Ean8, UpcA, Code128, Qr };
    struct Text {
        QPointF position;  // baseline point; halign says which point of the text it is
        double size = 0;   // font size, in modules
        int halign = 0;    // 0 centre, 1 left, 2 right
        QString text;
    };

    Type type = Code128;
    QList<QRectF> bars;
    QList<Text> texts;
    QSizeF size;    // the whole symbol, quiet zones and text included
    QString error;  // why the data could not be encoded (then nothing else is set)
    // Module pattern of the first row ('1' bar, '0' space), without the quiet zones.
    QString modules;

    bool isValid() const { return error.isEmpty() && !bars.isEmpty(); }

    // EAN-13 takes 12 digits (the check digit is added) or 13 (it must match); EAN-8 7 or 8;
    // UPC-A 11 or 12; Code 128 any Latin-1 text (runs of digits in code set C); QR any text
    // (UTF-8). showText: the digits under the bars (not for QR).
    static BarcodeSymbol encode(Type type, const QString &data, bool showText = true);
    // The symbology that carries an article's bar code exactly as it is: 12 digits UPC-A, 13
    // EAN-13, 8 EAN-8 (each only with its right check digit), anything else Code 128. No check
    // digit is ever added, so the till scans back the very code the article has.
    static Type retailType(const QString &code);
    // "EAN13", "EAN8", "UPCA", "Code128", "QR".
    static QString typeName(Type type);
    static Type typeFromName(const QString &name, bool *ok = nullptr);

    // Draws the symbol into `target`: linear codes fill it (bars stretched to its height, the
    // module width from its width), QR keeps square modules and is centred. `fontFamily` for the
    // text.
    void paint(QPainter &painter, const QRectF &target, const QString &fontFamily) const;
};

}  // namespace qimora
