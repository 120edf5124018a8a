#include "app/AppInfo.h"
#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/Tform1.h"
#include "core/ProgramFolder.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[]) {
    // Messages of every logging category go to stderr (the journal, when started from the
    // desktop) with their time and category; QT_LOGGING_RULES chooses which, QT_MESSAGE_PATTERN
    // overrides the pattern.
    qSetMessagePattern(
        QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{if-category}%{category} "
                       "%{endif}%{type}: %{message}"));
    qimora::AppInfo::setApplicationNames();

    // --help, --version and a mistyped option are answered before any window, without a display.
    const qimora::CommandLine command =
        qimora::CommandLine::parse(qimora::CommandLine::fromMain(argc, argv));
    switch (command.action) {
        case qimora::CommandLine::Action::Help:
        case qimora::CommandLine::Action::Version:
            std::fputs(command.text.toLocal8Bit().constData(), stdout);
            return 0;
        case qimora::CommandLine::Action::Error:
            std::fputs(command.text.toLocal8Bit().constData(), stderr);
            return 2;
        case qimora::CommandLine::Action::Run:
            break;
    }

    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(qimora::AppInfo::applicationName(),
                                                 QIcon(QStringLiteral(":/icons/qimora.png"))));

    // One running program per program folder.
    qimora::SingleInstance instance(qimora::ProgramFolder::resolve(command.home).folder);
    if (!instance.acquireOrTell())
        return 0;

    std::unique_ptr<qimora::Tform1> form(qimora::startUp());
    if (!form)
        return 0;
    // Without a window manager a maximize request does nothing: start at the screen's size.
    if (const QScreen *screen = form->screen())
        form->setGeometry(screen->availableGeometry());
    form->showMaximized();
    return QApplication::exec();
}
