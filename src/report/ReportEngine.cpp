/*
 * Turns a template and its data into placed pages, then paints them to a PDF or a printer.
 * prepare() runs Layout once over a private copy of the template and keeps the result. render()
 * paints such a result on any paged device, and both writePdf() and printPrepared() go through it,
 * so paper and file show the same pages. printPrepared() uses the last prepared report, so
 * prepare() has to come first, while writePdf() takes the report as an argument.
 */
#include "report/ReportEngine.h"

#include "report/PdfTextLayer.h"

#include "report/ReportExpression.h"
#include "report/ReportRenderer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// One sink serves the whole process. As a local static it is built on first use, so it can be set
// at any point of start-up.
ReportEngine::PrintSink &printSink() {
    static ReportEngine::PrintSink sink;
    return sink;
}

// These words are part of the text describe() returns; changing one changes the output for every
// report with such an item.
const char *kindWord(ReportItem::Kind k) {
    switch (k) {
        case ReportItem::Text:
            return "text";
        case ReportItem::Line:
            return "line";
        case ReportItem::Rect:
            return "rect";
        case ReportItem::Picture:
            return "picture";
        case ReportItem::Barcode:
            return "barcode";
    }
    return "?";
}

// Lays the bands of a template out on pages.
class Layout {
public:
    // Keeps only a reference to the data, which must outlive the layout. run() moves the result
    // out, so an object serves for one run.
    Layout(std::shared_ptr<const ReportTemplate> t, const ReportData &data, const QDateTime &now)
        : m_t(std::move(t)), m_data(data), m_agg(data), m_now(now) {
        m_area = m_t->printableRectMm();
        m_out.source = m_t;
        m_out.pageSize = m_t->pageSizeMm();
        m_out.orientation = m_t->orientation;
    }

    PreparedReport run() {
        // A table wider than the page: each strip of columns on pages of its own.
        const QList<double> &strips = m_t->columnStrips;
        // With fewer than two strips m_stripStart and m_stripEnd both stay 0, which inStrip()
        // takes as "print every item".
        if (strips.size() < 2) {
            runPages();
        } else {
            for (qsizetype i = 0; i < strips.size(); ++i) {
                m_stripStart = strips[i];
                // The last strip has no right edge of its own, so a huge value lets it take
                // everything that is left.
                m_stripEnd = i + 1 < strips.size() ? strips[i + 1] : 1e9;
                // The key columns left of the strip come first, the strip's own after them.
                m_keys.clear();
                m_keyWidth = 0;
                for (const auto &[left, width] : m_t->keyColumns) {
                    // A key column at or right of the strip's start is not repeated here, since it
                    // would then print twice in strips that hold it. With strips at 0 and 180 and
                    // a 20 mm key column at 0, only the second strip repeats it, at 0, and its own
                    // columns start at 20.
                    if (left < m_stripStart - 1e-6) {
                        m_keys.append({left, m_keyWidth});
                        m_keyWidth += width;
                    }
                }
                runPages();
            }
        }
        // Has to wait until every strip is laid out, because the total counts the pages of all of
        // them.
        resolveTotalPages();
        return std::move(m_out);
    }

private:
    void runPages() {
        const ReportTemplate &t = *m_t;
        const ReportBand *title = t.band(ReportBand::ReportTitle);
        const ReportBand *data = t.band(ReportBand::MasterData);
        const ReportBand *footer = t.band(ReportBand::MasterFooter);
        const ReportBand *pageFooter = t.band(ReportBand::PageFooter);
        // Data may reach down to here; the page footer's height is kept free on every page.
        m_limit = m_area.bottom() - (pageFooter ? pageFooter->height : 0);
        const int rows = data ? m_data.rowCount() : 0;

        startPage();
        if (title)
            place(*title, 0, rows - 1, 0, false);
        placePageTop();
        const int across = t.labelWidth > 0 ? std::max(1, t.labelColumns) : 1;
        for (int r = 0; r < rows; ++r) {
            const int column = r % across;
            // A page breaks only before the first label of a row, so a row of labels is never
            // split. The test on m_pageRows lets a record taller than the page print where it is,
            // instead of leaving a page with headings only.
            if (column == 0 && m_y + heightOf(*data, r) > m_limit + 1e-6 && m_pageRows > 0) {
                finishPage(pageFooter);
                startPage();
                placePageTop();
            }
            // Labels across: every label of a row starts at the row's top.
            const double top = m_y;
            m_x = column * t.labelWidth;
            place(*data, 0, r, r, true);
            m_x = 0;
            // Goes back up for the next label in the row. With 3 across and 7 records, records 0
            // and 1 return to the top and 2 moves down; record 6 is the last, so it moves down as
            // well and the footer lands below it.
            if (column < across - 1 && r < rows - 1)
                m_y = top;
            if (m_pageFirst < 0)
                m_pageFirst = r;
            m_pageLast = r;
            ++m_pageRows;
        }
        if (footer) {
            // A new page is started only if something already stands on this one; on an empty page
            // the footer would gain no room by moving.
            if (m_y + footer->height > m_limit + 1e-6 && (m_pageRows > 0 || m_y > m_area.top())) {
                finishPage(pageFooter);
                startPage();
                placePageTop();
            }
            place(*footer, 0, rows - 1, rows - 1, false);
        }
        finishPage(pageFooter);
    }

