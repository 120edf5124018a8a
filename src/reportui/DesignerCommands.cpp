/*
 * Holds the undoable edits of the report designer. The constructors only record what is to change
 * and, where needed, the old values; redo() makes the change the first time too, and undo()
 * reverses it. Items are named by band and item index rather than by pointer, so commands have to
 * be undone in the reverse order of their execution for the indexes to fit. After each change
 * modelChanged() receives the items to be selected.
 */
#include "reportui/DesignerCommands.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

using Ref = ReportDesigner::ItemRef;

AddItemsCommand::AddItemsCommand(ReportDesigner *d, int band, const QList<ReportItem> &items)
    : m_d(d), m_band(band), m_items(items) {
    setText(u"添加"_s);
}

void AddItemsCommand::redo() {
    QList<ReportItem> &items = m_d->model().bands[m_band].items;
    // Taken on each redo(), because the new items go to the end of the band. With 4 items present
    // and 2 added, m_first is 4, items 4 and 5 are selected, and undo() removes those two.
    m_first = int(items.size());
    items.append(m_items);
    QList<Ref> sel;
    for (int i = 0; i < m_items.size(); ++i)
        sel.append({m_band, m_first + i});
    m_d->modelChanged(sel);
}

void AddItemsCommand::undo() {
    QList<ReportItem> &items = m_d->model().bands[m_band].items;
    items.remove(m_first, m_items.size());
    m_d->modelChanged({});
}

RemoveItemsCommand::RemoveItemsCommand(ReportDesigner *d, QList<Ref> refs)
    : m_d(d), m_refs(std::move(refs)) {
    // Sorted by band and then by item, which both loops below rely on. The references must be
    // distinct, since a repeated one would remove a second item. The copies are taken after
    // sorting, so m_items[i] belongs to m_refs[i].
    std::sort(m_refs.begin(), m_refs.end(), [](const Ref &a, const Ref &b) {
        return a.band != b.band ? a.band < b.band : a.item < b.item;
    });
    for (const Ref &r : m_refs)
        m_items.append(m_d->model().bands[r.band].items[r.item]);
    setText(u"删除"_s);
}

void RemoveItemsCommand::redo() {
    // Runs from the highest index down so that the remaining indexes stay right. For items 1 and
    // 3, removing 1 first would move the old item 3 to index 2.
    for (qsizetype i = m_refs.size() - 1; i >= 0; --i)
        m_d->model().bands[m_refs[i].band].items.removeAt(m_refs[i].item);
    m_d->modelChanged({});
}

void RemoveItemsCommand::undo() {
    // Runs upwards, the mirror of redo(): putting item 1 back first restores the positions that
    // index 3 was counted in.
    for (int i = 0; i < m_refs.size(); ++i)
        m_d->model().bands[m_refs[i].band].items.insert(m_refs[i].item, m_items[i]);
    m_d->modelChanged(m_refs);
}

// Both geometries come from the caller and none is read from the model. The three lists run in
// parallel, so they need the same length and order.
GeometryCommand::GeometryCommand(ReportDesigner *d, const QString &text, QList<Ref> refs,
                                 QList<QRectF> before, QList<QRectF> after)
    : m_d(d), m_refs(std::move(refs)), m_before(std::move(before)), m_after(std::move(after)) {
    setText(text);
}

void GeometryCommand::apply(const QList<QRectF> &rects) {
    for (int i = 0; i < m_refs.size(); ++i)
        m_d->model().bands[m_refs[i].band].items[m_refs[i].item].rect = rects[i];
    m_d->modelChanged(m_refs);
}

void GeometryCommand::redo() {
    apply(m_after);
}
void GeometryCommand::undo() {
    apply(m_before);
}

// Joins a later change of the same items, in the same order, into this one: moves from 10 to 12
// and from 12 to 15 become one step from 10 to 15. The own m_before stays, and the model is not
// touched.
bool GeometryCommand::mergeGeometry(const GeometryCommand *other) {
    if (other->m_refs != m_refs)
        return false;
    m_after = other->m_after;
    return true;
}

ChangePropertyCommand::ChangePropertyCommand(ReportDesigner *d, QList<Ref> refs,
                                             const QString &property, const QVariant &value)
    : m_d(d), m_refs(std::move(refs)), m_property(property), m_value(value) {
    // One old value is kept for each item, because the items may differ before redo() gives them
    // all the same value.
    for (const Ref &r : m_refs)
        m_old.append(get(m_d->model().bands[r.band].items[r.item], property));
    setText(u"修改属性"_s);
}

void ChangePropertyCommand::redo() {
    for (const Ref &r : m_refs)
        set(m_d->model().bands[r.band].items[r.item], m_property, m_value);
    m_d->modelChanged(m_refs);
}

