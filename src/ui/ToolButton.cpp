/*
 * Creates a text-only button as a child of parent, whose destruction deletes it; callers must not
 * delete it themselves.
 */
#include "ui/ToolButton.h"

#include <QToolButton>

namespace qimora {

QToolButton *textToolButton(QWidget *parent, const QString &name, const QString &text) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace qimora
