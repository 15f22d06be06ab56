/*
 * Hashes and checks the start-up password with libsodium's password hashing, after normalising the
 * typed text so that blanks around it and letter case never matter. hashpassword and checkpassword
 * both depend on sodiumready. A stored value that does not look like a hash is compared in its
 * plain, normalised form.
 */
#include "core/storage/password.h"

#include "core/storage/textrules.h"

#include <sodium.h>

namespace keldo {

namespace {
bool sodiumready()
{
    // A function-local static: sodium_init runs once, on first use, and its result is kept for
    // every later call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString normalisepassword(const QString &typed)
{
    return trimblanks(typed).toUpper();
}

QString hashpassword(const QString &typed)
{
    if (!sodiumready())
        return QString();
    const QByteArray secret = normalisepassword(typed).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits and the salt go into the resulting string, so checking needs no
    // parameters of its own.
    if (crypto_pwhash_str(out, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool ishashedpassword(const QString &stored)
{
    // Hash strings from crypto_pwhash_str begin with this prefix; anything else counts as a plain
    // value.
    return stored.startsWith(QLatin1String("$argon2"));
}

bool checkpassword(const QString &stored, const QString &typed)
{
    const QString normal = normalisepassword(typed);
    if (!ishashedpassword(stored))
        return normalisepassword(stored) == normal;
    if (!sodiumready())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray secret = normal.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size()))
           == 0;
}

} // namespace keldo
