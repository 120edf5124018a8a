#pragma once

#include "documents/settlements/SettlementWindow.h"

namespace qimora {

// "收款单": the customer receipt. The customer pick list delivers here for the tag "TSKD".
class Tskd final : public SettlementWindow {
    Q_OBJECT

public:
    explicit Tskd(QWidget *parent = nullptr);
    ~Tskd() override;
    Q_DISABLE_COPY_MOVE(Tskd)
};

}  // namespace qimora
