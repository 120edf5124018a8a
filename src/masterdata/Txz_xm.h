#pragma once

#include "ui/GridPickList.h"

namespace qimora {

// "项目选择": the income and expense item pick list. The caller tag says who asks and what for:
// "srd" the other income document (TSRD, income items: sz false), "zcd" the expense document
// (TZCD, expense items: sz true; any other tag lists expense items and picks for TZCD too). The
// receiver writes the row's mc into its item box. The filter text stays from one use to the next.
class Txz_xm final : public GridPickList {
    Q_OBJECT

public:
    explicit Txz_xm(QWidget *parent = nullptr);
    ~Txz_xm() override;
    Q_DISABLE_COPY_MOVE(Txz_xm)

protected:
    void prepareToShow() override;
};

}  // namespace qimora
