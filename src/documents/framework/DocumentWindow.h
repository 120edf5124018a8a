#pragma once

// DocumentWindow: what the two document window bases (LineDocumentWindow, SingleRowDocumentWindow)
// share: the kind, the tool bar of text buttons that wraps when the window is narrow, the two
// approval buttons and the approved look (approval disables what lockedWhenApproved() names),
// and the question before an unsaved document closes.

#include "core/DocumentKinds.h"

#include <QList>
#include <QMessageBox>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace qimora {

class Database;
class FlowLayout;

class DocumentWindow : public QWidget {
    Q_OBJECT

public:
    ~DocumentWindow() override;
    Q_DISABLE_COPY_MOVE(DocumentWindow)

    const DocumentKind &kind() const { return m_kind; }
    Database &db() const;

protected:
    // objectName is the kind's windowClass, the title its caption; the window deletes itself
    // when closed.
    DocumentWindow(const QString &kindCode, QWidget *parent);

    // One button of the tool bar: objectName, text (with its Alt key) and what it does.
    struct ToolAction {
        QString name;
        QString text;
        std::function<void()> run;
    };
    // The tool bar (toolBar()): the buttons in order, then a stretch; what a kind adds later
    // keeps to the right end. Returns the buttons in the order given.
    QList<QToolButton *> createToolBar(const QList<ToolAction> &actions);
    FlowLayout *toolBar() const { return m_toolBar; }

    // "审核通过" and "取消审核" with the kind's objectNames, side by side in the returned row.
    QHBoxLayout *createApprovalButtons(const QString &approveName, const QString &unapproveName);
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *unapproveButton() const { return m_unapprove; }
    // The controls approval disables.
    virtual QList<QWidget *> lockedWhenApproved() const { return {}; }
    // Approve while a loaded document is not approved, cancel while it is; the locked controls
    // follow. Nothing without approval buttons.
    void applyApprovalLook(bool loaded, bool approved);

    // "当前还没有保存，是否现在保存？" with Yes, No and Cancel.
    static QMessageBox::StandardButton askToSave();

private:
    const DocumentKind &m_kind;
    FlowLayout *m_toolBar = nullptr;
    QPushButton *m_approve = nullptr;
    QPushButton *m_unapprove = nullptr;
};

}  // namespace qimora
