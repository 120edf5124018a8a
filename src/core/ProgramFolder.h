#pragma once

#include <QString>
#include <QStringList>

namespace qimora {

// The program folder holds Default.ini, data/, PrintFormat/, backup/ and the pictures. It is
// chosen once at start-up: --home DIR, else $QIMORA_HOME, else the executable's folder when it
// already holds Default.ini or data/ (a portable install copied there on purpose; never a build
// tree), else the per-user data folder (~/.local/share/qimora/ on Linux).
namespace ProgramFolder {

enum class Source { Option, Environment, Portable, PerUser };

struct Choice {
    QString folder;
    Source source = Source::PerUser;
};

// The rule above, without touching the disk beyond looking at the executable's folder.
Choice choose(const QString &homeOption, const QString &environment,
              const QString &executableFolder, const QString &perUserFolder);

// Chooses with the process's environment, executable and user, creates the folder and sets it.
Choice resolve(const QString &homeOption);

// The per-user data folder of the program (QStandardPaths::AppDataLocation once the application
// name is "qimora" and no organisation is set).
QString perUserFolder();

// A folder a CMake build writes into (CMakeCache.txt or CMakeFiles/ beside the executable).
bool isBuildTree(const QString &folder);
// A copied program folder: it holds Default.ini or data/ and is not a build tree.
bool isPortable(const QString &folder);
// Where an earlier build kept the shop's data: the build tree of the executable and its sibling
// release build (build/release of a source tree), when they hold data/data.db.
QStringList earlierBuildFolders(const QString &executableFolder);

// The chosen folder (absolute, without a trailing separator). Set by set() or resolve().
QString path();
void set(const QString &folder);
// A path inside the program folder: file("data/data.db").
QString file(const QString &relative);

}  // namespace ProgramFolder

}  // namespace qimora
