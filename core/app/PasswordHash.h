#pragma once
// How operators' passwords (urGL.mm) are compared and stored.  A password is compared in
// normalised form (blanks and control characters at both ends removed, A to Z lower-cased) and
// stored as a salted argon2id hash (libsodium crypto_pwhash_str: "$argon2id$..." with its own
// salt and parameters).  A column may still hold a plain value left by an earlier version (the
// normalised password itself, at most 10 characters; empty or NULL for none): it still matches
// and is replaced by its hash at the next successful login.

#include <QString>

// `text` without blanks and control characters at both ends and with A to Z lower-cased; no
// other character changes.  Codes, names and passwords of operators are normalised this way.
QString NormalizeLoginText(const QString& text);

// True when `stored` is a hash of this form (it can never be taken for a plain value of at most
// 10 characters).
bool IsPasswordHash(const QString& stored);

// The hash form of the normalised password `normalised`, with a fresh random salt.  Empty only
// when the hashing library cannot work (out of memory).
QString HashPassword(const QString& normalised);

// True when the typed password matches the stored value: a hash by verifying the normalised
// typed text against it, a plain value by comparing both normalised (an empty typed password
// matches an empty or NULL value).
bool PasswordMatches(const QString& stored, const QString& typed);
