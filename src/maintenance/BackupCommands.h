#pragma once

#include <QString>

class QWidget;

namespace qimora {

// The menu handlers of 账套备份, 账套恢复 and 压缩修复, and the backup offered when the main window
// closes, with their messages. They work on data/data.db of the program folder; on a PostgreSQL
// account set they say that the server's own backup applies.
namespace BackupCommands {
void backUpAccountSet(QWidget *mainWindow);   // XT_ZTBF
void restoreAccountSet(QWidget *mainWindow);  // XT_ZTHF
void compactAccountSet(QWidget *mainWindow);  // XT_YSXF
void exitBackup(QWidget *mainWindow);
// Registers the four with the main window's catalogue.
void registerCommands();
// The note shown instead on a PostgreSQL account set.
QString serverNote();
}  // namespace BackupCommands

}  // namespace qimora
