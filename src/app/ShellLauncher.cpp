/*
 * Routes each request to the installed handler, if there is one, and otherwise to Qt; the
 * handler's answer is returned unchanged.
 */
#include "app/ShellLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace qimora::ShellLauncher {

namespace {
// A static inside the function exists from its first use, and setHandler assigns through the
// returned reference.
std::function<bool(const Request &)> &handler() {
    static std::function<bool(const Request &)> h;
    return h;
}
}  // namespace

bool startProgram(const QString &program, const QStringList &arguments) {
    if (handler())
        return handler()({Request::Program, program, arguments});
    return QProcess::startDetached(program, arguments);
}

bool openPath(const QString &path) {
    if (handler())
        return handler()({Request::Path, path, {}});
    // fromLocalFile takes # and % in a path literally.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setHandler(std::function<bool(const Request &)> h) {
    handler() = std::move(h);
}

}  // namespace qimora::ShellLauncher
