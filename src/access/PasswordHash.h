#pragma once

#include <QString>

// User passwords as stored in users.UPassword: an Argon2id hash string
// (libsodium), or the empty text for a user without a password. Older
// databases may still hold plain text; it is compared as such until the next
// successful login replaces it.
//
// The compare rules work on the text before hashing: blanks at both ends are
// ignored, letter case counts.
namespace PasswordHash {

// The Argon2id hash string of the trimmed password. Throws DataError when
// libsodium cannot hash (it could not be initialised or ran out of memory).
QString hash(const QString &password);

// Whether the password, trimmed, is the one the hash was made from.
bool verify(const QString &hash, const QString &password);

// Whether a stored value is an Argon2id hash string rather than plain text.
bool isHash(const QString &stored);

// The value to store for a password: the empty text when the trimmed password
// is empty (no password), otherwise its hash.
QString storedForm(const QString &password);

// Whether the typed password matches the stored value, whatever its form.
bool matches(const QString &stored, const QString &typed);

} // namespace PasswordHash
