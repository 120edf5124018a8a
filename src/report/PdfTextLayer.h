#pragma once

#include <QByteArray>

namespace qimora {

// The text layer of the PDF files Qt writes. Qt builds each font's ToUnicode map by asking the
// font for every code point from 0 up and keeping the first one that reaches a glyph. The CJK
// fonts share one glyph between a radical and the common character (金 U+91D1 and the Kangxi
// radical U+2FA6, 页 U+9875 and U+2EDA), and the radicals come first, so a saved receipt reads
// back "⾦额" and a search for "金额" finds nothing.
namespace PdfTextLayer {
// Maps the radicals of every uncompressed ToUnicode map back to the characters they stand for
// and corrects the stream lengths and the cross-reference table. Returns the number of values
// changed; a document it does not understand is left as it is.
int repairToUnicode(QByteArray &pdf);
// The common character a radical code point shares its glyph with (the code point itself when
// it is no radical).
char32_t commonCharacter(char32_t codePoint);
}  // namespace PdfTextLayer

}  // namespace qimora
