#pragma once

#include "documents/framework/LineDocumentWindow.h"

class QCheckBox;
class QPushButton;

namespace qimora {

// The stock-take "盘点单" (kind pdd): lines with the book figures of each article (SL, JE) and the
// counted ones (XSL, XJE) with their differences; no party and no payment. BitBtn2 "生 成" makes a
// line for every article (with CheckBox3 "含库存为零商品" also those whose stock is 0). Approving
// sets the stock to the counted figures, cancelling back to the book figures of the lines; the
// document is saved before it is un-approved.
class Tpdd final : public LineDocumentWindow {
    Q_OBJECT

public:
    explicit Tpdd(QWidget *parent = nullptr);
    ~Tpdd() override;
    Q_DISABLE_COPY_MOVE(Tpdd)

    // BitBtn2Click: appends a line per article, in code order. Returns the lines made.
    int generate();

protected:
    void addHeaderControls(FlowLayout *header) override;
    void addBottomControls(FlowLayout *row) override;
    QList<QWidget *> lockedWhenApproved() const override;
    void afterLoad() override;
    void afterDocumentClosed() override;
    RowSetModel *createLineModel() override;

private:
    QPushButton *m_generate = nullptr;
    QCheckBox *m_withZero = nullptr;
};

}  // namespace qimora
