// Writes seed files for the fuzz targets with the program's own writers: dat/*.dat and
// xls/*.xls under the folder given.
#include "maintenance/DatFile.h"
#include "report/XlsWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {
// Returns true only when the whole array was accepted: QFile::write gives the number of bytes
// taken, or -1 on error, so a short write counts as failure too. An existing file is replaced.
bool write(const QString &path, const QByteArray &bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder exists; if it cannot be made, the first write into it
    // fails and main returns 1.
    QDir().mkpath(root.filePath(u"dat"_s));
    QDir().mkpath(root.filePath(u"xls"_s));

    // The values given to addRow below must follow this order; the .xls sheets reuse only the
    // names, as their header row.
    const QList<DatWriter::Column> columns{
        {u"BM"_s, ColumnType::Text, 50},    {u"MC"_s, ColumnType::Text, 100},
        {u"LSJ"_s, ColumnType::Decimal, 0}, {u"SR"_s, ColumnType::Date, 0},
        {u"SZ"_s, ColumnType::Bool, 0},     {u"XJF"_s, ColumnType::Integer, 0}};
    // Only the 7-row file reaches r == 3, the row whose last value is null.
    for (int rows : {0, 1, 7}) {
        DatWriter w(u"bm_sp"_s, columns);
        for (int r = 0; r < rows; ++r)
            w.addRow({u"SP%1"_s.arg(r), u"康师傅红烧牛肉面"_s, u"3.5"_s, QDate(2026, 1, r + 1),
                      r % 2 == 0, r == 3 ? QVariant() : QVariant(qlonglong(r))});
        if (!write(root.filePath(u"dat/rows%1.dat"_s.arg(rows)), w.finish()))
            return 1;
    }
    for (int rows : {1, 3, 40}) {
        XlsWriter sheet(u"sheet1"_s);
        const int general = sheet.addStyle(0, {}, false);
        const int date = sheet.addStyle(0, u"yyyy-mm-dd"_s, false);
        for (int c = 0; c < columns.size(); ++c)
            sheet.setString(0, c, columns.at(c).name, general);
        // Row 0 is the header, so 1 gives no data rows and 40 gives 39. The last column gets a
        // name but no cells.
        for (int r = 1; r < rows; ++r) {
            sheet.setString(r, 0, u"SP%1"_s.arg(r), general);
            sheet.setString(r, 1, u"矿泉水 550ml"_s, general);
            sheet.setNumber(r, 2, 1.5 * r, general);
            // The cell holds a plain day number; the style makes it a date.
            sheet.setNumber(r, 3, 46000 + r, date);
            sheet.setNumber(r, 4, r % 2, general);
        }
        if (!write(root.filePath(u"xls/rows%1.xls"_s.arg(rows)), sheet.build()))
            return 1;
    }
    return 0;
}
