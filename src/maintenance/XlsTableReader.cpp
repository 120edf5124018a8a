/*
 * Turns one worksheet into a table of column names and typed values, or into a reason to show the
 * operator. On Unix, read() forks: the child runs readInProcess(), packs the outcome with encode()
 * and sends it through a pipe with writeAll(). The parent collects the bytes until the pipe
 * closes, waits for the child and then unpacks with decode(). encode() and decode() must agree on
 * layout, tags and stream version, so a change to one needs the same change in the other.
 * Elsewhere, or when no pipe or child can be had, readInProcess() answers directly.
 */
#include "maintenance/XlsTableReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <freexl.h>

#ifdef Q_OS_UNIX
#include <QDataStream>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#endif

using namespace Qt::Literals::StringLiterals;

namespace qimora::XlsTableReader {

namespace {

// Closes the workbook on every way out; FreeXL wants a close even after a failed open.
class Workbook {
public:
    ~Workbook() {
        // The handle is still null when readInProcess() leaves before freexl_open() has stored
        // one.
        if (m_handle)
            freexl_close(m_handle);
    }
    // freexl_open() writes the new handle through this pointer, and a second open through the same
    // slot would lose the first handle.
    const void **slot() { return &m_handle; }
    const void *handle() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

// Codes without a wording of their own fall to the default, which puts the FreeXL number into the
// text so that the cause can still be told apart.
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

// The variant types made here are the ones encode() knows: qlonglong, double, QString and QDate,
// with an invalid variant for other cells. A new type needs a tag there as well, or it would
// arrive as null.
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
            // FreeXL hands dates over as text. A text that is no real calendar day is kept as
            // text, so the cell's content is not lost.
            return d.isValid() ? QVariant(d) : QVariant(text);
        }
        case FREEXL_CELL_DATETIME: {
            const QString text = QString::fromLatin1(cell.value.text_value);
            const QDateTime t = QDateTime::fromString(text, u"yyyy-MM-dd hh:mm:ss"_s);
            // The time of day is dropped: "2024-03-05 14:30:00" becomes the date 2024-03-05.
            return t.isValid() ? QVariant(t.date()) : QVariant(text);
        }
        case FREEXL_CELL_TIME:
            return QString::fromLatin1(cell.value.text_value);
        default:
            return {};
    }
}

}  // namespace