    void startPage() {
        m_out.pages.append(PreparedPage{});
        m_y = m_area.top();
        // No record yet: finishPage() then gives the footer the range 0 to -2, whose end lies
        // before its start.
        m_pageFirst = -1;
        m_pageLast = -2;
        m_pageRows = 0;
    }

    void placePageTop() {
        const int rows = m_data.rowCount();
        if (const ReportBand *b = m_t->band(ReportBand::PageHeader))
            place(*b, 0, rows - 1, -1, false);
        if (const ReportBand *b = m_t->band(ReportBand::ColumnHeader))
            place(*b, 0, rows - 1, -1, false);
    }

    void finishPage(const ReportBand *pageFooter) {
        if (!pageFooter)
            return;
        // The footer stands at the bottom of the printable area however full the page is.
        m_y = m_area.bottom() - pageFooter->height;
        const int first = m_pageFirst < 0 ? 0 : m_pageFirst;
        place(*pageFooter, first, m_pageLast, m_pageLast >= 0 ? m_pageLast : -1, false);
    }

    // The height a text needs at the item's width, in millimetres.
    static double textHeight(const ReportItem &it, const QString &text) {
        // Wraps the text the way it will print, using the renderer's own font and options, and
        // adds up the lines. An item 30 mm wide wraps at (30 - 1) * 10 = 290 px; two lines of 42
        // px give 84 / 10 + 0.6 = 9 mm.
        constexpr double kScale = 10.0;  // measured at 10 px per mm
        const double width = std::max(1.0, (std::abs(it.rect.width()) - 1.0) * kScale);
        QTextLayout layout(text, ReportRenderer::itemFont(it, kScale));
        layout.setTextOption(ReportRenderer::textOption(it));
        double height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        return height / kScale + 0.6;
    }

