#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qimora {

// A compact writer of Excel 97-2003 workbooks (BIFF8 in a compound document) with one sheet:
// strings (shared string table; an empty text as a LABEL record FreeXL reads back), numbers, cell
// styles (font, number format, thin borders, alignment), merged ranges and column widths. Cells
// are added row by row.
class XlsWriter {
public:
    enum HAlign { General = 0, Left = 1, Center = 2, Right = 3 };
    enum VAlign { Top = 0, VCenter = 1, Bottom = 2 };

    explicit XlsWriter(const QString &sheetName = QStringLiteral("Sheet1"));

    // The default font of both workbook kinds (.xls and .xlsx): header and body cells.
    static QString defaultFontFamily() { return QStringLiteral("宋体"); }
    static constexpr int kDefaultFontPoints = 11;

    // A font; returns its index for addStyle(). Index 0 is the default font (宋体 11).
    int addFont(const QString &family, double points, bool bold = false);
    // A cell style; returns its XF index. numFormat empty: General.
    int addStyle(int font, const QString &numFormat, bool border, HAlign h = General,
                 VAlign v = Bottom);

    // An empty text leaves an empty cell (a blank one with its style), as a spreadsheet user
    // expects of a report.
    void setString(int row, int col, const QString &text, int style);
    // A text that must come back as itself, the empty text included (a table's export read
    // again by the import): FreeXL refuses a text of no characters anywhere in a workbook and
    // reads a missing cell as no value, so the empty text is written as one U+0000 character,
    // which spreadsheet programs show as an empty cell and FreeXL reads back as ''.
    void setExactString(int row, int col, const QString &text, int style);
    void setNumber(int row, int col, double value, int style);
    // An empty cell that still carries its style (borders).
    void setBlank(int row, int col, int style);
    void setRowHeight(int row, double points);
    void merge(int firstRow, int firstCol, int lastRow, int lastCol);
    // Width in characters of the default font.
    void setColumnWidth(int col, double chars);

    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxCols = 256;

    // The whole file.
    QByteArray build() const;
    bool save(const QString &path, QString *error = nullptr) const;

private:
    struct Font {
        QString family;
        int twips;
        bool bold;
    };
    struct Style {
        int font;
        int format;
        bool border;
        HAlign h;
        VAlign v;
    };
    void cellHeader(quint16 type, quint16 length, int row, int col, int style);
    QByteArray globals(quint32 sheetOffset) const;
    QByteArray sheet() const;

    QString m_sheetName;
    QList<Font> m_fonts;
    QList<Style> m_styles;
    QStringList m_formats;  // custom formats, numbered from 164
    QHash<QString, quint32> m_sstIndex;
    QStringList m_sst;
    quint32 m_sstTotal = 0;
    QByteArray m_cells;  // cell records in row order
    QList<std::array<quint16, 4>> m_merges;
    QHash<int, quint16> m_widths;
    QHash<int, quint16> m_heights;  // row -> twips
    int m_lastRow = -1;
    int m_lastCol = -1;
};

}  // namespace qimora