Result<TableData> readInProcess(const QString &file, const QString &sheet) {
    auto fail = [](const QString &why) { return Result<TableData>(Outcome::failure(why)); };
    // FreeXL says only that it could not read what is no compound document at all (a text file,
    // an .xlsx): the signature tells the operator more.
    {
        // This block has its own scope so that the file is closed again before FreeXL opens it by
        // name.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return fail(in.errorString());
        static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        // A file shorter than eight bytes gives a shorter array, which differs from the signature
        // and is refused here too.
        if (in.read(8) != signature)
            return fail(openFailure(FREEXL_INVALID_CFBF_HEADER));
    }
    // Declared before the open, so that each return below, the failed open included, closes the
    // handle.
    Workbook book;
    const QByteArray path = QFile::encodeName(file);
    if (const int rc = freexl_open(path.constData(), book.slot()); rc != FREEXL_OK)
        return fail(openFailure(rc));

    unsigned int sheets = 0;
    if (freexl_get_info(book.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return fail(openFailure(FREEXL_BIFF_WORKBOOK_NOT_FOUND));
    int index = -1;
    // Sheets are numbered with an unsigned short in FreeXL, so the bound of 0xFFFF keeps the cast
    // below from wrapping round to an earlier sheet. The search ends at the first match, and a
    // sheet whose name cannot be read is passed over.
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
    // The dimensions and the cell reads below refer to the active worksheet, so the selection has
    // to come first.
    if (freexl_select_active_worksheet(book.handle(), static_cast<unsigned short>(index)) !=
            FREEXL_OK ||
        freexl_worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK)
        return fail(openFailure(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
    // Besides refusing an empty sheet, this keeps the unsigned rows - 1 below from wrapping at
    // zero.
    if (rows == 0 || columns == 0)
        return fail(u"工作表 %1 的第一行没有字段名"_s.arg(sheet));

    TableData out;
    for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue cell;
        if (const int rc = freexl_get_cell_value(book.handle(), 0, c, &cell); rc != FREEXL_OK)
            return fail(openFailure(rc));
        const QVariant v = cellValue(cell);
        // A heading typed as a number becomes plain text: 2024.0 gives "2024". A date heading
        // gives its ISO form.
        QString name =
            v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
        out.columns << name.trimmed();
        // The column type stays Text whatever the cells hold; the kind of a value is told by its
        // own variant.
        out.types << ColumnType::Text;
    }
    out.rows.reserve(qsizetype(rows - 1));
    // Row 0 went into the names, so a sheet of 5 rows gives 4 table rows. One unreadable cell
    // refuses the whole sheet rather than leaving a gap in it.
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
    return out;
}

namespace {

#ifdef Q_OS_UNIX

// What the reading process sends back: a status byte ('1' read, '0' refused), then either the
// reason or the table, each value tagged by its kind. Only plain values cross, so a reading
// process that a bad file has damaged can send nothing the reader below takes for more than
// bytes.
enum Tag : quint8 { Null, Text, Double, Int, Date };

// Layout: column count, names, row count, then the cells row by row, each a tag byte followed by
// its value. No row carries a length, so each row must be as wide as the column list, which
// readInProcess() sees to. Column types are not sent, because they are all Text.
QByteArray encode(const TableData &t) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << quint32(t.columns.size());
    for (const QString &c : t.columns)
        s << c;
    s << quint32(t.rows.size());
    for (const QVariantList &row : t.rows) {
        for (const QVariant &v : row) {
            switch (v.typeId()) {
                case QMetaType::QString:
                    s << quint8(Text) << v.toString();
                    break;
                case QMetaType::Double:
                    s << quint8(Double) << v.toDouble();
                    break;
                case QMetaType::LongLong:
                    s << quint8(Int) << qint64(v.toLongLong());
                    break;
                case QMetaType::QDate:
                    // A date travels as its Julian day number, which decode() turns back with
                    // fromJulianDay().
                    s << quint8(Date) << qint64(v.toDate().toJulianDay());
                    break;
                default:
                    s << quint8(Null);
                    break;
            }
        }
    }
    return out;
}

// Fills t as it goes, so after a false return t may hold part of a table and must be dropped, as
// read() does.
bool decode(const QByteArray &bytes, TableData *t) {
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 columns = 0;
    s >> columns;
    // Checked before the loop, so that a senseless count cannot make it run on. Sheet widths are
    // an unsigned short and fit below the limit.
    if (s.status() != QDataStream::Ok || columns == 0 || columns > 0x10000)
        return false;
    for (quint32 c = 0; c < columns; ++c) {
        QString name;
        s >> name;
        t->columns << name;
        t->types << ColumnType::Text;
    }
    quint32 rows = 0;
    s >> rows;
    // Each cell takes at least its tag byte, so 1000 rows of 3 columns need 3000 bytes or more. A
    // row count that the reply cannot hold is refused before reserve() asks for memory. The
    // product is taken in 64 bits, where it cannot overflow.
    if (s.status() != QDataStream::Ok || quint64(rows) * columns > quint64(bytes.size()))
        return false;
    t->rows.reserve(rows);
    for (quint32 r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (quint32 c = 0; c < columns; ++c) {
            quint8 tag = Null;
            s >> tag;
            switch (tag) {
                case Text: {
                    QString v;
                    s >> v;
                    row << v;
                    break;
                }
                case Double: {
                    double v = 0;
                    s >> v;
                    row << v;
                    break;
                }
                case Int: {
                    qint64 v = 0;
                    s >> v;
                    row << qlonglong(v);
                    break;
                }
                case Date: {
                    qint64 v = 0;
                    s >> v;
                    row << QDate::fromJulianDay(v);
                    break;
                }
                case Null:
                    row << QVariant();
                    break;
                default:
                    return false;
            }
        }
        t->rows << std::move(row);
    }
    // Bytes left over are refused like missing ones, since either means that the two sides
    // disagree on the layout.
    return s.status() == QDataStream::Ok && s.atEnd();
}

// A pipe may take only part of a large block, so writing goes on from where the last call stopped.
// A signal that interrupts the call is no failure.
bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

#endif

}  // namespace

Result<TableData> read(const QString &file, const QString &sheet) {
#ifdef Q_OS_UNIX
    // FreeXL trusts lengths a damaged or crafted workbook gives, so it reads in a process of its
    // own: whatever a file does to that process, the program's memory and its account set are
    // not touched, and a reading that dies or hangs is a refused file.
    int fds[2];
    if (::pipe(fds) != 0)
        return readInProcess(file, sheet);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return readInProcess(file, sheet);
    }
    if (child == 0) {
        ::close(fds[0]);
        // The child's whole work: read, pack, send. It leaves through _exit(), which skips the
        // exit handlers and static destructors copied from the parent. Exit code 0 says that the
        // complete reply was written.
        const Result<TableData> t = readInProcess(file, sheet);
        const QByteArray reply = t ? '1' + encode(*t) : '0' + t.failure().text.toUtf8();
        ::_exit(writeAll(fds[1], reply) ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent has given up its own writing end, without which the loop below would not see the
    // end of the pipe when the child finishes.
    QByteArray reply;
    bool hung = false;
    char buffer[65536];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The limit of 60000 ms holds for each wait. The child writes nothing until its reading is
        // finished, so the first wait covers the entire reading and later ones only the transfer.
        const int ready = ::poll(&p, 1, 60000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the pipe: the child has closed its end or has died. Which of the two
        // it was is told by the exit status below.
        if (n <= 0)
            break;
        reply.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    // Waits only after the pipe is drained, because a child with a reply larger than the pipe's
    // buffer cannot exit until somebody reads it. The wait also clears away a child that was
    // killed.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, or one that could not write its reply in full, does not count,
    // even if some bytes arrived.
    const bool exited = !hung && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exited && reply.startsWith('0'))
        return Outcome::failure(QString::fromUtf8(reply.mid(1)));
    TableData t;
    // An empty reply fails here as well, as it starts with neither status byte.
    if (!exited || !reply.startsWith('1') || !decode(reply.mid(1), &t))
        return Outcome::failure(u"Excel 文件已损坏，无法读取"_s);
    return t;
#else
    return readInProcess(file, sheet);
#endif
}

}  // namespace qimora::XlsTableReader
