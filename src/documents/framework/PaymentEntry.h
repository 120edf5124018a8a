#pragma once

#include <QObject>

class QLineEdit;

namespace qimora {

// The payment box of a document and its payment-entry mark: the mark is set on first entering the
// box and cleared by 新增; changes of the box count only while it is set, so loading a stored
// document does not recompute its payment. The box refuses anything but a number.
class PaymentEntry final : public QObject {
    Q_OBJECT

public:
    explicit PaymentEntry(QLineEdit *box);
    ~PaymentEntry() override;
    Q_DISABLE_COPY_MOVE(PaymentEntry)

    QLineEdit *box() const { return m_box; }
    bool isMarked() const { return m_marked; }
    void mark() { m_marked = true; }
    void clearMark() { m_marked = false; }

Q_SIGNALS:
    // The box was entered (the mark is set already).
    void entered();
    // The text changed while the mark is set.
    void changed();
    // The box was left.
    void left();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_box;
    bool m_marked = false;
};

}  // namespace qimora
