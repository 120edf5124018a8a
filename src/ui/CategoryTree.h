#pragma once

#include <QPointer>
#include <QTreeWidget>

namespace qimora {

class Database;

// The goods category tree (objectName "TV_LB"), read-only: the root "商品类别" keyed "%" and one
// child per row of "select BM,MC from BM_SPLB order by BM", captioned "code.name" and keyed by
// the code. One level deep; built by load().
class CategoryTree final : public QTreeWidget {
    Q_OBJECT

public:
    explicit CategoryTree(QWidget *parent = nullptr);
    ~CategoryTree() override;
    Q_DISABLE_COPY_MOVE(CategoryTree)

    static QString rootKey() { return QStringLiteral("%"); }

    // Rebuilds the tree from bm_splb (throws DbError) without signalling; nothing is selected
    // until selectKey() (the window selects the root, which lists every article).
    void load(Database &db);
    // The key of the selected node ("%" for the root; empty when nothing is selected).
    QString currentKey() const;
    // Selects the node with that key; false when there is none.
    bool selectKey(const QString &key);
    // The categories' keys in tree order (the root excluded).
    QStringList keys() const;

    // The categories were changed (the category window wrote them): every loaded tree reads
    // them again, keeping its selected node where it still exists, without signalling.
    static void categoriesChanged();

Q_SIGNALS:
    // The selected node changed to the node with this key.
    void categorySelected(const QString &key);

private:
    void reload();

    Database *m_db = nullptr;  // the database of the last load()
};

}  // namespace qimora
