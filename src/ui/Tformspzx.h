#pragma once

#include <QDialog>

class QProgressBar;

namespace qimora {

// The progress window of long batch updates ("工作进度"): a fixed dialog centred on its parent
// with one progress bar. The caller creates and shows it, sets the minimum and the maximum and,
// after each row, the position; the position reaching the maximum closes the window. Every
// change repaints at once, though the caller keeps the event loop busy.
class Tformspzx final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tformspzx)

public:
    explicit Tformspzx(QWidget *parent = nullptr);

    void setMinimum(int value);
    void setMaximum(int value);
    void setPosition(int value);
    int position() const;
    QProgressBar *progressBar() const { return m_bar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void repaintNow();

    QProgressBar *m_bar;
};

}  // namespace qimora
