/*
 * Lists the goods categories under a single root and refreshes every loaded tree when the table
 * changes. load() queries, remembers the database and rebuilds the nodes; categoriesChanged()
 * walks a shared list of the existing trees and has each repeat its load() and restore the
 * selection. Each node stores its key as item data, and lookup, selection and categorySelected
 * work from that key, not from the caption.
 */
#include "ui/CategoryTree.h"

#include "core/Log.h"
#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
constexpr int KeyRole = Qt::UserRole + 1;

QList<QPointer<CategoryTree>> &trees() {
    static QList<QPointer<CategoryTree>> all;
    return all;
}
}  // namespace

CategoryTree::CategoryTree(QWidget *parent) : QTreeWidget(parent) {
    setObjectName(u"TV_LB"_s);
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            Q_EMIT categorySelected(item->data(0, KeyRole).toString());
    });
    trees().append(this);
}

CategoryTree::~CategoryTree() {
    // A QPointer is cleared only in the base destructors, which run after this body, so the entry
    // still compares equal to this here.
    trees().removeAll(QPointer<CategoryTree>(this));
}

void CategoryTree::categoriesChanged() {
    // The loop runs over a copy, so a tree created or destroyed during a reload cannot upset the
    // iteration.
    const QList<QPointer<CategoryTree>> all = trees();
    for (const QPointer<CategoryTree> &tree : all)
        if (tree)
            tree->reload();
}

void CategoryTree::reload() {
    if (!m_db)
        return;
    // Read before load(), which deletes the items the key comes from.
    const QString key = currentKey();
    try {
        load(*m_db);
    } catch (const DbError &e) {
        // The tree keeps what it showed; the window that wrote the categories reports its own
        // failures.
        qCWarning(lcDb) << "categories not read again:" << e.message();
        return;
    }
    // The blocker inside load() ended with that call, so restoring the selection needs its own.
    const QSignalBlocker block(this);
    if (!key.isEmpty())
        selectKey(key);
}

void CategoryTree::load(Database &db) {
    // The query comes before any change: if it throws, the old nodes and m_db stay as they were.
    QSqlQuery q = db.query(u"select BM,MC from BM_SPLB order by BM"_s);
    m_db = &db;
    const QSignalBlocker block(this);
    clear();
    auto *root = new QTreeWidgetItem(this, QStringList{u"商品类别"_s});
    root->setData(0, KeyRole, rootKey());
    while (q.next()) {
        const QString code = q.value(0).toString();
        auto *item = new QTreeWidgetItem(root, QStringList{code + u"."_s + q.value(1).toString()});
        item->setData(0, KeyRole, code);
    }
    root->setExpanded(true);
    setCurrentItem(nullptr);
}

QString CategoryTree::currentKey() const {
    const QTreeWidgetItem *item = currentItem();
    return item ? item->data(0, KeyRole).toString() : QString();
}

bool CategoryTree::selectKey(const QString &key) {
    QTreeWidgetItem *root = topLevelItem(0);
    if (!root)
        return false;
    if (key == rootKey()) {
        setCurrentItem(root);
        return true;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->data(0, KeyRole).toString() == key) {
            setCurrentItem(root->child(i));
            return true;
        }
    }
    return false;
}

QStringList CategoryTree::keys() const {
    QStringList out;
    if (const QTreeWidgetItem *root = topLevelItem(0))
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->data(0, KeyRole).toString();
    return out;
}

}  // namespace qimora
