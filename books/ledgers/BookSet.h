#pragma once
// The account set a book window works on: the row of ztGL its set chooser offers under the name
// the operator chose (FillZtComboBox keeps the rows in the window's qryZtList).

#include <optional>

#include <QString>

class DbQuery;

struct BookSetInfo {
    QString dbFile;  // `dbname`, trimmed: a bare name under sysdata, or a full path
    QString ztName;  // `mc`, as stored
    QString dwmc;    // the company's name
    QString kjgs;    // the code format, trimmed: the code length of each level ("4333")
    int beginYear = 0, beginMonth = 0;  // the set's start month
    int jzYear = 0, jzMonth = 0;        // the bookkeeping month
};

// The first row of `sets` whose trimmed `mc` is `name` trimmed; the query is left on that row.
// Nothing when no row has that name.
std::optional<BookSetInfo> FindBookSet(DbQuery& sets, const QString& name);

// The label of the set's months: "[启用年月:2023.4;记账年月:2024.3]".
QString BookSetMonthsText(const BookSetInfo& set);
