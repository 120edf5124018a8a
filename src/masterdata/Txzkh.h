#pragma once

#include "ui/GridPickList.h"

namespace qimora {

// "客户选择": the customer pick list. Callers: "TXSD" sales (Txsd), "TXTD" sales return (Txtd),
// "TSKD" customer receipt (Tskd), "TCZD" recharge (TCZD), "TDXD" points redemption (TDXJFD),
// "TGSXX" company information (TBM_GSXX). The receiver gets the whole customer row (bm, mc,
// zhye, syjf...) and writes what its tag asks for.
class Txzkh final : public GridPickList {
    Q_OBJECT

public:
    explicit Txzkh(QWidget *parent = nullptr);
    ~Txzkh() override;
    Q_DISABLE_COPY_MOVE(Txzkh)
};

}  // namespace qimora
