#pragma once

#include "documents/sales/SalesDocumentWindow.h"

namespace qimora {

// 销售退货单: goods a customer brings back. The sales window without change, account boxes,
// points buttons or receipt; the cash paid out is SF, and what it leaves is open (QK).
class Txtd final : public SalesDocumentWindow {
    Q_OBJECT

public:
    explicit Txtd(QWidget *parent = nullptr);
    ~Txtd() override;
    Q_DISABLE_COPY_MOVE(Txtd)

protected:
    void addBottomControls(FlowLayout *row) override;
};

}  // namespace qimora
