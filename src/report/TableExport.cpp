/*
 * Exports a table as an Excel workbook, in the older .xls or the .xlsx format. exportTable() first
 * turns down sources and paths that cannot work, then hands over to one of two writers that lay
 * out the same sheet: title in row 0, column labels in row 1, records from row 2. Both send each
 * value through cellOf(), which chooses between number, text and blank, and pass the result to
 * Widths, so column widths are set after the last record. Failures come back as false, with the
 * reason in `error` when the caller gave one.
 */
#include "report/TableExport.h"

#include "core/Gbk.h"
#include "report/DisplayFormat.h"
#include "report/XlsWriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// One cell as the workbook receives it.
struct Cell {
    // Blank still leads to a written cell: the writers give it the column's style, so formatting
    // does not break off at an empty value.
    enum Type { Blank, Number, String };
    Type type = Blank;
    double number = 0;
    QString text;
};

// The Excel number format for a column. DateTime shares the date format, so a time of day stays in
// the cell's number but is not shown. In "0_ " the underscore and blank leave a space's width
// after the digits, and "@" marks text. Other gives an empty string, meaning no format of its own.
QString numberFormat(TableColumn::Kind kind) {
    switch (kind) {
        case TableColumn::Date:
        case TableColumn::DateTime:
            return u"yyyy.mm.dd"_s;
        case TableColumn::Time:
            return u"hh:mm:ss"_s;
        case TableColumn::Float:
            return u"0.00"_s;
        case TableColumn::Integer:
            return u"0_ "_s;
        case TableColumn::Text:
            return u"@"_s;
        case TableColumn::Other:
            break;
    }
    return {};
}

// Excel counts dates as days; from 1899-12-30 the count agrees with Excel's for dates from March
// 1900 on. 2024-01-31 gives 45322.
double serial(const QDate &d) {
    return double(QDate(1899, 12, 30).daysTo(d));
}
// A time is the fraction of a day of 86400000 ms: 12:00 gives 0.5. Added to a date's serial it
// makes a full timestamp.
double serial(const QTime &t) {
    return t.msecsSinceStartOfDay() / 86400000.0;
}

// The cell of a value: numbers and dates as the spreadsheet would read the value's text, so the
// column's number format shows them ("5.50", "2024.01.31"); everything else as its plain text.
Cell cellOf(const QVariant &v, TableColumn::Kind kind) {
    Cell c;
    // Invalid and null values stay Blank, so a missing number does not turn into 0.
    if (!v.isValid() || v.isNull())
        return c;
    // Values that are already numeric skip the detour through text, which could cost digits. An
    // infinite or NaN value leaves the switch and is tried as text below.
    if (kind == TableColumn::Float || kind == TableColumn::Integer) {
        switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                c.number = v.toDouble();
                if (std::isfinite(c.number)) {
                    c.type = Cell::Number;
                    return c;
                }
                break;
            default:
                break;
        }
    }
    // From here on the value's text decides. A text that does not parse as the column's kind, such
    // as "n/a" in a Float column, falls through to the end and is exported as a string instead of
    // being lost.
    const QString plain = DisplayFormat::plain(v);
    if (plain.isEmpty())
        return c;
    switch (kind) {
        case TableColumn::Float:
        case TableColumn::Integer: {
            bool ok = false;
            const double d = plain.toDouble(&ok);
            if (ok && std::isfinite(d)) {
                c.type = Cell::Number;
                c.number = d;
                return c;
            }
            break;
        }
        case TableColumn::Date:
        case TableColumn::DateTime: {
            // A real QDateTime is taken as it is, with its time. Other values are tried as a date,
            // which gets midnight and so a whole serial number, and then as an ISO date and time.
            QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
            if (!dt.isValid()) {
                const QDate d = v.typeId() == QMetaType::QDate
                                    ? v.toDate()
                                    : QDate::fromString(plain, Qt::ISODate);
                if (d.isValid())
                    dt = QDateTime(d, QTime(0, 0));
                else
                    dt = QDateTime::fromString(plain, Qt::ISODate);
            }
            if (dt.isValid()) {
                c.type = Cell::Number;
                c.number = serial(dt.date()) + serial(dt.time());
                return c;
            }
            break;
        }
        case TableColumn::Time: {
            const QTime t =
                v.typeId() == QMetaType::QTime ? v.toTime() : QTime::fromString(plain, Qt::ISODate);
            if (t.isValid()) {
                c.type = Cell::Number;
                c.number = serial(t);
                return c;
            }
            break;
        }
        default:
            break;
    }
    c.type = Cell::String;
    c.text = plain;
    return c;
}

