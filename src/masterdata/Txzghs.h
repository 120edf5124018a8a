#pragma once

#include "ui/GridPickList.h"

namespace qimora {

// "供货商选择": the supplier pick list. Callers: "TXSD" purchase receipt (Trkd), "TFKD" supplier
// payment (Tfkd), "TGSXX" company information (TBM_GSXX), "Tthd" purchase return (Tthd). The
// receiver gets the whole supplier row (bm, mc, ...).
class Txzghs final : public GridPickList {
    Q_OBJECT

public:
    explicit Txzghs(QWidget *parent = nullptr);
    ~Txzghs() override;
    Q_DISABLE_COPY_MOVE(Txzghs)
};

}  // namespace qimora
