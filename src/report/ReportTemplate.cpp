/*
 * Turns a report layout into JSON text and back, and keeps its bands in the order they print.
 * Writing goes from ReportTemplate::toJson() through each item's own toJson(); reading takes the
 * reverse path, where a damaged document or band list fails the whole read, while odd values
 * inside an item are clamped or replaced by defaults. Band and item kinds are stored by name
 * through the two tables below, not by enum number. Lookup, insertion and the sort after reading
 * keep one rule: bands ascend by kind, one band per kind.
 */
#include "report/ReportTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// Indexed by ReportItem::Kind, so the order must match the enum. The names go into files: after a
// rename, fromJson() would read such items of existing files as Text. A new kind also needs a
// higher loop bound in fromJson().
const char *const kKindNames[] = {"Text", "Line", "Rect", "Picture", "Barcode"};
// Indexed by ReportBand::Kind in the same way, but a name missing here makes
// ReportTemplate::fromJson() reject the file.
const char *const kBandNames[] = {"ReportTitle", "PageHeader",   "ColumnHeader",
                                  "MasterData",  "MasterFooter", "PageFooter"};

// A missing key or a value of another type, such as the string "12", gives the fallback.
// Non-finite numbers do too, because std::clamp in the callers would let a NaN through.
double num(const QJsonObject &o, const char *key, double fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    return std::isfinite(d) ? d : fallback;
}

// Negative values stay possible, so an item may start left of or above its band's corner.
double clampMm(double v) {
    return std::clamp(v, -5000.0, 5000.0);
}

}  // namespace

// Mapped case by case, so the two enums may number their values differently. A value outside the
// enum ends as EAN-13.
BarcodeSymbol::Type symbolType(ReportItem::BarcodeType type) {
    switch (type) {
        case ReportItem::Ean13:
            return BarcodeSymbol::Ean13;
        case ReportItem::Code128:
            return BarcodeSymbol::Code128;
        case ReportItem::Ean8:
            return BarcodeSymbol::Ean8;
        case ReportItem::UpcA:
            return BarcodeSymbol::UpcA;
        case ReportItem::Qr:
            return BarcodeSymbol::Qr;
    }
    return BarcodeSymbol::Ean13;
}

// The inverse of symbolType(); a new symbology must be added to both, or it would come back from a
// file as EAN-13.
ReportItem::BarcodeType itemType(BarcodeSymbol::Type type) {
    switch (type) {
        case BarcodeSymbol::Ean13:
            return ReportItem::Ean13;
        case BarcodeSymbol::Code128:
            return ReportItem::Code128;
        case BarcodeSymbol::Ean8:
            return ReportItem::Ean8;
        case BarcodeSymbol::UpcA:
            return ReportItem::UpcA;
        case BarcodeSymbol::Qr:
            return ReportItem::Qr;
    }
    return ReportItem::Ean13;
}

// Leaves out keys whose absence fromJson() reads as the same value. Font, alignment, frame, wrap
// and fit are written for Text items only, so another kind of item comes back with the defaults
// for them.
QJsonObject ReportItem::toJson() const {
    QJsonObject o;
    o["kind"_L1] = QLatin1String(kKindNames[kind]);
    o["x"_L1] = rect.x();
    o["y"_L1] = rect.y();
    o["w"_L1] = rect.width();
    o["h"_L1] = rect.height();
    if (!text.isEmpty())
        o["text"_L1] = text;
    if (!format.isEmpty())
        o["format"_L1] = format;
    if (kind == Text) {
        o["font"_L1] = fontFamily;
        o["size"_L1] = fontSize;
        if (bold)
            o["bold"_L1] = true;
        if (italic)
            o["italic"_L1] = true;
        o["align"_L1] = alignment;
        if (frame)
            o["frame"_L1] = frame;
        if (wordWrap)
            o["wrap"_L1] = true;
        // Grow is stored as a missing key, which fromJson() maps back to Grow.
        if (fit != Grow)
            o["fit"_L1] = fit == Shrink ? "shrink"_L1 : "elide"_L1;
    }
    if (kind != Picture)
        o["lineWidth"_L1] = lineWidth;
    if (kind == Barcode)
        o["barcode"_L1] = BarcodeSymbol::typeName(symbolType(barcode));
    // JSON has no binary type, so the picture bytes travel as Base64 text.
    if (!picture.isEmpty())
        o["picture"_L1] = QString::fromLatin1(picture.toBase64());
    return o;
}

