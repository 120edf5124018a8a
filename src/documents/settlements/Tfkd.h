#pragma once

#include "documents/settlements/SettlementWindow.h"

namespace qimora {

// "付款单": the supplier payment. The supplier pick list delivers here for the tag "TFKD".
class Tfkd final : public SettlementWindow {
    Q_OBJECT

public:
    explicit Tfkd(QWidget *parent = nullptr);
    ~Tfkd() override;
    Q_DISABLE_COPY_MOVE(Tfkd)
};

}  // namespace qimora
