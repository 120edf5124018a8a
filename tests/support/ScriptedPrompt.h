#pragma once

#include "ui/FileChooser.h"
#include "ui/Prompt.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace qimora::test {

// Records every message instead of showing it and answers questions from a script. Installed
// for its lifetime.
class ScriptedPrompt final : public PromptHandler {
public:
    ScriptedPrompt();
    ~ScriptedPrompt() override;
    Q_DISABLE_COPY_MOVE(ScriptedPrompt)

    QMessageBox::StandardButton show(const PromptRequest &request) override;

    // Answers for the coming questions, in order; when none is left, defaultAnswer is given.
    void answer(QMessageBox::StandardButton button) { m_answers.append(button); }
    QMessageBox::StandardButton defaultAnswer = QMessageBox::No;

    const QList<PromptRequest> &messages() const { return m_messages; }
    QStringList texts() const;
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    PromptRequest last() const {
        return m_messages.isEmpty() ? PromptRequest{} : m_messages.last();
    }
    bool saw(const QString &text) const { return texts().contains(text); }
    void clear() { m_messages.clear(); }

private:
    QList<PromptRequest> m_messages;
    QList<QMessageBox::StandardButton> m_answers;
};

// Answers file and folder dialogs with the paths given, in order (empty: cancelled).
class ScriptedFiles final : public FileChooserHandler {
public:
    ScriptedFiles();
    ~ScriptedFiles() override;
    Q_DISABLE_COPY_MOVE(ScriptedFiles)

    QString choose(FileRequest &request) override;
    void answer(const QString &path, const QString &selectedFilter = {}) {
        m_answers.append({path, selectedFilter});
    }
    const QList<FileRequest> &requests() const { return m_requests; }

private:
    QList<FileRequest> m_requests;
    QList<std::pair<QString, QString>> m_answers;
};

// Runs action on the next modal widget that opens (a dialog's exec()), then returns. Call it
// before the code that opens the dialog. Gives up after timeoutMs.
void whenModal(std::function<void(QWidget *)> action, int timeoutMs = 5000);

}  // namespace qimora::test
