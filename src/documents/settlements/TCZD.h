#pragma once

#include "documents/settlements/SettlementRowWindow.h"

namespace qimora {

// "客户充值单" the stored-value recharge. The customer pick list delivers here for the tag "TCZD".
class TCZD final : public SettlementRowWindow {
    Q_OBJECT

public:
    explicit TCZD(QWidget *parent = nullptr);
    ~TCZD() override;
    Q_DISABLE_COPY_MOVE(TCZD)
};

}  // namespace qimora
