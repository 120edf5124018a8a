/*
 * Draws a one-page picture of sales, cost and gross profit over a range of days and prints or
 * saves it. query() checks the range, has BusinessOverview compute the figures and passes them to
 * display(), which rewrites the labels, the comparison table and the three charts. These all sit
 * on one white sheet widget, and printing, PDF and PNG each take a grab of that sheet, so the
 * output matches the screen. The constructor ends with a query, so the window opens with figures
 * in it.
 */
#include "reports/Tjygk.h"

#include "data/Session.h"
#include "reports/ProfitReport.h"
#include "reports/ReportLog.h"
#include "ui/EnterMovesOn.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"
#include "ui/ToolButton.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateEdit>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// The view takes ownership of the chart. With animation off a redraw is complete at once, so a
// grab of the sheet never catches bars or lines halfway.
QChartView *chartView(QWidget *parent, const QString &name, const QString &title) {
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    // Small enough that the whole overview fits the main window's area on a 1024×768 screen.
    view->setMinimumSize(280, 160);
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

// Uses the format of the profit and cash reports, so an amount reads the same in these windows.
QString money(double value) {
    return ProfitFigures::format(value);
}

// An upper bound of the axis: a little above the highest value, at least 1.
double axisTop(double highest) {
    // Zero and negative values have no usable logarithm; a chart without sales gets the range 0 to
    // 1.
    if (highest <= 0)
        return 1;
    // The step is the power of ten at or below the value. For 1234 it is 1000: 1234 × 1.05 =
    // 1295.7 rounds up to 2000. For 950 it is 100: 997.5 rounds up to 1000.
    const double step = std::pow(10.0, std::floor(std::log10(highest)));
    return std::ceil(highest * 1.05 / step) * step;
}

// A value axis from low to top with labels that show its ticks apart: whole numbers when the
// ticks fall on them, else two decimals (a range of 0 to 1 read "0 0 1 1 1").
QValueAxis *valueAxis(double low, double top) {
    auto *axis = new QValueAxis;
    axis->setRange(low, top);
    // The ticks include both ends, so there is one interval fewer than ticks. With five ticks, 0
    // to 2000 steps by 500 and shows whole numbers, while 0 to 1 steps by 0.25 and needs the
    // decimals.
    const double step = (top - low) / (axis->tickCount() - 1);
    axis->setLabelFormat(step == std::floor(step) ? u"%.0f"_s : u"%.2f"_s);
    return axis;
}

// The names beside the bars, a little smaller than the chart's own text.
QFont nameFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

// A chart of the best sellers tall enough that each name has its line beside its bar.
void makeRoomForNames(QChartView *view, int names) {
    // Measured with the same reduced font the names are drawn in. At a font height of 14, ten
    // names need 10 × (14 + 10) + 90 = 330 pixels.
    const int line = QFontMetrics(nameFont(view->chart()->font())).height() + 10;
    view->setMinimumHeight(names * line + 90);
}

// A name beside its bar: whole up to 12 characters, a longer one elided to 12.
constexpr qsizetype kNameLength = 12;
// The ellipsis counts towards the limit: a name of 15 characters keeps its first 11 and ends in
// '…', 12 in all.
QString shortName(const QString &name) {
    return name.size() <= kNameLength ? name : name.left(kNameLength - 1) + u'…';
}

// A bar chart of best sellers: the highest first, read from the top, each named beside its bar
// with its rank; hovering a bar shows the full name.
void fillBest(QChartView *view, const QList<BestSeller> &best, const QString &setName) {
    // Refilling starts from an empty chart, otherwise each query would add another series and
    // another pair of axes. Removing the series deletes it with its bar set, which also ends the
    // hover connection made for the old names.
    QChart *chart = view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    auto *set = new QBarSet(setName);
    QStringList names;
    QStringList fullNames;
    double highest = 0;
    // A horizontal bar chart puts its first category at the bottom, so the list is walked
    // backwards: of ten entries, number 10 is appended first and number 1 ends up on top.
    for (qsizetype i = best.size() - 1; i >= 0; --i) {
        const BestSeller &b = best.at(i);
        *set << b.amount;
        // An entry without a name is shown by its code.
        const QString name = b.name.isEmpty() ? b.code : b.name;
        // The rank also keeps the labels distinct. The category axis drops duplicates, so two long
        // names shortened to the same text would otherwise lose a label and shift those after it.
        names << u"%1. %2"_s.arg(i + 1).arg(shortName(name));
        fullNames << name;
        highest = qMax(highest, b.amount);
    }
    // The names are captured by value because the handler outlives this call. They were appended
    // in the same order as the bars, so the bar's index finds its full name.
    QObject::connect(set, &QBarSet::hovered, view, [view, fullNames](bool inside, int index) {
        if (inside && index >= 0 && index < fullNames.size())
            QToolTip::showText(QCursor::pos(), fullNames.at(index), view);
        else
            QToolTip::hideText();
    });
    set->setLabelColor(Qt::black);
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    series->setLabelsFormat(u"@value"_s);
    series->setLabelsPrecision(15);  // amounts as figures, not 1.18957e+06
    // The series must be in the chart before an axis can be attached to it, and each axis must be
    // added to the chart before it is attached.
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(names);
    categories->setLabelsFont(nameFont(categories->labelsFont()));
    // The axis would cut a name whose text box (with its margins) is higher than its share of
    // the axis, though its line fits: the chart is made tall enough for the lines instead.
    categories->setTruncateLabels(false);
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    QValueAxis *values = valueAxis(0, axisTop(highest));
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    // With a single bar set the legend would hold just one entry.
    chart->legend()->setVisible(false);
}

}  // namespace