    // How much a band grows for its wrapping text items of this record.
    double growthOf(const ReportBand &band, const QList<PreparedItem> &items) const {
        // Starting from 0 means a band can grow but not shrink. The items must match band.items
        // one to one, as they are paired by index.
        double grow = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const ReportItem &it = band.items[i];
            if (it.kind != ReportItem::Text || !it.wordWrap || it.fit != ReportItem::Grow ||
                items[i].text.isEmpty())
                continue;
            grow = std::max(grow, textHeight(it, items[i].text) - std::abs(it.rect.height()));
        }
        return grow;
    }

    // Tells the height a record will take before it is placed. The scope has to match the one
    // place() gets for data bands, or the page break would be decided on a different text from the
    // one printed.
    double heightOf(const ReportBand &band, int row) {
        bool anyWrap = false;
        for (const ReportItem &it : band.items)
            anyWrap = anyWrap || (it.kind == ReportItem::Text && it.wordWrap);
        if (!anyWrap)
            return band.height;
        ExpressionScope scope;
        scope.data = &m_data;
        scope.aggregates = &m_agg;
        scope.row = row;
        scope.inData = true;
        scope.first = 0;
        scope.last = row;
        scope.page = int(m_out.pages.size());
        scope.now = m_now;
        QList<PreparedItem> items;
        for (const ReportItem &it : band.items) {
            PreparedItem pi;
            if (it.kind == ReportItem::Text && it.wordWrap) {
                scope.format = it.format;
                pi.text = ReportExpression::evaluate(it.text, scope);
            }
            // Items that don't wrap are added too, with empty text, to keep the indexes in step
            // for growthOf().
            items.append(pi);
        }
        return band.height + growthOf(band, items);
    }

    // Whether a band item prints in the current strip of columns, and how far it moves left.
    bool inStrip(const ReportBand &band, const ReportItem &it, double *shift) const {
        *shift = 0;
        if (m_stripEnd <= m_stripStart)
            return true;
        // Titles, page headers and page footers are not cut into strips; they print whole on the
        // pages of each strip.
        if (band.kind != ReportBand::ColumnHeader && band.kind != ReportBand::MasterData &&
            band.kind != ReportBand::MasterFooter)
            return true;
        const double left = it.rect.left();
        // The left edge alone decides, so an item reaching over a strip's end prints once, in the
        // strip where it starts. With a start of 180 and 20 mm of keys the shift is 160, which
        // puts an item at 200 on 40.
        if (left >= m_stripStart - 1e-6 && left < m_stripEnd - 1e-6) {
            *shift = m_stripStart - m_keyWidth;
            return true;
        }
        for (const auto &[keyLeft, at] : m_keys) {
            if (std::abs(left - keyLeft) < 1e-6) {
                *shift = keyLeft - at;
                return true;
            }
        }
        return false;
    }

    // Evaluates a band's items, puts them on the current page at m_y and moves m_y below the band.
    // first and last bound the records for aggregates, row is the record whose fields are read.
    void place(const ReportBand &band, int first, int last, int row, bool inData) {
        PreparedPage &page = m_out.pages.last();
        ExpressionScope scope;
        scope.data = &m_data;
        scope.aggregates = &m_agg;
        scope.row = row;
        scope.inData = inData;
        scope.first = first;
        scope.last = last;
        scope.page = int(m_out.pages.size());
        scope.now = m_now;
        if (scope.row < 0 && m_data.rowCount() > 0 && !inData)
            scope.row = 0;  // header bands show fields of the first record
        QList<PreparedItem> all;
        all.reserve(band.items.size());
        for (const ReportItem &it : band.items) {
            PreparedItem pi;
            pi.item = &it;
            // Template positions count from the printable area and the band's top; prepared ones
            // count from the page's corner.
            pi.rect = it.rect.translated(m_area.left() + m_x, m_y);
            if (it.kind == ReportItem::Text || it.kind == ReportItem::Barcode ||
                it.kind == ReportItem::Picture) {
                scope.format = it.format;
                pi.text = ReportExpression::evaluate(it.text, scope);
            }
            all.append(std::move(pi));
        }
        // Wrapped texts grow the band: they and every item reaching the band's bottom (the
        // framed cells beside them) grow with it, so a row's frames stay one row. The growth is
        // the whole row's, so every strip of a wide table keeps the same rows.
        const double grow = growthOf(band, all);
        for (qsizetype i = 0; i < all.size(); ++i) {
            const ReportItem &it = band.items[i];
            double shift = 0;
            if (!inStrip(band, it, &shift))
                continue;
            PreparedItem &pi = all[i];
            pi.rect.translate(-shift, 0);
            // Items are stretched, never moved down. In a 6 mm band growing by 4, a frame ending
            // at 6 becomes 4 mm taller, while an unwrapped text ending at 3 keeps its height.
            if (grow > 0 && it.kind != ReportItem::Line &&
                (it.rect.bottom() >= band.height - 0.05 ||
                 (it.kind == ReportItem::Text && it.wordWrap)))
                pi.rect.setHeight(pi.rect.height() + grow);
            // The number of pages is not known yet, so the place of a text holding the mark is
            // noted. The item's index is the list's size, taken before the append below.
            if (pi.text.contains(u'\x01'))
                m_marked.append({int(m_out.pages.size()) - 1, int(page.items.size())});
            page.items.append(std::move(pi));
        }
        m_y += band.height + grow;
    }

    void resolveTotalPages() {
        const QString mark = ReportExpression::totalPagesMark();
        const QString total = QString::number(m_out.pages.size());
        for (const auto &[p, i] : m_marked)
            m_out.pages[p].items[i].text.replace(mark, total);
    }

    std::shared_ptr<const ReportTemplate> m_t;
    const ReportData &m_data;
    ReportAggregates m_agg;
    QDateTime m_now;
    QRectF m_area;
    double m_limit = 0;
    double m_y = 0;
    double m_x = 0;  // the current label's offset across the page
    double m_stripStart = 0;
    double m_stripEnd = 0;
    QList<std::pair<double, double>> m_keys;  // key columns of the strip: left edge, new left
    double m_keyWidth = 0;
    int m_pageFirst = -1;
    int m_pageLast = -2;
    int m_pageRows = 0;
    // Page and item indexes, both from 0, of the texts waiting for the total number of pages.
    QList<std::pair<int, int>> m_marked;
    PreparedReport m_out;
};

}  // namespace

QString PreparedReport::describe() const {
    QString out;
    auto mm = [](double v) { return QString::number(v, 'f', 1); };
    for (int p = 0; p < pages.size(); ++p) {
        out += u"page %1\n"_s.arg(p + 1);
        for (const PreparedItem &pi : pages[p].items) {
            out += QLatin1String(pi.item ? kindWord(pi.item->kind) : "?") + u' ' + mm(pi.rect.x()) +
                   u',' + mm(pi.rect.y()) + u' ' + mm(pi.rect.width()) + u'x' +
                   mm(pi.rect.height());
            if (!pi.text.isEmpty())
                out += u' ' + pi.text;
            out += u'\n';
        }
    }
    return out;
}

