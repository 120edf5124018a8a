#pragma once

#include <QString>

namespace qimora {

// Settings of the installation rather than of the operator: kept in Install.ini in the program
// folder (section [install]), readable only by its owner (a file found readable by others is set
// back to 0600 when read), never shown in a window.
//   initialPassword  password of the administrator row of a new account set (default "123")
//   databasePassword password given to a database engine that has one (default empty)
//   updater          file name of the updater program in the program folder (default "UPDate.exe")
// The environment variables QIMORA_INITIAL_PASSWORD and QIMORA_DB_PASSWORD override the file.
namespace InstallSettings {
QString initialPassword();
QString databasePassword();
QString updaterProgram();
QString filePath();
}  // namespace InstallSettings

}  // namespace qimora
