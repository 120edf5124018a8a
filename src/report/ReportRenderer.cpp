/*
 * Paints the items of a prepared page with a QPainter, at a scale that turns the millimetres of
 * the item rectangles into device pixels. paintPage() goes through the items in list order and
 * draws lines and rectangles itself, while text, barcodes and pictures go to their own helpers.
 * Text first passes through fitText(), which settles the font size and line breaks for the same
 * scale, so painting must not wrap the fitted lines again. Callers can pass a list that collects
 * the drawn text with its font.
 */
#include "report/ReportRenderer.h"

#include "report/Barcode.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora::ReportRenderer {

// Substitutions belong to the whole application, so they are registered once. Qt turns to them
// when the named family isn't installed, in the order given: the serif face comes first for the
// Song, Kai and Fangsong families, the sans face for the Hei ones.
void installFontSubstitutes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString sans = u"Noto Sans CJK SC"_s;
    const QString serif = u"Noto Serif CJK SC"_s;
    QFont::insertSubstitutions(u"宋体"_s, {serif, sans});
    QFont::insertSubstitutions(u"SimSun"_s, {serif, sans});
    QFont::insertSubstitutions(u"新宋体"_s, {serif, sans});
    QFont::insertSubstitutions(u"黑体"_s, {sans});
    QFont::insertSubstitutions(u"SimHei"_s, {sans});
    QFont::insertSubstitutions(u"微软雅黑"_s, {sans});
    QFont::insertSubstitutions(u"楷体"_s, {serif, sans});
    QFont::insertSubstitutions(u"仿宋"_s, {serif, sans});
    QFont::insertSubstitutions(u"Arial"_s, {u"DejaVu Sans"_s, sans});
}

