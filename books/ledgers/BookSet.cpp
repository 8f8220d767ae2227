/*
 * Finds a book set by name in the rows of an open query, copies its fields into a BookSetInfo, and
 * formats a set's start and posting months for display.
 */
#include "books/ledgers/BookSet.h"

#include "core/db/DbQuery.h"

std::optional<BookSetInfo> FindBookSet(DbQuery& sets, const QString& name) {
    const QString wanted = name.trimmed();
    // Rewinds the caller's query and leaves it on the match, or at the end if none is found. The
    // first of several equal names wins.
    for (sets.First(); !sets.Eof(); sets.Next()) {
        if (sets.AsString(QStringLiteral("mc")).trimmed() != wanted) {
            continue;
        }
        BookSetInfo set;
        set.dbFile = sets.AsString(QStringLiteral("dbname")).trimmed();
        // Unlike the comparison, this keeps the name's surrounding blanks.
        set.ztName = sets.AsString(QStringLiteral("mc"));
        set.dwmc = sets.AsString(QStringLiteral("dwmc"));
        set.kjgs = sets.AsString(QStringLiteral("kjgs")).trimmed();
        set.beginYear = sets.AsInt(QStringLiteral("beginYear"));
        set.beginMonth = sets.AsInt(QStringLiteral("beginMonth"));
        set.jzYear = sets.AsInt(QStringLiteral("jzYear"));
        set.jzMonth = sets.AsInt(QStringLiteral("jzMonth"));
        return set;
    }
    return std::nullopt;
}

QString BookSetMonthsText(const BookSetInfo& set) {
    return QStringLiteral("[启用年月:%1.%2;记账年月:%3.%4]")
        .arg(set.beginYear)
        .arg(set.beginMonth)
        .arg(set.jzYear)
        .arg(set.jzMonth);
}
