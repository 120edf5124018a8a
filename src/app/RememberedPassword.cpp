/*
 * Encrypts a password into text for the settings and decrypts it again. seal and open both get the
 * folder's key from key, which creates the key file when it is missing. The sealed text is a
 * prefix followed by the Base64 form of nonce, authentication tag and ciphertext, in that order.
 * Failures on either side give an empty text, not an error.
 */
#include "app/RememberedPassword.h"

#include "core/ProgramFolder.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>

using namespace Qt::Literals::StringLiterals;

namespace qimora::RememberedPassword {

namespace {
// Tells sealed values from plain ones. If it changed, open would return values sealed earlier as
// though they were plain passwords.
const QString kPrefix = u"enc1:"_s;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The key of this program folder; created with fresh random bytes when missing.
QByteArray key() {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and repeated calls do no harm.
    if (sodium_init() < 0)
        return {};
    QFile file(keyFile());
    if (file.exists()) {
        // Qt may report the current user's rights as ReadUser and WriteUser besides the owner's,
        // so these are tolerated. Any other bit, such as group read, resets the file to owner
        // only.
        if (file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser))
            file.setPermissions(kOwnerOnly);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        // A key of the wrong length is refused but not replaced.
        return bytes.size() == crypto_secretbox_KEYBYTES ? bytes : QByteArray();
    }
    QByteArray bytes(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    // Created readable by its owner only: there is no moment at which others could read it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return {};
    // A partly written key would be refused for its length at each later call, so it is removed
    // and the next call can create a new one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove();
        return {};
    }
    return bytes;
}
}  // namespace

QString keyFile() {
    return ProgramFolder::file(u"Default.key"_s);
}

bool isSealed(const QString &stored) {
    return stored.startsWith(kPrefix);
}

QString seal(const QString &password) {
    if (password.isEmpty())
        return {};
    const QByteArray k = key();
    if (k.isEmpty())
        return {};  // never fall back to the plain password
    const QByteArray plain = password.toUtf8();
    // With a nonce of 24 bytes and a tag of 16, a password of 8 bytes gives 48 bytes, or 64 Base64
    // characters after the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // secretbox must not reuse a nonce under one key. Being random, it also makes two sealings of
    // the same password differ, so sealed texts cannot be compared.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(k.constData()));
    // Wipes the UTF-8 copy made here; the caller's QString is not touched.
    sodium_memzero(const_cast<char *>(plain.constData()), size_t(plain.size()));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

QString open(const QString &stored) {
    if (!isSealed(stored))
        return stored;
    const QByteArray box = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter cannot hold nonce and tag, and the size of plain below would become
    // negative.
    if (box.size() < overhead)
        return {};
    // If the key file is gone, key creates a new one here, and the value then fails to open.
    const QByteArray k = key();
    if (k.isEmpty())
        return {};
    QByteArray plain(box.size() - overhead, '\0');
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(k.constData())) != 0)
        return {};
    return QString::fromUtf8(plain);
}

}  // namespace qimora::RememberedPassword
