#include "ui/FileChooser.h"

#include <QFileDialog>

namespace qimora {

namespace {
FileChooserHandler *g_handler = nullptr;
}

QString FileChooser::open(QWidget *parent, const QString &caption, const QString &directory,
                          const QString &filter) {
    if (g_handler) {
        FileRequest r{FileRequest::Open, caption, directory, filter, {}};
        return g_handler->choose(r);
    }
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString FileChooser::save(QWidget *parent, const QString &caption, const QString &fileName,
                          const QString &filter, QString *selectedFilter) {
    if (g_handler) {
        FileRequest r{FileRequest::Save, caption, fileName, filter,
                      selectedFilter ? *selectedFilter : QString()};
        const QString path = g_handler->choose(r);
        if (selectedFilter)
            *selectedFilter = r.selectedFilter;
        return path;
    }
    // Replacing an existing file asks nothing: callers decide.
    return QFileDialog::getSaveFileName(parent, caption, fileName, filter, selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

QString FileChooser::folder(QWidget *parent, const QString &caption, const QString &directory) {
    if (g_handler) {
        FileRequest r{FileRequest::Folder, caption, directory, {}, {}};
        return g_handler->choose(r);
    }
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

void FileChooser::setHandler(FileChooserHandler *handler) {
    g_handler = handler;
}

}  // namespace qimora
