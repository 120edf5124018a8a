/*
 * Prints a list through the template of its print code and falls back to a plain table when there
 * is no format or printing fails. The outcome of PrintService decides the path; templateProblem()
 * is asked afterwards and only supplies the reason for the log.
 */
#include "reports/ReportOutput.h"

#include "data/Database.h"
#include "documents/printing/PrintService.h"
#include "report/ReportEngine.h"
#include "report/TablePrint.h"
#include "reports/ReportLog.h"
#include "reportui/PrintDataSet.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace qimora::ReportOutput {

// The checks run from the path to the file to its contents, and the first that fails gives the
// text. The template is loaded into a local engine just to test it; nothing is printed.
QString templateProblem(Database &db, const QString &code) {
    const Result<QString> path = PrintService(db).templatePath(code);
    if (!path)
        return u"the print formats of print code %1 cannot be read: %2"_s.arg(code,
                                                                              path.failure().text);
    if (path->isEmpty())
        return u"no template is set for print code %1"_s.arg(code);
    if (!QFileInfo(*path).isFile())
        return u"template %1 of print code %2 does not exist"_s.arg(*path, code);
    ReportEngine engine;
    engine.loadTemplate(*path);
    if (!engine.loadError().isEmpty())
        return u"template %1 of print code %2 cannot be loaded: %3"_s.arg(*path, code,
                                                                          engine.loadError());
    return {};
}

PrintPath printList(Database &db, const QString &code, const QString &caption,
                    const TableSource &rows, QWidget *parent) {
    PrintJob job;
    job.code = code;
    job.lines = rows;
    job.requireFormat = true;
    QString problem;
    switch (PrintService(db).print(job, parent)) {
        case PrintService::Printed:
        // NotPrinted still counts as the template path, so no plain table follows it.
        case PrintService::NotPrinted:
            return PrintPath::Template;
        case PrintService::NoFormat:
            problem = templateProblem(db, code);
            // The check can find nothing wrong although the service reported NoFormat; the log
            // line then still gets a reason.
            if (problem.isEmpty())
                problem = u"no template is set for print code %1"_s.arg(code);
            break;
        case PrintService::Failed:
            problem = u"the template of print code %1 failed to print"_s.arg(code);
            break;
    }
    qCWarning(lcReports).noquote() << "printing" << caption << "as a plain table:" << problem;
    PrintDataSet(caption, {}, {}, 0, kPaperA4, QPageLayout::Landscape, rows, parent);
    return PrintPath::Table;
}

}  // namespace qimora::ReportOutput
