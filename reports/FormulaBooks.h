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
// The auxiliary-item formulas read their datasets here the same way (series/ItemFigures.h): the
// item balances of a month, the item voucher sums of a span of years, the items, and the list of
// items a series formula walks (read anew for each formula, never held).

#include <map>
#include <memory>
#include <tuple>

#include <QString>

#include "reports/AccountChart.h"
#include "reports/PeriodBalances.h"
#include "reports/VoucherYear.h"
#include "reports/series/ItemFigures.h"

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

    // While set, BalancesOf reads the balances of every account of a month at its first call for
    // that month (a walk over the chart asks for all of them).
    void SetWholeMonths(bool whole) { wholeMonths_ = whole; }

    // The balances of every account and item for the year and month (JDY_YM_Kmfz5), read on
    // first use; nullptr when they cannot be read.
    const ItemFigures* ItemBalances(int year, int month);
    // Those of the accounts whose code begins with `prefix`, read and kept as BalancesOf reads
    // and keeps the account balances.
    const ItemFigures* ItemBalancesOf(const QString& prefix, int year, int month);
    // The voucher sums per year, month, code and item of the years firstYear..lastYear (every
    // line, or with `attributedOnly` the lines whose kjsx is above 0), read on first use.
    const ItemFigures* ItemVoucherSums(int firstYear, int lastYear, bool attributedOnly);
    // The items (fzkmGL), read on first use.
    const ItemTable* Items();
    // The items used in firstYear..lastYear under `codes` (ReadItemList), read now and not held.
    // False when they cannot be read.
    [[nodiscard]] bool ReadItems(const QStringList& codes, int firstYear, int lastYear,
                                 std::vector<ItemRecord>* out);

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
    // Reads `held` on first use through `read(conn, value, why)`.
    template <typename T, typename Read>
    const T* ReadOnce(Held<T>& held, Read read);
    void Failed(const QString& why);

    // The sets of one month: of every account, and of the codes read on their own.
    template <typename T>
    struct MonthSets {
        std::map<std::pair<int, int>, Held<T>> whole;
        std::map<std::tuple<QString, int, int>, Held<T>> ofPrefix;
        std::map<std::pair<int, int>, int> reads;  // codes read on their own, per month
        void clear() {
            whole.clear();
            ofPrefix.clear();
            reads.clear();
        }
    };
    // The set of every account of the month, read through `read(conn, set, first, last, year,
    // month, why)` over the codes "0" to "z".
    template <typename T, typename Read>
    const T* WholeMonth(MonthSets<T>& sets, int year, int month, Read read);
    // The set of the codes that begin with `prefix` (BalancesOf).
    template <typename T, typename Read>
    const T* MonthOf(MonthSets<T>& sets, const QString& prefix, int year, int month, Read read);

    DbConnection* conn_ = nullptr;
    QString unavailable_;
    QString blocked_;  // the database was held by another program past the busy timeout
    QString firstError_;
    MonthSets<PeriodBalances> balances_;
    std::map<int, Held<VoucherYear>> vouchers_;
    Held<AccountChart> chart_;
    bool wholeMonths_ = false;
    MonthSets<ItemFigures> itemBalances_;
    std::map<std::tuple<int, int, bool>, Held<ItemFigures>> itemSums_;
    Held<ItemTable> items_;
};
