#include "report/TablePrint.h"

#include "report/ReportRenderer.h"

#include <QFontMetricsF>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// Pixel sizes of the table print at 96 dpi, as points.
double px(double pixels) {
    return pixels * 72.0 / 96.0;
}
}  // namespace

ReportTemplate tableReport(const QString &title, const QString &pageHeader,
                           const QString &pageFooter, int headerAlignment, int paper,
                           QPageLayout::Orientation orientation, const TableSource &source) {
    ReportTemplate t;
    t.paper = paperFromCode(paper);
    t.orientation = orientation;
    t.margins = QMarginsF(0, 0, 0, 0);
    const double rowH = 6.5;

    ReportItem base;
    base.kind = ReportItem::Text;
    base.fontFamily = u"宋体"_s;
    base.fontSize = px(14);

    // Column widths by content: the widest of the label and the first rows, in millimetres.
    const int n = source.columnCount();
    QList<double> widths;
    double natural = 0;
    if (n > 0) {
        const QFontMetricsF fm(ReportRenderer::itemFont(base, 10.0));  // 10 px per mm
        const int sample = std::min(source.rowCount(), 200);
        for (int c = 0; c < n; ++c) {
            double w = fm.horizontalAdvance(source.columns[c].title);
            for (int r = 0; r < sample; ++r)
                w = std::max(w, fm.horizontalAdvance(source.displayText(r, c)));
            w = std::clamp(w / 10.0 + 3.0, 10.0, 80.0);
            widths.append(w);
            natural += w;
        }
    }
    // A table more than 20 percent wider than the page turns the page when that gives it more
    // room; what is still too wide is narrowed together with its font, so no value is cut.
    constexpr double kTolerance = 1.2;
    if (natural > t.printableRectMm().width() * kTolerance) {
        ReportTemplate turned = t;
        turned.orientation =
            orientation == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
        if (turned.printableRectMm().width() > t.printableRectMm().width())
            t.orientation = turned.orientation;
    }
    const QRectF area = t.printableRectMm();
    const double width = area.width();
    double shrink = 1.0;
    if (natural > width)
        shrink = width / natural;
    for (double &w : widths)
        w *= natural > 0 ? width / natural : 1.0;
    base.fontSize = std::max(4.0, base.fontSize * shrink);

    ReportBand &titleBand = t.ensureBand(ReportBand::ReportTitle, 12);
    ReportItem titleItem = base;
    titleItem.rect = QRectF(0, 1, width, 10);
    titleItem.text = title;
    titleItem.fontFamily = u"黑体"_s;
    titleItem.fontSize = px(20);
    titleItem.bold = true;
    titleItem.alignment = Qt::AlignCenter;
    titleBand.items.append(titleItem);

    if (!pageHeader.isEmpty()) {
        ReportBand &header = t.ensureBand(ReportBand::PageHeader, 7);
        ReportItem h = base;
        h.fontSize = px(14);
        h.rect = QRectF(0, 0.5, width, 6);
        h.text = pageHeader;
        h.alignment = (headerAlignment == 0 || headerAlignment == 1)
                          ? int(Qt::AlignCenter)
                          : int(Qt::AlignRight | Qt::AlignVCenter);
        header.items.append(h);
    }

    t.ensureBand(ReportBand::ColumnHeader, rowH);
    t.ensureBand(ReportBand::MasterData, rowH);
    ReportBand &columns = *t.band(ReportBand::ColumnHeader);
    ReportBand &data = *t.band(ReportBand::MasterData);
    double x = 0;
    for (int c = 0; c < n; ++c) {
        const TableColumn &col = source.columns[c];
        ReportItem head = base;
        head.rect = QRectF(x, 0, widths[c], rowH);
        head.text = col.title;
        head.alignment = Qt::AlignCenter;
        head.frame = ReportItem::AllSides;
        head.lineWidth = 0.2;
        columns.items.append(head);

        ReportItem cell = base;
        cell.rect = head.rect;
        cell.text = u'[' + col.field + u']';
        cell.format = col.format;
        cell.frame = ReportItem::AllSides;
        cell.lineWidth = 0.2;
        const bool number = col.kind == TableColumn::Float || col.kind == TableColumn::Integer;
        cell.alignment = int(number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        data.items.append(cell);
        x += widths[c];
    }

    ReportBand &footer = t.ensureBand(ReportBand::PageFooter, 8);
    ReportItem f = base;
    f.fontFamily = u"Arial"_s;
    f.fontSize = px(13);
    f.rect = QRectF(0, 1, width, 6);
    f.alignment = Qt::AlignCenter;
    f.text = pageFooter.isEmpty() ? u"第[PAGE#]页"_s : pageFooter + u"    第[PAGE#]页"_s;
    footer.items.append(f);
    return t;
}

}  // namespace qimora
