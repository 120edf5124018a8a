/*
 * Hands ReportDialogs three callbacks, for messages, file choice and questions, which lead to the
 * program's own prompts and file chooser.
 */
#include "documents/printing/PrintingDialogs.h"

#include "report/ReportDialogs.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"

namespace qimora {

void installPrintingDialogs() {
    // Later calls return at once, so an entry point may call this without knowing whether another
    // already did.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ReportDialogs::setHooks(
        [](QWidget *, ReportDialogs::Level level, const QString &text) {
            switch (level) {
                case ReportDialogs::Level::Info:
                    Prompt::info(text);
                    break;
                case ReportDialogs::Level::Warning:
                    Prompt::warning(text);
                    break;
                case ReportDialogs::Level::Error:
                    Prompt::error(text);
                    break;
            }
        },
        [](QWidget *parent, bool save, const QString &caption, const QString &path,
           const QString &filter, QString *selectedFilter) {
            // Only saving passes selectedFilter on; when opening, it is left untouched.
            return save ? FileChooser::save(parent, caption, path, filter, selectedFilter)
                        : FileChooser::open(parent, caption, path, filter);
        },
        [](QWidget *, const QString &text) {
            // The answer goes back as the number of the QMessageBox button pressed.
            return int(Prompt::ask(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        });
}

}  // namespace qimora
