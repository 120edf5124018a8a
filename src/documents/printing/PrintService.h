#pragma once

#include "core/Outcome.h"
#include "report/TableSource.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class QWidget;

namespace qimora {

class Database;

enum class PrintMode {
    Preview,  // the modal preview, from which the operator prints
    Direct,   // "不预览直接打印": prepare and print all pages on the default printer at once
    Design    // open the designer on the code's template instead of printing
};

// One print of a document or a list through its template.
struct PrintJob {
    QString code;        // print-format code: "xsd", "bb_xsd", "kc_kcdtb", ...
    QVariantMap header;  // the document's header values (ID, RQ, KHMC, ...); empty for lists
    // The lines (or the listed rows) the data band runs over; only their visible columns print.
    TableSource lines;
    QList<QVariantMap> rows;  // or the lines as plain rows (every field), when lines.model is null
    PrintMode mode = PrintMode::Preview;
    // false (document windows): without a gg_dj row or with a missing file an empty report is
    // printed and "打印成功" still shown. true (query windows): without a gg_dj row, with an
    // empty DZ or a missing or damaged file nothing is printed and NoFormat returned, so the
    // caller prints the plain table.
    bool requireFormat = false;
};

// The print path every document and query window takes.
class PrintService {
public:
    enum Outcome {
        Printed,     // printed (or the designer opened)
        NotPrinted,  // the preview was closed without printing
        NoFormat,    // requireFormat: no usable template, the caller prints the plain table
        Failed       // the failure was shown
    };

    explicit PrintService(Database &db);

    // DZ of the first gg_dj row of the code ("select dm,mc,dz from gg_dj where dm=? order by
    // mc,dz"), empty when there is none; "读取失败！" with the reason when gg_dj cannot be read.
    Result<QString> templateFile(const QString &code);
    // The full path PrintFormat/<DZ> in the program folder (empty DZ: empty).
    Result<QString> templatePath(const QString &code);

    // Loads the code's template, binds the lines (the data band), the header values (the
    // document's own fields, also as dataset "ZB") and the company row bm_gsxx (dataset
    // "BM_GSXX": [BM_GSXX."GSMC"]), then previews or prints after job.mode and shows the plain
    // message "打印成功" once something was printed (a preview closed without printing says
    // nothing). A damaged template file prints nothing: "打印格式文件已损坏：" with the reason
    // (with requireFormat, saying the list prints as a table, NoFormat). Direct printing without
    // any printer opens the preview instead, saying "没有可用的打印机" once in a run of the
    // program. An engine or printer error is shown and Failed returned, and so is a gg_dj or
    // company row that cannot be read ("读取失败！" with the reason; nothing is printed, a list
    // with requireFormat says it prints as a table and gets NoFormat).
    Outcome print(const PrintJob &job, QWidget *parent = nullptr);
    // The message of a damaged template file.
    static QString damagedMessage(const QString &path, const QString &reason);
    // Tests: "没有可用的打印机" is said again at the next print without a printer.
    static void resetNoPrinterNotice();

    // "设计": the designer on the code's template (a missing file opens an empty one).
    void design(const QString &code, QWidget *parent = nullptr);

    // "设计[&J]" of the windows: the print format dialog TGG_DJ over the code's gg_dj rows.
    void showFormats(const QString &code, QWidget *parent = nullptr);

    // The company row bm_gsxx as a map (empty when there is none), or why it cannot be read.
    Result<QVariantMap> companyRow();

private:
    Database &m_db;
};

}  // namespace qimora