// Never fails: whatever is missing or out of range gets a usable value, so one odd property does
// not cost the whole template.
ReportItem ReportItem::fromJson(const QJsonObject &o) {
    ReportItem it;
    const QString kind = o.value("kind"_L1).toString();
    // An unknown kind matches no name and leaves the item a Text, the member's default.
    for (int i = 0; i < 5; ++i) {
        if (kind == QLatin1String(kKindNames[i]))
            it.kind = Kind(i);
    }
    // An item without a size becomes 20 by 5 mm.
    it.rect = QRectF(clampMm(num(o, "x", 0)), clampMm(num(o, "y", 0)), clampMm(num(o, "w", 20)),
                     clampMm(num(o, "h", 5)));
    it.text = o.value("text"_L1).toString();
    it.format = o.value("format"_L1).toString();
    const QString font = o.value("font"_L1).toString();
    if (!font.isEmpty())
        it.fontFamily = font;
    // A size of 0 becomes 1 point and 500 becomes 200, so a font never gets a zero or negative
    // size from a file.
    it.fontSize = std::clamp(num(o, "size", 10), 1.0, 200.0);
    it.bold = o.value("bold"_L1).toBool();
    it.italic = o.value("italic"_L1).toBool();
    it.alignment = int(num(o, "align", Qt::AlignLeft | Qt::AlignVCenter));
    // The mask drops bits that stand for no side: 19 (16 + 2 + 1) becomes 3, Left and Top.
    it.frame = int(num(o, "frame", 0)) & AllSides;
    it.lineWidth = std::clamp(num(o, "lineWidth", 0.2), 0.0, 20.0);
    it.wordWrap = o.value("wrap"_L1).toBool();
    const QString fit = o.value("fit"_L1).toString();
    // Any other word also means Grow.
    it.fit = fit == "shrink"_L1 ? Shrink : fit == "elide"_L1 ? Elide : Grow;
    it.barcode = itemType(BarcodeSymbol::typeFromName(o.value("barcode"_L1).toString()));
    const QString pic = o.value("picture"_L1).toString();
    if (!pic.isEmpty())
        it.picture = QByteArray::fromBase64(pic.toLatin1());
    return it;
}

QString ReportBand::kindName(Kind kind) {
    return QLatin1String(kBandNames[kind]);
}

// For display only; files carry kindName(), so these titles can change without touching stored
// templates.
QString ReportBand::kindTitle(Kind kind) {
    switch (kind) {
        case ReportTitle:
            return u"报表标题"_s;
        case PageHeader:
            return u"页眉"_s;
        case ColumnHeader:
            return u"列标题"_s;
        case MasterData:
            return u"主数据"_s;
        case MasterFooter:
            return u"主数据脚注"_s;
        case PageFooter:
            return u"页脚"_s;
    }
    return {};
}

// The comparison is exact, including case. `kind` is left as it was when no name matches.
bool ReportBand::kindFromName(const QString &name, Kind *kind) {
    for (int i = 0; i < 6; ++i) {
        if (name == QLatin1String(kBandNames[i])) {
            *kind = Kind(i);
            return true;
        }
    }
    return false;
}

// Bands alone do not count: a template whose bands hold no items is empty.
bool ReportTemplate::isEmpty() const {
    for (const ReportBand &b : bands) {
        if (!b.items.isEmpty())
            return false;
    }
    return true;
}

