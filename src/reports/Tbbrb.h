#pragma once

#include <QWidget>

#include <array>

class QLineEdit;

namespace qimora {

// 现金日报表: the cash of today through each kind of document and the day's net cash income,
// computed once when the window opens.
class Tbbrb final : public QWidget {
    Q_OBJECT

public:
    explicit Tbbrb(QWidget *parent = nullptr);
    ~Tbbrb() override;
    Q_DISABLE_COPY_MOVE(Tbbrb)

    QLineEdit *figure(int box) const { return m_edits.at(size_t(box)); }

private:
    std::array<QLineEdit *, 10> m_edits{};
};

}  // namespace qimora
