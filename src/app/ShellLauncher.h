#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qimora {

// What the shell asks of the desktop: start a program, open a file or folder with its default
// application. Tests install a handler that records the requests instead.
namespace ShellLauncher {
// Starts a program detached; false when it could not be started.
bool startProgram(const QString &program, const QStringList &arguments = {});
// Opens a file or folder with the system's default application; false when that failed.
bool openPath(const QString &path);

struct Request {
    enum Kind { Program, Path } kind;
    QString target;
    QStringList arguments;
};
// nullptr restores the real launcher. The handler's answer is the result of the request.
void setHandler(std::function<bool(const Request &)> handler);
}  // namespace ShellLauncher

}  // namespace qimora