// Column widths fitted to the contents (labels and data, the merged title left out), in
// characters: Chinese characters count two.
class Widths {
public:
    // Starts each column at the width of its label, so a column without data still fits its
    // heading. This also sizes m_chars, which add() indexes by column.
    explicit Widths(const TableSource &s) {
        for (const TableColumn &c : s.columns)
            m_chars.append(Gbk::width(c.title));
    }
    // Widens the column if this cell needs more than the cells before it. A Blank cell counts 0
    // and changes nothing. Numbers are measured as their format shows them, not by their stored
    // digits: dates take the 10 characters of "2024.01.31", times the 8 of "12:30:00", floats
    // their two decimals, and integers one character more for the blank in their format.
    void add(int column, const Cell &cell, TableColumn::Kind kind) {
        int w = 0;
        if (cell.type == Cell::String) {
            // Only a text that could be wider than the widest so far is measured exactly.
            if (cell.text.size() * 2 > m_chars[column])
                w = Gbk::width(cell.text);
        } else if (cell.type == Cell::Number) {
            if (kind == TableColumn::Date || kind == TableColumn::DateTime)
                w = 10;
            else if (kind == TableColumn::Time)
                w = 8;
            else if (kind == TableColumn::Float)
                w = int(QString::number(cell.number, 'f', 2).size());
            else
                w = int(DisplayFormat::general(cell.number).size()) + 1;
        }
        m_chars[column] = std::max(m_chars[column], w);
    }
    // Adds two characters of air and keeps the result between 6 and 100: a date column with a
    // short label gets 12, a column of two characters gets 6, and one very long text cannot
    // stretch the sheet beyond 100. Call it after the last add().
    double width(int column) const { return std::clamp(m_chars[column] + 2.0, 6.0, 100.0); }

private:
    // The widest content so far of each column, in characters, in the order of the source's
    // columns.
    QList<int> m_chars;
};

// Returns false in each case, so a caller can report a reason and leave in one statement.
bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

// The .xls writer. Cells are collected in an XlsWriter, and save() gives the result; row and
// column limits must have been checked by exportTable() before.
bool writeXls(const QString &path, const TableSource &s, const QString &title,
              const QString &titleFont, int titleFontSize, QString *error) {
    const int n = s.columnCount();
    XlsWriter w(u"Sheet1"_s);
    const int font = w.addFont(titleFont, titleFontSize);
    const int titleStyle = w.addStyle(font, {}, false, XlsWriter::Center, XlsWriter::VCenter);
    const int headerStyle = w.addStyle(0, {}, true);
    // One style per column, in column order, so styles[c] always goes with s.columns[c].
    QList<int> styles;
    for (const TableColumn &c : s.columns)
        styles.append(w.addStyle(0, numberFormat(c.kind), true));

    // The row is 1.5 times the font size high: an 18-point title gets 27 points.
    w.setRowHeight(0, titleFontSize * 1.5);
    w.setString(0, 0, title, titleStyle);
    // The title's style is put on the remaining cells of row 0 as well before they are merged into
    // one.
    for (int c = 1; c < n; ++c)
        w.setBlank(0, c, titleStyle);
    if (n > 1)
        w.merge(0, 0, 0, n - 1);
    for (int c = 0; c < n; ++c)
        w.setString(1, c, s.columns[c].title, headerStyle);
    Widths widths(s);
    // Record r lands in row r + 2, below the title and the labels.
    for (int r = 0; r < s.rowCount(); ++r) {
        for (int c = 0; c < n; ++c) {
            const Cell cell = cellOf(s.value(r, c), s.columns[c].kind);
            widths.add(c, cell, s.columns[c].kind);
            if (cell.type == Cell::Number)
                w.setNumber(r + 2, c, cell.number, styles[c]);
            else if (cell.type == Cell::String)
                w.setString(r + 2, c, cell.text, styles[c]);
            else
                w.setBlank(r + 2, c, styles[c]);
        }
    }
    for (int c = 0; c < n; ++c)
        w.setColumnWidth(c, widths.width(c));
    return w.save(path, error);
}

