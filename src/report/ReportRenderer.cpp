#include "report/ReportRenderer.h"

#include "report/Barcode.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace qimora::ReportRenderer {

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
    f.setPixelSize(std::max(1, int(std::lround(item.fontSize / 72.0 * 25.4 * pxPerMm))));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    // Glyphs straight from the font's character map: contextual forms (the digits after Latin
    // letters in the CJK fonts) have no character in a PDF's text layer, so "550ml×24瓶" would
    // read back without its "24".
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QTextOption textOption(const ReportItem &it) {
    QTextOption opt(Qt::Alignment(it.alignment));
    opt.setWrapMode(it.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return opt;
}

namespace {

QRectF scaled(const QRectF &r, double s) {
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

void paintBarcode(QPainter &p, const PreparedItem &pi, double s) {
    const ReportItem &it = *pi.item;
    const QRectF r = scaled(pi.rect, s);
    BarcodeSymbol symbol = BarcodeSymbol::encode(symbolType(it.barcode), pi.text);
    if (!symbol.isValid() && it.barcode != ReportItem::Qr && it.barcode != ReportItem::Code128) {
        // A shop's own article code (not 13 digits) on an EAN item: Code 128 carries it.
        const BarcodeSymbol code128 = BarcodeSymbol::encode(BarcodeSymbol::Code128, pi.text);
        if (code128.isValid())
            symbol = code128;
    }
    if (!symbol.isValid()) {
        // Data the symbology cannot carry: the text itself, so the label is not silently empty.
        p.setFont(itemFont(it, s));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, pi.text);
        return;
    }
    symbol.paint(p, r, itemFont(it, s).family());
}

void paintText(QPainter &p, const PreparedItem &pi, double s) {
    const ReportItem &it = *pi.item;
    const QRectF r = scaled(pi.rect, s);
    p.setFont(itemFont(it, s));
    p.setPen(Qt::black);
    const QTextOption opt = textOption(it);
    const double pad = 0.5 * s;
    p.drawText(r.adjusted(pad, 0, -pad, 0), pi.text, opt);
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
    QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
}

}  // namespace

void paintPage(QPainter &p, const PreparedReport &report, int index, double s,
               const QList<int> &highlight) {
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
        if (highlight.contains(i))
            p.fillRect(scaled(pi.rect, s), QColor(255, 230, 120));
        switch (it.kind) {
            case ReportItem::Text:
                paintText(p, pi, s);
                break;
            case ReportItem::Line:
                p.setPen(QPen(Qt::black, std::max(1.0, it.lineWidth * s)));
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
                paintBarcode(p, pi, s);
                break;
        }
    }
    p.restore();
}

}  // namespace qimora::ReportRenderer
