/*
 * Looks a setting up in the environment first, then in the [install] section of the file, then
 * falls back to a built-in default. The file is read anew on each lookup that reaches it.
 */
#include "core/InstallSettings.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace qimora::InstallSettings {

namespace {
QString read(const char *env, const QString &key, const QString &fallback) {
    const QString fromEnv = qEnvironmentVariable(env);
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString file = filePath();
    // The file holds the database password: an installation that left it readable by others
    // gets it back to its owner alone.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt reports the current user's rights beside the owner's, so ReadUser and WriteUser are
    // masked as well; otherwise a file already at 0600 would be set again each time.
    if (QFileInfo(file).isFile() &&
        (QFile::permissions(file) & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        QFile::setPermissions(file, ownerOnly);
    const IniFile ini(file);
    // A key that is present but empty gives the empty text, not the fallback.
    return ini.value(u"install"_s, key, fallback);
}
}  // namespace

QString filePath() {
    return ProgramFolder::file(u"Install.ini"_s);
}

QString initialPassword() {
    return read("QIMORA_INITIAL_PASSWORD", u"initialPassword"_s, u"123"_s);
}

QString databasePassword() {
    return read("QIMORA_DB_PASSWORD", u"databasePassword"_s, {});
}

QString updaterProgram() {
    return read("QIMORA_UPDATER", u"updater"_s, u"UPDate.exe"_s);
}

}  // namespace qimora::InstallSettings
