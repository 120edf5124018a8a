#pragma once

#include "masterdata/MasterListWindow.h"

namespace qimora {

// "员工资料": the employees of bm_yg, the administrator "000" never listed, the password column
// hidden. Rows are written as they are posted. A new employee has no password and cannot sign in
// until one is given: "重设密码" sets the chosen employee's password to the installation's initial
// password, which the employee then changes under 修改密码.
class TBM_YG final : public MasterListWindow {
    Q_OBJECT

public:
    explicit TBM_YG(QWidget *parent = nullptr);
    ~TBM_YG() override;
    Q_DISABLE_COPY_MOVE(TBM_YG)

    // "重设密码" for the employee of the current row, after the question.
    void resetPassword();
};

}  // namespace qimora
