#pragma once

#include <QString>
#include <QStringList>

namespace qimora {

// The program's command line: --home DIR, --help, --version, and the options Qt's own
// application object reads (-platform, -style, ...), which are accepted and left to it.
// Parsing needs no application object, so --help and --version work without a display.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };

    Action action = Action::Run;
    QString home;  // the value of --home, empty when not given
    QString text;  // what Help, Version and Error print

    // arguments: the program's own name first, as QCoreApplication::arguments() gives them.
    static CommandLine parse(const QStringList &arguments);
    // The arguments of main() in the local encoding, as Qt decodes them.
    static QStringList fromMain(int argc, char *argv[]);
};

}  // namespace qimora
