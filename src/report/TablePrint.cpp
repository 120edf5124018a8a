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
    return tableReport(
        title, pageHeader, pageFooter, headerAlignment, paperFromCode(paper), orientation,
        QMarginsF(kTableMarginMm, kTableMarginMm, kTableMarginMm, kTableMarginMm), source, true);
}

QList<double> tableColumnWidths(const TableSource &source) {
    ReportItem base;
    base.kind = ReportItem::Text;
    base.fontFamily = u"宋体"_s;
    base.fontSize = px(14);
    const QFontMetricsF fm(ReportRenderer::itemFont(base, 10.0));  // 10 px per mm
    QList<double> widths;
    const int rows = source.rowCount();
    for (int c = 0; c < source.columnCount(); ++c) {
        const TableColumn &col = source.columns[c];
        if (col.width > 0) {
            // The grid's width: what the operator sees is what prints; longer values wrap.
            widths.append(std::max(5.0, col.width * 25.4 / 96.0));
            continue;
        }
        double w = fm.horizontalAdvance(col.title);
        for (int r = 0; r < rows; ++r)
            w = std::max(w, fm.horizontalAdvance(source.displayText(r, c)));
        widths.append(std::clamp(w / 10.0 + 2.0, 10.0, kMeasuredColumnMaxMm));
    }
    return widths;
}

ReportTemplate tableReport(const QString &title, const QString &pageHeader,
                           const QString &pageFooter, int headerAlignment,
                           QPageSize::PageSizeId paper, QPageLayout::Orientation orientation,
                           const QMarginsF &margins, const TableSource &source, bool turnWhenWide) {
    ReportTemplate t;
    t.paper = paper;
    t.orientation = orientation;
    t.margins = margins;
    const double rowH = 6.5;

    ReportItem base;
    base.kind = ReportItem::Text;
    base.fontFamily = u"宋体"_s;
    base.fontSize = px(14);

    const int n = source.columnCount();
    QList<double> widths = tableColumnWidths(source);
    double natural = 0;
    for (double w : widths)
        natural += w;
    // A table more than 20 percent wider than the page turns the page when that gives it more
    // room. Columns keep their widths and their font: what is wider still goes on further pages.
    constexpr double kTolerance = 1.2;
    if (turnWhenWide && natural > t.printableRectMm().width() * kTolerance) {
        ReportTemplate turned = t;
        turned.orientation =
            orientation == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
        if (turned.printableRectMm().width() > t.printableRectMm().width())
            t.orientation = turned.orientation;
    }
    const double width = t.printableRectMm().width();
    // Strips of whole columns, each as wide as the page allows; a column wider than the page
    // alone is narrowed to it (its values wrap).
    QList<double> x;
    double at = 0;
    double stripStart = 0;
    t.columnStrips = {0};
    for (int c = 0; c < n; ++c) {
        widths[c] = std::min(widths[c], width);
        if (at + widths[c] - stripStart > width + 1e-6 && at > stripStart) {
            stripStart = at;
            t.columnStrips.append(at);
        }
        x.append(at);
        at += widths[c];
    }
    if (t.columnStrips.size() == 1)
        t.columnStrips.clear();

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
    for (int c = 0; c < n; ++c) {
        const TableColumn &col = source.columns[c];
        ReportItem head = base;
        head.rect = QRectF(x[c], 0, widths[c], rowH);
        head.wordWrap = true;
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
        cell.wordWrap = true;  // a value longer than its column wraps, it is never cut
        const bool number = col.kind == TableColumn::Float || col.kind == TableColumn::Integer;
        cell.alignment = int(number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        data.items.append(cell);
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
