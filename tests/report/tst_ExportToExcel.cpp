/*
 * Exports tables to .xls and .xlsx files and checks what was really written by reading it back
 * with other tools: FreeXL for the binary format, `unzip` and an XML reader for the zipped one.
 * Most tests take their data from one goods fixture, whose source sits on a filter proxy, pass it
 * to `exportTable`, and compare values, cell types, number formats and fonts. Others drive
 * `XlsWriter` directly for long strings and empty texts, or start from a grid. The last one runs
 * the whole dialog flow, where the scripted file answer must be queued before each call.
 */
#include "data/RowSetModel.h"
#include "report/XlsWriter.h"
#include "reportui/ExportToExcel.h"
#include "support/ScriptedPrompt.h"
#include "ui/DataGrid.h"

#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QXmlStreamReader>
#include <QtTest>

#include <freexl.h>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using qimora::test::ScriptedFiles;
using qimora::test::ScriptedPrompt;

namespace {

// The goods list: code, name, date, amount, quantity and a hidden stock column.
struct Goods {
    // The three members are linked by address: the proxy reads `model` and the source reads
    // `filtered`. A `Goods` therefore has to outlive any use of its `source`, and the declaration
    // order destroys the proxy before the model it reads.
    QStandardItemModel model{0, 6};
    QSortFilterProxyModel filtered;
    TableSource source;

    // Zero rows gives a list with columns but no data, which the empty-list test needs.
    explicit Goods(int rows = 3) {
        model.setHorizontalHeaderLabels(
            {u"商品编码"_s, u"商品名称"_s, u"日期"_s, u"金额"_s, u"数量"_s, u"库存数量"_s});
        // The dates repeat every three rows and include a month's end and a leap day, where a
        // wrong day serial would show.
        const QList<QDate> dates{QDate(2024, 1, 31), QDate(2023, 12, 1), QDate(2024, 2, 29)};
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem *> items;
            for (int c = 0; c < 6; ++c)
                items.append(new QStandardItem);
            // Codes are padded text, "0001" and so on, so an export that turned them into numbers
            // would lose the zeros.
            items[0]->setData(u"%1"_s.arg(r + 1, 4, 10, QChar(u'0')), Qt::EditRole);
            // Only the second row has the other name. A filter on the first one leaves "可乐0" and
            // "可乐2", which proves that the export follows the proxy and not the model.
            items[1]->setData(r == 1 ? u"矿泉水"_s : u"可乐%1"_s.arg(r), Qt::EditRole);
            items[2]->setData(dates[r % 3], Qt::EditRole);
            items[3]->setData(5.5 + r, Qt::EditRole);
            items[4]->setData(r + 2, Qt::EditRole);
            items[5]->setData(100.0, Qt::EditRole);
            // The model takes ownership of the items here.
            model.appendRow(items);
        }
        // The source points at the proxy, so rows are exported as filtered.
        filtered.setSourceModel(&model);
        source.model = &filtered;
        const TableColumn::Kind kinds[] = {TableColumn::Text, TableColumn::Text, TableColumn::Date,
                                           TableColumn::Float, TableColumn::Integer};
        const char16_t *fields[] = {u"BM", u"MC", u"RQ", u"JE", u"SL"};
        // Stops at five: the sixth model column gets no entry in `columns`, which is what hides it
        // from the export.
        for (int c = 0; c < 5; ++c) {
            source.columns.append({c, model.headerData(c, Qt::Horizontal).toString(),
                                   QString::fromUtf16(fields[c]), QString(), kinds[c]});
        }
    }
};

// A cell as FreeXL reports it. Whole and fractional numbers both land in `number`; dates arrive as
// text such as "2024-01-31" and land in `text`. The default stands for a cell without a value.
struct XlsCell {
    int type = FREEXL_CELL_NULL;
    QString text;
    double number = 0;
};

