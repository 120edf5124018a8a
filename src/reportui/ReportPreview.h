#pragma once

#include <QDialog>
#include <QList>
#include <QPageLayout>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace qimora {

class ReportEngine;
class PreviewPage;

// The modal preview of prepared pages: zoom, page through, open another template over the same
// data, save as PDF, print (with the print dialog), find text, help, close.
class ReportPreview final : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(ReportEngine *engine, QWidget *parent = nullptr);
    ~ReportPreview() override;
    Q_DISABLE_COPY_MOVE(ReportPreview)

    int currentPage() const { return m_page; }
    int pageCount() const;
    double zoom() const { return m_zoom; }

    void setPage(int index);
    void setZoom(double zoom);
    // Finds the next item containing the text from the current position; false when none.
    bool findNext(const QString &text);
    bool savePdf(const QString &path);
    void openTemplate(const QString &path);

    // The pages (0-based) the print dialog's choice names: all, a range "from … to …" (clamped
    // to the report), the current page or a selection of pages.
    static QList<int> pagesToPrint(const QPrinter &printer, int pageCount, int currentPage);

    // Page setup (paper, orientation, margins) for a report laid out from the page, as the
    // table print: shows "页面设置", whose dialog hands the chosen page (millimetres) to
    // `relayout`, which sets the engine's template; the pages are then prepared again.
    using PageSetup = std::function<void(const QPageLayout &)>;
    void setPageSetup(PageSetup relayout);
    void applyPageLayout(const QPageLayout &layout);

    // One step of the zoom box up (1) or down (-1).
    void zoomStep(int direction);

    // Whether the operator printed from the preview (the print dialog accepted and the pages
    // sent); closing it without printing prints nothing.
    bool printed() const { return m_printed; }
    // The size the preview opens with: 1000×760, within the available area of its screen
    // (window frame included).
    static QSize fittingSize(const QRect &available, const QMargins &frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void printWithDialog();
    void fitToScreen();

    ReportEngine *m_engine;
    PreviewPage *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QToolButton *m_pageSetupButton = nullptr;
    PageSetup m_pageSetup;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_findPage = 0;
    int m_findItem = -1;
    QList<int> m_highlight;
    bool m_printed = false;
};

// Prepares the engine's pages and opens the modal preview over them. Returns whether the operator
// printed from it.
bool previewReport(ReportEngine &engine, QWidget *parent = nullptr);

}  // namespace qimora
