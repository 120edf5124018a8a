/*
 * Shows an engine's prepared pages one at a time in a modal dialog and sends them to a PDF file or
 * a printer. The dialog holds the page index, zoom and highlight; its handlers change these and
 * then call refresh(), which copies them into the page widget, resizes it and rewrites the page
 * label. The pages belong to the engine, so after a change of template or page layout prepare()
 * has to run before refresh(). Page indices are zero-based in the code and one-based in the label
 * and the print dialog.
 */
#include "reportui/ReportPreview.h"

#include "core/Log.h"
#include "report/ReportEngine.h"
#include "report/ReportRenderer.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

// The widget that shows one page at the preview's zoom.
class PreviewPage final : public QWidget {
public:
    explicit PreviewPage(QWidget *parent) : QWidget(parent) {}
    Q_DISABLE_COPY_MOVE(PreviewPage)

    const PreparedReport *report = nullptr;
    // Zero-based index of the page to paint.
    int page = 0;
    double zoom = 1.0;
    // Indices of items on the shown page, handed to the renderer as the ones to mark; they mean
    // nothing on another page.
    QList<int> highlight;

    // Screen pixels per millimetre, taking 96 pixels to the inch: about 3.78 at zoom 1.0 and 7.56
    // at 2.0.
    double pxPerMm() const { return zoom * 96.0 / 25.4; }
    void updateSize() {
        if (!report)
            return;
        const QSizeF s = report->pageSize * pxPerMm();
        // The fraction is cut off and one pixel added, so the widget is not narrower than the
        // page: 210 mm at zoom 1.0 is 793.7 pixels and gives 794. The fixed size is also what the
        // scroll area scrolls over.
        setFixedSize(int(s.width()) + 1, int(s.height()) + 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (report)
            ReportRenderer::paintPage(p, *report, page, pxPerMm(), highlight);
        p.setPen(Qt::gray);
        // An outlined rectangle covers one pixel more than its width and height, so it is shrunk
        // by one to keep the right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Builds the tool bar first and the scroll area after it. The button handlers use m_scroll and
// m_view, which is fine because they run only on later clicks; refresh() needs the view and the
// label at once and so comes last.
ReportPreview::ReportPreview(ReportEngine *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine) {
    setObjectName(u"ReportPreview"_s);
    setWindowTitle(u"预览"_s);
    setModal(true);
    fitToScreen();

    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &name, const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(u"zoom"_s);
    // Each entry carries its zoom factor as data, which setZoom() and zoomStep() read back; 0.0
    // marks the page width entry, whose factor depends on the viewport.
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(u"%1%"_s.arg(z), z / 100.0);
    m_zoomBox->addItem(u"页宽"_s, 0.0);
    // Index 2 is 100%, matching the initial m_zoom of 1.0.
    m_zoomBox->setCurrentIndex(2);
    // The activated signal comes only from a user's choice, so the setCurrentIndex() calls here
    // and in setZoom() do not start this handler again.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        double z = m_zoomBox->itemData(i).toDouble();
        if (z <= 0 && m_engine) {
            // Page width in pixels at zoom 1.0. The viewport less 20 pixels, divided by it, is the
            // fitting zoom: 814 pixels over a 210 mm page gives 794 / 793.7, about 1.0.
            const double w = m_engine->prepared().pageSize.width() * 96.0 / 25.4;
            z = std::max(0.1, (m_scroll->viewport()->width() - 20) / w);
        }
        setZoom(z);
        if (z != m_zoomBox->itemData(i).toDouble())
            m_zoomBox->setCurrentIndex(i);  // keep "页宽" shown
    });
    bar->addWidget(m_zoomBox);
    button(u"first"_s, u"首页"_s, [this] { setPage(0); });
    button(u"prior"_s, u"上页"_s, [this] { setPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(u"pageLabel"_s);
    bar->addWidget(m_pageLabel);
    button(u"next"_s, u"下页"_s, [this] { setPage(m_page + 1); });
    button(u"last"_s, u"末页"_s, [this] { setPage(pageCount() - 1); });
    button(u"open"_s, u"打开"_s, [this] {
        const QString path =
            FileChooser::open(this, u"打开报表模板"_s,
                              QDir(m_engine->templatePath()).absolutePath(), u"报表模板 (*.frf)"_s);
        if (!path.isEmpty())
            openTemplate(path);
    });
    button(u"save"_s, u"保存"_s, [this] {
        QString filter = u"PDF 文件 (*.pdf)"_s;
        QString path =
            FileChooser::save(this, u"另存为"_s, u"报表.pdf"_s, u"PDF 文件 (*.pdf)"_s, &filter);
        if (path.isEmpty())
            return;
        // A name typed without the suffix gets it, so "a" becomes "a.pdf", while "a.PDF" stays as
        // it is.
        if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
            path += u".pdf"_s;
        savePdf(path);
    });
    button(u"print"_s, u"打印"_s, [this] { printWithDialog(); });
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(u"findText"_s);
    m_findEdit->setPlaceholderText(u"查找"_s);
    m_findEdit->setMaximumWidth(160);
    bar->addWidget(m_findEdit);
    auto find = [this] {
        if (!m_findEdit->text().isEmpty() && !findNext(m_findEdit->text()))
            Prompt::info(u"没有找到“%1”"_s.arg(m_findEdit->text()));
    };
    button(u"find"_s, u"查找"_s, find);
    connect(m_findEdit, &QLineEdit::returnPressed, this, find);
    m_pageSetupButton = button(u"pageSetup"_s, u"页面设置"_s, [this] {
        const ReportTemplate &t = m_engine->reportTemplate();
        // This printer prints nothing; it only carries the template's page layout into the dialog
        // and the chosen one back out.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(
            QPageLayout(QPageSize(t.paper), t.orientation, t.margins, QPageLayout::Millimeter));
        QPageSetupDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            applyPageLayout(printer.pageLayout());
    });
    // Stays hidden until setPageSetup() supplies a callback, as without one applyPageLayout() does
    // nothing.
    m_pageSetupButton->hide();
    button(u"help"_s, u"帮助"_s, [this] {
        Prompt::info(
            u"PageUp/PageDown 翻页，Ctrl+滚轮或 +/- 缩放，Ctrl+F 查找，"
            u"Esc 关闭。"_s);
    });
    bar->addStretch();
    button(u"close"_s, u"关闭"_s, [this] { accept(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new PreviewPage(m_scroll);
    m_view->setObjectName(u"page"_s);
    m_scroll->setWidget(m_view);
    // Wheel events reach the viewport first, so the filter sits there to take Ctrl+wheel before
    // the area scrolls.
    m_scroll->viewport()->installEventFilter(this);

    // Paging and zooming work wherever the focus is (the zoom box and the scroll area would
    // otherwise take these keys for themselves); the find box keeps its own editing keys.
    auto shortcut = [this](const QKeySequence &key, auto slot) {
        auto *s = new QShortcut(key, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { setPage(m_page + 1); });
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { setPage(m_page - 1); });
    shortcut(QKeySequence(Qt::Key_Home), [this] { setPage(0); });
    shortcut(QKeySequence(Qt::Key_End), [this] { setPage(pageCount() - 1); });
    shortcut(QKeySequence(Qt::Key_Plus), [this] { zoomStep(1); });
    shortcut(QKeySequence(Qt::Key_Minus), [this] { zoomStep(-1); });
    shortcut(QKeySequence::ZoomIn, [this] { zoomStep(1); });
    shortcut(QKeySequence::ZoomOut, [this] { zoomStep(-1); });
    shortcut(QKeySequence::Find, [this] {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    refresh();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const {
    return m_engine ? m_engine->prepared().pageCount() : 0;
}

// An empty function hides the button again.
void ReportPreview::setPageSetup(PageSetup relayout) {
    m_pageSetup = std::move(relayout);
    m_pageSetupButton->setVisible(bool(m_pageSetup));
}

void ReportPreview::applyPageLayout(const QPageLayout &layout) {
    if (!m_pageSetup || !m_engine)
        return;
    // The callback is promised millimetres, but the dialog may return another unit; margins of 0.5
    // inch are passed on as 12.7 mm.
    m_pageSetup(layout.units() == QPageLayout::Millimeter
                    ? layout
                    : QPageLayout(layout.pageSize(), layout.orientation(),
                                  layout.margins(QPageLayout::Millimeter),
                                  QPageLayout::Millimeter));
    m_engine->prepare();
    // The marked index belonged to the old layout, where items may have been divided differently
    // among the pages.
    m_highlight.clear();
    // The new layout may have fewer pages: index 5 in a report that now has 3 pages becomes 2.
    m_page = std::clamp(m_page, 0, std::max(0, pageCount() - 1));
    refresh();
}

void ReportPreview::refresh() {
    m_view->report = m_engine ? &m_engine->prepared() : nullptr;
    m_view->page = m_page;
    m_view->zoom = m_zoom;
    m_view->highlight = m_highlight;
    m_view->updateSize();
    // A report without pages reads as page 0 of 0.
    m_pageLabel->setText(u"第%1页/共%2页"_s.arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
}

void ReportPreview::setPage(int index) {
    // The inner max keeps the upper bound at 0 for an empty report, since std::clamp needs a lower
    // bound no greater than the upper one.
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    // The highlight goes only when the page really changes, so pressing Home on the first page
    // keeps a found item marked.
    if (index != m_page)
        m_highlight.clear();
    m_page = index;
    refresh();
}

void ReportPreview::setZoom(double zoom) {
    // The limits are wider than the box's steps of 0.5 to 3.0 because page width can fall outside
    // them. The lower one also keeps m_zoom from matching the 0.0 entry below.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    // The box shows the step in force; a zoom between the steps keeps what it shows.
    for (int i = 0; i < m_zoomBox->count(); ++i) {
        if (std::abs(m_zoomBox->itemData(i).toDouble() - m_zoom) < 1e-6)
            m_zoomBox->setCurrentIndex(i);
    }
    refresh();
}

void ReportPreview::zoomStep(int direction) {
    // The next step of the zoom box up or down from the zoom in force.
    double next = m_zoom;
    // While next equals m_zoom no step has been picked yet; after that only a nearer one replaces
    // it. From 1.1, up gives 1.25 and down goes through 0.5 and 0.75 to 1.0. Beyond the last step
    // the zoom stays as it is.
    for (int i = 0; i < m_zoomBox->count(); ++i) {
        const double z = m_zoomBox->itemData(i).toDouble();
        if (z <= 0)
            continue;
        if (direction > 0 && z > m_zoom + 1e-6 && (next == m_zoom || z < next))
            next = z;
        if (direction < 0 && z < m_zoom - 1e-6 && (next == m_zoom || z > next))
            next = z;
    }
    setZoom(next);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() != 0)
                zoomStep(wheel->angleDelta().y() > 0 ? 1 : -1);
            // Ctrl+wheel is consumed even without vertical movement, so it does not scroll the
            // page as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ReportPreview::findNext(const QString &text) {
    if (!m_engine || text.isEmpty())
        return false;
    const auto hits = m_engine->prepared().find(text);
    if (hits.isEmpty())
        return false;
    // The first hit after the last one found, wrapping around.
    std::pair<int, int> next = hits.first();
    // Compares page first and item second, taking hits in list order. With hits (0,4), (2,1),
    // (2,5) and (2,1) found last, the next is (2,5); after that none is greater and the search
    // returns to (0,4). The initial position (0,-1) lets the very first item match.
    for (const auto &h : hits) {
        if (h.first > m_findPage || (h.first == m_findPage && h.second > m_findItem)) {
            next = h;
            break;
        }
    }
    m_findPage = next.first;
    m_findItem = next.second;
    m_page = next.first;
    m_highlight = {next.second};
    refresh();
    const PreparedItem &pi = m_engine->prepared().pages[m_page].items[m_findItem];
    // Runs after refresh(), when the widget has the size of the page found. The item's centre is
    // converted from millimetres to widget pixels and kept 50 pixels from the viewport's edges
    // where possible.
    m_scroll->ensureVisible(int(pi.rect.center().x() * m_view->pxPerMm()),
                            int(pi.rect.center().y() * m_view->pxPerMm()), 50, 50);
    return true;
}

bool ReportPreview::savePdf(const QString &path) {
    QString error;
    if (!ReportEngine::writePdf(m_engine->prepared(), path, &error)) {
        Prompt::error(error);
        return false;
    }
    return true;
}

// Loads into the engine itself, so the template stays in force there after the preview closes. A
// load error is only a warning: the pages are prepared and shown again either way.
void ReportPreview::openTemplate(const QString &path) {
    m_engine->loadTemplate(path);
    if (!m_engine->loadError().isEmpty())
        Prompt::warning(m_engine->loadError());
    m_engine->prepare();
    m_page = 0;
    m_highlight.clear();
    refresh();
}

QList<int> ReportPreview::pagesToPrint(const QPrinter &printer, int pageCount, int currentPage) {
    QList<int> pages;
    switch (printer.printRange()) {
        case QPrinter::AllPages:
        // A selection is treated like all pages.
        case QPrinter::Selection:
            for (int i = 0; i < pageCount; ++i)
                pages.append(i);
            break;
        case QPrinter::CurrentPage:
            if (currentPage >= 0 && currentPage < pageCount)
                pages.append(currentPage);
            break;
        case QPrinter::PageRange: {
            const QPageRanges ranges = printer.pageRanges();
            for (int i = 0; i < pageCount; ++i) {
                // The printer counts pages from 1. Walking the report's own pages drops numbers
                // beyond its end: range 2-5 of a 3-page report gives indices 1 and 2.
                if (ranges.contains(i + 1))
                    pages.append(i);
            }
            break;
        }
    }
    return pages;
}

void ReportPreview::printWithDialog() {
    const int count = pageCount();
    QPrinter printer(QPrinter::HighResolution);
    // Puts the painter's origin at the corner of the paper instead of the corner of the printable
    // area.
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印"_s);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The upper limit is at least 1, so the dialog gets a valid range even for an empty report.
    dialog.setMinMax(1, std::max(1, count));
    printer.setFromTo(1, std::max(1, count));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<int> pages = pagesToPrint(printer, count, m_page);
    if (pages.isEmpty())
        return;
    if (!ReportEngine::render(m_engine->prepared(), &printer, pages)) {
        qCWarning(lcPrint).noquote() << "preview: printer" << printer.printerName() << "failed";
        Prompt::error(u"打印失败"_s);
        return;
    }
    // Set only after a successful render and not cleared later, so one good print counts even if a
    // further one is cancelled or fails.
    m_printed = true;
}

QSize ReportPreview::fittingSize(const QRect &available, const QMargins &frame) {
    const QSize wanted(1000, 760);
    if (available.isEmpty())
        return wanted;
    // resize() sets the size without the frame, so the frame is taken off the available area
    // first. With 1366×728 available and margins of 8, 32, 8, 8 the limit is 1350×688, giving
    // 1000×688.
    return wanted.boundedTo(QSize(available.width() - frame.left() - frame.right(),
                                  available.height() - frame.top() - frame.bottom()));
}

// Before the window is visible this only sets a size from an assumed frame; once visible it
// measures the frame and also moves the window onto the screen.
void ReportPreview::fitToScreen() {
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect available = s->availableGeometry();
    // Before the window is shown its frame is not known: a title bar and borders are assumed.
    QMargins frame(8, 32, 8, 8);
    if (isVisible()) {
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    resize(fittingSize(available, frame));
    if (isVisible()) {
        // Read again because the resize changed it. Each move shifts the whole rectangle without
        // changing its size, and move() takes the position of the outer frame.
        QRect outer = frameGeometry();
        outer.moveTop(std::max(outer.top(), available.top()));
        outer.moveLeft(std::max(outer.left(), available.left()));
        if (outer.bottom() > available.bottom())
            outer.moveBottom(available.bottom());
        if (outer.right() > available.right())
            outer.moveRight(available.right());
        move(outer.topLeft());
    }
}

void ReportPreview::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The constructor's call had to assume a frame; here isVisible() holds, so the size is
    // corrected and the position checked.
    fitToScreen();
}

bool previewReport(ReportEngine &engine, QWidget *parent) {
    // Must come before the dialog is built, whose constructor already shows the prepared pages.
    engine.prepare();
    ReportPreview preview(&engine, parent);
    preview.exec();
    return preview.printed();
}

}  // namespace qimora
