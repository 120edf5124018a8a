#include "app/WindowCatalog.h"
#include "maintenance/BackupCommands.h"
#include "maintenance/TCSH.h"
#include "maintenance/TGGDC.h"
#include "maintenance/TSQL_YJ.h"
#include "maintenance/Tup.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

void registerMaintenanceWindows() {
    // 账套备份, 账套恢复, 压缩修复 and the backup on exit.
    BackupCommands::registerCommands();
    // 初始化, 账套升级 and the data analysis tool (Ctrl+F12 in 公司信息) live from start-up;
    // 导入导出 is made at its first opening.
    WindowCatalog::addLongLived(u"TCSH"_s, [](QWidget *parent) { return new TCSH(parent); });
    WindowCatalog::addLongLived(u"Tup"_s, [](QWidget *parent) { return new Tup(parent); });
    WindowCatalog::addLongLived(u"TSQL_YJ"_s, [](QWidget *parent) { return new TSQL_YJ(parent); });
    WindowCatalog::addLongLived(
        u"TGGDC"_s, [](QWidget *parent) { return new TGGDC(parent); },
        WindowCatalog::Creation::AtFirstUse);
}

}  // namespace qimora
