#pragma once

#include <QString>

class QWidget;

namespace qimora {

// One file or folder question; the answer is a path, or empty when cancelled.
struct FileRequest {
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QString caption;
    QString directory;  // folder or proposed file name
    QString filter;     // "Excel 97-2003 工作簿 (*.xls);;Excel 工作簿 (*.xlsx)"
    QString selectedFilter;
};

class FileChooserHandler {
public:
    virtual ~FileChooserHandler() = default;
    // Returns the chosen path (empty: cancelled); may set request.selectedFilter.
    virtual QString choose(FileRequest &request) = 0;
};

// Every file and folder dialog of the program goes through here; tests install a scripted one.
class FileChooser {
public:
    static QString open(QWidget *parent, const QString &caption, const QString &directory,
                        const QString &filter);
    // selectedFilter: in, the filter offered first; out, the one chosen.
    static QString save(QWidget *parent, const QString &caption, const QString &fileName,
                        const QString &filter, QString *selectedFilter = nullptr);
    static QString folder(QWidget *parent, const QString &caption, const QString &directory);

    static void setHandler(FileChooserHandler *handler);
};

}  // namespace qimora
