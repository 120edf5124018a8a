/*
 * Builds a report template from a table, lets the engine prepare it and shows it in a modal
 * preview. The engine and the arguments are used by reference while the preview is open, which
 * works because exec() returns only after it closes.
 */
#include "reportui/PrintDataSet.h"

#include "report/ReportEngine.h"
#include "report/TablePrint.h"
#include "reportui/ReportPreview.h"

namespace qimora {

void PrintDataSet(const QString &title, const QString &pageHeader, const QString &pageFooter,
                  int alignment, int paper, QPageLayout::Orientation orientation,
                  const TableSource &source, QWidget *parent) {
    ReportEngine engine;
    engine.setTemplate(
        tableReport(title, pageHeader, pageFooter, alignment, paper, orientation, source));
    engine.data().setMaster(source);
    engine.prepare();
    ReportPreview preview(&engine, parent);
    preview.setPageSetup([&](const QPageLayout &page) {
        // A custom size has no page size id to hand on, so the table is laid out for A4 instead.
        const QPageSize::PageSizeId id = page.pageSize().id();
        engine.setTemplate(tableReport(title, pageHeader, pageFooter, alignment,
                                       id == QPageSize::Custom ? QPageSize::A4 : id,
                                       page.orientation(), page.margins(), source));
    });
    preview.exec();
}

}  // namespace qimora
