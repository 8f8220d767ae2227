#pragma once
// The balances of the leaf accounts for one year and month, as the balance query JDY_YM_Kmmx1
// gives them (data/cwWrk/queries/40-balances.sql): per leaf account the year opening (ncYE0),
// the month's debit and credit (jfYJ, dfYJ), the debit and credit from January (jfLJ, dfLJ), the
// month-end balance (YE) and the balance stored with the year's opening rows (ncYE1), each on the
// account's own balance side.  The report formulas read them for the report month and, on
// demand, for other months (CW, YE1, YE2).
//
// The rows are kept in the order of their codes (code units compared, so that every code that
// begins with a given text lies in one stretch); a code the query gives twice keeps both rows in
// the order read.  A sum over the codes that begin with a text adds the stretch in that order,
// which is the order a scan of all rows meets them.

#include <vector>

#include <QString>

class DbConnection;

// The columns of the balance rows that formulas read.
enum class BalanceColumn { NcYE0, JfYJ, DfYJ, JfLJ, DfLJ, YE, NcYE1 };
inline constexpr int kBalanceColumns = 7;

class PeriodBalances {
public:
    struct Row {
        QString code;
        double values[kBalanceColumns] = {};
    };

    PeriodBalances() = default;
    PeriodBalances(int year, int month, std::vector<Row> rows);

    // Reads "select * from JDY_YM_Kmmx1" for the codes from `firstCode` to `lastCode` (as the
    // query compares them) and the year and month, on `conn`.  False, with the reason, when the
    // query fails; the object is then empty.  A column the row leaves empty counts 0.
    [[nodiscard]] bool Read(DbConnection& conn, const QString& firstCode, const QString& lastCode,
                            int year, int month, QString* error);

    int Year() const { return year_; }
    int Month() const { return month_; }
    const std::vector<Row>& Rows() const { return rows_; }

    // The rows whose code begins with `prefix` (letter case counts): [first, last) of Rows().
    std::pair<size_t, size_t> RowsWithPrefix(const QString& prefix) const;

    // The sum of `column` over the rows whose code begins with `prefix`, unrounded; 0 for an
    // empty prefix.
    double Sum(BalanceColumn column, const QString& prefix) const;

    // The raw size of the rows held (8 bytes a number, the UTF-8 bytes of a text, for the columns
    // the balance query gives and this object keeps: year, month, code and the seven amounts),
    // and the bytes this object holds for them.
    size_t RawBytes() const;
    size_t HeldBytes() const;

private:
    int year_ = 0;
    int month_ = 0;
    std::vector<Row> rows_;
};
