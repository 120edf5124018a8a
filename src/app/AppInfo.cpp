/*
 * Supplies the program's titles, name and build-time version, and hands the name and version to
 * Qt.
 */
#include "app/AppInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;

namespace qimora::AppInfo {

QString title() {
    return u"Qimora超市管理系统"_s;
}
QString productCaption() {
    return u"Qimora超市管理系统(普及版)"_s;
}
QString version() {
    return u"v"_s + versionNumber();
}
QString versionNumber() {
    return QStringLiteral(QIMORA_VERSION);
}

QString applicationName() {
    return u"qimora"_s;
}

void setApplicationNames() {
    // No display name: the platform would add it to every window's caption.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(applicationName());
    QCoreApplication::setApplicationVersion(versionNumber());
    // Desktops use this name to match windows with their .desktop entry, so it has to equal that
    // file's name without the suffix.
    QGuiApplication::setDesktopFileName(applicationName());
}

}  // namespace qimora::AppInfo
