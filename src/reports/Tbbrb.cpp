/*
 * Shows the cash figures of the current day in nine read-only boxes, one line each. All the work
 * happens in the constructor: it lays out labels and boxes, runs CashDayReport::compute() once and
 * copies the figures over by box number. Nothing recomputes them while the window is open.
 */
#include "reports/Tbbrb.h"

#include "data/Session.h"
#include "reports/ProfitReport.h"
#include "reports/ReportLog.h"
#include "ui/EnterMovesOn.h"
#include "ui/Prompt.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Tbbrb::Tbbrb(QWidget *parent) : QWidget(parent) {
    setObjectName(u"Tbbrb"_s);
    setWindowTitle(u"现金日报表"_s);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    struct Line {
        const char16_t *label;
        bool outgoing;
    };
    // The position gives the box number: entry 0 is box 1 and entry 8, the net income, is box 9.
    // The order must therefore match the numbering of CashDayFigures. Outgoing kinds are labelled
    // in red.
    const Line lines[] = {
        {u"采购入库单：", true},  {u"采购退货单：", false}, {u"销售出库单：", false},
        {u"销售退货单：", true},  {u"收款单：", false},     {u"付款单：", true},
        {u"其他收入单：", false}, {u"其它支出单：", true},  {u"本日现金收入：", false},
    };
    QFont large = font();
    large.setPointSize(large.pointSize() + 6);
    for (int box = 1; box <= 9; ++box) {
        const Line &line = lines[box - 1];
        auto *label = new QLabel(QString::fromUtf16(line.label), this);
        label->setFont(large);
        if (line.outgoing)
            label->setStyleSheet(u"color: red;"_s);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(u"Edit"_s + QString::number(box));
        edit->setReadOnly(true);
        edit->setFont(large);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMinimumWidth(200);
        enterMovesOn(this, edit);
        m_edits[size_t(box)] = edit;
        grid->addWidget(label, box - 1, 0, Qt::AlignRight);
        grid->addWidget(edit, box - 1, 1);
    }
    layout->addLayout(grid);
    auto *quit = new QToolButton(this);
    quit->setObjectName(u"SpeedButton1"_s);
    quit->setText(u"退出[&E]"_s);
    layout->addWidget(quit, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    adjustSize();  // a window of a fixed size: its frame fits it

    // Today, once: to see later documents the window is closed and opened again.
    CashDayFigures figures;
    // The error is kept as text so that the boxes already computed are filled before it is
    // reported, and so that a DbError does not leave the constructor.
    QString error;
    try {
        CashDayReport::compute(Session::current().db(), QDate::currentDate(), figures);
    } catch (const DbError &e) {
        error = e.message();
    }
    // Here filled counts boxes, not queries: with filled = 3 after a failure, boxes 1 to 3 show
    // amounts and the later ones stay blank.
    for (int box = 1; box <= figures.filled; ++box)
        m_edits[size_t(box)]->setText(ProfitFigures::format(figures[box]));
    if (!error.isEmpty()) {
        qCWarning(lcReports).noquote() << "cash day report failed:" << error;
        Prompt::error(error);
        return;
    }
    // The net is written after the error check, so a failed run does not set it here.
    m_edits[9]->setText(ProfitFigures::format(figures[9]));
}

Tbbrb::~Tbbrb() = default;

}  // namespace qimora
