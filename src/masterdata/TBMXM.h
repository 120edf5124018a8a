#pragma once

#include "masterdata/MasterListWindow.h"

namespace qimora {

// "收支项目资料": the income and expense items of bm_xm; a new item is an expense item. Changes
// are held until Save.
class TBMXM final : public MasterListWindow {
    Q_OBJECT

public:
    explicit TBMXM(QWidget *parent = nullptr);
    ~TBMXM() override;
    Q_DISABLE_COPY_MOVE(TBMXM)
};

}  // namespace qimora
