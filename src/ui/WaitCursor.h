#pragma once

#include <QGuiApplication>

namespace qimora {

// The busy cursor for as long as the object lives: work that keeps the window from answering
// for more than a moment (generating a stock-take, writing a backup, exporting a long list).
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

}  // namespace qimora
