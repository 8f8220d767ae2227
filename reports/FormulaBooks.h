#pragma once
// The books one formula run reads, kept in memory from the first time a formula needs them until
// the run drops them (the books changed, or the run ends): the balances of a month (the balance
// query JDY_YM_Kmmx1), the voucher lines of a year (pzGL: month sums and per-voucher account
// sums, VoucherYear.h) and the chart of accounts.  Everything is read on the run's connection, so
// a run on the connection period end writes through sees the vouchers it wrote once the run
// drops what it held.
//
// What was read stays as it was read: a formula meets the books as they stood when the dataset it
// reads was read, and two formulas of one run that read one dataset see the same rows.  A dataset
// that cannot be read (the database missing, locked past the busy timeout, a query failing)
// stays unread until the run drops its datasets; the families then answer as their rules say
// (amounts 0, or the call fails), and the reason is kept for the caller.  Once a read found the
// database locked past the busy timeout, the reads after it fail at once until the datasets are
// dropped: a report on a database another program holds waits once, not once per dataset.
//
// Further datasets (the auxiliary items and the lists the series formulas walk) join this class
// the same way: a reader on the connection, a held value and a failure mark, all let go by
// Forget().

#include <map>
#include <memory>
#include <tuple>

#include <QString>

#include "reports/AccountChart.h"
#include "reports/PeriodBalances.h"
#include "reports/VoucherYear.h"

class DbConnection;

class FormulaBooks {
public:
    // Codes of one month read on their own before the month is read for every account.
    static constexpr int kAccountReadsPerMonth = 8;

    FormulaBooks();
    ~FormulaBooks();
    FormulaBooks(const FormulaBooks&) = delete;
    FormulaBooks& operator=(const FormulaBooks&) = delete;

    // Reads from `conn` from now on (it must stay open while this object reads through it).
    // nullptr: nothing can be read, and every read fails with `why`.  Drops what was held.
    void Attach(DbConnection* conn, const QString& why = QString());
    // Drops every dataset held and every failure mark.
    void Forget();

    // The balances of every leaf account for the year and month (JDY_YM_Kmmx1 over "0" to "z"),
    // read on first use; nullptr when they cannot be read.
    const PeriodBalances* Balances(int year, int month);
    // True when the balances of every account for the month are held (read, not failed).
    bool HoldsBalances(int year, int month) const;
    // The balances of the accounts whose code begins with `prefix`, for the year and month: the
    // balances of every account when they are held, else those of the codes from `prefix` on
    // that begin with it, read for them alone on first use and kept per prefix and month; once
    // more than kAccountReadsPerMonth codes of one month were asked for, the balances of every
    // account of that month.  nullptr when they cannot be read.
    const PeriodBalances* BalancesOf(const QString& prefix, int year, int month);
    // The voucher lines of the year, read on first use; nullptr when they cannot be read.
    const VoucherYear* Vouchers(int year);
    // The chart of accounts, read on first use; nullptr when it cannot be read.
    const AccountChart* Chart();

    // The reason of the first read that failed since Attach or Forget; empty when none failed.
    const QString& FirstError() const { return firstError_; }

    // What is held: rows, their raw size (8 bytes a number, the UTF-8 bytes of a text) and the
    // bytes held for them.
    struct Stats {
        size_t rows = 0;
        size_t rawBytes = 0;
        size_t heldBytes = 0;
    };
    Stats CacheStats() const;

    // Reads the voucher lines of `year` on `conn` into `out`, line by line as SQLite reads them
    // (no line is held as read beside the year being built).  False, with the reason, when a
    // statement fails; `out` is then unchanged.
    [[nodiscard]] static bool ReadVoucherYear(DbConnection& conn, int year, VoucherYear* out,
                                              QString* error);
    // The statements it runs, with "?" the year: the lines without a code, then the others in the
    // order of the index of the lines by year and code (for the test that pins how SQLite runs
    // them).
    static const QString kLinesWithoutCodeSql;
    static const QString kLinesWithCodeSql;

private:
    template <typename T>
    struct Held {
        bool tried = false;
        std::unique_ptr<T> value;  // empty when the read failed
    };
    // True when a read may be tried; else false with the reason.
    bool Readable(QString* why) const;
    void Failed(const QString& why);

    DbConnection* conn_ = nullptr;
    QString unavailable_;
    QString blocked_;  // the database was held by another program past the busy timeout
    QString firstError_;
    std::map<std::pair<int, int>, Held<PeriodBalances>> balances_;
    std::map<std::tuple<QString, int, int>, Held<PeriodBalances>> balancesOf_;
    std::map<std::pair<int, int>, int> accountReads_;  // codes read on their own, per month
    std::map<int, Held<VoucherYear>> vouchers_;
    Held<AccountChart> chart_;
};
