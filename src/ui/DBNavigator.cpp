/*
 * Puts six tool buttons over a grid and turns their clicks into cursor moves, an append or a
 * delete. The constructor's table, the m_buttons array and the bits of Button share one order,
 * which slot() and setVisibleButtons() depend on. Without a grid the slots do nothing.
 */
#include "ui/DBNavigator.h"

#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

void DBNavigator::setGrid(DataGrid *grid) {
    m_grid = grid;
    if (grid)
        grid->setAppendOnDown(true);
}

namespace {
// Turns a single flag into its array index by counting halvings: Insert, 0x10, goes 16, 8, 4, 2,
// 1, which gives 4.
int slot(DBNavigator::Button b) {
    int i = 0;
    for (int v = int(b); v > 1; v >>= 1)
        ++i;
    return i;
}
}  // namespace

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent) {
    setObjectName(u"DBNavigator1"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct Def {
        const char16_t *name;
        const char16_t *text;
        const char16_t *tip;
        void (DBNavigator::*action)();
    };
    static const Def defs[] = {
        {u"nbFirst", u"|◀", u"第一条", &DBNavigator::first},
        {u"nbPrior", u"◀", u"上一条", &DBNavigator::prior},
        {u"nbNext", u"▶", u"下一条", &DBNavigator::next},
        {u"nbLast", u"▶|", u"最后一条", &DBNavigator::last},
        {u"nbInsert", u"+", u"新增", &DBNavigator::insert},
        {u"nbDelete", u"−", u"删除", &DBNavigator::remove},
    };
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromUtf16(defs[i].name));
        b->setText(QString::fromUtf16(defs[i].text));
        b->setToolTip(QString::fromUtf16(defs[i].tip));
        // A click leaves the focus in an open cell editor, so remove() can still discard its text
        // instead of the focus change committing it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(26);
        connect(b, &QToolButton::clicked, this, defs[i].action);
        layout->addWidget(b);
        m_buttons[i] = b;
    }
}

DBNavigator::~DBNavigator() = default;

void DBNavigator::setVisibleButtons(Buttons buttons) {
    // For Insert | Delete, 0x30, bits 0 to 3 are clear and hide the four moves.
    for (int i = 0; i < 6; ++i)
        m_buttons[i]->setVisible(buttons.testFlag(Button(1 << i)));
}

QToolButton *DBNavigator::button(Button which) const {
    return m_buttons[slot(which)];
}

void DBNavigator::first() {
    if (m_grid && m_grid->rowSet() && m_grid->rowSet()->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

void DBNavigator::prior() {
    if (m_grid && m_grid->currentRow() > 0)
        m_grid->setCurrentRow(m_grid->currentRow() - 1);
}

void DBNavigator::next() {
    // With no current row currentRow() is -1, so this goes to row 0 if there is one, while prior()
    // stays put.
    if (m_grid && m_grid->rowSet() && m_grid->currentRow() + 1 < m_grid->rowSet()->rowCount())
        m_grid->setCurrentRow(m_grid->currentRow() + 1);
}

void DBNavigator::last() {
    if (m_grid && m_grid->rowSet() && m_grid->rowSet()->rowCount() > 0)
        m_grid->setCurrentRow(m_grid->rowSet()->rowCount() - 1);
}

void DBNavigator::insert() {
    if (m_grid) {
        m_grid->finishEditing();
        // appendRow() posts the current row first; if that is refused no row is added, and the
        // focus still returns to the grid.
        m_grid->appendRow();
        m_grid->setFocus();
    }
}

void DBNavigator::remove() {
    if (m_grid)
        m_grid->deleteCurrentRow();
}

}  // namespace qimora
