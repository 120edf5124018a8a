#pragma once

#include <QWidget>

namespace qimora {

// 关于本软件: the product caption and the version; Ctrl+Numpad 0 opens the stock detail.
class TGY final : public QWidget {
    Q_OBJECT
public:
    explicit TGY(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TGY)

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace qimora
