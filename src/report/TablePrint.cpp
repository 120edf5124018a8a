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
QFontMetricsF tableMetrics() {
    ReportItem base;
    base.kind = ReportItem::Text;
    base.fontFamily = u"宋体"_s;
    base.fontSize = px(14);
    return QFontMetricsF(ReportRenderer::itemFont(base, 10.0));  // 10 px per mm
}

bool isNumber(const TableColumn &col) {
    return col.kind == TableColumn::Float || col.kind == TableColumn::Integer;
}

// The width (mm) each number column needs for its widest figure on one line; 0 for the others.
QList<double> figureWidths(const TableSource &source) {
    const QFontMetricsF fm = tableMetrics();
    QList<double> out;
    const int rows = source.rowCount();
    for (int c = 0; c < source.columnCount(); ++c) {
        double w = 0;
        if (isNumber(source.columns[c])) {
            for (int r = 0; r < rows; ++r)
                w = std::max(w, fm.horizontalAdvance(source.displayText(r, c)));
            w = w > 0 ? w / 10.0 + 2.0 : 0;
        }
        out.append(w);
    }
    return out;
}

// The name column of a list (its field MC or ending in MC: SPMC, KHMC, ...), -1 when none.
int nameColumn(const TableSource &source) {
    for (int c = 1; c < source.columnCount(); ++c) {
        const QString field = source.columns[c].field.trimmed().toUpper();
        if (field == u"MC"_s || field.endsWith(u"MC"_s))
            return c;
    }
    return -1;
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
    const QFontMetricsF fm = tableMetrics();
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
    // A figure never breaks: a number column is at least as wide as its widest figure.
    {
        const QList<double> figures = figureWidths(source);
        for (int c = 0; c < n; ++c)
            widths[c] = std::max(widths[c], figures[c]);
    }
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
    // The columns in print order: a table wider than the page starts with its key columns (the
    // first, and the name where there is one), which every further strip repeats.
    QList<int> order;
    for (int c = 0; c < n; ++c)
        order.append(c);
    QList<int> keys;
    if (n > 0)
        keys.append(0);
    if (natural > width + 1e-6) {
        const int name = nameColumn(source);
        if (name > 0) {
            order.removeOne(name);
            order.insert(1, name);
            keys.append(name);
        }
    }
    double keyWidth = 0;
    for (int k : keys)
        keyWidth += std::min(widths[k], width);
    // Strips of whole columns, each as wide as the page allows (after the key columns on the
    // later strips); a column wider than the page alone is narrowed to it (its values wrap).
    QList<double> x(n, 0);
    double at = 0;
    double stripStart = 0;
    t.columnStrips = {0};
    for (int c : std::as_const(order)) {
        widths[c] = std::min(widths[c], width);
        const double room = t.columnStrips.size() > 1 ? width - keyWidth : width;
        if (at + widths[c] - stripStart > room + 1e-6 && at > stripStart && !keys.contains(c)) {
            stripStart = at;
            t.columnStrips.append(at);
            if (widths[c] > width - keyWidth)
                widths[c] = std::max(5.0, width - keyWidth);
        }
        x[c] = at;
        at += widths[c];
    }
    if (t.columnStrips.size() == 1)
        t.columnStrips.clear();
    else
        for (int k : keys)
            t.keyColumns.append({x[k], widths[k]});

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
        const bool number = col.kind == TableColumn::Float || col.kind == TableColumn::Integer;
        // A value longer than its column wraps, it is never cut; a figure, whose column holds
        // it, never breaks.
        cell.wordWrap = !number;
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
