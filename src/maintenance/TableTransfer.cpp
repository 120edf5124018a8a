#include "maintenance/TableTransfer.h"

#include "data/BatchInsert.h"
#include "data/ReportSums.h"
#include "data/Schema.h"
#include "maintenance/DatFile.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/TableData.h"
#include "maintenance/XlsTableReader.h"
#include "report/XlsWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSqlQuery>

#include <charconv>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace qimora::TableTransfer {

namespace {

// The spreadsheet's 1900 date system counts 1900-01-01 as day 1 and, as the spreadsheet program
// always has, a 29 February 1900 as day 60: from 1900-03-01 (day 61) on, day 0 is 1899-12-30.
const QDate kSerialBase(1899, 12, 30);
const QDate kFirstSerialDay(1900, 1, 1);
const QDate kLeapDayAfter(1900, 3, 1);

// The day number of a date, or -1 for a date before the first the spreadsheet counts.
qint64 serialOf(const QDate &d) {
    if (d < kFirstSerialDay)
        return -1;
    return kSerialBase.daysTo(d) - (d < kLeapDayAfter ? 1 : 0);
}

// The date of a day number; invalid for day 60 (a day that never was) and for days out of range.
QDate dateOfSerial(qint64 serial) {
    if (serial < 1 || serial == 60 || serial >= 2958466)  // up to 9999-12-31
        return {};
    return kSerialBase.addDays(serial + (serial < 60 ? 1 : 0));
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

const TableDef &tableDef(const QString &table) {
    const TableDef *def = Schema::table(table);
    if (!def)
        throw DbError(u"%1 不是本帐套的数据表"_s.arg(table));
    return *def;
}

// The columns of an export. A server's numeric is read as its text, exact to its last decimal:
// read as a number it would pass through a double (12345678901234.5678 gives ...5680).
QString columnList(const TableDef &def, const Dialect &dialect) {
    QStringList names;
    for (const ColumnDef &c : def.columns)
        names << (dialect.isPostgres() && c.type == ColumnType::Decimal
                      ? u"CAST(%1 AS TEXT)"_s.arg(c.name)
                      : c.name);
    return names.join(u',');
}

void writeFile(const QString &file, const QByteArray &bytes) {
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        throw DbError(u"无法创建文件夹 %1"_s.arg(QDir::toNativeSeparators(info.absolutePath())));
    // A whole table (the employees' one holds password hashes) is readable by its owner only,
    // as the backups are.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnly) ||
        out.write(bytes) != bytes.size() || !out.commit())
        throw DbError(out.errorString());
}

QString wholeOrShortest(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qlonglong(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A stored value as the file keeps it: dates as dates (SQLite gives text), numbers as numbers.
QVariant storedValue(const QVariant &v, ColumnType type) {
    if (v.isNull())
        return {};
    switch (type) {
        case ColumnType::Date: {
            const QDate d = v.toDate();
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case ColumnType::Bool:
            return v.toBool();
        case ColumnType::Integer:
            return v.toLongLong();
        case ColumnType::Text:
        case ColumnType::Decimal:
            return v;
    }
    return v;
}

void exportDat(Database &db, const TableDef &def, const QString &file) {
    QList<DatWriter::Column> columns;
    for (const ColumnDef &c : def.columns)
        columns << DatWriter::Column{c.name, c.type, c.type == ColumnType::Text ? c.width : 0};
    DatWriter writer(def.name, columns);
    QSqlQuery q = db.query(u"SELECT %1 FROM %2"_s.arg(columnList(def, db.dialect()), def.name));
    const qsizetype n = def.columns.size();
    QVariantList row(n);
    while (q.next()) {
        for (qsizetype i = 0; i < n; ++i)
            row[i] = storedValue(q.value(int(i)), def.columns.at(i).type);
        writer.addRow(row);
    }
    writeFile(file, writer.finish());
}

// Whether the double d is the decimal text to its last digit.
bool sameDecimal(double d, const QString &text) {
    const qsizetype point = text.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    return QString::number(d, 'f', decimals) == text;
}

void exportExcel(Database &db, const TableDef &def, const QString &file) {
    const qlonglong rows = db.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(def.name)).toLongLong();
    if (rows > maxExcelRows)
        throw DbError(
            u"有 %1 行，Excel 97-2003 工作表最多只能存放 %2 行，请选用 Dat 文件类型"_s.arg(rows)
                .arg(maxExcelRows));
    XlsWriter sheet(u"sheet1"_s);
    const int general = sheet.addStyle(0, {}, false);
    const int dateStyle = sheet.addStyle(0, u"yyyy-mm-dd"_s, false);
    const qsizetype n = def.columns.size();
    for (qsizetype i = 0; i < n; ++i)
        sheet.setString(0, int(i), def.columns.at(i).name, general);
    QSqlQuery q = db.query(u"SELECT %1 FROM %2"_s.arg(columnList(def, db.dialect()), def.name));
    int r = 0;
    while (q.next()) {
        if (++r > maxExcelRows)
            throw DbError(u"行数超过 Excel 97-2003 工作表的 %1 行"_s.arg(maxExcelRows));
        for (qsizetype i = 0; i < n; ++i) {
            const ColumnType type = def.columns.at(i).type;
            const QVariant v = storedValue(q.value(int(i)), type);
            if (v.isNull())
                continue;
            switch (type) {
                case ColumnType::Text:
                    // An empty text is a text cell too, told apart from no value (no cell).
                    sheet.setExactString(r, int(i), v.toString(), general);
                    break;
                case ColumnType::Decimal: {
                    // A number cell holds a double: a figure a double cannot hold to its last
                    // decimal goes as its text, which the import reads exactly.
                    const QString text =
                        v.typeId() == QMetaType::QString ? v.toString() : QString();
                    const double d = text.isEmpty() ? v.toDouble() : text.toDouble();
                    if (!text.isEmpty() && !sameDecimal(d, text))
                        sheet.setString(r, int(i), text, general);
                    else
                        sheet.setNumber(r, int(i), d, general);
                    break;
                }
                case ColumnType::Integer:
                    sheet.setNumber(r, int(i), v.toDouble(), general);
                    break;
                case ColumnType::Date:
                    // A day the spreadsheet does not count (before 1900) goes as its text.
                    if (const qint64 serial = serialOf(v.toDate()); serial > 0)
                        sheet.setNumber(r, int(i), double(serial), dateStyle);
                    else
                        sheet.setString(r, int(i), v.toDate().toString(Qt::ISODate), general);
                    break;
                case ColumnType::Bool:
                    sheet.setNumber(r, int(i), v.toBool() ? 1 : 0, general);
                    break;
            }
        }
    }
    writeFile(file, sheet.build());
}

// A number in C notation ("-12.5", "3e2"), surrounding blanks allowed. Much faster than
// QLocale, which matters at a hundred thousand rows.
bool parseNumber(QStringView text, double *value) {
    text = text.trimmed();
    char buffer[64];
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c > 0x7F)
            return false;
        buffer[i] = char(c);
    }
    const char *first = buffer[0] == '+' ? buffer + 1 : buffer;
    const char *last = buffer + text.size();
    const auto [end, ec] = std::from_chars(first, last, *value);
    return ec == std::errc() && end == last && std::isfinite(*value);
}

constexpr qsizetype kRebuildIndexesFrom = 1000;

// PostgreSQL: rows go in as one array per column that the server unnests, a few thousand rows a
// statement. Every value is still bound: the arrays are the bound values, read by the server as
// data; only the schema's table, column and type names are in the statement.
class ArrayInsert {
public:
    ArrayInsert(Database &db, const TableDef &def, const QList<const ColumnDef *> &targets)
        : m_db(db), m_arrays(targets.size()) {
        QStringList names;
        QStringList params;
        for (const ColumnDef *c : targets) {
            names << c->name;
            params << u"?::"_s + arrayType(c->type);
        }
        m_sql = u"INSERT INTO %1 (%2) SELECT * FROM unnest(%3)"_s.arg(def.name, names.join(u','),
                                                                      params.join(u','));
    }

