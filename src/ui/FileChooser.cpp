/*
 * Asks for a path either through an installed handler or through Qt's static dialogs. Each
 * question looks at the one shared handler pointer first; when it is set, the question is packed
 * into a FileRequest, no dialog opens and the parent widget goes unused.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
FileChooserHandler *g_handler = nullptr;

// A filter entry whose text names its files itself, "保存为 (*.bak) (*)", shows as that text
// ("保存为 (*.bak)"): the pattern after it is not shown again.
QFileDialog::Options optionsFor(const QString &filter) {
    const QStringList entries = filter.split(u";;"_s, Qt::SkipEmptyParts);
    // One entry with two opening brackets is enough to hide the patterns of the whole dialog;
    // "Excel (*.xlsx)" has one and keeps them.
    for (const QString &e : entries)
        if (e.count(u'(') > 1)
            return QFileDialog::HideNameFilterDetails;
    return {};
}
}  // namespace

QString FileChooser::open(QWidget *parent, const QString &caption, const QString &directory,
                          const QString &filter) {
    if (g_handler) {
        FileRequest r{FileRequest::Open, caption, directory, filter, {}};
        return g_handler->choose(r);
    }
    return QFileDialog::getOpenFileName(parent, caption, directory, filter, nullptr,
                                        optionsFor(filter));
}

QString FileChooser::save(QWidget *parent, const QString &caption, const QString &fileName,
                          const QString &filter, QString *selectedFilter) {
    if (g_handler) {
        FileRequest r{FileRequest::Save, caption, fileName, filter,
                      selectedFilter ? *selectedFilter : QString()};
        const QString path = g_handler->choose(r);
        // Copied back on cancel too; a handler that leaves the field alone returns the filter that
        // was passed in.
        if (selectedFilter)
            *selectedFilter = r.selectedFilter;
        return path;
    }
    // Replacing an existing file asks nothing: callers decide.
    return QFileDialog::getSaveFileName(parent, caption, fileName, filter, selectedFilter,
                                        QFileDialog::DontConfirmOverwrite | optionsFor(filter));
}

QString FileChooser::folder(QWidget *parent, const QString &caption, const QString &directory) {
    if (g_handler) {
        FileRequest r{FileRequest::Folder, caption, directory, {}, {}};
        return g_handler->choose(r);
    }
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

// The handler is not owned and must outlive its use; nullptr brings the Qt dialogs back.
void FileChooser::setHandler(FileChooserHandler *handler) {
    g_handler = handler;
}

}  // namespace qimora
