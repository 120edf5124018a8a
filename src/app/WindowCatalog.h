#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qimora {

// The kinds of window the main window can open, registered by the modules that build them.
// A child window kind is keyed by the objectName of the menu action that opens it ("JC_SP");
// the main window keeps at most one window per kind. A long-lived window (pick lists, dialogs)
// is created once after sign-in, hidden, and found by its class name.
namespace WindowCatalog {

using Factory = std::function<QWidget *(QWidget *parent)>;

void addChild(const QString &actionName, Factory create);
Factory child(const QString &actionName);
QStringList childActions();

// AtStartUp windows are made by start-up (longLivedNames()); an AtFirstUse window only when its
// menu entry is first clicked.
enum class Creation { AtStartUp, AtFirstUse };
void addLongLived(const QString &className, Factory create, Creation when = Creation::AtStartUp);
QStringList longLivedNames();
Factory longLivedFactory(const QString &className);

// A menu entry that opens no window but runs an operation of a later module (backup, restore,
// compaction), keyed by the action's objectName; the main window is passed to it. The name
// exitBackupCommand() is run when the operator answers Yes to the exit question.
using Command = std::function<void(QWidget *mainWindow)>;
void addCommand(const QString &name, Command run);
Command command(const QString &name);
QStringList commandNames();
inline QString exitBackupCommand() {
    return QStringLiteral("FormCloseQuery.backup");
}
// Run once the main window is first shown after sign-in, its menu rights applied.
inline QString signInReminderCommand() {
    return QStringLiteral("FormShow.reminder");
}

}  // namespace WindowCatalog

// Each module registers its windows in one function, called by start-up.
void registerDocumentWindows();
void registerMasterdataWindows();
void registerReportWindows();
void registerMaintenanceWindows();

}  // namespace qimora
