#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace qimora::FigureText {

// A figure as people type it: ASCII or full-width digits and signs (a Chinese input method in its
// full-width mode), the ideographic full stop "。" as the decimal point, thousands commas in
// groups of three, blanks anywhere. nullopt for anything else, an empty text included.
std::optional<double> parse(QStringView text);

// The text with the full-width forms of ASCII and "。" turned into ASCII, character for
// character (a box shows "１２。５" as "12.5" while it is typed).
QString toAscii(QStringView text);

}  // namespace qimora::FigureText