// Reads every cell of the first sheet back through FreeXL.
QList<QList<XlsCell>> readXls(const QString &path) {
    QList<QList<XlsCell>> rows;
    const void *h = nullptr;
    // FreeXL takes the path as bytes in the file system's encoding, not as a QString.
    const QByteArray p = QFile::encodeName(path);
    // A file that cannot be opened yields an empty list, so the caller's check of the row count
    // fails. The handle is closed on this path as well.
    if (freexl_open(p.constData(), &h) != FREEXL_OK) {
        freexl_close(h);
        return rows;
    }
    unsigned int nrows = 0;
    unsigned short ncols = 0;
    if (freexl_select_active_worksheet(h, 0) == FREEXL_OK &&
        freexl_worksheet_dimensions(h, &nrows, &ncols) == FREEXL_OK) {
        for (unsigned int r = 0; r < nrows; ++r) {
            QList<XlsCell> row;
            for (unsigned short c = 0; c < ncols; ++c) {
                FreeXL_CellValue v;
                XlsCell cell;
                // A cell that cannot be read is still appended as a null cell, so the later
                // columns keep their index.
                if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                    cell.type = v.type;
                    // A whole amount may be stored as an integer or as a double, so both are
                    // widened to double and tests of a quantity can compare the number alone.
                    if (v.type == FREEXL_CELL_INT)
                        cell.number = v.value.int_value;
                    else if (v.type == FREEXL_CELL_DOUBLE)
                        cell.number = v.value.double_value;
                    else if (v.type != FREEXL_CELL_NULL)
                        cell.text = QString::fromUtf8(v.value.text_value);
                }
                row.append(cell);
            }
            rows.append(row);
        }
    }
    // The texts belong to the handle; `fromUtf8` has copied them by now, so the rows stay valid
    // after closing.
    freexl_close(h);
    return rows;
}

// Returns one member of the archive, which `unzip -p` writes to standard output. The tool must be
// on the path: if it cannot start, or the member is absent, the result is empty and the
// comparisons that follow fail.
QByteArray unzipMember(const QString &zip, const QString &member) {
    QProcess p;
    p.start(u"unzip"_s, {u"-p"_s, zip, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// A cell as it stands in the sheet's XML: the raw text of its value, the index of its style, and
// whether the text is held in the cell itself.
struct XlsxCell {
    QString value;
    int style = 0;
    bool inlineString = false;
};

// The cells of sheet1.xml by reference ("A1").
QHash<QString, XlsxCell> readXlsxCells(const QByteArray &xml, QStringList *merges) {
    QHash<QString, XlsxCell> cells;
    QXmlStreamReader r(xml);
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        // A cell's start tag comes before its value, so `ref` remembers which cell the next `v` or
        // `t` element belongs to.
        if (r.name() == u"c"_s) {
            ref = r.attributes().value(u"r"_s).toString();
            // Writing to `cells[ref]` also creates the entry, so a cell without a value is still
            // listed. A missing style attribute reads as 0.
            cells[ref].style = r.attributes().value(u"s"_s).toInt();
            cells[ref].inlineString = r.attributes().value(u"t"_s) == u"inlineStr"_s;
        } else if (r.name() == u"v"_s || r.name() == u"t"_s) {
            cells[ref].value = r.readElementText();
        } else if (r.name() == u"mergeCell"_s) {
            merges->append(r.attributes().value(u"ref"_s).toString());
        }
    }
    return cells;
}

// The font name of cell style `style` in styles.xml.
QString fontOfStyle(const QString &styles, int style) {
    // The lookup takes two steps: the style is an index into the `xf` entries of `cellXfs`, and
    // the `fontId` found there is an index into the fonts. Both lists are collected in document
    // order to keep those indexes true.
    QStringList fonts;
    QList<int> xfFonts;
    QXmlStreamReader r(styles);
    bool inFont = false;
    // Other parts of a stylesheet, such as `cellStyleXfs`, also contain `xf` elements. Counting
    // those would shift every style index.
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == u"font"_s)
            inFont = false;
        if (r.isEndElement() && r.name() == u"cellXfs"_s)
            inCellXfs = false;
        if (!r.isStartElement())
            continue;
        if (r.name() == u"font"_s) {
            inFont = true;
            // An empty name is appended at once, so a font without a name still takes up its
            // index.
            fonts.append(QString());
        } else if (inFont && r.name() == u"name"_s) {
            fonts.last() = r.attributes().value(u"val"_s).toString();
        } else if (r.name() == u"cellXfs"_s) {
            inCellXfs = true;
        } else if (inCellXfs && r.name() == u"xf"_s) {
            xfFonts.append(r.attributes().value(u"fontId"_s).toInt());
        }
    }
    // An unknown style gives -1, and `value` answers that with an empty string instead of reading
    // out of range.
    return fonts.value(xfFonts.value(style, -1));
}

}  // namespace