QList<std::pair<int, int>> PreparedReport::find(const QString &text) const {
    QList<std::pair<int, int>> hits;
    // Every text contains the empty string, so without this an empty search would hit every item.
    if (text.isEmpty())
        return hits;
    for (int p = 0; p < pages.size(); ++p) {
        for (int i = 0; i < pages[p].items.size(); ++i) {
            if (pages[p].items[i].text.contains(text, Qt::CaseInsensitive))
                hits.append({p, i});
        }
    }
    return hits;
}

ReportEngine::ReportEngine() = default;

// False means there is no such file, and the template held before stays. True means a file was
// found, not that it was read: on failure m_loadError is set and the template is emptied.
bool ReportEngine::loadTemplate(const QString &path) {
    m_path = path;
    m_loadError.clear();
    QFile f(path);
    if (path.isEmpty() || !f.exists() || QFileInfo(path).isDir())
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        m_template = ReportTemplate{};
        m_loadError = f.errorString();
        return true;
    }
    ReportTemplate t;
    QString error;
    // The size is tested first so that a huge file is not read into memory. error is then still
    // empty, which selects the message about size.
    if (f.size() > 64 * 1024 * 1024 || !ReportTemplate::fromJson(f.readAll(), &t, &error)) {
        m_template = ReportTemplate{};
        m_loadError = error.isEmpty() ? u"报表模板文件太大"_s : error;
        return true;
    }
    m_template = t;
    return true;
}

const PreparedReport &ReportEngine::prepare() {
    const QDateTime now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    // The prepared items point into this copy and the report shares its ownership, so loading
    // another template later leaves them valid.
    auto t = std::make_shared<const ReportTemplate>(m_template);
    m_prepared = Layout(t, m_data, now).run();
    return m_prepared;
}

bool ReportEngine::render(const PreparedReport &report, QPagedPaintDevice *device,
                          const QList<int> &pages, QList<ReportRenderer::DrawnText> *drawn) {
    QPageLayout layout(QPageSize(report.pageSize, QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
    // Qt wants the upright paper size plus an orientation: 297 x 210 is turned to 210 x 297 and
    // marked landscape.
    if (report.pageSize.width() > report.pageSize.height()) {
        QSizeF s = report.pageSize;
        s.transpose();
        layout = QPageLayout(QPageSize(s, QPageSize::Millimeter), QPageLayout::Landscape,
                             QMarginsF(0, 0, 0, 0));
    }
    device->setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // At the 300 dpi writePdf() sets, this is 300 / 25.4, about 11.8 pixels per millimetre.
    const double pxPerMm = device->logicalDpiX() / 25.4;
    bool first = true;
    for (int i = 0; i < report.pages.size(); ++i) {
        // An empty list selects all pages; an index beyond the last page is ignored.
        if (!pages.isEmpty() && !pages.contains(i))
            continue;
        // The device already has a page once painting begins, so a new one is asked for only
        // between pages.
        if (!first)
            device->newPage();
        first = false;
        ReportRenderer::paintPage(painter, report, i, pxPerMm, {}, drawn);
    }
    painter.end();
    return true;
}

bool ReportEngine::writePdf(const PreparedReport &report, const QString &path, QString *error) {
    {
        // Trying the path first gives the system's own error text before any page is painted. The
        // block closes the file again before QSaveFile puts its own in place.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    // The PDF is built in memory because the text layer is repaired on the whole document before
    // it is saved. The writer ends with its block, before the buffer is read.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QList<ReportRenderer::DrawnText> drawn;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setCreator(u"Qimora"_s);
        if (!render(report, &writer, {}, &drawn)) {
            if (error)
                *error = u"无法写入文件 %1"_s.arg(path);
            return false;
        }
    }
    // The text layer gives back the characters printed, so a saved receipt can be searched.
    QByteArray pdf = buffer.data();
    PdfTextLayer::repairToUnicode(pdf, PdfTextLayer::byFont(drawn));
    QSaveFile file(path);
    // The chain stops at the first failure, and without commit() QSaveFile throws away what it
    // wrote.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        if (error)
            *error = u"无法写入文件 %1：%2"_s.arg(path, file.errorString());
        return false;
    }
    return true;
}

void ReportEngine::setPrintSink(PrintSink sink) {
    printSink() = std::move(sink);
}

bool ReportEngine::printerAvailable() {
    return printSink() || !QPrinterInfo::defaultPrinter().isNull();
}

bool ReportEngine::printPrepared(QString *error) {
    // A sink gets the prepared pages themselves, with no painting, and its result is passed on as
    // it is.
    if (printSink())
        return printSink()(m_prepared, error);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = u"没有可用的打印机"_s;
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
    // Item positions count from the corner of the page, so the origin must be the paper's edge and
    // not the printer's margin.
    printer.setFullPage(true);
    if (!render(m_prepared, &printer)) {
        if (error)
            *error = u"打印机 %1 无法打印"_s.arg(info.printerName());
        return false;
    }
    return true;
}

}  // namespace qimora
