#pragma once

#include "masterdata/MasterListWindow.h"

namespace qimora {

// "商品类别": the goods categories of bm_splb (code and name). Rows are written as they are
// posted; the window never asks on closing. What it writes reaches the open category trees.
class TBM_SPLB final : public MasterListWindow {
    Q_OBJECT

public:
    explicit TBM_SPLB(QWidget *parent = nullptr);
    ~TBM_SPLB() override;
    Q_DISABLE_COPY_MOVE(TBM_SPLB)

protected:
    void closeEvent(QCloseEvent *event) override;
};

}  // namespace qimora
