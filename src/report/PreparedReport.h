#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

namespace qimora {

// One item placed on a prepared page: its template item (style) and, in millimetres from the
// page's top-left, where it stands, with its expressions evaluated.
struct PreparedItem {
    const ReportItem *item = nullptr;
    QRectF rect;
    QString text;
};

struct PreparedPage {
    QList<PreparedItem> items;
};

// The pages built by prepare: what is printed, previewed and compared by golden tests.
struct PreparedReport {
    std::shared_ptr<const ReportTemplate> source;  // keeps the items' styles alive
    QSizeF pageSize{210, 297};                     // mm, oriented
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    // A stable text form: one "page N" line per page, then one line per item
    // "kind x,y wxh text" with positions in millimetres to one decimal.
    QString describe() const;
    // Pages (0-based) and item indexes whose text contains `text` (case-insensitive).
    QList<std::pair<int, int>> find(const QString &text) const;
};

}  // namespace qimora
