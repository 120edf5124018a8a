#pragma once

#include "reports/ListReports.h"
#include "reports/ReportOutput.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace qimora {

class CategoryTree;
class DataGrid;
class RowSetModel;

// 库存明细表: the articles of the category chosen in the tree TV_LB with their stock, cost and
// prices; "显示库存数量为零的商品" (CheckBox1) adds those whose stock is 0 (and then lists every
// category). The footer counts the articles and sums KCSL and KCJE of the listed articles; the
// filter Edit1 (code, name, short spelling) narrows the rows and leaves the footer as it is.
// Cost CBJJ and stock value KCJE are hidden from operators without the rights "10" and "11".
// "只显示低于最低库存的商品" (CheckBox2) lists only the articles below their minimum stock ZDKC
// (of the category chosen next, or of every category when ticked); "生成进货单" (SpeedButton6)
// orders what they lack on one new purchase receipt and opens it in 采购入库单.
class TKC_KCDTB final : public QWidget {
    Q_OBJECT

public:
    explicit TKC_KCDTB(QWidget *parent = nullptr);
    ~TKC_KCDTB() override;
    Q_DISABLE_COPY_MOVE(TKC_KCDTB)

    RowSetModel *rowSet() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    CategoryTree *tree() const { return m_tree; }

    void listCategory(const QString &categoryKey);  // TV_LB: a category chosen
    void showTotals();                              // the footer of the articles listed
    // CheckBox1 (zero stock) and CheckBox2 (below minimum): every article, or those below
    // their minimum, as the two ticks say.
    void listAsTicked();
    // 生成进货单: asks for the supplier (the company's default supplier first), then
    // makePurchaseReceipt(). Returns the new receipt's number, empty when none was made.
    QString makePurchaseReceipt();
    QString makePurchaseReceipt(const QString &supplierCode);
    void exportList();
    ReportOutput::PrintPath printList();
    void designFormats();
    void save();

    QSize sizeHint() const override;

private:
    void list(const ListStatement &rows);

    ListStatement m_rows;    // what is listed
    QStringList m_withheld;  // columns the operator may not see, never read
    RowSetModel *m_model;
    DataGrid *m_grid;
    CategoryTree *m_tree;
    QCheckBox *m_showZero;
    QCheckBox *m_belowMinimum;
    QString m_belowKey;  // the category of the articles below their minimum listed ("": all)
    QLineEdit *m_filter;
};

}  // namespace qimora
