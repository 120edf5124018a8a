#include "app/WindowCatalog.h"
#include "maintenance/BackupCommands.h"

namespace qimora {

void registerMaintenanceWindows() {
    // 账套备份, 账套恢复, 压缩修复 and the backup on exit.
    BackupCommands::registerCommands();
}

}  // namespace qimora