// Each test writes into its own temporary directory, which is removed when the test ends.
class tst_ExportToExcel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void xlsReadBack() {
        QTemporaryDir dir;
        Goods goods;
        goods.filtered.setFilterFixedString(u"可乐"_s);  // a filter in force: rows 1 and 3
        // The filter looks at column 0 by default, the code; the name is in column 1. Setting the
        // column filters again, so the order of the two calls does not matter.
        goods.filtered.setFilterKeyColumn(1);
        const QString path = dir.filePath(u"goods.xls"_s);
        QString error;
        QVERIFY2(
            exportTable(path, SheetFormat::Xls, goods.source, u"商品资料"_s, u"黑体"_s, 18, &error),
            qPrintable(error));
        const auto rows = readXls(path);
        QCOMPARE(rows.size(), 4);     // title, labels, two filtered rows
        QCOMPARE(rows[0].size(), 5);  // hidden stock column not exported
        QCOMPARE(rows[0][0].text, u"商品资料"_s);
        QStringList labels;
        for (const XlsCell &c : rows[1])
            labels << c.text;
        QCOMPARE(labels,
                 (QStringList{u"商品编码"_s, u"商品名称"_s, u"日期"_s, u"金额"_s, u"数量"_s}));
        // Row 0 is the title and row 1 the labels, so the goods begin at index 2.
        QCOMPARE(rows[2][0].text, u"0001"_s);  // codes stay text
        QCOMPARE(rows[2][1].text, u"可乐0"_s);
        QCOMPARE(rows[2][2].type, int(FREEXL_CELL_DATE));  // "yyyy.mm.dd" is a date format
        QCOMPARE(rows[2][2].text, u"2024-01-31"_s);
        QCOMPARE(rows[2][3].type, int(FREEXL_CELL_DOUBLE));
        QCOMPARE(rows[2][3].number, 5.5);
        QCOMPARE(rows[2][4].number, 2.0);
        // The third goods row follows the first directly, because the filtered row leaves no gap.
        QCOMPARE(rows[3][1].text, u"可乐2"_s);
        QCOMPARE(rows[3][2].text, u"2024-02-29"_s);
        QCOMPARE(rows[3][3].number, 7.5);
    }

    void xlsLongStringsAndManyRows() {
        // Enough strings to continue the string table over several records, a string split
        // across a record boundary, and a stream large enough for several FAT sectors.
        QTemporaryDir dir;
        XlsWriter w;
        const int style = w.addStyle(0, u"@"_s, true);
        const QString longText = QString(5000, u'长');
        // 5000 characters at two bytes each are 10000 bytes, more than the 8224 a single record
        // can hold, so this one string has to be split.
        w.setString(0, 0, longText, style);
        for (int r = 1; r < 6000; ++r) {
            w.setString(r, 0, u"行%1 文本"_s.arg(r), style);
            // Quarters are exact in binary, so the value read back can be compared for equality.
            w.setNumber(r, 1, r * 0.25, style);
        }
        const QString path = dir.filePath(u"big.xls"_s);
        QVERIFY(w.save(path));
        const auto rows = readXls(path);
        QCOMPARE(rows.size(), 6000);
        QCOMPARE(rows[0][0].text, longText);
        // One text from the middle and one number from the last row show that neither the string
        // indexes nor the rows have slipped.
        QCOMPARE(rows[4321][0].text, u"行4321 文本"_s);
        QCOMPARE(rows[5999][1].number, 5999 * 0.25);
    }

    void xlsEmptyTexts() {
        // A report's empty text is an empty cell; a text that must come back as itself keeps
        // '' apart from no value.
        QTemporaryDir dir;
        XlsWriter w;
        const int style = w.addStyle(0, {}, true);
        // The same null string is written in two ways, next to each other: `setString` must leave
        // no value behind, `setExactString` a text of length zero.
        w.setString(0, 0, QString(), style);
        w.setExactString(0, 1, QString(), style);
        w.setExactString(0, 2, u"文本"_s, style);
        const QString path = dir.filePath(u"empty.xls"_s);
        QVERIFY(w.save(path));
        const auto rows = readXls(path);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].type, FREEXL_CELL_NULL);
        // The text alone cannot tell the two cells apart, since it is empty in both, so the cell
        // type is checked as well.
        QVERIFY(rows[0][1].type != FREEXL_CELL_NULL);
        QCOMPARE(rows[0][1].text, QString());
        QCOMPARE(rows[0][2].text, u"文本"_s);
    }

    void xlsxReadBack() {
        QTemporaryDir dir;
        Goods goods;
        const QString path = dir.filePath(u"goods.xlsx"_s);
        QFile old(path);  // an existing file is replaced without a question
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString error;
        QVERIFY2(exportTable(path, SheetFormat::Xlsx, goods.source, u"商品资料"_s, u"黑体"_s, 18,
                             &error),
                 qPrintable(error));
        QStringList merges;
        const auto cells = readXlsxCells(unzipMember(path, u"xl/worksheets/sheet1.xml"_s), &merges);
        // The title is merged across the five exported columns; a hidden column counted by mistake
        // would make it A1:F1.
        QCOMPARE(merges, QStringList{u"A1:E1"_s});
        QCOMPARE(cells[u"A1"_s].value, u"商品资料"_s);
        QCOMPARE(cells[u"B2"_s].value, u"商品名称"_s);
        QCOMPARE(cells[u"E2"_s].value, u"数量"_s);
        QVERIFY(!cells.contains(u"F2"_s));
        // Sheet rows count from 1: title, labels, then goods from row 3. So B4 and D4 are the
        // second article, with the amount 5.5 + 1 = 6.5, and E5 is the third, with the quantity 2
        // + 2 = 4.
        QCOMPARE(cells[u"A3"_s].value, u"0001"_s);
        QCOMPARE(cells[u"B4"_s].value, u"矿泉水"_s);
        QCOMPARE(cells[u"C3"_s].value, u"45322"_s);  // 2024-01-31 as a date serial
        QCOMPARE(cells[u"D4"_s].value, u"6.5"_s);
        QCOMPARE(cells[u"E5"_s].value, u"4"_s);
        const QString styles = QString::fromUtf8(unzipMember(path, u"xl/styles.xml"_s));
        // The formats for date, amount, quantity and text are looked up as whole attributes, so a
        // longer format that merely contains one of them does not pass.
        for (const QString &format : {u"yyyy.mm.dd"_s, u"0.00"_s, u"0_ "_s, u"@"_s})
            QVERIFY2(styles.contains(u"formatCode=\""_s + format + u'"'), qPrintable(format));
        QVERIFY(styles.contains(u"<name val=\"黑体\"/>"_s));
        // Header and body cells share the .xls export's default font.
        for (const QString &ref : {u"A2"_s, u"A3"_s, u"C3"_s, u"E5"_s})
            QCOMPARE(fontOfStyle(styles, cells[ref].style), XlsWriter::defaultFontFamily());
        QVERIFY(styles.contains(u"<sz val=\"18\"/>"_s));
        QVERIFY(styles.contains(u"<left style=\"thin\">"_s));
        // Neighbouring cells of different kinds must not share a style, or one of them would be
        // shown in the other's format.
        QVERIFY(cells[u"C3"_s].style != cells[u"D3"_s].style);
    }

    // A grid's whole-number column (points, counts) is exported with "0_ ", its money with "0.00",
    // and its hidden columns not at all.
    void gridColumnsKeepTheirKind() {
        using C = RowSetColumn;
        RowSetModel rows;
        // The last column is hidden in the row set itself; nothing is hidden on the grid.
        rows.setColumns({C::text(u"BM"_s, u"编码"_s), C::integer(u"JF"_s, u"积分"_s),
                         C::number(u"JE"_s, u"金额"_s, u"#0.00"_s),
                         C::number(u"JJ"_s, u"进价"_s).setHidden()});
        const int r = rows.appendRow();
        rows.setValue(r, u"BM"_s, u"007"_s);
        rows.setValue(r, u"JF"_s, 12);
        rows.setValue(r, u"JE"_s, 3.5);
        rows.setValue(r, u"JJ"_s, 2.0);
        DataGrid grid;
        grid.setRowSet(&rows);
        // The kinds are checked on the source first, so a failure here points to the grid and one
        // further down to the writer.
        const TableSource source = grid.tableSource();
        QCOMPARE(source.columnCount(), 3);
        QCOMPARE(source.columns[1].kind, TableColumn::Integer);
        QCOMPARE(source.columns[2].kind, TableColumn::Float);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"jf.xlsx"_s);
        QString error;
        QVERIFY2(exportTable(path, SheetFormat::Xlsx, source, u"积分"_s, u"黑体"_s, 18, &error),
                 qPrintable(error));
        const QString styles = QString::fromUtf8(unzipMember(path, u"xl/styles.xml"_s));
        QVERIFY(styles.contains(u"formatCode=\"0_ \""_s));
        QStringList merges;
        const auto cells = readXlsxCells(unzipMember(path, u"xl/worksheets/sheet1.xml"_s), &merges);
        QCOMPARE(cells[u"B3"_s].value, u"12"_s);
        // The whole number and the money value need separate styles to carry their different
        // formats.
        QVERIFY(cells[u"B3"_s].style != cells[u"C3"_s].style);
        // Three columns end at C, so a label in D2 would mean that the hidden one was exported.
        QVERIFY(!cells.contains(u"D2"_s));
    }

    void emptyListExportsTitleAndHeader_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("xls") << int(SheetFormat::Xls);
        QTest::newRow("xlsx") << int(SheetFormat::Xlsx);
    }
    void emptyListExportsTitleAndHeader() {
        QFETCH(int, format);
        QTemporaryDir dir;
        Goods goods(0);
        const QString path =
            dir.filePath(format == int(SheetFormat::Xls) ? u"e.xls"_s : u"e.xlsx"_s);
        QVERIFY(exportTable(path, SheetFormat(format), goods.source, u"空"_s, u"黑体"_s, 18));
        if (format == int(SheetFormat::Xls)) {
            // FreeXL reads only the binary format, so each format needs its own reader.
            const auto rows = readXls(path);
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[0][0].text, u"空"_s);
            QCOMPARE(rows[1][4].text, u"数量"_s);
        } else {
            QStringList merges;
            const auto cells =
                readXlsxCells(unzipMember(path, u"xl/worksheets/sheet1.xml"_s), &merges);
            QCOMPARE(cells[u"A1"_s].value, u"空"_s);
            QCOMPARE(cells[u"E2"_s].value, u"数量"_s);
            // Only the title and label rows may hold cells; a stray empty data row would appear as
            // A3 and fail.
            for (const QString &ref : cells.keys())
                QVERIFY2(ref.endsWith(u'1') || ref.endsWith(u'2'), qPrintable(ref));
        }
    }

    void failures() {
        QTemporaryDir dir;
        Goods goods;
        QString error;
        // Two ways in which the file cannot be written: its folder does not exist, or the path is
        // itself a directory. Each must return false and fill in `error`, which is cleared in
        // between so that the second message is not the first one left over.
        QVERIFY(!exportTable(dir.filePath(u"no/such/folder/x.xls"_s), SheetFormat::Xls,
                             goods.source, u"t"_s, u"黑体"_s, 18, &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(!exportTable(dir.path(), SheetFormat::Xlsx, goods.source, u"t"_s, u"黑体"_s, 18,
                             &error));
        QVERIFY(!error.isEmpty());

        // The title and the header take two rows, so kXlsMaxRows - 1 data rows come to one more
        // than the sheet can hold.
        QStandardItemModel big(kXlsMaxRows - 1, 1);
        TableSource tooLong = TableSource::fromModel(&big);
        QVERIFY(!exportTable(dir.filePath(u"big.xls"_s), SheetFormat::Xls, tooLong, u"t"_s,
                             u"黑体"_s, 18, &error));
        // The message has to name the format that can take the list, and the refusal must leave no
        // file behind.
        QVERIFY(error.contains(u".xlsx"_s));
        QVERIFY(!QFile::exists(dir.filePath(u"big.xls"_s)));
    }

    void dialogFlow() {
        QTemporaryDir dir;
        Goods goods;
        // These stand in for the message box and the file dialog, so nothing waits for a user.
        ScriptedPrompt prompt;
        ScriptedFiles files;
        // Cancel: nothing, no message.
        files.answer(QString());
        QVERIFY(!ExportToExcel(nullptr, goods.source, u"商品资料"_s));
        QVERIFY(prompt.messages().isEmpty());
        QCOMPARE(files.requests().size(), 1);
        const FileRequest &r = files.requests().first();
        QCOMPARE(r.caption, u"另存为"_s);
        // The title doubles as the suggested file name.
        QCOMPARE(r.directory, u"商品资料"_s);
        QVERIFY(r.filter.startsWith(u"Excel 97-2003 工作簿 (*.xls);;"_s));
        QVERIFY(r.filter.contains(u"Excel 工作簿 (*.xlsx)"_s));

        // A name without extension takes the chosen filter's.
        files.answer(dir.filePath(u"goods"_s), u"Excel 工作簿 (*.xlsx)"_s);
        QVERIFY(ExportToExcel(nullptr, goods.source, u"商品资料"_s));
        QCOMPARE(prompt.lastText(), u"导出成功！"_s);
        QVERIFY(QFile::exists(dir.filePath(u"goods.xlsx"_s)));

        // This name has its own extension, so no filter is given. The folder does not exist, so
        // the failure must reach the user as a critical message.
        files.answer(dir.filePath(u"missing/goods.xls"_s));
        QVERIFY(!ExportToExcel(nullptr, goods.source, u"商品资料"_s));
        QVERIFY(prompt.lastText() != u"导出成功！"_s);
        QCOMPARE(prompt.last().icon, QMessageBox::Critical);

        // The same row limit seen from the dialog: the message must use the wording of the file
        // filter, so the user can find the entry to choose.
        QStandardItemModel big(kXlsMaxRows, 1);
        files.answer(dir.filePath(u"big.xls"_s));
        QVERIFY(!ExportToExcel(nullptr, TableSource::fromModel(&big), u"t"_s));
        QVERIFY(prompt.lastText().contains(u"Excel 工作簿 (*.xlsx)"_s));
    }
};

QTEST_MAIN(tst_ExportToExcel)
#include "tst_ExportToExcel.moc"
