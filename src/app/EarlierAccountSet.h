#pragma once

#include <QString>
#include <QStringList>

namespace qimora {

// Earlier builds kept the shop's program folder inside the build tree (build/release/, next to
// the executable), where a clean checkout or "rm -rf build" deletes it. On the first start in the
// per-user folder, without an account set there, the program offers to copy it over.
namespace EarlierAccountSet {

// The entries of a program folder that belong to the shop: Default.ini, Install.ini, data/,
// PrintFormat/, backup/ and the pictures beside them. Everything else in a build tree is the
// build's own.
QStringList shopEntries(const QString &folder);

// Copies the shop's entries of `from` into `to` (never moves; `from` is left as it was). The
// account set data/data.db appears in `to` only once everything is copied; on a failure nothing
// is left behind and *error says why. Existing entries of `to` are kept.
bool copy(const QString &from, const QString &to, QString *error);

enum class Outcome {
    NotOffered,  // the program folder has an account set, or no earlier folder holds one
    Declined,    // the operator answered No: the program starts with a new account set
    Copied,
    Failed,  // said so; the start-up ends rather than begin a new, empty account set
};

// Asks (through Prompt) whether to take over the account set of the first earlier build folder
// found for the executable's folder, naming where it lies, and copies it into the program folder
// when the answer is Yes. A program still running on the earlier folder is not copied from.
Outcome offer(const QString &executableFolder, const QString &programFolder);

}  // namespace EarlierAccountSet

}  // namespace qimora
