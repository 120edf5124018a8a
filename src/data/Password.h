#pragma once

#include <QString>

namespace qimora {

// Employee passwords are stored as libsodium crypto_pwhash_str hashes (Argon2id, interactive
// limits), never as the password itself.
namespace Password {

// A new hash of the password; a fresh salt each time. Throws std::runtime_error when the
// machine has not the memory the hash needs.
QString hashPassword(const QString &password);
// True when typed is the password the stored hash was made from. A stored value that is no hash
// (a plain password of an older account set) never verifies: the caller compares it itself and
// stores a hash instead.
bool verifyPassword(const QString &stored, const QString &typed);
// Whether typed signs in against the stored MM of an employee row:
//  - a hash: typed is the password it was made from (an empty password an administrator set
//    on purpose is stored as the hash of the empty text, and matches the empty text);
//  - empty (or NULL): no password was ever set for the row; nothing matches, not even an
//    empty password;
//  - any other text: a plain password of an older account set, compared exactly.
bool matches(const QString &stored, const QString &typed);
// True when the stored value is a crypto_pwhash_str hash.
bool isHash(const QString &stored);
// True when the hash was made with weaker limits than hashPassword() uses now.
bool needsRehash(const QString &stored);

}  // namespace Password

// The short names the sign-in and the password windows use.
using Password::hashPassword;
using Password::isHash;
using Password::verifyPassword;

}  // namespace qimora
