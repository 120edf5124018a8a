/*
 * Builds the window that sums documents over a date range and fills its boxes on request. The
 * constructor first creates the numbered boxes, then places them in two detail groups and a
 * summary group; the same number indexes m_edits and ProfitFigures, which ties the layout to the
 * results. The summing button hands both dates to ProfitReport::compute() and copies what it
 * returns into the boxes, in part when a query fails. The check box shows or hides the detail
 * groups, and the window and its MDI frame follow in size.
 */
#include "reports/Tbblr.h"

#include "data/Session.h"
#include "reports/ProfitReport.h"
#include "reports/ReportLog.h"
#include "ui/EnterMovesOn.h"
#include "ui/Prompt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The parent given here is provisional: adding the box to the layout of a group box later moves it
// into that group.
QLineEdit *figureBox(QWidget *parent, int box, bool large = false) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(u"Edit"_s + QString::number(box));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(large ? 160 : 110);
    if (large) {
        QFont f = e->font();
        f.setPointSize(f.pointSize() + 6);
        f.setBold(true);
        e->setFont(f);
    }
    return e;
}

// One row of a detail group: the label, then the boxes under "总金额", "现金", "欠款", "利润"
// (0 leaves a cell empty).
struct DetailRow {
    const char16_t *label;
    std::array<int, 4> boxes;
    const char16_t *after = nullptr;  // a label right of the last box
};

}  // namespace

