#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qimora {

// The messages and file dialogs of the preview and the designer. The report engine sits below the
// shared widgets, so it reaches the program's Prompt and FileChooser through these hooks, which
// the printing module installs (installPrintingDialogs()); until then plain Qt dialogs are used.
namespace ReportDialogs {
enum class Level { Info, Warning, Error };
using MessageHook = std::function<void(QWidget *parent, Level level, const QString &text)>;
// save: a save dialog (selectedFilter in/out), else an open dialog. Returns the path or empty.
using FileHook =
    std::function<QString(QWidget *parent, bool save, const QString &caption, const QString &path,
                          const QString &filter, QString *selectedFilter)>;
// A question with Yes, No and Cancel; returns QMessageBox::Yes, No or Cancel.
using QuestionHook = std::function<int(QWidget *parent, const QString &text)>;
void setHooks(MessageHook message, FileHook file, QuestionHook question = {});

int askYesNoCancel(QWidget *parent, const QString &text);

void message(QWidget *parent, Level level, const QString &text);
QString openFile(QWidget *parent, const QString &caption, const QString &path,
                 const QString &filter);
QString saveFile(QWidget *parent, const QString &caption, const QString &path,
                 const QString &filter, QString *selectedFilter = nullptr);
}  // namespace ReportDialogs

}  // namespace qimora
