#pragma once

#include "report/PreparedReport.h"

#include <QList>
#include <QTextOption>

class QPainter;

namespace qimora {

// Draws prepared pages with QPainter: on screen (preview), on a printer or into a PDF.
namespace ReportRenderer {
// Paints page `index` with its top-left at the painter's origin, `pxPerMm` device pixels per
// millimetre. Items listed in `highlight` get a marker (found text in the preview).
void paintPage(QPainter &painter, const PreparedReport &report, int index, double pxPerMm,
               const QList<int> &highlight = {});
// The font of a text item at a scale (pixel size from points; Chinese family substitutes set).
QFont itemFont(const ReportItem &item, double pxPerMm);
// The layout of a text item's text: its alignment; wrapped at word boundaries (Chinese: between
// any two characters) or anywhere in a long word when the item wraps, else on one line.
QTextOption textOption(const ReportItem &item);
// Makes the Windows Chinese font names (宋体, 黑体, ...) fall back to the Noto CJK fonts.
void installFontSubstitutes();
}  // namespace ReportRenderer

}  // namespace qimora
