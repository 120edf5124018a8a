/*
 * Shows the progress of a batch that keeps the GUI thread busy: a setter changes the bar and
 * paints it directly instead of waiting for the event loop. The maximum has to be set before the
 * positions, because reaching it closes the window: with the initial 100, row 100 of 250 would
 * already do so.
 */
#include "ui/Tformspzx.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

Tformspzx::Tformspzx(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_bar(new QProgressBar(this)) {
    setObjectName(u"Tformspzx"_s);
    setWindowTitle(u"工作进度"_s);
    m_bar->setObjectName(u"ProgressBar1"_s);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_bar);
    setFixedSize(360, 60);
}

void Tformspzx::setMinimum(int value) {
    m_bar->setMinimum(value);
    repaintNow();
}

void Tformspzx::setMaximum(int value) {
    m_bar->setMaximum(value);
    repaintNow();
}

void Tformspzx::setPosition(int value) {
    m_bar->setValue(value);
    if (value == m_bar->maximum()) {
        close();
        return;
    }
    repaintNow();
}

int Tformspzx::position() const {
    return m_bar->value();
}

void Tformspzx::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (QWidget *p = parentWidget()) {
        const QWidget *top = p->window();
        // A parent of 1000 by 600 at (100, 100) puts the window at (420, 370).
        move(top->geometry().center() - rect().center());
    }
}

void Tformspzx::repaintNow() {
    if (!isVisible())
        return;
    m_bar->repaint();
    // User input stays queued, so no click or key is handled in the middle of a batch.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace qimora
