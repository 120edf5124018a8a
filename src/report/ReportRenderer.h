#pragma once

#include "report/PreparedReport.h"

#include <QFont>
#include <QList>
#include <QTextOption>

class QPainter;

namespace qimora {

// Draws prepared pages with QPainter: on screen (preview), on a printer or into a PDF.
namespace ReportRenderer {
// A text as it was drawn, in its font (what a PDF's text layer must give back).
struct DrawnText {
    QFont font;
    QString text;
};
// Paints page `index` with its top-left at the painter's origin, `pxPerMm` device pixels per
// millimetre. Items listed in `highlight` get a marker (found text in the preview). `drawn`,
// when given, receives every text drawn, in drawing order.
void paintPage(QPainter &painter, const PreparedReport &report, int index, double pxPerMm,
               const QList<int> &highlight = {}, QList<DrawnText> *drawn = nullptr);
// The font of a text item at a scale (pixel size from points; Chinese family substitutes set).
QFont itemFont(const ReportItem &item, double pxPerMm);
// The layout of a text item's text: its alignment; wrapped at word boundaries (Chinese: between
// any two characters) or anywhere in a long word when the item wraps, else on one line.
QTextOption textOption(const ReportItem &item);
// What a text item draws in its box (millimetres) at a scale: the font and the text, after the
// item's fit (Shrink: a smaller font until the text fits on one line; Elide: the lines the box
// holds, the last ending with "…"; Grow: as it is).
struct FittedText {
    QFont font;
    QString text;
};
FittedText fitText(const ReportItem &item, const QString &text, const QRectF &rectMm,
                   double pxPerMm);
// The symbol a barcode item draws for its data: an EAN-13, EAN-8 or UPC-A item takes the
// symbology that carries the data exactly (BarcodeSymbol::retailType), Code 128 and QR their own.
BarcodeSymbol barcodeSymbol(const ReportItem &item, const QString &data);
// Makes the Windows Chinese font names (宋体, 黑体, ...) fall back to the Noto CJK fonts.
void installFontSubstitutes();
}  // namespace ReportRenderer

}  // namespace qimora
