#include "accountsets/NameCodes.h"

// The pinyin and wubi codes come from the shared search-code unit once it is part of the build;
// until then every code is empty (a record without codes is still found by its code and name).
#if __has_include("core/MyStrUtils.h")
#include "core/MyStrUtils.h"
#define TAVRIX_HAS_SEARCH_CODES 1
#endif

namespace {

QString PyCode(const QString& text, int index, int count) {
#ifdef TAVRIX_HAS_SEARCH_CODES
    return GetPyCode(text, index, count);
#else
    return QString();
#endif
}

QString WbCode(const QString& text, int index, int count) {
#ifdef TAVRIX_HAS_SEARCH_CODES
    return GetWbCode(text, index, count);
#else
    return QString();
#endif
}

// The first two characters of the name.
QString FirstTwo(const QString& text) {
#ifdef TAVRIX_HAS_SEARCH_CODES
    return MbcsCopy(text, 1, 2);
#else
    return text.left(2);
#endif
}

}  // namespace

QString KjkmPyCode(const QString& mc) {
    if (FirstTwo(mc) == QStringLiteral("银行")) {
        return QStringLiteral("yh") + PyCode(mc, 3, 4);
    }
    return PyCode(mc, 1, 6);
}

QString KjkmWbCode(const QString& mc) {
    return WbCode(mc, 1, 6);
}

QString ZtPyCode(const QString& name) {
    return PyCode(name, 1, 8);
}

QString ZtWbCode(const QString& name) {
    return WbCode(name, 1, 8);
}
