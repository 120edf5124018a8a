#pragma once

#include "report/PreparedReport.h"
#include "report/ReportData.h"
#include "report/ReportRenderer.h"
#include "report/ReportTemplate.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace qimora {

// The banded report engine: load a template, bind data, prepare pages, print them on the default
// printer without a dialog or render them on any paged device. The modal preview and designer
// over an engine are in reportui (previewReport(), designReport()).
class ReportEngine {
public:
    ReportEngine();

    // Loads a template file. Returns whether the file existed. A missing file raises nothing and
    // keeps the template loaded before (or the empty one). A file that exists but is damaged or
    // not a template leaves the empty template and sets loadError().
    bool loadTemplate(const QString &path);
    QString templatePath() const { return m_path; }
    void setTemplatePath(const QString &path) { m_path = path; }
    QString loadError() const { return m_loadError; }

    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    void setTemplate(const ReportTemplate &t) { m_template = t; }

    ReportData &data() { return m_data; }
    const ReportData &data() const { return m_data; }

    // Paginates the template over the data. The clock for [DATE]/[TIME] can be fixed (tests).
    const PreparedReport &prepare();
    const PreparedReport &prepared() const { return m_prepared; }
    void setClock(const QDateTime &now) { m_now = now; }

    // Prints the prepared pages (all, one copy) on the default printer without a dialog.
    bool printPrepared(QString *error = nullptr);
    // Whether printPrepared() has somewhere to print: a default printer (or a test's sink).
    static bool printerAvailable();

    // Where printPrepared() sends pages. Tests install one that records or writes a PDF; an
    // empty function restores the default printer.
    using PrintSink = std::function<bool(const PreparedReport &, QString *error)>;
    static void setPrintSink(PrintSink sink);
    // Renders prepared pages to a PDF file (used by the preview's "save" and by tests).
    static bool writePdf(const PreparedReport &report, const QString &path,
                         QString *error = nullptr);
    // Renders prepared pages on any paged device (a QPrinter, a QPdfWriter): the pages listed
    // (0-based, in that order), or all pages when the list is empty.
    static bool render(const PreparedReport &report, QPagedPaintDevice *device,
                       const QList<int> &pages = {},
                       QList<ReportRenderer::DrawnText> *drawn = nullptr);

private:
    ReportTemplate m_template;
    ReportData m_data;
    PreparedReport m_prepared;
    QString m_path;
    QString m_loadError;
    QDateTime m_now;
};

}  // namespace qimora
