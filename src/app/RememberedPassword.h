#pragma once

#include <QString>

namespace qimora {

// The password remembered in Default.ini (key mm of [dl]) is kept encrypted with libsodium's
// secretbox under a key in a file of the program folder that only its owner may read. A value
// written by an earlier installation in plain text is still read as it stands.
namespace RememberedPassword {
// The text stored in the settings file for a password (empty stays empty).
QString seal(const QString &password);
// The password of a stored value: decrypted when sealed, taken as is when plain; a sealed value
// that does not open (other key, damaged) gives the empty text.
QString open(const QString &stored);
bool isSealed(const QString &stored);
// The key file, created on first use.
QString keyFile();
}  // namespace RememberedPassword

}  // namespace qimora