// Members are initialised in the order of their declaration, so m_sheet must stay declared before
// the labels, the table and the charts that take it as parent.
Tjygk::Tjygk(QWidget *parent)
    : QWidget(parent),
      m_from(new QDateEdit(this)),
      m_to(new QDateEdit(this)),
      m_sheet(new QWidget(this)),
      m_title(new QLabel(m_sheet)),
      m_total(new QLabel(m_sheet)),
      m_compare(new QTableWidget(3, 3, m_sheet)),
      m_days(chartView(m_sheet, u"ChartDays"_s, u"每日销售额、成本与毛利"_s)),
      m_articles(chartView(m_sheet, u"ChartArticles"_s, u"畅销商品前十名"_s)),
      m_categories(chartView(m_sheet, u"ChartCategories"_s, u"畅销类别前十名"_s)) {
    setObjectName(u"Tjygk"_s);
    setWindowTitle(u"经营概况"_s);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    QToolButton *run = textToolButton(this, u"SpeedButton1"_s, u"查询[&Q]"_s);
    QToolButton *printButton = textToolButton(this, u"SpeedButton3"_s, u"打印[&P]"_s);
    QToolButton *saveButton = textToolButton(this, u"SpeedButton4"_s, u"另存为[&A]"_s);
    QToolButton *quit = textToolButton(this, u"SpeedButton5"_s, u"退出[&E]"_s);
    for (QToolButton *b : {run, printButton, saveButton, quit})
        tools->addWidget(b);
    tools->addSpacing(12);
    const QDate today = QDate::currentDate();
    m_from->setObjectName(u"DateTimePicker1"_s);
    m_to->setObjectName(u"DateTimePicker2"_s);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    // Enter moves on; on the last date it also shows the chosen range.
    enterMovesOn(this, m_from);
    enterMovesOn(this, m_to, [this] { query(); });
    // Both ends of the range count, hence the 1: with 30 default days the start is 29 days before
    // today.
    m_from->setDate(today.addDays(1 - BusinessOverview::defaultDays));
    m_to->setDate(today);
    tools->addWidget(new QLabel(u"起始日期："_s, this));
    tools->addWidget(m_from);
    tools->addWidget(new QLabel(u"截止日期："_s, this));
    tools->addWidget(m_to);
    tools->addStretch();
    layout->addLayout(tools);

    m_sheet->setObjectName(u"Sheet"_s);
    // The sheet paints its own white ground, so printed and saved pictures do not take on the
    // window colour of the desktop theme.
    m_sheet->setAutoFillBackground(true);
    QPalette sheetPalette = m_sheet->palette();
    sheetPalette.setColor(QPalette::Window, Qt::white);
    m_sheet->setPalette(sheetPalette);
    auto *sheet = new QGridLayout(m_sheet);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(u"LabelTitle"_s);
    m_total->setObjectName(u"LabelTotal"_s);
    m_total->setAlignment(Qt::AlignCenter);
    m_compare->setObjectName(u"TableCompare"_s);
    m_compare->setHorizontalHeaderLabels({u"今日"_s, u"昨日"_s, u"上周同日"_s});
    m_compare->setVerticalHeaderLabels({u"销售额"_s, u"成本"_s, u"毛利"_s});
    m_compare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_compare->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_compare->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_compare->setMinimumSize(280, 100);
    m_compare->setFocusPolicy(Qt::NoFocus);
    // display() writes into these items without testing for null, so all nine cells need one from
    // the start.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_compare->setItem(r, c, item);
        }
    // The day chart beside the comparison, the two lists of ten under them with the room their
    // names and bars need.
    sheet->addWidget(m_title, 0, 0, 1, 2);
    sheet->addWidget(m_total, 1, 0, 1, 2);
    sheet->addWidget(m_days, 2, 0);
    sheet->addWidget(m_compare, 2, 1);
    sheet->addWidget(m_articles, 3, 0);
    sheet->addWidget(m_categories, 3, 1);
    sheet->setColumnStretch(0, 1);
    sheet->setColumnStretch(1, 1);
    sheet->setRowStretch(2, 2);
    sheet->setRowStretch(3, 3);
    layout->addWidget(m_sheet, 1);

    connect(run, &QToolButton::clicked, this, &Tjygk::query);
    connect(printButton, &QToolButton::clicked, this, &Tjygk::print);
    connect(saveButton, &QToolButton::clicked, this, &Tjygk::saveAs);
    connect(quit, &QToolButton::clicked, this, &QWidget::close);

    for (QChartView *view : {m_articles, m_categories})
        makeRoomForNames(view, BusinessOverview::bestSellerCount);
    // The charts and the table refuse focus, so focus given to the window goes to the start date.
    setFocusProxy(m_from);
    // Comes last because display() writes to the labels, table cells and charts set up above.
    query();
}

