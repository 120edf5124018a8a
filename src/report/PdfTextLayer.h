#pragma once

#include "report/ReportRenderer.h"

#include <QByteArray>
#include <QList>
#include <QRawFont>
#include <QString>

namespace qimora {

// The text layer of the PDF files Qt writes. Qt builds each font's ToUnicode map by asking the
// font for every code point of the BMP from 0 up and keeping the first one that reaches a glyph.
// The CJK fonts share one glyph between several code points (金 U+91D1 and the Kangxi radical
// U+2FA6, 户 U+6237 and 戶 U+6236, 胶 and U+3B35), and the first is often not the one printed, so
// a saved receipt reads back "⾦额" and a search for "金额" finds nothing; a glyph reached only
// from outside the BMP (𠮷) gets no entry at all and drops out of the text.
namespace PdfTextLayer {

// What was drawn in one font: the font, its PostScript name (the BaseFont of the PDF), the
// texts in drawing order.
struct FontText {
    QRawFont font;
    QString postscriptName;
    QString text;
};
// The drawn texts grouped by the font they were drawn in.
QList<FontText> byFont(const QList<ReportRenderer::DrawnText> &drawn);

// Rewrites every uncompressed ToUnicode map from its font's own glyphs: a glyph maps to the
// character drawn with it (of all the characters that share it), and a glyph the map left out
// (a character outside the BMP) to the one drawn with it, glyphs taking their numbers in the
// order they were first drawn. Where nothing drawn is known, a radical maps to the common
// character it stands for. Corrects the stream lengths and the cross-reference table. Returns
// the number of values changed or added; a document it does not understand is left as it is.
int repairToUnicode(QByteArray &pdf, const QList<FontText> &drawn = {});
// The common character a radical code point shares its glyph with (the code point itself when
// it is no radical).
char32_t commonCharacter(char32_t codePoint);
// The PostScript name of a font (its name table, name 6), empty when it has none.
QString postscriptName(const QRawFont &font);

}  // namespace PdfTextLayer

}  // namespace qimora