Tbblr::Tbblr(QWidget *parent) : QWidget(parent) {
    setObjectName(u"Tbblr"_s);
    setWindowTitle(u"利润、现金查询"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // grows and shrinks with "详细"

    auto *top = new QHBoxLayout;
    m_from = new QDateEdit(QDate::currentDate(), this);
    m_from->setObjectName(u"DateTimePicker1"_s);
    m_to = new QDateEdit(QDate::currentDate(), this);
    m_to->setObjectName(u"DateTimePicker2"_s);
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    auto *sum = new QToolButton(this);
    sum->setObjectName(u"SpeedButton1"_s);
    sum->setText(u"汇总[&H]"_s);
    auto *quit = new QToolButton(this);
    quit->setObjectName(u"SpeedButton2"_s);
    quit->setText(u"退出[&E]"_s);
    m_detail = new QCheckBox(u"详细"_s, this);
    m_detail->setObjectName(u"CheckBox1"_s);
    top->addWidget(new QLabel(u"开单日期："_s, this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(u"至"_s, this));
    top->addWidget(m_to);
    top->addSpacing(12);
    top->addWidget(sum);
    top->addWidget(quit);
    top->addSpacing(12);
    top->addWidget(m_detail);
    top->addStretch();
    layout->addLayout(top);

    // Box numbers start at 1, so m_edits[0] stays null. The boxes must exist before the groups
    // below are built, because those look them up by number. Boxes 19 to 22 are the totals and get
    // the large font.
    for (int box = 1; box <= ProfitFigures::count; ++box) {
        const bool summary = box >= 19 && box <= 22;
        m_edits[size_t(box)] = figureBox(this, box, summary);
    }

    const auto group = [this](const QString &title, const QString &name,
                              const QList<DetailRow> &rows) {
        auto *g = new QGroupBox(title, this);
        g->setObjectName(name);
        auto *grid = new QGridLayout(g);
        const QStringList heads{u"总金额"_s, u"现金"_s, u"欠款"_s, u"利润"_s};
        for (int c = 0; c < heads.size(); ++c)
            grid->addWidget(new QLabel(heads.at(c), g), 0, c + 1, Qt::AlignCenter);
        // The heads take row 0 and the labels column 0, so documents start at row 1 and entry c of
        // a row lands in column c + 1.
        int r = 1;
        for (const DetailRow &row : rows) {
            grid->addWidget(new QLabel(QString::fromUtf16(row.label), g), r, 0);
            for (int c = 0; c < 4; ++c)
                if (const int box = row.boxes.at(size_t(c)))
                    grid->addWidget(m_edits[size_t(box)], r, c + 1);
            if (row.after)
                grid->addWidget(new QLabel(QString::fromUtf16(row.after), g), r, 5);
            ++r;
        }
        return g;
    };
    // Each number must agree with the figure ProfitReport stores under it, and the numbers do not
    // follow the columns: 销售退货单 has its total in Edit12, cash in Edit11, debt in Edit10 and profit
    // in Edit17.
    m_out = group(u" 支出情况 "_s, u"GroupBox1"_s,
                  {{u"采购入库单：", {1, 2, 3, 0}},
                   {u"销售退货单：", {12, 11, 10, 17}, u"（负值）"},
                   {u"费用支出单：", {16, 14, 0, 0}},
                   {u"付款单：", {0, 25, 0, 0}}});
    m_in = group(u" 收入情况 "_s, u"GroupBox2"_s,
                 {{u"采购退货单：", {4, 9, 13, 0}},
                  {u"销售出库单：", {5, 8, 15, 18}},
                  {u"其他收入单：", {6, 7, 0, 0}},
                  {u"充值：", {24, 23, 0, 0}},
                  {u"收款单：", {0, 26, 0, 0}}});
    // "充值抵扣：" stands in the profit column of the receipts row.
    if (auto *grid = qobject_cast<QGridLayout *>(m_in->layout())) {
        // Row 5 is 收款单, the fifth entry of the list above, and its 0 for the profit leaves column
        // 4 free. A row inserted before it would shift it, and the 5 here would have to follow.
        auto *deduction = new QHBoxLayout;
        deduction->addWidget(new QLabel(u"充值抵扣："_s, m_in));
        deduction->addWidget(m_edits[27]);
        grid->addLayout(deduction, 5, 4);
    }
    layout->addWidget(m_out);
    layout->addWidget(m_in);

    auto *summary = new QGroupBox(u" 汇总情况 "_s, this);
    summary->setObjectName(u"GroupBox3"_s);
    auto *sumGrid = new QGridLayout(summary);
    const std::pair<const char16_t *, int> totals[] = {
        {u"总金额：", 19}, {u"现金：", 20}, {u"欠款：", 21}, {u"利润：", 22}};
    // Two label and box pairs share a row: 欠款 with c = 2 goes to row 1, columns 0 and 1, and 利润
    // with c = 3 to row 1, columns 2 and 3.
    int c = 0;
    for (const auto &[label, box] : totals) {
        auto *l = new QLabel(QString::fromUtf16(label), summary);
        QFont f = l->font();
        f.setPointSize(f.pointSize() + 6);
        f.setBold(true);
        l->setFont(f);
        sumGrid->addWidget(l, c / 2, (c % 2) * 2);
        sumGrid->addWidget(m_edits[size_t(box)], c / 2, (c % 2) * 2 + 1);
        ++c;
    }
    layout->addWidget(summary);

    connect(sum, &QToolButton::clicked, this, &Tbblr::computeFigures);
    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    connect(m_detail, &QCheckBox::toggled, this, &Tbblr::showDetail);
    // The element type is spelled out because a list mixing QDateEdit and QCheckBox pointers has
    // no type the loop could deduce.
    for (QWidget *w : std::initializer_list<QWidget *>{m_from, m_to, m_detail})
        enterMovesOn(this, w);
    // The check box starts unticked and emits no toggled() for that state, so the groups are
    // hidden by a direct call.
    showDetail(false);
}

Tbblr::~Tbblr() = default;

// Visibility changes first, since hidden groups do not count in the size hint. The MDI frame was
// given a fixed size and would not follow by itself; without such a frame the cast yields null and
// just the window is resized.
void Tbblr::showDetail(bool on) {
    m_out->setVisible(on);
    m_in->setVisible(on);
    adjustSize();
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->setFixedSize(frame->sizeHint());
}

void Tbblr::computeFigures() {
    // Filled in place rather than returned, so the results of the queries before a DbError are
    // still here after the catch.
    ProfitFigures figures;
    QString error;
    try {
        ProfitReport::compute(Session::current().db(), m_from->date(), m_to->date(), figures);
    } catch (const DbError &e) {
        error = e.message();
    }
    // The figures of the queries that ran; after a failure the others keep their values.
    for (int query = 0; query < figures.filled; ++query)
        for (int box : ProfitReport::queryBoxes(query))
            m_edits[size_t(box)]->setText(ProfitFigures::format(figures[box]));
    if (!error.isEmpty()) {
        qCWarning(lcReports).noquote() << "profit report failed:" << error;
        Prompt::error(error);
        return;
    }
    // Reached only when compute() ended without a DbError, so no totals are written here from part
    // of the queries.
    for (int box : {19, 20, 21, 22})
        m_edits[size_t(box)]->setText(ProfitFigures::format(figures[box]));
}

}  // namespace qimora
