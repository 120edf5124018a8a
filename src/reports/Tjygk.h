#pragma once

#include "reports/BusinessOverview.h"

#include <QWidget>

class QChartView;
class QDateEdit;
class QLabel;
class QPagedPaintDevice;
class QTableWidget;

namespace qimora {

// 经营概况: a picture of the business over a range of days (the last 30 by default): sales,
// cost and gross profit per day, the ten best-selling articles and categories, and today beside
// yesterday and the same day last week. Printable and saved as PNG or PDF.
class Tjygk final : public QWidget {
    Q_OBJECT

public:
    explicit Tjygk(QWidget *parent = nullptr);
    ~Tjygk() override;
    Q_DISABLE_COPY_MOVE(Tjygk)

    // Reads the figures of the chosen range and redraws; a failure is shown and clears nothing.
    void query();
    const OverviewFigures &figures() const { return m_figures; }

    // The picture as it is shown, drawn onto a page (printer or PDF), keeping its proportions.
    void render(QPagedPaintDevice &device);
    bool savePng(const QString &path);
    bool savePdf(const QString &path);
    void print();
    void saveAs();  // asks for a .png or .pdf file

    QSize sizeHint() const override;

private:
    void display(const OverviewFigures &figures);

    OverviewFigures m_figures;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QWidget *m_sheet;  // what is printed and saved
    QLabel *m_title;
    QLabel *m_total;
    QTableWidget *m_compare;
    QChartView *m_days;
    QChartView *m_articles;
    QChartView *m_categories;
};

}  // namespace qimora
