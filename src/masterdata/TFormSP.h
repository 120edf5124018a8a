#pragma once

#include "masterdata/MasterListWindow.h"

namespace qimora {

class CategoryTree;

// "商品资料": the articles of bm_sp listed under the category tree TV_LB (a category lists the
// articles whose LB starts with its code). Rows are written as they are posted; Save writes what
// is pending in one transaction.
class TFormSP final : public MasterListWindow {
    Q_OBJECT

public:
    explicit TFormSP(QWidget *parent = nullptr);
    ~TFormSP() override;
    Q_DISABLE_COPY_MOVE(TFormSP)

    CategoryTree *tree() const { return m_tree; }
    QString categoryKey() const { return m_key; }
    // Lists the articles of a category ("%": every article with a category).
    void selectCategory(const QString &key);

private:
    void rowAppended(int row);
    bool deleteCheck(int row);
    void codeEdited(int row, const QString &field);

    CategoryTree *m_tree;
    QString m_key = QStringLiteral("%");
};

}  // namespace qimora
