/*
 * Turns the leading characters of names into search codes; the two auxiliary-item routines trim
 * the name first.
 */
#include "accountsets/sets/NameCodes.h"

#include "core/text/MyStrUtils.h"

QString KjkmPyCode(const QString& mc) {
    if (MbcsCopy(mc, 1, 2) == QStringLiteral("银行")) {
        // 行 can also be read "xing", so the fixed "yh" does not depend on the lookup: 银行存款 gives
        // "yhck".
        return QStringLiteral("yh") + GetPyCode(mc, 3, 4);
    }
    return GetPyCode(mc, 1, 6);
}

QString KjkmWbCode(const QString& mc) {
    return GetWbCode(mc, 1, 6);
}

QString FzkmPyCode(const QString& mc) {
    return GetPyCode(mc.trimmed(), 1, 8);
}

QString FzkmWbCode(const QString& mc) {
    return GetWbCode(mc.trimmed(), 1, 8);
}

QString ZtPyCode(const QString& name) {
    return GetPyCode(name, 1, 8);
}

QString ZtWbCode(const QString& name) {
    return GetWbCode(name, 1, 8);
}