// The pointer leads into `bands` and is good only until that list is changed, for example by
// ensureBand().
ReportBand *ReportTemplate::band(ReportBand::Kind kind) {
    for (ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

const ReportBand *ReportTemplate::band(ReportBand::Kind kind) const {
    for (const ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

// `height` applies only to a band created here; an existing one keeps its own. The reference is
// valid until `bands` changes again.
ReportBand &ReportTemplate::ensureBand(ReportBand::Kind kind, double height) {
    if (ReportBand *b = band(kind))
        return *b;
    // Finds the first band that does not sort before the new one. With ReportTitle (0) and
    // MasterData (3) present, ColumnHeader (2) goes in at index 1. This needs a list already in
    // order.
    qsizetype at = 0;
    while (at < bands.size() && bands[at].kind < kind)
        ++at;
    ReportBand nb;
    nb.kind = kind;
    nb.height = height;
    bands.insert(at, nb);
    return bands[at];
}

// Sizes are held upright and turned here: A4 is 210 x 297 mm, in landscape 297 x 210. A custom
// size is swapped the same way.
QSizeF ReportTemplate::pageSizeMm() const {
    QSizeF s = paper == QPageSize::Custom && customSize.isValid()
                   ? customSize
                   : QPageSize(paper).size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

// The margins belong to the page as turned and do not rotate with it. A4 landscape with margins of
// 10 gives 277 x 190 mm starting at (10, 10).
QRectF ReportTemplate::printableRectMm() const {
    const QSizeF s = pageSizeMm();
    return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                  s.height() - margins.top() - margins.bottom());
}

QByteArray ReportTemplate::toJson() const {
    QJsonObject o;
    o["format"_L1] = QLatin1String(kFormatTag);
    o["version"_L1] = kFormatVersion;
    QJsonObject page;
    page["paper"_L1] = QPageSize::key(paper);
    if (paper == QPageSize::Custom) {
        page["width"_L1] = customSize.width();
        page["height"_L1] = customSize.height();
    }
    page["orientation"_L1] = orientation == QPageLayout::Landscape ? u"landscape"_s : u"portrait"_s;
    // Stored by position as left, top, right, bottom; fromJson() reads them by index in this
    // order.
    page["margins"_L1] =
        QJsonArray{margins.left(), margins.top(), margins.right(), margins.bottom()};
    // With a single column the label width is not stored, and it reads back as 0.
    if (labelColumns > 1) {
        page["labelColumns"_L1] = labelColumns;
        page["labelWidth"_L1] = labelWidth;
    }
    o["page"_L1] = page;
    QJsonArray bandArray;
    for (const ReportBand &b : bands) {
        QJsonObject bo;
        bo["kind"_L1] = ReportBand::kindName(b.kind);
        bo["height"_L1] = b.height;
        QJsonArray items;
        for (const ReportItem &it : b.items)
            items.append(it.toJson());
        bo["items"_L1] = items;
        bandArray.append(bo);
    }
    o["bands"_L1] = bandArray;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Fills a local template and assigns it to `out` only at the end, so a failed read leaves the
// caller's template untouched. `error` may be null.
bool ReportTemplate::fromJson(const QByteArray &json, ReportTemplate *out, QString *error) {
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull() || !doc.isObject())
        return fail(u"不是有效的报表模板文件：%1"_s.arg(pe.errorString()));
    const QJsonObject o = doc.object();
    if (o.value("format"_L1).toString() != QLatin1String(kFormatTag))
        return fail(u"不是本系统的报表模板文件"_s);
    // Version 2 would be refused while kFormatVersion is 1. A missing version reads as 0 and
    // passes.
    if (o.value("version"_L1).toInt() > kFormatVersion)
        return fail(u"报表模板文件的版本太新"_s);
    ReportTemplate t;
    const QJsonObject page = o.value("page"_L1).toObject();
    const QString paperKey = page.value("paper"_L1).toString();
    t.paper = QPageSize::A4;
    // Compares the stored key with the key of each page size Qt knows. An unknown key leaves A4.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        if (QPageSize::key(QPageSize::PageSizeId(id)) == paperKey) {
            t.paper = QPageSize::PageSizeId(id);
            break;
        }
    }
    if (t.paper == QPageSize::Custom) {
        t.customSize = QSizeF(std::clamp(num(page, "width", 210), 10.0, 5000.0),
                              std::clamp(num(page, "height", 297), 10.0, 5000.0));
    }
    t.orientation = page.value("orientation"_L1).toString() == u"landscape"_s
                        ? QPageLayout::Landscape
                        : QPageLayout::Portrait;
    // Anything but four entries keeps the default margins of 10 mm.
    const QJsonArray m = page.value("margins"_L1).toArray();
    if (m.size() == 4) {
        auto mm = [&](int i) { return std::clamp(m[i].toDouble(), 0.0, 200.0); };
        t.margins = QMarginsF(mm(0), mm(1), mm(2), mm(3));
    }
    // Kept at 1 or more, so a stored 0 means one column; 50 becomes 20.
    t.labelColumns = std::clamp(page.value("labelColumns"_L1).toInt(1), 1, 20);
    t.labelWidth = std::clamp(page.value("labelWidth"_L1).toDouble(0), 0.0, 5000.0);
    const QJsonValue bandsValue = o.value("bands"_L1);
    if (!bandsValue.isArray())
        return fail(u"报表模板文件已损坏：缺少数据带"_s);
    for (const QJsonValue &bv : bandsValue.toArray()) {
        const QJsonObject bo = bv.toObject();
        ReportBand b;
        // Skipping an unknown band would lose its items at the next save, so the read stops
        // instead.
        if (!ReportBand::kindFromName(bo.value("kind"_L1).toString(), &b.kind))
            return fail(u"报表模板文件已损坏：未知的数据带"_s);
        // band() searches those read so far, which keeps the rule of one band per kind.
        if (t.band(b.kind))
            return fail(u"报表模板文件已损坏：数据带重复"_s);
        b.height = std::clamp(num(bo, "height", 10), 0.0, 1000.0);
        for (const QJsonValue &iv : bo.value("items"_L1).toArray()) {
            if (iv.isObject())
                b.items.append(ReportItem::fromJson(iv.toObject()));
        }
        t.bands.append(b);
    }
    // The file may list bands in any order, but ensureBand() finds its place by assuming they
    // ascend.
    std::stable_sort(t.bands.begin(), t.bands.end(),
                     [](const ReportBand &a, const ReportBand &b) { return a.kind < b.kind; });
    *out = t;
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
// any step leaves an earlier template intact.
bool ReportTemplate::save(const QString &path, QString *error) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QStringList ReportTemplate::usedFields() const {
    // Excludes brackets inside the match, so of nested ones only the innermost counts:
    // "[SUM([SPMC])]" yields SPMC.
    static const QRegularExpression re(u"\\[([^\\[\\]]+)\\]"_s);
    QStringList fields;
    for (const ReportBand &b : bands) {
        for (const ReportItem &it : b.items) {
            if (it.kind != ReportItem::Text && it.kind != ReportItem::Barcode)
                continue;
            auto m = re.globalMatch(it.text);
            while (m.hasNext()) {
                QString name = m.next().captured(1).trimmed();
                // Quotes are dropped, so [BM_GSXX."GSMC"] and [BM_GSXX.GSMC] give one entry. Names
                // keep the order of their first appearance.
                name.remove(u'"');
                if (!fields.contains(name))
                    fields.append(name);
            }
        }
    }
    return fields;
}

// Code 9 and unknown codes both give A4, so a caller cannot tell them apart.
QPageSize::PageSizeId paperFromCode(int code) {
    switch (code) {
        case 1:
            return QPageSize::Letter;
        case 5:
            return QPageSize::Legal;
        case 8:
            return QPageSize::A3;
        case 9:
            return QPageSize::A4;
        case 11:
            return QPageSize::A5;
        case 12:
            return QPageSize::B4;
        case 13:
            return QPageSize::B5;
        default:
            return QPageSize::A4;
    }
}

}  // namespace qimora
