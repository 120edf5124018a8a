#pragma once

#include "reports/ListReports.h"
#include "reports/ReportOutput.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace qimora {

class DataGrid;
class RowSetModel;

// The document query and document line windows: "汇总[&H]" lists the range (DateTimePicker1 …
// DateTimePicker2, both ends included) with the member's approval and debt filters, the footer
// shows "合计:(n条)" under the first column and the sums of the summed columns (computed by the
// database, so they are exact while the rows still come in), the quick filter Edit1 narrows the
// loaded rows (the sums follow it, the count stays), a double click opens the document through
// its main-menu entry under the operator's rights, and the list is exported, printed (template
// or plain table) and its template designed. Everything a member differs in is its
// ListReportMember row.
class ReportListWindow : public QWidget {
    Q_OBJECT

public:
    ~ReportListWindow() override;
    Q_DISABLE_COPY_MOVE(ReportListWindow)

    const ListReportMember &member() const { return m_member; }
    RowSetModel *rowSet() const { return m_model; }
    DataGrid *grid() const { return m_grid; }

    // The filters as the controls set them.
    ListFilter filter() const;
    // "汇总[&H]".
    void summarise();
    // A double click on a row: the document, through the main menu.
    void openDocument(int row);
    void exportList();
    ReportOutput::PrintPath printList();
    void designFormats();

    QSize sizeHint() const override;

protected:
    ReportListWindow(const ListReportMember &member, QWidget *parent);

private:
    void updateSums();
    void setSumFooters(const QHash<QString, double> &sums);

    const ListReportMember &m_member;
    RowSetModel *m_model;
    DataGrid *m_grid;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_approval = nullptr;
    QComboBox *m_debt = nullptr;
    QLineEdit *m_filter;
    ListTotals m_totals;  // of the last summary, the quick filter aside
};

// The eleven document query windows and the six line windows: one design, one member row each.
#define QIMORA_REPORT_LIST_CONSTRUCTOR(Class) \
    explicit Class(QWidget *parent = nullptr) \
        : ReportListWindow(*listReportMember(QStringLiteral(#Class)), parent) {}

class Tbbrkd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbrkd)
};
class Tbbthd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbthd)
};
class Tbbxsd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbxsd)
};
class Tbbxtd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbxtd)
};
class Tbbpdd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbpdd)
};
class Tbbfkd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbfkd)
};
class Tbbskd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbskd)
};
class Tbbsrd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbsrd)
};
class Tbbzcd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbzcd)
};
class Tbbczd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbczd)
};
class Tbbdxjfd final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbdxjfd)
};
class Tbbrkdmx final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbrkdmx)
};
class Tbbthdmx final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbthdmx)
};
class Tbbxsdmx final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbxsdmx)
};
class Tbbxtdmx final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbxtdmx)
};
class Tbbfkdmx final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbfkdmx)
};
class Tbbskdmx final : public ReportListWindow {
    Q_OBJECT
public:
    QIMORA_REPORT_LIST_CONSTRUCTOR(Tbbskdmx)
};

#undef QIMORA_REPORT_LIST_CONSTRUCTOR

}  // namespace qimora
