/*
 * Writes a desktop launcher that starts the running executable with --home set to the current
 * program folder. create takes the file name from path, quotes both Exec values with execArgument,
 * and marks the file executable once it is in place.
 */
#include "app/DesktopShortcut.h"

#include "app/AppInfo.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace qimora::DesktopShortcut {

namespace {
// A value of the Exec key: quoted, with the characters the desktop entry format reserves escaped.
QString execArgument(const QString &text) {
    QString out = text;
    // The backslash must come first; replaced later, it would double the ones put before quotes,
    // backticks and dollar signs.
    out.replace(u'\\', u"\\\\"_s)
        .replace(u'"', u"\\\""_s)
        .replace(u'`', u"\\`"_s)
        .replace(u'$', u"\\$"_s);
    // A percent sign starts a field code in Exec, so a folder named 50% is written as 50%%.
    out.replace(u'%', u"%%"_s);
    return u'"' + out + u'"';
}
}  // namespace

QString path() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir(desktop).filePath(AppInfo::productCaption() + u".desktop"_s);
}

bool create() {
    const QString file = path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString folder = ProgramFolder::path();
    const QString program = QCoreApplication::applicationFilePath();
    // The installed launcher (qimora.desktop) with its icon, started in this program folder.
    const QString text =
        u"[Desktop Entry]\n"
        u"Type=Application\n"
        u"Name="_s +
        AppInfo::productCaption() + u"\nExec="_s + execArgument(program) + u" --home "_s +
        execArgument(folder) + u"\nPath="_s + folder + u"\nIcon="_s + AppInfo::applicationName() +
        u"\nTerminal=false\nStartupNotify=true\nCategories=Office;Finance;Qt;\n"_s;
    // The text goes to a temporary file that commit renames, so a failure keeps an earlier
    // launcher. commit also reports write errors, hence the unchecked write.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    if (!out.commit())
        return false;
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    return true;
}

}  // namespace qimora::DesktopShortcut
