/*
 * Shows the articles matching a typed text in a floating list and returns the chosen one to the
 * calling window. showFor() records the caller and the control that had the focus, loads the
 * matches and only then shows the list. A double click, "+" or Enter leads to chooseCurrent(),
 * which hides the list before delivering the row. Every way of hiding passes through hideEvent(),
 * which returns the focus to the recorded control.
 */
#include "documents/framework/Txspx.h"

#include "app/Tform1.h"
#include "core/Outcome.h"
#include "data/Database.h"
#include "data/RowSetModel.h"
#include "data/Session.h"
#include "documents/framework/ArticleColumns.h"
#include "documents/framework/DocumentLog.h"
#include "documents/framework/GoodsLookup.h"
#include "ui/Prompt.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

QList<RowSetColumn> matchColumns() {
    QList<RowSetColumn> cols = articleColumns(
        {u"BM"_s, u"MC"_s, u"TXM"_s, u"XH"_s, u"DW"_s, u"SCCJ"_s, u"BZ"_s, u"KCSL"_s, u"CBJJ"_s,
         u"KCJE"_s, u"JJ"_s, u"LSJ"_s, u"SJ1"_s, u"SJ2"_s, u"SJ3"_s, u"SJ4"_s, u"SJ5"_s, u"JP"_s});
    // Titles are replaced by position, so BM and MC must stay the first two names in the list
    // above.
    cols[0].title = u"编码"_s;
    cols[1].title = u"名称"_s;
    return cols;
}

QPointer<Txspx> &fallback() {
    static QPointer<Txspx> list;
    return list;
}

}  // namespace

Txspx::Txspx(QWidget *parent) : PickList(u"Txspx"_s, parent) {
    setObjectName(u"Txspx"_s);
    setWindowTitle(u"商品选择"_s);
    // The calling window stays usable while the list is open; staying on top keeps the list from
    // vanishing behind it.
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    for (const DocumentKind &k : DocumentKinds::all()) {
        if (k.hasGoodsLines())
            addCaller(k.windowClass, k.windowClass);
    }
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *quit = new QToolButton(this);
    quit->setObjectName(u"SpeedButton5"_s);
    quit->setText(u"退出[&E]"_s);
    // A click on the button then leaves the keyboard focus where it is.
    quit->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(quit);
    bar->addWidget(new QLabel(u"双击或输入+ 可以直接选择商品"_s, this));
    bar->addStretch();
    layout->addLayout(bar);
    m_model = new RowSetModel(this);
    m_model->setColumns(matchColumns());
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setRowSet(m_model);
    // Enter chooses in this list, so the grid must not use it to walk through the cells.
    m_grid->setEnterMovesToNextCell(false);
    layout->addWidget(m_grid, 1);
    // Wide enough for every column of the matches.
    const QMargins m = layout->contentsMargins();
    resize(std::max(860, m_grid->contentWidth() + m.left() + m.right()), 360);
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { chooseCurrent(); });
    m_grid->installEventFilter(this);
}

Txspx::~Txspx() = default;

// Uses the main window's list if there is one, otherwise a parentless list kept in fallback() and
// made again if it was destroyed.
Txspx *Txspx::instance() {
    if (Tform1 *main = Tform1::instance()) {
        if (auto *list = qobject_cast<Txspx *>(main->longLived(u"Txspx"_s)))
            return list;
    }
    if (!fallback())
        fallback() = new Txspx;
    return fallback();
}

// May be called again while the list is open: the new matches replace the old ones. When reading
// fails it returns before show(), so a hidden list stays hidden.
void Txspx::showFor(const QString &tag, const DocumentKind &kind, const QString &text,
                    Database *source) {
    setCallerTag(tag);
    // A focus inside this list is not recorded. On a repeated call from an open list, the control
    // remembered earlier remains the one to return to.
    if (QWidget *focus = QApplication::focusWidget(); focus && !isAncestorOf(focus))
        m_returnTo = focus;
    Database &db = source ? *source : Session::current().db();
    try {
        QVariantList values;
        // Builds the SQL and fills values with its parameters through the pointer, so it has to
        // run before load() uses both.
        const QString sql = GoodsLookup::matchSql(db, kind, text, &values);
        m_model->load(db, sql, values);
    } catch (const DbError &e) {
        // The matches could not be read: the list stays as it was and shows nothing new.
        qCWarning(lcDocuments).noquote() << "Txspx" << e.message();
        Prompt::error(withReason(u"读取失败！"_s, e.message()));
        return;
    }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
    if (const QScreen *screen = this->screen())
        resize(std::min(width(), screen->availableGeometry().width()), height());
    show();
    raise();
    activateWindow();
    m_grid->setFocus();
}

bool Txspx::chooseCurrent() {
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return false;
    // The order matters: the values are taken first, then hide() gives the focus back through
    // hideEvent(), and deliver() comes last, so a focus the caller sets while taking the article
    // is not overridden.
    const QVariantMap values = m_model->rowValues(row);
    hide();
    deliver(values);
    return true;
}

// The QPointer is null if the control was destroyed meanwhile, and a disabled control is skipped.
// Its window is activated first, because a focus set in an inactive window does not receive the
// keyboard.
void Txspx::hideEvent(QHideEvent *event) {
    PickList::hideEvent(event);
    if (m_returnTo && m_returnTo->isEnabled()) {
        m_returnTo->window()->activateWindow();
        m_returnTo->setFocus(Qt::OtherFocusReason);
    }
}

// Catches the choosing keys before the grid handles them. They are consumed even when no row is
// current, and the list then stays open.
bool Txspx::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseCurrent();
            return true;
        }
    }
    return PickList::eventFilter(watched, event);
}

// Covers the same keys when they arrive at the list window and not at the grid.
void Txspx::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Plus || key == Qt::Key_Return || key == Qt::Key_Enter) {
        chooseCurrent();
        return;
    }
    PickList::keyPressEvent(event);
}

}  // namespace qimora
