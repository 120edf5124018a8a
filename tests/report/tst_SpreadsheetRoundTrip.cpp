// The exported workbooks as a real spreadsheet program reads them: LibreOffice converts the .xls
// and the .xlsx to CSV and every value comes back as the list holds it.
#include "report/TableExport.h"

#include <QAbstractTableModel>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// A list of goods, computed row by row: codes with leading zeros, 13-digit bar codes, money,
// whole numbers, negative amounts, dates and a remark that is empty on every other row.
class GoodsList final : public QAbstractTableModel {
public:
    explicit GoodsList(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex & = {}) const override { return m_rows; }
    int columnCount(const QModelIndex & = {}) const override { return 7; }
    QVariant data(const QModelIndex &index, int role) const override {
        // Display and edit roles return the same typed value, so numbers and dates reach the
        // export as such and not as formatted text.
        if (role != Qt::EditRole && role != Qt::DisplayRole)
            return {};
        const int r = index.row();
        switch (index.column()) {
            case 0:
                // Pads to six digits: row 42 gives 000042, which loses its zeros if a cell is
                // stored as a number.
                return u"%1"_s.arg(r, 6, 10, QChar(u'0'));
            case 1:
                // 690 followed by a ten-digit number makes 13 digits: row 42 gives 6901000000042.
                return u"690%1"_s.arg(qint64(1000000000) + r);
            case 2:
                // Quarter steps are exact in binary, so two decimals show the value without
                // rounding: row 5 gives 1.75.
                return r * 0.25 + 0.5;
            case 3:
                return r;
            case 4:
                return -(r % 100) - 0.75;
            case 5:
                return QDate(2024, 1, 1).addDays(r % 1000);
            default:
                return r % 2 ? u"备注%1"_s.arg(r) : QVariant();
        }
    }

    // The text each cell of a row should have in the CSV; it must be kept in step with data(). Row
    // 5 gives 000005, 6901000000005, 1.75, 5, -5.75, 2024.01.06 and 备注5. An empty remark is
    // expected as an empty string.
    static QStringList expected(int r) {
        return {u"%1"_s.arg(r, 6, 10, QChar(u'0')),
                u"690%1"_s.arg(qint64(1000000000) + r),
                QString::number(r * 0.25 + 0.5, 'f', 2),
                QString::number(r),
                QString::number(-(r % 100) - 0.75, 'f', 2),
                QDate(2024, 1, 1).addDays(r % 1000).toString(u"yyyy.MM.dd"_s),
                r % 2 ? u"备注%1"_s.arg(r) : QString()};
    }

private:
    int m_rows;
};

// Kinds and titles are matched to the model's columns by position, so all three must change
// together. The source keeps only the model's address, so the model has to outlive it.
TableSource sourceOf(const GoodsList &model) {
    TableSource s;
    s.model = &model;
    const TableColumn::Kind kinds[] = {TableColumn::Text,    TableColumn::Text,  TableColumn::Float,
                                       TableColumn::Integer, TableColumn::Float, TableColumn::Date,
                                       TableColumn::Text};
    const QStringList titles{u"商品编码"_s, u"条码"_s, u"金额"_s, u"数量"_s,
                             u"欠款"_s,     u"日期"_s, u"备注"_s};
    for (int c = 0; c < 7; ++c)
        s.columns.append({c, titles[c], u"F%1"_s.arg(c), QString(), kinds[c]});
    return s;
}

// Splits one CSV line (comma separated, double quotes around texts).
QStringList splitCsv(const QString &line) {
    QStringList out;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            // A doubled quote has to be tested before the closing quote: "a""b",c gives a"b and c.
            // The index then skips the second quote of the pair.
            if (ch == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            out.append(cell);
            cell.clear();
        } else {
            cell += ch;
        }
    }
    // The last cell has no comma after it. A line ending in a comma therefore yields a final empty
    // cell, which rows without a remark rely on.
    out.append(cell);
    return out;
}

}  // namespace

class tst_SpreadsheetRoundTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void libreOfficeReadsEveryValue_data() {
        QTest::addColumn<int>("format");
        // Holds the SheetFormat as an int; the test casts it back.
        QTest::addColumn<int>("rows");
        // A full .xls sheet: 65,536 rows with the title and the header.
        QTest::newRow("xls full sheet") << int(SheetFormat::Xls) << kXlsMaxRows - 2;
        QTest::newRow("xlsx") << int(SheetFormat::Xlsx) << 3000;
    }
    void libreOfficeReadsEveryValue() {
        QFETCH(int, format);
        QFETCH(int, rows);
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            QSKIP("LibreOffice (libreoffice-calc-nogui) is not installed");
        QTemporaryDir dir;
        const bool xls = format == int(SheetFormat::Xls);
        const QString path = dir.filePath(xls ? u"goods.xls"_s : u"goods.xlsx"_s);
        GoodsList model(rows);
        QString error;
        QVERIFY2(exportTable(path, SheetFormat(format), sourceOf(model), u"商品资料"_s, u"黑体"_s,
                             18, &error),
                 qPrintable(error));

        QProcess p;
        p.setWorkingDirectory(dir.path());
        // A profile inside the temporary directory keeps the conversion apart from the user's
        // settings and from a LibreOffice already running. In the filter options 44 and 34 are the
        // character codes of the comma and the double quote that splitCsv expects, and 76 selects
        // UTF-8, as the reading below assumes.
        p.start(soffice,
                {u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s), u"--headless"_s,
                 u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76,1"_s, u"--outdir"_s,
                 dir.filePath(u"out"_s), path});
        QVERIFY(p.waitForStarted());
        // Up to four minutes, since the full sheet has 65,534 data rows to load and write.
        QVERIFY2(p.waitForFinished(240000), "LibreOffice did not finish in time");
        QFile csv(dir.filePath(u"out/goods.csv"_s));
        // If the CSV is missing, the converter's own output becomes the failure message.
        QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(p.readAll())));
        // Dropping empty parts removes the one after the final line break. No data row is lost by
        // it, because each has at least a code.
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Title and header come before the data, so data row r is found at lines[r + 2].
        QCOMPARE(lines.size(), rows + 2);
        QCOMPARE(splitCsv(lines[0]).first(), u"商品资料"_s);
        QCOMPARE(splitCsv(lines[1]), (QStringList{u"商品编码"_s, u"条码"_s, u"金额"_s, u"数量"_s,
                                                  u"欠款"_s, u"日期"_s, u"备注"_s}));
        for (int r = 0; r < rows; ++r) {
            QStringList got = splitCsv(lines[r + 2].trimmed());
            for (QString &cell : got)
                cell = cell.trimmed();  // "0_ " leaves a blank after whole numbers
            const QStringList want = GoodsList::expected(r);
            if (got != want)
                QCOMPARE(got, want);  // the first row that differs, with both sides shown
        }
    }
};

QTEST_MAIN(tst_SpreadsheetRoundTrip)
#include "tst_SpreadsheetRoundTrip.moc"