Tjygk::~Tjygk() = default;

QSize Tjygk::sizeHint() const {
    return {1000, 700};
}

// A start after the end is refused before the database is asked; equal dates are a valid range of
// one day.
void Tjygk::query() {
    if (m_from->date() > m_to->date()) {
        Prompt::info(u"起始日期不能晚于截止日期！"_s);
        return;
    }
    try {
        // The figures are complete before display() touches anything, so a DbError here leaves the
        // former picture and m_figures as they were.
        const OverviewFigures f =
            BusinessOverview::compute(Session::current().db(), m_from->date(), m_to->date());
        display(f);
    } catch (const DbError &e) {
        qCWarning(lcReports).noquote() << "business overview failed:" << e.message();
        Prompt::error(e.message());
    }
}

void Tjygk::display(const OverviewFigures &f) {
    m_figures = f;
    // The title takes the range from the figures, not from the date boxes, which may have been
    // changed since the query. A saved picture thus names the days it really shows.
    m_title->setText(u"经营概况（%1 至 %2）"_s.arg(f.from.toString(u"yyyy-MM-dd"_s),
                                                   f.to.toString(u"yyyy-MM-dd"_s)));
    m_total->setText(u"销售额：%1    成本：%2    毛利：%3"_s.arg(
        money(f.total.sales), money(f.total.cost), money(f.total.profit)));

    // The order must match the column headings set in the constructor: 今日, 昨日, 上周同日.
    const DayResult columns[] = {f.today, f.yesterday, f.lastWeek};
    for (int c = 0; c < 3; ++c) {
        m_compare->item(0, c)->setText(money(columns[c].sales));
        m_compare->item(1, c)->setText(money(columns[c].cost));
        m_compare->item(2, c)->setText(money(columns[c].profit));
    }

    QChart *chart = m_days->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    auto *sales = new QLineSeries;
    sales->setName(u"销售额"_s);
    auto *cost = new QLineSeries;
    cost->setName(u"成本"_s);
    auto *profit = new QLineSeries;
    profit->setName(u"毛利"_s);
    // Starting both at 0 keeps the zero line inside the chart, even when the amounts are all
    // positive.
    double low = 0;
    double high = 0;
    for (const DayResult &d : f.days) {
        // A date axis measures in milliseconds since the epoch, so each day is placed at its local
        // midnight, as are the ends of the axis range below.
        const double x = double(QDateTime(d.day, QTime(0, 0)).toMSecsSinceEpoch());
        sales->append(x, d.sales);
        cost->append(x, d.cost);
        profit->append(x, d.profit);
        low = qMin(low, qMin(d.profit, qMin(d.sales, d.cost)));
        high = qMax(high, qMax(d.profit, qMax(d.sales, d.cost)));
    }
    auto *dates = new QDateTimeAxis;
    dates->setFormat(u"MM-dd"_s);
    // One tick a day up to eight: 5 days give 5 ticks, 30 days give 8, and a single day still gets
    // the 2 that an axis needs.
    dates->setTickCount(qBound(2, int(f.days.size()), 8));
    if (!f.days.isEmpty())
        dates->setRange(QDateTime(f.days.first().day, QTime(0, 0)),
                        QDateTime(f.days.last().day, QTime(0, 0)));
    chart->addAxis(dates, Qt::AlignBottom);
    // A loss makes the lowest value negative, and the bound is then mirrored: for -30, axisTop(30)
    // is 40 and the axis starts at -40. Without a loss it starts at 0.
    QValueAxis *values = valueAxis(low < 0 ? -axisTop(-low) : 0, axisTop(high));
    chart->addAxis(values, Qt::AlignLeft);
    // The three lines share both axes, so their heights can be compared directly.
    for (QLineSeries *series : {sales, cost, profit}) {
        chart->addSeries(series);
        series->attachAxis(dates);
        series->attachAxis(values);
    }

    fillBest(m_articles, f.articles, u"销售额"_s);
    fillBest(m_categories, f.categories, u"销售额"_s);
}

