#pragma once

#include "masterdata/MasterListWindow.h"

namespace qimora {

// "员工资料": the employees of bm_yg, the administrator "000" never listed, the password column
// hidden. Rows are written as they are posted.
class TBM_YG final : public MasterListWindow {
    Q_OBJECT

public:
    explicit TBM_YG(QWidget *parent = nullptr);
    ~TBM_YG() override;
    Q_DISABLE_COPY_MOVE(TBM_YG)
};

}  // namespace qimora
