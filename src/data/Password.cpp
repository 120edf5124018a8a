#include "data/Password.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace qimora::Password {

namespace {
void initSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium cannot be initialised");
    });
}
}  // namespace

QString hashPassword(const QString &password) {
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored) {
    return stored.startsWith(u"$argon2id$"_s) || stored.startsWith(u"$argon2i$"_s);
}

bool verifyPassword(const QString &stored, const QString &typed) {
    if (!isHash(stored))
        return false;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool matches(const QString &stored, const QString &typed) {
    if (stored.isEmpty())
        return false;
    return isHash(stored) ? verifyPassword(stored, typed) : stored == typed;
}

bool needsRehash(const QString &stored) {
    if (!isHash(stored))
        return true;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

}  // namespace qimora::Password
