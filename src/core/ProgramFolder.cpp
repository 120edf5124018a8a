#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace qimora::ProgramFolder {

namespace {
QString &current() {
    static QString folder;
    return folder;
}

QString clean(const QString &folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}
}  // namespace

bool isBuildTree(const QString &folder) {
    const QDir dir(folder);
    return dir.exists(u"CMakeCache.txt"_s) || QFileInfo(dir.filePath(u"CMakeFiles"_s)).isDir();
}

bool isPortable(const QString &folder) {
    if (folder.isEmpty() || isBuildTree(folder))
        return false;
    const QDir dir(folder);
    return QFileInfo(dir.filePath(u"Default.ini"_s)).isFile() ||
           QFileInfo(dir.filePath(u"data"_s)).isDir();
}

QStringList earlierBuildFolders(const QString &executableFolder) {
    if (executableFolder.isEmpty() || !isBuildTree(executableFolder))
        return {};
    const QString own = clean(executableFolder);
    QStringList candidates{own};
    const QString release = clean(own + u"/../release"_s);
    if (release != own)
        candidates << release;
    QStringList found;
    for (const QString &folder : candidates)
        if (QFileInfo(QDir(folder).filePath(u"data/data.db"_s)).isFile())
            found << folder;
    return found;
}

Choice choose(const QString &homeOption, const QString &environment,
              const QString &executableFolder, const QString &perUserFolder) {
    if (!homeOption.isEmpty())
        return {clean(homeOption), Source::Option};
    if (!environment.isEmpty())
        return {clean(environment), Source::Environment};
    if (isPortable(executableFolder))
        return {clean(executableFolder), Source::Portable};
    return {clean(perUserFolder), Source::PerUser};
}

QString perUserFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

Choice resolve(const QString &homeOption) {
    const QString executable =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const Choice choice =
        choose(homeOption, qEnvironmentVariable("QIMORA_HOME"), executable, perUserFolder());
    QDir().mkpath(choice.folder);
    set(choice.folder);
    return choice;
}

QString path() {
    return current();
}

void set(const QString &folder) {
    current() = clean(folder);
}

QString file(const QString &relative) {
    return QDir(current()).filePath(relative);
}

}  // namespace qimora::ProgramFolder
