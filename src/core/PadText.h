#pragma once

#include <QString>

namespace qimora {

// Fits a text to a fixed width for receipt lines, the width counted in GBK bytes (a Chinese
// character counts two). Side "L": left-aligned, blanks appended, the leftmost width bytes kept;
// any other side: right-aligned, blanks put before, the rightmost width bytes kept. Width 0 gives
// the text unchanged, a negative width an empty text.
// A cut through the middle of a two-byte character drops the half character and puts a blank in
// its place, so the result is always exactly width bytes wide and never carries half a character.
// Characters GBK cannot encode cannot be printed and are left out.
QString PadText(const QString &text, int width, const QString &side);

}  // namespace qimora
