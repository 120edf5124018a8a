/*
 * Edits the gg_dj rows of one print code in a grid and opens the report designer on the template a
 * row names. The constructor builds the controls and then calls load; after that, changes live in
 * the grid until save replaces the code's stored rows with what the grid holds. m_modified records
 * a change since the last load or save and decides whether closeEvent asks its question. A failed
 * read sets m_readFailed for the rest of the dialog's life, and save then refuses to write.
 */
#include "documents/printing/TGG_DJ.h"

#include "core/Log.h"
#include "core/Outcome.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "documents/printing/PrintService.h"
#include "report/ReportEngine.h"
#include "reportui/ReportDesigner.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// Column numbers of the grid; they must keep the order of the header labels set in the
// constructor.
constexpr int kMc = 0;
constexpr int kDz = 1;
constexpr int kChoose = 2;
}  // namespace

TGG_DJ::TGG_DJ(Database &db, const QString &code, QWidget *parent)
    : QDialog(parent), m_db(db), m_code(code) {
    setObjectName(u"TGG_DJ"_s);
    setWindowTitle(u"打印格式设置"_s);
    setModal(true);
    resize(560, 320);

    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    QToolButton *quit = button("SpeedButton1", u"退出"_s);
    QToolButton *design = button("SpeedButton2", u"设计"_s);
    QToolButton *add = button("SpeedButton3", u"增加"_s);
    QToolButton *remove = button("SpeedButton5", u"删除"_s);
    QToolButton *saveButton = button("SpeedButton4", u"保存"_s);
    bar->addStretch();
    connect(add, &QToolButton::clicked, this, &TGG_DJ::addFormat);
    connect(remove, &QToolButton::clicked, this, &TGG_DJ::deleteCurrent);
    connect(quit, &QToolButton::clicked, this, &QDialog::close);
    connect(design, &QToolButton::clicked, this, &TGG_DJ::designCurrent);
    // Goes through a lambda so that the checked flag of clicked is not taken for save's quiet
    // argument.
    connect(saveButton, &QToolButton::clicked, this, [this] { save(); });

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setHorizontalHeaderLabels({u"名称"_s, u"位置"_s, QString()});
    m_grid->horizontalHeader()->setSectionResizeMode(kDz, QHeaderView::Stretch);
    m_grid->setColumnWidth(kMc, 180);
    m_grid->setColumnWidth(kChoose, 28);
    m_grid->verticalHeader()->hide();
    // Typing into a cell marks the grid as modified; the cells load fills must not, hence the
    // m_loading test.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *) {
        if (!m_loading)
            m_modified = true;
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    load();
}

TGG_DJ::~TGG_DJ() = default;

// Both text cells get an item even when the text is empty, because save, deleteCurrent and
// chooseFile use item() without testing it for null.
void TGG_DJ::addRow(const QString &mc, const QString &dz) {
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    m_grid->setItem(row, kMc, new QTableWidgetItem(mc));
    m_grid->setItem(row, kDz, new QTableWidgetItem(dz));
    auto *dots = new QToolButton(m_grid);
    dots->setObjectName(u"choose"_s);
    dots->setText(u"..."_s);
    // The row is looked up when the button is clicked, not captured here: removing a row above
    // would shift the others and leave a captured number pointing at the wrong one. chooseFile
    // works on the current row, so that is set first.
    connect(dots, &QToolButton::clicked, this, [this, dots] {
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            if (m_grid->cellWidget(r, kChoose) == dots)
                m_grid->setCurrentCell(r, kDz);
        }
        chooseFile();
    });
    m_grid->setCellWidget(row, kChoose, dots);
}

void TGG_DJ::load() {
    m_loading = true;
    m_grid->setRowCount(0);
    try {
        QSqlQuery q = m_db.query(u"select MC, DZ from gg_dj where dm=?"_s, {m_code});
        while (q.next())
            addRow(q.value(0).toString(), q.value(1).toString());
    } catch (const DbError &e) {
        // An unreadable list is no list without formats: it says so, and "保存" would write the
        // empty grid over the rows it could not show.
        qCWarning(lcPrint).noquote() << "print formats of" << m_code << "not read:" << e.message();
        // Drops rows read before the failure, so that a partial list is not taken for the whole.
        m_grid->setRowCount(0);
        m_readFailed = true;
        Prompt::error(withReason(u"读取失败！"_s, e.message()), Prompt::defaultCaption(), this);
    }
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, kMc);
    // Cleared after the last row is in, together with m_modified, so a freshly loaded grid closes
    // without a question.
    m_loading = false;
    m_modified = false;
}

