#pragma once

#include "masterdata/MasterListWindow.h"

namespace qimora {

// "供货商信息": the suppliers of bm_ghs. Changes are held until Save.
class TBM_GHS final : public MasterListWindow {
    Q_OBJECT

public:
    explicit TBM_GHS(QWidget *parent = nullptr);
    ~TBM_GHS() override;
    Q_DISABLE_COPY_MOVE(TBM_GHS)
};

}  // namespace qimora
