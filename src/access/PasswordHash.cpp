/*
 * Hashes passwords into libsodium Argon2id strings and checks typed passwords against stored
 * values. Every path trims the password and encodes it as UTF-8 first, so hashing and checking see
 * the same bytes. EnsureSodium runs before each libsodium call. storedForm and matches choose
 * between empty, hashed and plain stored values, and hand the hashing work to hash and verify.
 */
#include "access/PasswordHash.h"

#include "data/DataError.h"

#include <sodium.h>

#include <QByteArray>

#include <algorithm>

namespace {

void EnsureSodium()
{
    // sodium_init is safe to call again; a static runs it once.
    static const int result = sodium_init();
    // The static keeps a negative result, so every later call throws again and never retries
    // initialisation.
    if (result < 0)
        throw DataError(QStringLiteral("The password library could not be initialised."));
}

QByteArray PasswordBytes(const QString &password)
{
    // Trimming here makes " secret" and "secret" hash and verify alike, while letter case is kept
    // as typed.
    return password.trimmed().toUtf8();
}

} // namespace

namespace PasswordHash {

QString hash(const QString &password)
{
    EnsureSodium();
    const QByteArray bytes = PasswordBytes(password);
    char out[crypto_pwhash_STRBYTES];
    const int result =
        crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    if (result != 0)
        throw DataError(QStringLiteral("The password could not be hashed."));
    return QString::fromLatin1(out);
}

bool verify(const QString &hash, const QString &password)
{
    if (!isHash(hash))
        return false;
    EnsureSodium();
    // libsodium takes the hash in a buffer of its full string size.
    char stored[crypto_pwhash_STRBYTES] = {};
    const QByteArray latin = hash.toLatin1();
    // isHash has made sure the text is shorter than the buffer. The copy therefore fits and leaves
    // at least one zero byte as the terminator libsodium reads up to.
    std::copy(latin.cbegin(), latin.cend(), stored);
    const QByteArray bytes = PasswordBytes(password);
    return crypto_pwhash_str_verify(stored, bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) &&
           stored.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES);
}

QString storedForm(const QString &password)
{
    // A password of blanks only is stored as the empty text, which marks a user with no password.
    if (password.trimmed().isEmpty())
        return QStringLiteral("");
    return hash(password);
}

bool matches(const QString &stored, const QString &typed)
{
    if (isHash(stored))
        return verify(stored, typed);
    return stored.trimmed() == typed.trimmed();
}

} // namespace PasswordHash
