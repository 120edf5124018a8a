#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qimora::ProgramFolder {

namespace {
QString &current() {
    static QString folder;
    return folder;
}
}  // namespace

QString resolve(const QStringList &arguments) {
    QString folder;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--home") && i + 1 < arguments.size())
            folder = arguments[i + 1];
        else if (a.startsWith(QLatin1String("--home=")))
            folder = a.mid(7);
    }
    if (folder.isEmpty())
        folder = qEnvironmentVariable("QIMORA_HOME");
    if (folder.isEmpty() && QCoreApplication::instance()) {
        const QString exe = QCoreApplication::applicationDirPath();
        if (QFileInfo(exe).isWritable())
            folder = exe;
    }
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    set(folder);
    return path();
}

QString path() {
    return current();
}

void set(const QString &folder) {
    current() = QDir::cleanPath(QDir(folder).absolutePath());
}

QString file(const QString &relative) {
    return QDir(current()).filePath(relative);
}

}  // namespace qimora::ProgramFolder
