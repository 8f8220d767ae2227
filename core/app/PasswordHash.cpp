#include "core/app/PasswordHash.h"

#include <sodium.h>

#include "core/text/TextTrim.h"

namespace {

const char kHashPrefix[] = "$argon2id$";

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

QString NormalizeLoginText(const QString& text) {
    QString result = TrimBlanksAndControls(text);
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

QString HashPassword(const QString& normalised) {
    if (!SodiumReady()) {
        return {};
    }
    QByteArray password = normalised.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int failed = crypto_pwhash_str_alg(
        out, password.constData(), static_cast<unsigned long long>(password.size()),
        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
        crypto_pwhash_ALG_ARGON2ID13);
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
    const QByteArray hash = stored.toLatin1();
    QByteArray password = normalised.toUtf8();
    const bool matches =
        crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                 static_cast<unsigned long long>(password.size())) == 0;
    sodium_memzero(password.data(), static_cast<size_t>(password.size()));
    return matches;
}
