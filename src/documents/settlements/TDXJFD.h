#pragma once

#include "documents/settlements/SingleRowWindow.h"

namespace qimora {

// "积分兑现单" the points redemption. The customer pick list delivers here for the tag "TDXD".
class TDXJFD final : public SingleRowWindow {
    Q_OBJECT

public:
    explicit TDXJFD(QWidget *parent = nullptr);
    ~TDXJFD() override;
    Q_DISABLE_COPY_MOVE(TDXJFD)
};

}  // namespace qimora