// Looks at the grid, not the table: after deleteCurrent a new format can be added before anything
// is saved. For the code rkd the row reads "rkd打印格式" and "rkd.frf".
bool TGG_DJ::addFormat() {
    if (m_grid->rowCount() > 0) {
        // gg_dj is keyed by the print code: one format per code, changed in place.
        Prompt::info(u"每个打印代码只有一个打印格式，请修改或删除现有的格式。"_s);
        m_grid->setCurrentCell(0, kMc);
        return false;
    }
    addRow(u"%1打印格式"_s.arg(m_code), m_code + u".frf"_s);
    m_grid->setCurrentCell(m_grid->rowCount() - 1, kMc);
    m_modified = true;
    return true;
}

// Takes the row out of the grid alone; the stored one goes when save rewrites the code's rows.
bool TGG_DJ::deleteCurrent() {
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_grid->rowCount())
        return false;
    if (!Prompt::yes(u"确定删除打印格式“%1”吗？"_s.arg(m_grid->item(row, kMc)->text())))
        return false;
    m_grid->removeRow(row);
    m_modified = true;
    return true;
}

void TGG_DJ::chooseFile() {
    int row = m_grid->currentRow();
    if (row < 0) {
        // With an empty grid a blank row is made first, so the chosen name has a cell to go into.
        if (m_grid->rowCount() == 0)
            addRow(QString(), QString());
        row = 0;
        m_grid->setCurrentCell(0, kDz);
    }
    const QString folder = ProgramFolder::file(u"PrintFormat"_s);
    const QString path = FileChooser::open(this, u"选择打印格式"_s, folder, u"*.frf (*.frf)"_s);
    if (path.isEmpty())
        return;
    // Keeps the bare file name, since designCurrent looks for the template in PrintFormat whatever
    // folder was browsed.
    m_grid->item(row, kDz)->setText(QFileInfo(path).fileName());
    m_modified = true;
}

// Uses the name as it stands in the grid, saved or not. Without a current row the first one
// counts; an empty grid or an empty 位置 falls back to the code's own name, so rkd opens
// PrintFormat/rkd.frf.
void TGG_DJ::designCurrent() {
    const int row = m_grid->currentRow() >= 0 ? m_grid->currentRow() : 0;
    QString dz = row < m_grid->rowCount() ? m_grid->item(row, kDz)->text().trimmed() : QString();
    dz = QFileInfo(dz).fileName();
    if (dz.isEmpty())
        dz = m_code + u".frf"_s;
    // The company row is open while a template prints: its fields are offered in the designer.
    const Result<QVariantMap> company = PrintService(m_db).companyRow();
    if (!company) {
        Prompt::error(company.failure().text, Prompt::defaultCaption(), this);
        return;
    }
    ReportEngine engine;
    engine.loadTemplate(ProgramFolder::file(u"PrintFormat/"_s + dz));
    engine.data().setDataset(u"BM_GSXX"_s, *company);
    designReport(engine, this);
}

// Deletes the code's rows and inserts the grid's in one transaction, so a failing insert also
// undoes the delete. An empty grid leaves the code without a format. With quiet set no message is
// shown, though a database failure is still logged; m_modified is cleared after the commit and
// stays set on failure.
bool TGG_DJ::save(bool quiet) {
    if (m_readFailed) {
        if (!quiet)
            Prompt::warning(u"打印格式没有读出，不能保存。"_s, Prompt::defaultCaption(), this);
        return false;
    }
    try {
        Transaction tx(m_db);
        m_db.exec(u"delete from gg_dj where dm=?"_s, {m_code});
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            const QString mc = m_grid->item(r, kMc)->text();
            // Cuts any typed folder and outer spaces: " sub/a.frf " is stored as "a.frf".
            const QString dz = QFileInfo(m_grid->item(r, kDz)->text().trimmed()).fileName();
            m_db.exec(u"insert into gg_dj (DM, MC, DZ) values (?, ?, ?)"_s, {m_code, mc, dz});
        }
        tx.commit();
    } catch (const DbError &e) {
        qCWarning(lcPrint).noquote() << "print formats of" << m_code << "not saved:" << e.message();
        if (!quiet)
            Prompt::warning(withReason(u"保存失败！"_s, e.message()), Prompt::defaultCaption(),
                            this);
        return false;
    }
    m_modified = false;
    if (!quiet)
        Prompt::info(u"保存成功！"_s);
    return true;
}

void TGG_DJ::closeEvent(QCloseEvent *event) {
    if (m_modified) {
        // Cancel keeps the dialog and its changes, No drops them.
        const auto answer = Prompt::ask(u"当前还没有保存，是否现在保存？"_s,
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes)
            save(true);
    }
    event->accept();
}

// Enter moves on to the next control instead of reaching QDialog's own handling; Escape closes the
// way 退出 does, through closeEvent and its question.
void TGG_DJ::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qimora
