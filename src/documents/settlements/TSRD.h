#pragma once

#include "documents/settlements/SettlementRowWindow.h"

namespace qimora {

// "其它收入单" the other income document. The item pick list delivers here for the tag "srd".
class TSRD final : public SettlementRowWindow {
    Q_OBJECT

public:
    explicit TSRD(QWidget *parent = nullptr);
    ~TSRD() override;
    Q_DISABLE_COPY_MOVE(TSRD)
};

}  // namespace qimora
