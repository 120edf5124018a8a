#pragma once

#include "documents/settlements/SettlementRowWindow.h"

namespace qimora {

// "积分兑现单" the points redemption. The customer pick list delivers here for the tag "TDXD".
class TDXJFD final : public SettlementRowWindow {
    Q_OBJECT

public:
    explicit TDXJFD(QWidget *parent = nullptr);
    ~TDXJFD() override;
    Q_DISABLE_COPY_MOVE(TDXJFD)
};

}  // namespace qimora
