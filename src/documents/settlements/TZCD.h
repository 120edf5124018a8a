#pragma once

#include "documents/settlements/SettlementRowWindow.h"

namespace qimora {

// "费用支出单" the expense document. The item pick list delivers here for the tag "zcd".
class TZCD final : public SettlementRowWindow {
    Q_OBJECT

public:
    explicit TZCD(QWidget *parent = nullptr);
    ~TZCD() override;
    Q_DISABLE_COPY_MOVE(TZCD)
};

}  // namespace qimora