    void add(const QVariantList &values) {
        for (qsizetype k = 0; k < m_arrays.size(); ++k) {
            QString &a = m_arrays[k];
            if (m_rows > 0)
                a += u',';
            appendElement(a, values.at(k));
        }
        if (++m_rows == kRowsPerStatement)
            finish();
    }

    void finish() {
        if (m_rows == 0)
            return;
        QVariantList bound;
        bound.reserve(m_arrays.size());
        for (QString &a : m_arrays) {
            bound << QString(u'{' + a + u'}');
            a.clear();
        }
        m_rows = 0;
        m_db.exec(m_sql, bound);
    }

private:
    static constexpr int kRowsPerStatement = 5000;

    static QString arrayType(ColumnType type) {
        switch (type) {
            case ColumnType::Decimal:
                return u"numeric[]"_s;
            case ColumnType::Date:
                return u"date[]"_s;
            case ColumnType::Bool:
                return u"boolean[]"_s;
            case ColumnType::Integer:
                return u"bigint[]"_s;
            case ColumnType::Text:
                break;
        }
        return u"text[]"_s;
    }

    // An element of an array literal: NULL, or the value's text in double quotes with '"' and
    // '\' escaped.
    static void appendElement(QString &a, const QVariant &v) {
        if (v.isNull()) {
            a += u"NULL"_s;
            return;
        }
        QString text;
        switch (v.typeId()) {
            case QMetaType::Double:
                text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
                break;
            case QMetaType::QDate:
                text = v.toDate().toString(Qt::ISODate);
                break;
            case QMetaType::Bool:
                text = v.toBool() ? u"t"_s : u"f"_s;
                break;
            default:
                text = v.toString();
                break;
        }
        a += u'"';
        for (const QChar c : std::as_const(text)) {
            if (c == u'"' || c == u'\\')
                a += u'\\';
            a += c;
        }
        a += u'"';
    }