QFont itemFont(const ReportItem &item, double pxPerMm) {
    installFontSubstitutes();
    QFont f(item.fontFamily);
    // Points become pixels through millimetres, so the size follows the scale and not the device's
    // resolution: 12 pt is 4.23 mm, or 42 pixels at 10 pixels per mm. Qt needs a pixel size above
    // 0, hence the minimum of 1.
    f.setPixelSize(std::max(1, int(std::lround(item.fontSize / 72.0 * 25.4 * pxPerMm))));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    // Glyphs straight from the font's character map: contextual forms (the digits after Latin
    // letters in the CJK fonts) have no character in a PDF's text layer, so "550ml×24瓶" would
    // read back without its "24".
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The item's alignment is cast straight to Qt flags, so it has to hold Qt::Alignment bits. With
// wrapping on, a word wider than the box is broken inside.
QTextOption textOption(const ReportItem &it) {
    QTextOption opt(Qt::Alignment(it.alignment));
    opt.setWrapMode(it.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return opt;
}

BarcodeSymbol barcodeSymbol(const ReportItem &item, const QString &data) {
    // A retail item (EAN-13, EAN-8, UPC-A) prints an article's code in the symbology that carries
    // exactly that code; Code 128 and QR items keep their own.
    const bool retail = item.barcode != ReportItem::Qr && item.barcode != ReportItem::Code128;
    return BarcodeSymbol::encode(
        retail ? BarcodeSymbol::retailType(data) : symbolType(item.barcode), data);
}

// Shrink changes only the font and Elide only the text; with any other fit both come back as they
// went in.
FittedText fitText(const ReportItem &item, const QString &text, const QRectF &rectMm,
                   double pxPerMm) {
    FittedText out{itemFont(item, pxPerMm), text};
    // The 1 mm taken off is the 0.5 mm padding paintText() leaves on each side: a 40 mm box at 10
    // pixels per mm offers 390 pixels. Rectangles may have negative sizes, hence std::abs.
    const double width = std::max(1.0, (std::abs(rectMm.width()) - 1.0) * pxPerMm);
    const double height = std::max(1.0, std::abs(rectMm.height()) * pxPerMm);
    if (item.fit == ReportItem::Shrink) {
        // One line, whole: the font shrinks until the text fits its box.
        for (int guard = 0; guard < 64 && out.font.pixelSize() > 1; ++guard) {
            const QFontMetricsF fm(out.font);
            const double w = fm.horizontalAdvance(text);
            if (w <= width && fm.height() <= height)
                break;
            // The tighter of the two ratios sets the next size. A 40 pixel font whose text is 500
            // wide in a 390 wide box gets 0.78, so 31 pixels. Taking off at least one pixel per
            // round keeps the loop moving when the ratio would round back to the same size.
            const double k = std::min(width / std::max(w, 1.0), height / fm.height());
            out.font.setPixelSize(
                std::max(1, std::min(out.font.pixelSize() - 1, int(out.font.pixelSize() * k))));
        }
    } else if (item.fit == ReportItem::Elide) {
        // As many wrapped lines as the box holds; the last one ends with "…" when text is left.
        const QFontMetricsF fm(out.font);
        // A height of 100 with a line spacing of 30 holds 3 lines. The 0.01 keeps a line that
        // would be lost to rounding, and a box too low for one line still gets one.
        const int maxLines = std::max(1, int((height + 0.01) / fm.lineSpacing()));
        QTextLayout layout(text, out.font);
        QTextOption opt = textOption(item);
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The last line that fits takes all the remaining text, not just its own share, so
            // that elidedText() can see whether something is cut off.
            if (lines.size() == maxLines - 1) {
                const QString rest = text.mid(line.textStart());
                lines.append(fm.elidedText(rest, Qt::ElideRight, width));
                break;
            }
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        out.text = lines.join(u'\n');
    }
    return out;
}

namespace {

QRectF scaled(const QRectF &r, double s) {
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

void paintBarcode(QPainter &p, const PreparedItem &pi, double s, QList<DrawnText> *drawn) {
    const ReportItem &it = *pi.item;
    const QRectF r = scaled(pi.rect, s);
    const BarcodeSymbol symbol = barcodeSymbol(it, pi.text);
    if (!symbol.isValid()) {
        // Data the symbology cannot carry: the text itself, so the label is not silently empty.
        p.setFont(itemFont(it, s));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, pi.text);
        if (drawn)
            drawn->append({p.font(), pi.text});
        return;
    }
    // Only the font family is handed on, not the item's size. Nothing is added to the drawn list
    // on this path, only when the plain text stands in for the symbol.
    symbol.paint(p, r, itemFont(it, s).family());
}

void paintText(QPainter &p, const PreparedItem &pi, double s, QList<DrawnText> *drawn) {
    const ReportItem &it = *pi.item;
    const QRectF r = scaled(pi.rect, s);
    const FittedText fitted = fitText(it, pi.text, pi.rect, s);
    p.setFont(fitted.font);
    p.setPen(Qt::black);
    QTextOption opt = textOption(it);
    if (it.fit != ReportItem::Grow)
        opt.setWrapMode(QTextOption::NoWrap);  // the lines are laid out already
    const double pad = 0.5 * s;
    p.drawText(r.adjusted(pad, 0, -pad, 0), fitted.text, opt);
    if (drawn)
        drawn->append({fitted.font, fitted.text});
    // The frame runs along the full rectangle, without the text padding. Its sides are separate
    // bits, so they can be combined freely, and the pen is at least one pixel wide so that thin
    // lines don't vanish at small scales.
    if (it.frame) {
        QPen pen(Qt::black, std::max(1.0, it.lineWidth * s));
        p.setPen(pen);
        if (it.frame & ReportItem::Left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (it.frame & ReportItem::Top)
            p.drawLine(r.topLeft(), r.topRight());
        if (it.frame & ReportItem::Right)
            p.drawLine(r.topRight(), r.bottomRight());
        if (it.frame & ReportItem::Bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

// Embedded image bytes take precedence, and the item's text is read as a file path only when there
// are none. If no image can be loaded, a dashed grey box marks the place.
void paintPicture(QPainter &p, const PreparedItem &pi, double s) {
    QImage image;
    if (!pi.item->picture.isEmpty())
        image.loadFromData(pi.item->picture);
    else if (!pi.text.isEmpty() && QFile::exists(pi.text))
        image.load(pi.text);
    const QRectF r = scaled(pi.rect, s);
    if (image.isNull()) {
        p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    // The image fills the box as far as its proportions allow and is centred: 200 x 100 in a 60 x
    // 60 box becomes 60 x 30, with 15 free above and below.
    QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
}

}  // namespace

// An index outside the report draws nothing. The highlight list holds positions in the page's item
// list, and the painter's state is restored at the end.
void paintPage(QPainter &p, const PreparedReport &report, int index, double s,
               const QList<int> &highlight, QList<DrawnText> *drawn) {
    if (index < 0 || index >= report.pages.size())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const PreparedPage &page = report.pages[index];
    for (int i = 0; i < page.items.size(); ++i) {
        const PreparedItem &pi = page.items[i];
        if (!pi.item)
            continue;
        const ReportItem &it = *pi.item;
        // Filled before the item is drawn, so that the colour lies behind it.
        if (highlight.contains(i))
            p.fillRect(scaled(pi.rect, s), QColor(255, 230, 120));
        switch (it.kind) {
            case ReportItem::Text:
                paintText(p, pi, s, drawn);
                break;
            case ReportItem::Line:
                p.setPen(QPen(Qt::black, std::max(1.0, it.lineWidth * s)));
                // The line joins two opposite corners, so a rectangle without height gives a
                // horizontal line and a negative height one that rises to the right.
                p.drawLine(pi.rect.topLeft() * s, pi.rect.bottomRight() * s);
                break;
            case ReportItem::Rect:
                p.setPen(QPen(Qt::black, std::max(1.0, it.lineWidth * s)));
                p.setBrush(Qt::NoBrush);
                p.drawRect(scaled(pi.rect, s));
                break;
            case ReportItem::Picture:
                paintPicture(p, pi, s);
                break;
            case ReportItem::Barcode:
                paintBarcode(p, pi, s, drawn);
                break;
        }
    }
    p.restore();
}

}  // namespace qimora::ReportRenderer
