/*
 * Shows messages, questions and file choosers through replaceable functions kept for the whole
 * process. Each call looks at its hook first and falls back to a plain Qt dialog when the hook is
 * empty, so the functions work before setHooks() is called.
 */
#include "report/ReportDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace qimora::ReportDialogs {

namespace {
MessageHook g_message;
FileHook g_file;
QuestionHook g_question;
}  // namespace

// Replaces all three hooks at once; an argument left empty brings the Qt dialog back for that
// kind.
void setHooks(MessageHook messageHook, FileHook fileHook, QuestionHook questionHook) {
    g_message = std::move(messageHook);
    g_file = std::move(fileHook);
    g_question = std::move(questionHook);
}

int askYesNoCancel(QWidget *parent, const QString &text) {
    if (g_question)
        return g_question(parent, text);
    QMessageBox box(QMessageBox::Question, u"提示"_s, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    return box.exec();
}

void message(QWidget *parent, Level level, const QString &text) {
    if (g_message) {
        g_message(parent, level, text);
        return;
    }
    const QMessageBox::Icon icon = level == Level::Info      ? QMessageBox::Information
                                   : level == Level::Warning ? QMessageBox::Warning
                                                             : QMessageBox::Critical;
    QMessageBox box(icon, u"提示"_s, text, QMessageBox::Ok, parent);
    box.exec();
}

QString openFile(QWidget *parent, const QString &caption, const QString &path,
                 const QString &filter) {
    // An open dialog reports no chosen filter, so the hook gets a null selectedFilter.
    if (g_file)
        return g_file(parent, false, caption, path, filter, nullptr);
    return QFileDialog::getOpenFileName(parent, caption, path, filter);
}

QString saveFile(QWidget *parent, const QString &caption, const QString &path,
                 const QString &filter, QString *selectedFilter) {
    if (g_file)
        return g_file(parent, true, caption, path, filter, selectedFilter);
    // The Qt dialog returns an existing file's path without asking, so any question about
    // overwriting is the caller's.
    return QFileDialog::getSaveFileName(parent, caption, path, filter, selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

}  // namespace qimora::ReportDialogs
