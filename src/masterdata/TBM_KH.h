#pragma once

#include "masterdata/MasterListWindow.h"

namespace qimora {

// "客户信息": the customers of bm_kh. Changes are held until Save; a changed code resets the
// price level to "原价" and the discount to 1.
class TBM_KH final : public MasterListWindow {
    Q_OBJECT

public:
    explicit TBM_KH(QWidget *parent = nullptr);
    ~TBM_KH() override;
    Q_DISABLE_COPY_MOVE(TBM_KH)
};

}  // namespace qimora
