#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

namespace qimora {

// 利润、现金查询: "汇总[&H]" sums the documents of the range into the total amount, cash, debt and
// profit (Edit19 … Edit22); "详细" shows the per-kind sums they are made of (Edit1 … Edit18,
// Edit23 … Edit27) in the groups " 支出情况 " and " 收入情况 ".
class Tbblr final : public QWidget {
    Q_OBJECT

public:
    explicit Tbblr(QWidget *parent = nullptr);
    ~Tbblr() override;
    Q_DISABLE_COPY_MOVE(Tbblr)

    void computeFigures();  // SpeedButton1
    QLineEdit *figure(int box) const { return m_edits.at(size_t(box)); }

private:
    void showDetail(bool on);

    QDateEdit *m_from;
    QDateEdit *m_to;
    QCheckBox *m_detail;
    QGroupBox *m_out;
    QGroupBox *m_in;
    std::array<QLineEdit *, 28> m_edits{};
};
}  // namespace qimora
