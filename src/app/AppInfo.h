#pragma once

#include <QString>

namespace qimora {

// The texts the shell keeps for the whole run.
namespace AppInfo {
// The application title; also names the single-instance lock.
QString title();
// Shown in the main window caption, the sign-in caption, the about window and the shortcut.
QString productCaption();
QString version();
}  // namespace AppInfo

}  // namespace qimora
