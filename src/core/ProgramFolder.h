#pragma once

#include <QString>
#include <QStringList>

namespace qimora {

// The program folder holds Default.ini, data/, PrintFormat/, backup/ and the pictures. It is
// chosen once at start-up: --home DIR, else $QIMORA_HOME, else the executable's folder when it is
// writable, else the per-user data folder.
namespace ProgramFolder {
QString resolve(const QStringList &arguments);
// The chosen folder (absolute, without a trailing separator). Set by set() or resolve().
QString path();
void set(const QString &folder);
// A path inside the program folder: file("data/data.db").
QString file(const QString &relative);
}  // namespace ProgramFolder

}  // namespace qimora
