/*
 * Builds the pieces that derived document windows assemble and keeps the approval state of their
 * controls. The constructor binds the kind. The tool bar and approval row come back without a
 * parent layout, so the derived window must install them. createApprovalButtons() has to run
 * before applyApprovalLook() has any effect.
 */
#include "documents/framework/DocumentWindow.h"

#include "data/Session.h"
#include "documents/framework/DocumentWindowLayout.h"
#include "ui/Prompt.h"
#include "ui/ToolButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

DocumentWindow::DocumentWindow(const QString &kindCode, QWidget *parent)
    : QWidget(parent), m_kind(DocumentKinds::get(kindCode)) {
    setObjectName(m_kind.windowClass);
    setWindowTitle(m_kind.caption);
    setAttribute(Qt::WA_DeleteOnClose);
}

DocumentWindow::~DocumentWindow() = default;

Database &DocumentWindow::db() const {
    // Asked of the current session at each call; the window keeps no connection of its own.
    return Session::current().db();
}

QList<QToolButton *> DocumentWindow::createToolBar(const QList<ToolAction> &actions) {
    m_toolBar = new FlowLayout;
    QList<QToolButton *> buttons;
    for (const ToolAction &a : actions) {
        QToolButton *b = textToolButton(this, a.name, a.text);
        // With the window as context, the connection ends when the window is destroyed, so run may
        // use it.
        connect(b, &QToolButton::clicked, this, a.run);
        m_toolBar->addWidget(b);
        buttons << b;
    }
    m_toolBar->addStretch();
    return buttons;
}

QHBoxLayout *DocumentWindow::createApprovalButtons(const QString &approveName,
                                                   const QString &unapproveName) {
    m_approve = new QPushButton(u"审核通过"_s, this);
    m_approve->setObjectName(approveName);
    m_unapprove = new QPushButton(u"取消审核"_s, this);
    m_unapprove->setObjectName(unapproveName);
    auto *row = new QHBoxLayout;
    row->addWidget(m_approve);
    row->addWidget(m_unapprove);
    return row;
}

void DocumentWindow::applyApprovalLook(bool loaded, bool approved) {
    // Both buttons are made together, so testing one covers both.
    if (!m_approve)
        return;
    // With nothing loaded both buttons are off, yet the lockable controls stay enabled.
    const bool locked = loaded && approved;
    m_approve->setEnabled(loaded && !approved);
    m_unapprove->setEnabled(locked);
    for (QWidget *w : lockedWhenApproved()) {
        if (w)
            w->setEnabled(!locked);
    }
}

// Only returns the answer; saving or closing is left to the caller.
QMessageBox::StandardButton DocumentWindow::askToSave() {
    PromptRequest ask;
    ask.caption = Prompt::defaultCaption();
    ask.text = u"当前还没有保存，是否现在保存？"_s;
    ask.icon = QMessageBox::Information;
    ask.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    return Prompt::show(ask);
}

}  // namespace qimora
