#pragma once

#include "report/BarcodeSymbol.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

namespace qimora {

// One thing printed in a band. Positions and sizes are millimetres from the band's top-left.
struct ReportItem {
    enum Kind { Text, Line, Rect, Picture, Barcode };
    enum BarcodeType { Ean13, Code128, Ean8, UpcA, Qr };
    // How a text item meets a text longer than its box: Grow wraps it (with wordWrap) and the
    // band grows; Shrink draws it whole on one line in a smaller font (a price); Elide wraps it
    // into the lines the box has and ends the last one with "…" (a name on a label).
    enum TextFit { Grow, Shrink, Elide };
    // Frame sides of a text item.
    enum Frame { NoFrame = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };

    Kind kind = Text;
    QRectF rect;     // mm within the band; a line runs from topLeft to bottomRight
    QString text;    // text with expressions "[FIELD]"; barcode: the expression of the code
    QString format;  // display format of the expressions' values ("#0.00", "yyyy-MM-dd")
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    double fontSize = 10;  // points
    bool bold = false;
    bool italic = false;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int frame = NoFrame;
    double lineWidth = 0.2;  // mm, frames, lines and rectangles
    bool wordWrap = false;
    TextFit fit = Grow;
    BarcodeType barcode = Ean13;
    QByteArray picture;  // picture bytes (PNG/JPEG), when not named by text as a file

    QJsonObject toJson() const;
    static ReportItem fromJson(const QJsonObject &o);
    bool operator==(const ReportItem &) const = default;
};

// The symbology of a barcode item and back.
BarcodeSymbol::Type symbolType(ReportItem::BarcodeType type);
ReportItem::BarcodeType itemType(BarcodeSymbol::Type type);

// A horizontal strip of the page.
struct ReportBand {
    enum Kind {
        ReportTitle,   // once, at the top of the first page
        PageHeader,    // at the top of every page
        ColumnHeader,  // below the page header on every page
        MasterData,    // once per record of the master data
        MasterFooter,  // once after the last record (totals)
        PageFooter     // at the bottom of every page
    };
    Kind kind = MasterData;
    double height = 10;  // mm
    QList<ReportItem> items;

    static QString kindName(Kind kind);   // "ReportTitle", ...
    static QString kindTitle(Kind kind);  // "报表标题", ...
    static bool kindFromName(const QString &name, Kind *kind);
    bool operator==(const ReportBand &) const = default;
};

// A report template: page setup and bands, stored as a JSON document in a .frf file.
class ReportTemplate {
public:
    QPageSize::PageSizeId paper = QPageSize::A4;
    QSizeF customSize;  // mm, used with QPageSize::Custom
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};  // mm
    // Labels on a sheet: the data band is one label, printed labelColumns across (each
    // labelWidth mm wide, left to right, then the next row) before the page moves down.
    int labelColumns = 1;
    double labelWidth = 0;
    // A table wider than the page: where each strip of columns starts (mm, ascending, first 0).
    // The column header, data and footer items of a strip print on pages of their own, moved
    // to the left edge; the other bands repeat on every page. Not stored in the file.
    QList<double> columnStrips;
    // The key columns of such a table (left edge and width, mm, as their items have them): every
    // later strip starts with them, in this order, and moves its own columns after them. Not
    // stored in the file.
    QList<std::pair<double, double>> keyColumns;
    QList<ReportBand> bands;  // in print order, at most one band of each kind

    bool isEmpty() const;
    // The band of a kind, or nullptr.
    ReportBand *band(ReportBand::Kind kind);
    const ReportBand *band(ReportBand::Kind kind) const;
    // The band of a kind, added in print order when missing.
    ReportBand &ensureBand(ReportBand::Kind kind, double height = 10);

    QSizeF pageSizeMm() const;  // oriented
    QRectF printableRectMm() const;

    QByteArray toJson() const;
    // Reads a template written by toJson(). Damaged or foreign content: false with the reason.
    static bool fromJson(const QByteArray &json, ReportTemplate *out, QString *error = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;

    // Field names used by expressions of the template ("SPMC", "BM_GSXX.GSMC").
    QStringList usedFields() const;
    bool operator==(const ReportTemplate &) const = default;

    static constexpr const char *kFormatTag = "qimora-report";
    static constexpr int kFormatVersion = 1;
};

// Printer paper codes to page sizes (9 A4, 8 A3, 11 A5, 1 Letter, ...); unknown codes give A4.
QPageSize::PageSizeId paperFromCode(int code);

}  // namespace qimora
