#pragma once

#include <QString>

namespace qimora {

// The texts the shell keeps for the whole run.
namespace AppInfo {
// The application title; also names the single-instance lock.
QString title();
// Shown in the main window caption, the sign-in caption, the about window and the shortcut.
QString productCaption();
// The version text, "v" and the build's version number.
QString version();
// The build's version number (the CMake project version), as --version prints it.
QString versionNumber();

// The ASCII name the platform knows the program by: the per-user data folder
// (~/.local/share/qimora/), the launcher qimora.desktop and its icon.
QString applicationName();
// Sets the application and organisation names, the version and the launcher's name. The
// organisation stays empty so the per-user folder is not nested twice. Callable before the
// application object exists.
void setApplicationNames();
}  // namespace AppInfo

}  // namespace qimora