// The .xlsx writer, with the same layout as writeXls(). libxlsxwriter takes UTF-8 C strings, so
// each text is converted on the way in.
bool writeXlsx(const QString &path, const TableSource &s, const QString &title,
               const QString &titleFont, int titleFontSize, QString *error) {
    const int n = s.columnCount();
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps only the current row in memory and sends finished rows to a
    // temporary file, so a large table does not fill memory. Cells must therefore be written row
    // by row, from top to bottom; going back to an earlier row would not work.
    options.constant_memory = LXW_TRUE;
    // Held in a variable because options.tmpdir is a bare pointer: the bytes must still exist when
    // workbook_new_opt() reads them.
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    if (!wb)
        return fail(error, u"无法创建文件 %1"_s.arg(path));
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");

    const QByteArray fontName = titleFont.toUtf8();
    lxw_format *titleFormat = workbook_add_format(wb);
    format_set_font_name(titleFormat, fontName.constData());
    format_set_font_size(titleFormat, titleFontSize);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    // Header and body cells in the default font of the .xls export, not libxlsxwriter's Calibri.
    const QByteArray bodyFont = XlsWriter::defaultFontFamily().toUtf8();
    lxw_format *headerFormat = workbook_add_format(wb);
    format_set_font_name(headerFormat, bodyFont.constData());
    format_set_font_size(headerFormat, XlsWriter::kDefaultFontPoints);
    format_set_border(headerFormat, LXW_BORDER_THIN);
    QList<lxw_format *> formats;
    QList<QByteArray> formatTexts;
    for (const TableColumn &c : s.columns) {
        lxw_format *f = workbook_add_format(wb);
        format_set_font_name(f, bodyFont.constData());
        format_set_font_size(f, XlsWriter::kDefaultFontPoints);
        format_set_border(f, LXW_BORDER_THIN);
        // A column of kind Other has no format text and keeps the library's General format.
        const QString nf = numberFormat(c.kind);
        if (!nf.isEmpty()) {
            formatTexts.append(nf.toUtf8());
            format_set_num_format(f, formatTexts.last().constData());
        }
        formats.append(f);
    }
    const QByteArray titleText = title.toUtf8();
    worksheet_set_row(ws, 0, titleFontSize * 1.5, titleFormat);
    // A merged range needs at least two cells; libxlsxwriter refuses a single one, so a one-column
    // table gets its title as an ordinary cell.
    if (n > 1)
        worksheet_merge_range(ws, 0, 0, 0, lxw_col_t(n - 1), titleText.constData(), titleFormat);
    else
        worksheet_write_string(ws, 0, 0, titleText.constData(), titleFormat);
    for (int c = 0; c < n; ++c) {
        worksheet_write_string(ws, 1, lxw_col_t(c), s.columns[c].title.toUtf8().constData(),
                               headerFormat);
    }
    Widths widths(s);
    for (int r = 0; r < s.rowCount(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 2);
        for (int c = 0; c < n; ++c) {
            const Cell cell = cellOf(s.value(r, c), s.columns[c].kind);
            widths.add(c, cell, s.columns[c].kind);
            if (cell.type == Cell::Number)
                worksheet_write_number(ws, row, lxw_col_t(c), cell.number, formats[c]);
            else if (cell.type == Cell::String)
                worksheet_write_string(ws, row, lxw_col_t(c), cell.text.toUtf8().constData(),
                                       formats[c]);
            else
                worksheet_write_blank(ws, row, lxw_col_t(c), formats[c]);
        }
    }
    // Column widths are written when the workbook is assembled, so they may follow the data.
    for (int c = 0; c < n; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths.width(c), nullptr);
    worksheet_set_selection(ws, 0, 0, 0, 0);
    // The file is put together only here, so a full disk or similar shows up in this result. The
    // call also frees the workbook with its sheet and formats; none of those pointers may be used
    // afterwards.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR)
        return fail(error,
                    u"保存文件 %1 失败：%2"_s.arg(path, QString::fromUtf8(lxw_strerror(rc))));
    return true;
}

}  // namespace

// The checks run from cheap to costly, and all of them come before a writer starts, so a refused
// export leaves an existing file as it was.
bool exportTable(const QString &path, SheetFormat format, const TableSource &source,
                 const QString &title, const QString &titleFont, int titleFontSize,
                 QString *error) {
    if (!source.model)
        return fail(error, u"没有可导出的数据"_s);
    // The 2 stands for the title and label rows. With the limit of 65536 named in the message,
    // 65534 records still fit and 65535 do not.
    if (format == SheetFormat::Xls && source.rowCount() + 2 > kXlsMaxRows) {
        return fail(error,
                    u"列表共有%1行，超过了Excel 97-2003 工作簿（*.xls）的上限65536行，"
                    u"请选择“Excel 工作簿 (*.xlsx)”格式导出。"_s.arg(source.rowCount()));
    }
    if (source.columnCount() > XlsWriter::kMaxCols && format == SheetFormat::Xls)
        return fail(error, u"列数超过了Excel 97-2003 工作簿的上限256列"_s);
    // The operating system's reason for an unwritable path, before any work is done.
    {
        const QFileInfo info(path);
        // Tested before opening, so that a folder gets a message of its own.
        if (info.isDir())
            return fail(error, u"无法写入文件 %1：这是一个文件夹"_s.arg(path));
        if (!info.absoluteDir().exists())
            return fail(error, u"无法写入文件 %1：文件夹不存在"_s.arg(path));
        // Opens the file for a moment just to learn whether that works. ReadWrite does not
        // truncate, so existing content survives the test; a file that was not there is created
        // and removed again, leaving no empty file behind.
        QFile probe(path);
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::ReadWrite |
                        (existed ? QIODevice::ExistingOnly : QIODevice::NewOnly)))
            return fail(error, u"无法写入文件 %1：%2"_s.arg(path, probe.errorString()));
        probe.close();
        if (!existed)
            probe.remove();
    }
    // Zero or a negative size means the default of 18 points.
    const int size = titleFontSize > 0 ? titleFontSize : 18;
    if (format == SheetFormat::Xls)
        return writeXls(path, source, title, titleFont, size, error);
    return writeXlsx(path, source, title, titleFont, size, error);
}

}  // namespace qimora