void ChangePropertyCommand::undo() {
    for (int i = 0; i < m_refs.size(); ++i)
        set(m_d->model().bands[m_refs[i].band].items[m_refs[i].item], m_property, m_old[i]);
    m_d->modelChanged(m_refs);
}

// The names must match those in set(). An unknown name yields an invalid QVariant here and is
// ignored there.
QVariant ChangePropertyCommand::get(const ReportItem &it, const QString &p) {
    if (p == u"text")
        return it.text;
    if (p == u"font")
        return it.fontFamily;
    if (p == u"size")
        return it.fontSize;
    if (p == u"bold")
        return it.bold;
    if (p == u"align")
        return it.alignment;
    if (p == u"frame")
        return it.frame;
    if (p == u"format")
        return it.format;
    if (p == u"wordWrap")
        return it.wordWrap;
    // Stored as a plain integer, the form in which set() reads it back.
    if (p == u"barcode")
        return int(it.barcode);
    return {};
}

// Brings values into range before storing them. A size is held between 1 and 200, so 0 or text
// that is no number becomes 1; a frame keeps just the bits of AllSides; a barcode number outside
// Ean13 to Qr becomes Ean13.
void ChangePropertyCommand::set(ReportItem &it, const QString &p, const QVariant &v) {
    if (p == u"text")
        it.text = v.toString();
    else if (p == u"font")
        it.fontFamily = v.toString();
    else if (p == u"size")
        it.fontSize = std::clamp(v.toDouble(), 1.0, 200.0);
    else if (p == u"bold")
        it.bold = v.toBool();
    else if (p == u"align")
        it.alignment = v.toInt();
    else if (p == u"frame")
        it.frame = v.toInt() & ReportItem::AllSides;
    else if (p == u"format")
        it.format = v.toString();
    else if (p == u"wordWrap")
        it.wordWrap = v.toBool();
    else if (p == u"barcode")
        it.barcode = v.toInt() >= ReportItem::Ean13 && v.toInt() <= ReportItem::Qr
                         ? ReportItem::BarcodeType(v.toInt())
                         : ReportItem::Ean13;
}

// The height is limited to 0 to 1000 when the command is made, so -5 is stored as 0 and every
// redo() applies the same value.
BandHeightCommand::BandHeightCommand(ReportDesigner *d, int band, double height)
    : m_d(d), m_band(band), m_height(std::clamp(height, 0.0, 1000.0)) {
    m_old = m_d->model().bands[band].height;
    setText(u"数据带高度"_s);
}

void BandHeightCommand::redo() {
    m_d->model().bands[m_band].height = m_height;
    // No item changes its index, so the current selection stays valid and is passed on.
    m_d->modelChanged(m_d->selection());
}

void BandHeightCommand::undo() {
    m_d->model().bands[m_band].height = m_old;
    m_d->modelChanged(m_d->selection());
}

AddBandCommand::AddBandCommand(ReportDesigner *d, ReportBand::Kind kind) : m_d(d), m_kind(kind) {
    setText(u"添加数据带"_s);
}

void AddBandCommand::redo() {
    m_d->model().ensureBand(m_kind, 10);
    // References count bands by position, so the selection is cleared rather than carried over a
    // change of the band list.
    m_d->modelChanged({});
}

void AddBandCommand::undo() {
    QList<ReportBand> &bands = m_d->model().bands;
    bands.removeIf([&](const ReportBand &b) { return b.kind == m_kind; });
    m_d->modelChanged({});
}

// The old paper, orientation and margins are read here, before redo() overwrites them.
PageSetupCommand::PageSetupCommand(ReportDesigner *d, QPageSize::PageSizeId paper,
                                   QPageLayout::Orientation orientation, const QMarginsF &margins)
    : m_d(d),
      m_paper(paper),
      m_oldPaper(d->model().paper),
      m_orientation(orientation),
      m_oldOrientation(d->model().orientation),
      m_margins(margins),
      m_oldMargins(d->model().margins) {
    setText(u"页面设置"_s);
}

void PageSetupCommand::redo() {
    // The three values are set before the single modelChanged(), so the designer never sees the
    // new paper with the old margins.
    m_d->model().paper = m_paper;
    m_d->model().orientation = m_orientation;
    m_d->model().margins = m_margins;
    m_d->modelChanged(m_d->selection());
}

void PageSetupCommand::undo() {
    m_d->model().paper = m_oldPaper;
    m_d->model().orientation = m_oldOrientation;
    m_d->model().margins = m_oldMargins;
    m_d->modelChanged(m_d->selection());
}

}  // namespace qimora