    Database &m_db;
    QString m_sql;
    QStringList m_arrays;
    int m_rows = 0;
};

bool indexExists(Database &db, const QString &name) {
    const QString sql =
        db.dialect().isPostgres()
            ? u"SELECT COUNT(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON "
              u"n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind = 'i' "
              u"AND lower(c.relname) = ?"_s
            : u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = ?"_s;
    return db.scalar(sql, {name}).toLongLong() > 0;
}

// Drops the schema's own indexes of the table (by the names the schema gives them) and returns
// the statements that make them again.
QStringList dropIndexes(Database &db, const TableDef &def) {
    QStringList again;
    const QStringList create = Schema::createIndexSql(def);
    for (qsizetype i = 0; i < def.indexed.size() && i < create.size(); ++i) {
        const QString name = Schema::indexName(def, def.indexed.at(i));
        if (!create.at(i).contains(name) || !indexExists(db, name))
            continue;
        db.exec(u"DROP INDEX "_s + name);
        again << create.at(i);
    }
    return again;
}

bool isBlank(const QVariant &v) {
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

bool isNumber(const QVariant &v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong;
}

// A value of a file converted to the type of the table's column; throws with the reason.
QVariant columnValue(const QVariant &v, const ColumnDef &c) {
    if (c.type == ColumnType::Text) {
        if (v.isNull())
            return {};
        QString text;
        if (v.typeId() == QMetaType::Double)
            text = wholeOrShortest(v.toDouble());
        else if (v.typeId() == QMetaType::QDate)
            text = v.toDate().toString(Qt::ISODate);
        else if (v.typeId() == QMetaType::Bool)
            text = v.toBool() ? u"T"_s : u"F"_s;
        else
            text = v.toString();
        // SQLite keeps any length in any column: the width is checked here, as the server does.
        if (c.width > 0 && text.size() > c.width)
            throw DbError(u"字段 %1 的值有 %2 个字符，超过了该字段的宽度 %3"_s.arg(c.name)
                              .arg(text.size())
                              .arg(c.width));
        return text;
    }
    if (isBlank(v))
        return {};
    const QString text = v.toString().trimmed();
    auto wrong = [&](const QString &what) {
        return DbError(u"字段 %1 的值“%2”不是%3"_s.arg(c.name, text, what));
    };
    switch (c.type) {
        case ColumnType::Decimal: {
            if (isNumber(v))
                return v.toDouble();
            double d = 0;
            if (!parseNumber(text, &d))
                throw wrong(u"数字"_s);
            // Kept as text: exact to the last decimal, whatever a double would make of it.
            return text;
        }
        case ColumnType::Integer: {
            if (v.typeId() == QMetaType::LongLong)
                return v;
            double d = 0;
            const bool ok = isNumber(v) ? (d = v.toDouble(), true) : parseNumber(text, &d);
            if (!ok || d != std::trunc(d) || std::fabs(d) > 9e15)
                throw wrong(u"整数"_s);
            return qlonglong(d);
        }
        case ColumnType::Date: {
            if (v.typeId() == QMetaType::QDate)
                return v;
            if (isNumber(v)) {
                const double d = v.toDouble();
                const QDate day =
                    d == std::trunc(d) && std::fabs(d) < 1e7 ? dateOfSerial(qint64(d)) : QDate();
                if (day.isValid())
                    return day;
                throw wrong(u"日期"_s);
            }
            for (const QString &format : {u"yyyy-MM-dd"_s, u"yyyy-MM-dd hh:mm:ss"_s, u"yyyy/M/d"_s,
                                          u"yyyy-M-d"_s, u"yyyy/M/d h:mm:ss"_s}) {
                const QDateTime t = QDateTime::fromString(text, format);
                if (t.isValid())
                    return t.date();
            }
            throw wrong(u"日期"_s);
        }
        case ColumnType::Bool: {
            if (v.typeId() == QMetaType::Bool)
                return v;
            if (isNumber(v) && (v.toDouble() == 0 || v.toDouble() == 1))
                return v.toDouble() == 1;
            static const QStringList yes{u"t"_s, u"true"_s, u"1"_s, u"是"_s, u"y"_s};
            static const QStringList no{u"f"_s, u"false"_s, u"0"_s, u"否"_s, u"n"_s};
            if (yes.contains(text.toLower()))
                return true;
            if (no.contains(text.toLower()))
                return false;
            throw wrong(u"是/否"_s);
        }
        case ColumnType::Text:
            break;
    }
    return v;
}

Result<TableData> readFile(const QString &file, Format format) {
    if (format == Format::Excel)
        return XlsTableReader::read(file, u"Sheet1"_s);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Outcome::failure(in.errorString());
    return DatFile::decode(in.readAll());
}

TableData readSource(const QString &file, Format format, const TableDef &def) {
    Result<TableData> data = readFile(file, format);
    if (!data)
        throw DbError(data.failure().text);
    if (!data->table.isEmpty() && data->table.compare(def.name, Qt::CaseInsensitive) != 0)
        throw DbError(u"文件保存的是数据表 %1，不是 %2"_s.arg(data->table, def.name));
    return std::move(data).value();
}

QString failure(const QString &table, const QString &file, const QString &why) {
    return u"数据表 %1（文件 %2）：%3"_s.arg(table, QDir::toNativeSeparators(file), why);
}

}  // namespace

QString suffix(Format format) {
    return format == Format::Excel ? u".xls"_s : u".dat"_s;
}

QString fileFor(const QString &folder, const QString &table, Format format) {
    const bool separated = folder.endsWith(u'/') || folder.endsWith(u'\\');
    return folder + (separated ? QString() : u"/"_s) + table + suffix(format);
}

QStringList listedTables(Database &db) {
    QStringList out;
    QSqlQuery q = db.query(u"SELECT MC FROM gg_xtb ORDER BY MC"_s);
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

void clearSelectionMarks(Database &db) {
    db.exec(u"UPDATE gg_xtb SET XZ = ?"_s, {u"F"_s});
}

void exportTable(Database &db, const QString &table, const QString &file, Format format) {
    const TableDef &def = tableDef(table);
    if (format == Format::Dat)
        exportDat(db, def, file);
    else
        exportExcel(db, def, file);
}

bool importTable(Database &db, const QString &table, const QString &file, Format format,
                 Mode mode) {
    const TableDef &def = tableDef(table);
    if (!QFileInfo(file).isFile())
        return false;
    const TableData source = readSource(file, format, def);

    // Source columns by the table's own column they fill; the others are left out.
    QList<qsizetype> from;
    QStringList into;
    QList<const ColumnDef *> targets;
    for (qsizetype i = 0; i < source.columns.size(); ++i) {
        const ColumnDef *c = def.column(source.columns.at(i));
        if (!c)
            continue;
        if (into.contains(c->name))
            throw DbError(u"字段 %1 出现了两次"_s.arg(c->name));
        from << i;
        into << c->name;
        targets << c;
    }
    if (into.isEmpty())
        throw DbError(u"第一行没有数据表 %1 的字段名"_s.arg(def.name));
    if (format == Format::Excel) {
        // A workbook says nothing of its table but its column names: a file of another table
        // (customers saved under the suppliers' name) is known by a column this table lacks or
        // by its key column missing.
        QStringList foreign;
        for (const QString &name : source.columns)
            if (!def.column(name))
                foreign << (name.isEmpty() ? u"（空）"_s : name);
        if (!foreign.isEmpty())
            throw DbError(
                u"文件的字段 %1 不是数据表 %2 的字段"_s.arg(foreign.join(u"、"_s), def.name));
        if (!def.key.isEmpty() && !into.contains(def.key))
            throw DbError(u"文件没有数据表 %1 的关键字段 %2"_s.arg(def.name, def.key));
    }

    // SQLite: a page cache that holds the whole load, so no page is written twice before the
    // commit; the connection's own size comes back afterwards.
    struct CacheSize {
        Database &db;
        qlonglong before = 0;
        explicit CacheSize(Database &d) : db(d) {
            if (db.dialect().isPostgres())
                return;
            before = db.scalar(u"PRAGMA cache_size"_s).toLongLong();
            db.exec(u"PRAGMA cache_size = -131072"_s);  // 128 MB
        }
        ~CacheSize() {
            if (before == 0)
                return;
            try {
                db.exec(u"PRAGMA cache_size = %1"_s.arg(before));
            } catch (const DbError &e) {
                // The connection's next open sets its size afresh.
                qCWarning(lcMaintenance) << "cache size not restored:" << e.message();
            }
        }
    } cache(db);
    // The insert outlives the transaction: a failed one is rolled back before its statement
    // is let go.
    BatchInsert rows(db, def.name, into);
    std::optional<ArrayInsert> arrays;
    if (db.dialect().isPostgres())
        arrays.emplace(db, def, targets);
    Transaction tx(db);
    if (mode == Mode::Replace)
        db.exec(u"DELETE FROM %1"_s.arg(def.name));
    // A long file loads faster into the table without its indexes, which are made again from
    // the sorted rows once at the end, in the same transaction.
    const QStringList dropped =
        source.rows.size() >= kRebuildIndexesFrom ? dropIndexes(db, def) : QStringList();
    {
        QVariantList values(into.size());
        qsizetype number = 1;  // the file's row, the column names counted as row 1
        for (const QVariantList &row : source.rows) {
            ++number;
            bool blank = true;
            for (qsizetype k = 0; k < from.size(); ++k) {
                const QVariant &v = row.at(from.at(k));
                blank = blank && isBlank(v);
                try {
                    values[k] = columnValue(v, *targets.at(k));
                } catch (const DbError &e) {
                    throw DbError(u"第 %1 行，%2"_s.arg(number).arg(e.message()));
                }
            }
            if (blank)
                continue;
            if (arrays)
                arrays->add(values);
            else
                rows.add(values);
        }
        if (arrays)
            arrays->finish();
        rows.finish();
    }
    for (const QString &sql : dropped)
        db.exec(sql);
    // Documents written without their approvals: the reports' kept sums are made again.
    if (ReportSums::madeFrom(def.name))
        ReportSums::rebuild(db);
    tx.commit();
    return true;
}

QString exportAll(Database &db, const QString &folder, Format format, const Progress &progress) {
    QString table;
    QString file;
    try {
        const QStringList tables = listedTables(db);
        for (qsizetype i = 0; i < tables.size(); ++i) {
            table = tables.at(i);
            file = fileFor(folder, table, format);
            if (progress)
                progress(int(i + 1), int(tables.size()));
            exportTable(db, table, file, format);
        }
    } catch (const DbError &e) {
        return table.isEmpty() ? e.message() : failure(table, file, e.message());
    }
    return {};
}

QString importAll(Database &db, const QString &folder, Format format, Mode mode,
                  const Progress &progress) {
    QString table;
    QString file;
    try {
        const QStringList tables = listedTables(db);
        for (qsizetype i = 0; i < tables.size(); ++i) {
            table = tables.at(i);
            file = fileFor(folder, table, format);
            if (progress)
                progress(int(i + 1), int(tables.size()));
            importTable(db, table, file, format, mode);
        }
    } catch (const DbError &e) {
        return table.isEmpty() ? e.message() : failure(table, file, e.message());
    }
    return {};
}

}  // namespace qimora::TableTransfer
