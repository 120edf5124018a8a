#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace qimora {

// A tool-bar button of the windows: its objectName and text, no icon, and no focus of its own
// (the keyboard stays in the document or list while the button is clicked).
QToolButton *textToolButton(QWidget *parent, const QString &name, const QString &text);

}  // namespace qimora
