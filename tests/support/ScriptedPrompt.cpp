/*
 * Stands in for message boxes and file dialogs during tests: each constructor registers its object
 * as the handler, and each destructor resets the handler to null. A request is recorded first,
 * then answered from a queue the test fills beforehand. whenModal instead drives a real modal
 * widget by polling from the event loop.
 */
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace qimora::test {

ScriptedPrompt::ScriptedPrompt() {
    Prompt::setHandler(this);
}
ScriptedPrompt::~ScriptedPrompt() {
    Prompt::setHandler(nullptr);
}

QMessageBox::StandardButton ScriptedPrompt::show(const PromptRequest &request) {
    m_messages.append(request);
    // A notice that is not a Question and has no Yes, No or Cancel button gets Ok and uses up no
    // scripted answer.
    if (request.icon != QMessageBox::Question &&
        !(request.buttons & (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)))
        return QMessageBox::Ok;
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return defaultAnswer;
}

QStringList ScriptedPrompt::texts() const {
    QStringList out;
    for (const PromptRequest &r : m_messages)
        out << r.text;
    return out;
}

ScriptedFiles::ScriptedFiles() {
    FileChooser::setHandler(this);
}
ScriptedFiles::~ScriptedFiles() {
    FileChooser::setHandler(nullptr);
}

QString ScriptedFiles::choose(FileRequest &request) {
    m_requests.append(request);
    if (m_answers.isEmpty())
        return {};
    const auto [path, filter] = m_answers.takeFirst();
    if (!filter.isEmpty())
        request.selectedFilter = filter;
    return path;
}

void whenModal(std::function<void(QWidget *)> action, int timeoutMs) {
    auto timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action, timeoutMs] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped before action runs, because action may enter an event loop in which another
            // tick would call it again.
            timer->stop();
            timer->deleteLater();
            action(w);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

}  // namespace qimora::test
