/*
 * Normalises login text, hashes passwords with libsodium's Argon2id and compares a typed password
 * with a stored one. PasswordMatches normalises what was typed, so HashPassword must be given text
 * that has already been through NormalizeLoginText, or capitals would keep it from matching.
 */
#include "core/PasswordHash.h"

#include <sodium.h>

namespace {

const char kHashPrefix[] = "$argon2id$";

bool Drop(QChar c) {
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}

// sodium_init returns 1 when the library was already initialised, so only a negative value is a
// failure. The outcome is kept for the whole run.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

// Trims both ends but keeps inner spaces, and lowers only A to Z: " AB c " becomes "ab c".
QString NormalizeLoginText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && Drop(text.at(begin))) {
        ++begin;
    }
    while (end > begin && Drop(text.at(end - 1))) {
        --end;
    }
    QString result = text.mid(begin, end - begin);
    for (QChar& c : result) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return result;
}

bool IsPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String(kHashPrefix)) && stored.size() > 10;
}

// Each call uses a new random salt, so two hashes of one password differ. An empty result means
// failure.
QString HashPassword(const QString& normalised) {
    if (!SodiumReady()) {
        return {};
    }
    QByteArray password = normalised.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int failed = crypto_pwhash_str_alg(out, password.constData(),
                                             static_cast<unsigned long long>(password.size()),
                                             crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(password.data(), static_cast<size_t>(password.size()));
    return failed ? QString() : QString::fromLatin1(out);
}

bool PasswordMatches(const QString& stored, const QString& typed) {
    const QString normalised = NormalizeLoginText(typed);
    if (!IsPasswordHash(stored)) {
        return NormalizeLoginText(stored) == normalised;
    }
    if (!SodiumReady()) {
        return false;
    }
    // The stored string carries its own salt and cost settings, so verification needs no others.
    const QByteArray hash = stored.toLatin1();
    QByteArray password = normalised.toUtf8();
    const bool matches = crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                                  static_cast<unsigned long long>(password.size())) == 0;
    sodium_memzero(password.data(), static_cast<size_t>(password.size()));
    return matches;
}
