/*
 * Finds the template file of a print code in gg_dj, fills a ReportEngine with it, the rows, the
 * header and the company row, and passes the result to the preview, the printer or the designer.
 * The database lookups return a Result instead of throwing, so that printing and designing can
 * show the reason and stop before an engine is made. The template is loaded before the data is
 * bound, and the data is bound before output starts. One flag shared by the whole program run
 * remembers that the missing printer was mentioned.
 */
#include "documents/printing/PrintService.h"

#include "core/Log.h"
#include "core/Outcome.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "documents/printing/TGG_DJ.h"
#include "report/ReportEngine.h"
#include "reportui/ReportDesigner.h"
#include "reportui/ReportPreview.h"
#include "ui/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

PrintService::PrintService(Database &db) : m_db(db) {}

// Empty and failed are different results: no row or a blank DZ gives an empty name, a DbError
// gives a failure. A DZ of "sub/spbq.frf" gives "spbq.frf".
Result<QString> PrintService::templateFile(const QString &code) {
    try {
        QSqlQuery q = m_db.query(u"select DZ from gg_dj where dm=?"_s, {code});
        // DZ names a file inside PrintFormat; any folder part is dropped.
        return q.next() ? QFileInfo(q.value(0).toString().trimmed()).fileName() : QString();
    } catch (const DbError &e) {
        qCWarning(lcPrint).noquote() << "print formats of" << code << "not read:" << e.message();
        return qimora::Outcome::failure(u"读取失败！"_s, e.message());
    }
}

Result<QString> PrintService::templatePath(const QString &code) {
    const Result<QString> file = templateFile(code);
    if (!file)
        return file;
    // An empty name has to stay empty; joined to the folder it would name PrintFormat itself, and
    // callers could no longer tell that the code has no file.
    return file->isEmpty() ? QString() : ProgramFolder::file(u"PrintFormat/"_s + *file);
}

Result<QVariantMap> PrintService::companyRow() {
    try {
        QVariantMap row;
        QSqlQuery q = m_db.query(u"select * from bm_gsxx"_s);
        if (q.next()) {
            const QSqlRecord rec = q.record();
            // Upper-case keys make the map independent of how the database spells its column
            // names.
            for (int i = 0; i < rec.count(); ++i)
                row.insert(rec.fieldName(i).toUpper(), q.value(i));
        }
        return row;
    } catch (const DbError &e) {
        qCWarning(lcPrint).noquote() << "company row not read:" << e.message();
        return qimora::Outcome::failure(u"读取失败！"_s, e.message());
    }
}

namespace {
// "没有可用的打印机" is said once in a run of the program; later prints go to the preview quietly.
bool &noPrinterTold() {
    // Handed out by reference, so that print() sets and resetNoPrinterNotice() clears the same
    // variable.
    static bool told = false;
    return told;
}
}  // namespace

void PrintService::resetNoPrinterNotice() {
    noPrinterTold() = false;
}

QString PrintService::damagedMessage(const QString &path, const QString &reason) {
    return u"打印格式文件已损坏：%1\n%2"_s.arg(QDir::toNativeSeparators(path), reason);
}

PrintService::Outcome PrintService::print(const PrintJob &job, QWidget *parent) {
    const Result<QString> path = templatePath(job.code);
    if (!path) {
        // A format that cannot be read is no missing format: nothing is printed from it.
        if (job.requireFormat) {
            Prompt::warning(path.failure().text + u"\n改为按表格打印。"_s);
            return NoFormat;
        }
        Prompt::error(path.failure().text);
        return Failed;
    }
    // Also covers an empty path, since QFileInfo finds no file there. The caller gets NoFormat
    // without a message, unlike the unreadable and damaged cases, which warn first.
    if (job.requireFormat && !QFileInfo(*path).isFile())
        return NoFormat;
    const Result<QVariantMap> company = companyRow();
    if (!company) {
        Prompt::error(company.failure().text);
        return Failed;
    }

    ReportEngine engine;
    // A missing file keeps the empty template: an empty report is printed, nothing complains.
    engine.loadTemplate(*path);
    // A load error stops preview and printing but not the designer, which opens with whatever the
    // engine holds.
    if (!engine.loadError().isEmpty() && job.mode != PrintMode::Design) {
        // A damaged file is no empty report: nothing is printed (a list prints as a table).
        qCWarning(lcPrint).noquote()
            << "template" << *path << "of" << job.code << "is damaged:" << engine.loadError();
        const QString message = damagedMessage(*path, engine.loadError());
        if (job.requireFormat) {
            Prompt::warning(message + u"\n改为按表格打印。"_s);
            return NoFormat;
        }
        Prompt::error(message);
        return Failed;
    }
    // A code without a file name still gets a path for the designer: "xsd" becomes
    // PrintFormat/xsd.frf. Preview and print go on without one.
    if (job.mode == PrintMode::Design && path->isEmpty())
        engine.setTemplatePath(ProgramFolder::file(u"PrintFormat/"_s + job.code + u".frf"_s));
    // The model wins when both are filled; job.rows counts only without one.
    if (job.lines.model)
        engine.data().setMaster(job.lines);
    else
        engine.data().setMasterRows(job.rows);
    engine.data().setHeader(job.header);
    engine.data().setDataset(u"BM_GSXX"_s, *company);

    switch (job.mode) {
        // Returns from inside the switch, so the success message after it is not shown for a
        // design session.
        case PrintMode::Design:
            designReport(engine, parent);
            return Printed;
        case PrintMode::Direct: {
            // Has to come before printPrepared(), which prints the pages made here.
            engine.prepare();
            if (!ReportEngine::printerAvailable()) {
                // No printer: the preview (with its PDF) instead, said once after start-up.
                qCWarning(lcPrint).noquote() << "no printer for" << job.code << ": preview instead";
                if (!noPrinterTold()) {
                    noPrinterTold() = true;
                    Prompt::info(u"没有可用的打印机，请在预览中打印或保存为 PDF。"_s);
                }
                // The fallback ends like a chosen preview: closed without printing it gives
                // NotPrinted, otherwise the break leads to the success message.
                if (!previewReport(engine, parent))
                    return NotPrinted;
                break;
            }
            QString error;
            if (!engine.printPrepared(&error)) {
                qCWarning(lcPrint).noquote() << "printing" << job.code << "failed:" << error;
                Prompt::error(error);
                return Failed;
            }
            break;
        }
        case PrintMode::Preview:
            if (!previewReport(engine, parent))
                return NotPrinted;  // closed without printing: nothing to report
            break;
    }
    Prompt::plain(u"打印成功"_s);
    return Printed;
}

// Binds neither rows nor a header, as there is no job, only the company row. A code without a file
// name opens under its own name: "xsd" gives PrintFormat/xsd.frf.
void PrintService::design(const QString &code, QWidget *parent) {
    const Result<QString> file = templateFile(code);
    if (!file) {
        Prompt::error(file.failure().text);
        return;
    }
    const Result<QVariantMap> company = companyRow();
    if (!company) {
        Prompt::error(company.failure().text);
        return;
    }
    ReportEngine engine;
    engine.loadTemplate(
        ProgramFolder::file(u"PrintFormat/"_s + (file->isEmpty() ? code + u".frf"_s : *file)));
    engine.data().setDataset(u"BM_GSXX"_s, *company);
    designReport(engine, parent);
}

void PrintService::showFormats(const QString &code, QWidget *parent) {
    TGG_DJ dialog(m_db, code, parent);
    dialog.exec();
}

}  // namespace qimora
