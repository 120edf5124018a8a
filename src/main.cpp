#include "app/AppInfo.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/Tform1.h"
#include "core/ProgramFolder.h"

#include <QApplication>
#include <QScreen>

#include <memory>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(qimora::AppInfo::title());

    // One running program per program folder.
    qimora::SingleInstance instance(qimora::ProgramFolder::resolve(QApplication::arguments()));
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