// The sheet is grabbed as pixels and scaled until one side fills the page, starting at the top
// left. A picture of 1000 × 650 on a page of 2000 × 1400 is doubled to 2000 × 1300. The painter is
// local, so the page is finished when this returns.
void Tjygk::render(QPagedPaintDevice &device) {
    QPainter painter(&device);
    const QPixmap picture = m_sheet->grab();
    const QRect page = painter.viewport();
    QSize size = picture.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
}

// Reports its own failure, so a caller has to act on success alone. The format is named explicitly
// and does not depend on the file's suffix.
bool Tjygk::savePng(const QString &path) {
    if (m_sheet->grab().save(path, "PNG"))
        return true;
    Prompt::error(u"无法保存文件%1"_s.arg(path));
    return false;
}

bool Tjygk::savePdf(const QString &path) {
    QPdfWriter writer(path);
    // Title, page and resolution have to be set before render() starts painting, since the
    // painter's viewport is taken from them.
    writer.setTitle(windowTitle());
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(150);
    render(writer);
    if (QFileInfo(path).size() > 0)
        return true;
    Prompt::error(u"无法保存文件%1"_s.arg(path));
    return false;
}

void Tjygk::print() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so landscape is what it proposes; a cancelled dialog prints
    // nothing.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        render(printer);
}

void Tjygk::saveAs() {
    const QString png = u"PNG 图片 (*.png)"_s;
    const QString pdf = u"PDF 文件 (*.pdf)"_s;
    QString chosen = png;
    QString path =
        FileChooser::save(this, u"另存为"_s, u"经营概况.png"_s, png + u";;"_s + pdf, &chosen);
    if (path.isEmpty())
        return;
    // A typed .png or .pdf decides the format in either case of letters. Any other ending counts
    // as part of the name, and the chosen filter adds its own: "a.v2" under the PDF filter becomes
    // "a.v2.pdf".
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"png"_s && suffix != u"pdf"_s) {
        suffix = chosen == pdf ? u"pdf"_s : u"png"_s;
        path += u'.' + suffix;
    }
    // The save methods show their own error, so only success is announced here.
    if (suffix == u"pdf"_s ? savePdf(path) : savePng(path))
        Prompt::info(u"保存成功！"_s);
}

}  // namespace qimora
