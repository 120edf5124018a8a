/*
 * Arranges items in rows that wrap to the width at hand, either on a grid of equal columns or at
 * their own widths. The add functions append entries to one list, whose order is the order on
 * screen. arrange() does both measuring and placing: heightForWidth() runs it without touching the
 * items, setGeometry() runs it to move them, so the two agree on the wrapping. The last measured
 * height is cached until invalidate(), which each change to the list must call.
 */
#include "documents/framework/DocumentWindowLayout.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace qimora {

FlowLayout::FlowLayout(QWidget *parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // QLayout leaves its items to the subclass; takeAt() also detaches nested layouts before they
    // are deleted.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

// Turn columns on before adding fields: alignCaption() ignores captions added in plain mode and
// does not catch up later.
void FlowLayout::setColumns(bool on) {
    m_columns = on;
    invalidate();
}

void FlowLayout::addField(QWidget *caption, QWidget *control, int span, Span fill) {
    auto *box = new QHBoxLayout;
    box->addWidget(control, 1);
    addFieldBox(caption, box, span, fill);
}

void FlowLayout::addField(QWidget *caption, QLayout *controls, int span, Span fill) {
    auto *box = new QHBoxLayout;
    box->addLayout(controls, 1);
    addFieldBox(caption, box, span, fill);
}

// Caption and controls share one box that forms a single entry, which is why a wrap cannot part
// them. The entry is appended here rather than through addItem(), which would lose span and fill.
void FlowLayout::addFieldBox(QWidget *caption, QHBoxLayout *box, int span, Span fill) {
    box->setContentsMargins(0, 0, 0, 0);
    if (caption)
        box->insertWidget(0, caption);
    box->addStretch();  // a control of bounded width keeps to its caption
    // Gives the box its parent and its widgets their parent widget.
    addChildLayout(box);
    m_entries.append({box, span, fill == Span::Fill, false});
    if (caption)
        alignCaption(caption);
    invalidate();
}

void FlowLayout::alignCaption(QWidget *caption) {
    if (!m_columns)
        return;
    // One caption width for all, so that the boxes of a column start at one x.
    m_captions.append(caption);
    // Recomputed over all captions at each addition: after captions of 40 and 60, both have a
    // minimum width of 60.
    int widest = 0;
    for (QWidget *c : std::as_const(m_captions))
        widest = std::max(widest, c->sizeHint().width());
    for (QWidget *c : std::as_const(m_captions))
        c->setMinimumWidth(widest);
}

void FlowLayout::addStretch() {
    m_entries.append(
        {new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, false, true});
    invalidate();
}

// QLayout::addWidget() ends here, so a plain widget becomes an entry of one column.
void FlowLayout::addItem(QLayoutItem *item) {
    m_entries.append({item, 1, false, false});
    invalidate();
}

int FlowLayout::count() const {
    return int(m_entries.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    if (QLayout *l = item->layout(); l && l->parent() == this)
        l->setParent(nullptr);  // the caller owns what it takes
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // Qt may ask for the same width repeatedly; only a new width, or the -1 left by invalidate(),
    // costs a measuring pass.
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        m_cachedHeight = arrange(QRect(0, 0, width, 0), false);
    }
    return m_cachedHeight;
}

// As narrow as the widest single item, since all the others can wrap below it; the height is the
// one needed at that width.
QSize FlowLayout::minimumSize() const {
    int width = 0;
    for (const Entry &e : m_entries)
        if (!e.item->isEmpty())
            width = std::max(width, e.item->minimumSize().width());
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize FlowLayout::sizeHint() const {
    // Everything in one row.
    int width = 0;
    int shown = 0;
    for (const Entry &e : m_entries) {
        if (e.item->isEmpty() || e.stretch)
            continue;
        width += e.item->sizeHint().width();
        ++shown;
    }
    const QMargins m = contentsMargins();
    // One gap fewer than items shown; stretches add neither width nor a gap.
    width += std::max(0, shown - 1) * hSpacing() + m.left() + m.right();
    return {width, heightForWidth(width)};
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void FlowLayout::invalidate() {
    m_cachedWidth = -1;
    QLayout::invalidate();
}

// A negative spacing() means none was set, so the style of the parent widget decides, or 6 without
// a parent.
int FlowLayout::hSpacing() const {
    if (spacing() >= 0)
        return spacing();
    QWidget *w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w) : 6;
}

int FlowLayout::vSpacing() const {
    if (spacing() >= 0)
        return spacing();
    QWidget *w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, w) : 6;
}

int FlowLayout::columnWidth() const {
    // The preferred width of the widest one-column field.
    int width = 1;
    for (const Entry &e : m_entries)
        if (!e.item->isEmpty() && !e.stretch && e.span <= 1)
            width = std::max(width, e.item->sizeHint().width());
    return width;
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int room = std::max(1, area.width());
    const int hs = hSpacing();
    const int vs = vSpacing();

    struct Cell {
        const Entry *entry;
        int x;
        int width;
    };
    struct Row {
        QList<Cell> cells;
        bool right = false;  // begins after a stretch: keeps to the right end
    };
    QList<Row> rows(1);

    if (m_columns) {
        const int preferred = columnWidth();
        // n columns need only n - 1 gaps, hence the extra hs. With room 700, preferred 200 and hs
        // 10, 710 / 210 gives 3 columns, and cw is (700 - 20) / 3 = 226.
        const int n = std::max(1, (room + hs) / (preferred + hs));
        const int cw = std::max(1, (room - (n - 1) * hs) / n);
        int col = 0;
        for (const Entry &e : m_entries) {
            if (e.item->isEmpty() || e.stretch)
                continue;
            const int least = e.item->minimumSize().width();
            int span = std::clamp(e.span, 1, n);
            // A field whose minimum exceeds its span takes more columns: a minimum of 300 at cw
            // 226 needs two (462).
            while (span < n && span * cw + (span - 1) * hs < least)
                ++span;
            if (col > 0 && col + span > n) {
                rows.append(Row());
                col = 0;
            }
            // Done after the wrap test, so the field fills what is left of the row it finally
            // lands in.
            if (e.fill)
                span = n - col;
            const int x = col * (cw + hs);
            // A field ending in the last column runs to the edge and absorbs the division's
            // remainder: the third column starts at 472 and is 228 wide, not 226.
            const int width = col + span == n ? room - x : span * cw + (span - 1) * hs;
            rows.last().cells.append({&e, x, width});
            col += span;
            if (col >= n) {
                // May leave an empty row at the end; the placing loop skips it without adding
                // height or spacing.
                rows.append(Row());
                col = 0;
            }
        }
    } else {
        bool afterStretch = false;
        for (const Entry &e : m_entries) {
            if (e.stretch) {  // a spacer counts as empty: test it first
                afterStretch = true;
                // A stretch is not recorded in an empty row; afterStretch still marks the rows
                // begun later as right-hand ones.
                if (!rows.last().cells.isEmpty())
                    rows.last().cells.append({&e, 0, 0});
                continue;
            }
            if (e.item->isEmpty())
                continue;
            // Capped at room, so an item too wide for the window gets a row of its own, cut to the
            // available width.
            const int width =
                std::min(room, std::max(e.item->sizeHint().width(), e.item->minimumSize().width()));
            int used = 0;
            for (const Cell &c : std::as_const(rows.last().cells))
                if (!c.entry->stretch)
                    used += c.width + hs;
            // used includes a gap after each item, so it is where the next item would start. The
            // first item of a row is accepted whatever its width.
            if (used > 0 && used + width > room) {
                rows.append(Row());
                rows.last().right = afterStretch;
                used = 0;
            }
            rows.last().cells.append({&e, used, width});
        }
        // Spread the spare width: into the stretches of a row, else before a right-hand row.
        for (Row &row : rows) {
            // A stretch left at the end by a wrap would claim a share of the spare width and keep
            // earlier items from the right end.
            while (!row.cells.isEmpty() && row.cells.last().entry->stretch)
                row.cells.removeLast();
            int used = 0;
            int stretches = 0;
            for (const Cell &c : std::as_const(row.cells)) {
                if (c.entry->stretch)
                    ++stretches;
                else
                    used += c.width + (used > 0 ? hs : 0);
            }
            const int spare = std::max(0, room - used);
            int at = row.right && stretches == 0 ? spare : 0;
            int given = 0;
            bool any = false;
            for (Cell &c : row.cells) {
                if (c.entry->stretch) {
                    // Dividing what remains by the stretches still to come loses no pixel: a spare
                    // of 101 over two stretches gives 50, then 51.
                    const int share = (spare - given) / stretches--;
                    given += share;
                    at += share;
                    continue;
                }
                if (any)
                    at += hs;
                c.x = at;
                at += c.width;
                any = true;
            }
        }
    }

    int y = area.y();
    bool first = true;
    for (const Row &row : std::as_const(rows)) {
        int height = 0;
        bool shown = false;
        for (const Cell &c : row.cells) {
            if (c.entry->stretch)
                continue;
            shown = true;
            const QLayoutItem *item = c.entry->item;
            // Items whose height depends on width are measured at the width just assigned; the
            // tallest sets the height for the whole row.
            height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(c.width)
                                                                : item->sizeHint().height());
        }
        if (!shown)
            continue;
        if (!first)
            y += vs;
        first = false;
        if (apply) {
            for (const Cell &c : row.cells)
                if (!c.entry->stretch)
                    c.entry->item->setGeometry(QRect(area.x() + c.x, y, c.width, height));
        }
        y += height;
    }
    // With nothing visible the layout takes no height at all, not even its margins.
    if (first)
        return 0;
    return y - area.y() + margins.top() + margins.bottom();
}

}  // namespace qimora
