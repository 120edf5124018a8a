#include "maintenance/XlsTableReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <freexl.h>

using namespace Qt::Literals::StringLiterals;

namespace qimora::XlsTableReader {

namespace {

// Closes the workbook on every way out; FreeXL wants a close even after a failed open.
class Workbook {
public:
    ~Workbook() {
        if (m_handle)
            freexl_close(m_handle);
    }
    const void **slot() { return &m_handle; }
    const void *handle() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

QString openFailure(int code) {
    switch (code) {
        case FREEXL_FILE_NOT_FOUND:
            return u"文件不存在或无法读取"_s;
        case FREEXL_INSUFFICIENT_MEMORY:
            return u"内存不足"_s;
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return u"不是 Excel 97-2003 工作簿（.xls）"_s;
        default:
            return u"Excel 文件已损坏或不完整（错误 %1）"_s.arg(code);
    }
}

QVariant cellValue(const FreeXL_CellValue &cell) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return qlonglong(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return cell.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
        case FREEXL_CELL_DATE: {
            const QString text = QString::fromLatin1(cell.value.text_value);
            const QDate d = QDate::fromString(text, Qt::ISODate);
            return d.isValid() ? QVariant(d) : QVariant(text);
        }
        case FREEXL_CELL_DATETIME: {
            const QString text = QString::fromLatin1(cell.value.text_value);
            const QDateTime t = QDateTime::fromString(text, u"yyyy-MM-dd hh:mm:ss"_s);
            return t.isValid() ? QVariant(t.date()) : QVariant(text);
        }
        case FREEXL_CELL_TIME:
            return QString::fromLatin1(cell.value.text_value);
        default:
            return {};
    }
}

}  // namespace

bool read(const QString &file, const QString &sheet, TableData *data, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // FreeXL says only that it could not read what is no compound document at all (a text file,
    // an .xlsx): the signature tells the operator more.
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return fail(in.errorString());
        static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        if (in.read(8) != signature)
            return fail(openFailure(FREEXL_INVALID_CFBF_HEADER));
    }
    Workbook book;
    const QByteArray path = QFile::encodeName(file);
    if (const int rc = freexl_open(path.constData(), book.slot()); rc != FREEXL_OK)
        return fail(openFailure(rc));

    unsigned int sheets = 0;
    if (freexl_get_info(book.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return fail(openFailure(FREEXL_BIFF_WORKBOOK_NOT_FOUND));
    int index = -1;
    for (unsigned int i = 0; i < sheets && i <= 0xFFFF && index < 0; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(book.handle(), static_cast<unsigned short>(i), &name) ==
                FREEXL_OK &&
            name && QString::fromUtf8(name).compare(sheet, Qt::CaseInsensitive) == 0)
            index = int(i);
    }
    if (index < 0)
        return fail(u"没有名为 %1 的工作表"_s.arg(sheet));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book.handle(), static_cast<unsigned short>(index)) !=
            FREEXL_OK ||
        freexl_worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK)
        return fail(openFailure(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
    if (rows == 0 || columns == 0)
        return fail(u"工作表 %1 的第一行没有字段名"_s.arg(sheet));

    TableData out;
    for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue cell;
        if (const int rc = freexl_get_cell_value(book.handle(), 0, c, &cell); rc != FREEXL_OK)
            return fail(openFailure(rc));
        const QVariant v = cellValue(cell);
        QString name =
            v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
        out.columns << name.trimmed();
        out.types << ColumnType::Text;
    }
    out.rows.reserve(qsizetype(rows - 1));
    for (unsigned int r = 1; r < rows; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (const int rc = freexl_get_cell_value(book.handle(), r, c, &cell); rc != FREEXL_OK)
                return fail(openFailure(rc));
            row << cellValue(cell);
        }
        out.rows << std::move(row);
    }
    *data = std::move(out);
    return true;
}

}  // namespace qimora::XlsTableReader
