#pragma once
// The chart of accounts as the formulas read it: every account's code, the name of its own level,
// its level, balance side, attribute and leaf flag, in the order of the codes as the books
// compare them ("select dm,mc,jc,fx,sx,mj from kjkmGL order by dm").

#include <vector>

#include <QHash>
#include <QString>

class DbConnection;

class AccountChart {
public:
    struct Account {
        QString code;       // dm
        QString name;       // mc
        int level = 0;      // jc, 1 for a first-level account
        int side = 0;       // fx: 0 debit, else credit
        int attribute = 0;  // sx (户头 1, 日记账 2, 实物 3, 实物加数量 4, ...; 0 none)
        bool leaf = false;  // mj
    };

    AccountChart() = default;
    explicit AccountChart(std::vector<Account> accounts);

    // Reads the chart on `conn`.  False, with the reason, when the query fails; the object is
    // then empty.
    [[nodiscard]] bool Read(DbConnection& conn, QString* error);

    const std::vector<Account>& Accounts() const { return accounts_; }
    // The positions of the accounts whose code is exactly `code` (letter case counts), in chart
    // order; empty when none is.
    std::vector<int> Find(const QString& code) const;

    size_t RawBytes() const;
    size_t HeldBytes() const;

private:
    std::vector<Account> accounts_;
    QHash<QString, std::vector<int>> byCode_;
};
