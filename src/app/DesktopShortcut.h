#pragma once

#include <QString>

namespace qimora {

// The launcher the first sign-in leaves on the user's desktop: a .desktop file named after the
// product caption that starts this program in its program folder, with the installed
// launcher's icon (qimora).
namespace DesktopShortcut {
QString path();  // the file on the desktop
// Writes (or replaces) the launcher; false when the desktop folder cannot be written.
bool create();
}  // namespace DesktopShortcut

}  // namespace qimora
