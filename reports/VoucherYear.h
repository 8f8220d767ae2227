#pragma once
// The voucher lines of one year as the report formulas read them, in two shapes taken from one
// read of the lines (pzGL):
// - the month sums: per month and account, the debit and credit amounts of the month's lines,
//   each rounded to cents (the voucher sums of CW 32 to 39, 62, 63 and JF, DF);
// - the voucher rows: per voucher (month and number) and account, the debit and credit amounts
//   of its lines, unrounded (the cash-flow and account-flow functions), with the totals of each
//   voucher's debits and credits.
//
// Lines of one account code are added up whatever the letter case of the code (as the books
// compare codes); the code keeps the spelling of the first line read.  Amounts left empty count
// 0.
//
// Order, which the sums follow so that any answer equals a scan of all rows in this order:
// vouchers by month and number; the rows of a voucher by code (code units compared); month
// sums by month and code.  Beside the rows the object keeps indexes: the codes in order (every
// code that begins with a text is one stretch of them) and, per code, its rows in voucher order.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

class VoucherYear {
public:
    // Builds a year from its lines.  The lines must come grouped by account code (codes equal
    // but for the letter case of A to Z together), and each code's lines ordered by month and
    // voucher number: the order of the index of the lines by year and code.  A code that comes
    // back later is kept as a further code of the same text, which changes no sum.
    class Builder {
    public:
        explicit Builder(int year) : year_(year) {}
        void Add(int month, int pzh, const QString& code, double debit, double credit) {
            AddUtf8(month, pzh, QByteArrayView(code.toUtf8()), debit, credit);
        }
        // The same with the code as UTF-8 bytes (kept only when a new code begins).
        void AddUtf8(int month, int pzh, QByteArrayView code, double debit, double credit);
        // The year built; the builder is empty afterwards.  `tick`, when given, is called every
        // few ten thousand rows of the work in memory (a window's turn during a large year).
        VoucherYear Finish(const std::function<void()>& tick = {});
        int Lines() const { return lines_; }

    private:
        struct Arrival {
            uint32_t voucher;  // provisional number, in order of first meeting
            uint32_t code;     // provisional number, in order of first meeting
            double debit;
            double credit;
        };
        struct MonthArrival {
            int month;
            uint32_t code;
            double debit;
            double credit;
        };
        static constexpr uint32_t kNoVoucher = 0xffffffffu;
        // The provisional number of voucher (month, pzh), given at its first meeting.
        uint32_t VoucherOf(int month, int pzh);
        void CloseRow();
        void CloseMonth();

        int year_ = 0;
        int lines_ = 0;
        std::vector<QString> codes_;  // provisional code number -> text
        QByteArray code_;             // the UTF-8 bytes of the code being added to
        std::vector<std::pair<int, int>> voucherKeys_;  // provisional voucher -> (month, pzh)
        // Voucher numbers by month and pzh: a table per month for numbers 0 up to a bound (voucher
        // numbers run from 1 within a month), a hash beyond it.
        std::map<int, std::vector<uint32_t>> slots_;
        int slotsMonth_ = 0;
        std::vector<uint32_t>* monthSlots_ = nullptr;
        QHash<qint64, uint32_t> voucherOf_;
        std::deque<Arrival> rows_;
        std::vector<MonthArrival> months_;
        bool open_ = false;  // a row (and a month sum) is being added to
        int month_ = 0;
        int pzh_ = 0;
        Arrival row_{};
        MonthArrival monthSum_{};
    };

    struct MonthSum {
        int month = 0;
        uint32_t code = 0;  // index into Codes()
        double debit = 0;   // rounded to cents
        double credit = 0;
    };

    VoucherYear() = default;

    int Year() const { return year_; }

    // ---- codes ----
    const std::vector<QString>& Codes() const { return codes_; }
    // The codes that begin with `prefix` (letter case counts): [first, last) of Codes().
    std::pair<uint32_t, uint32_t> CodesWithPrefix(const QString& prefix) const;
    // True when no code has blanks at its ends or ends with "*" (codes as books keep them).
    bool CodesPlain() const { return codesPlain_; }

    // ---- vouchers and their rows ----
    int VoucherCount() const { return static_cast<int>(voucherMonth_.size()); }
    int VoucherMonth(int v) const { return voucherMonth_[static_cast<size_t>(v)]; }
    int VoucherNumber(int v) const { return voucherPzh_[static_cast<size_t>(v)]; }
    // The rows of voucher v are [RowBegin(v), RowBegin(v + 1)).
    uint32_t RowBegin(int v) const { return rowBegin_[static_cast<size_t>(v)]; }
    uint32_t RowCount() const { return static_cast<uint32_t>(rowCode_.size()); }
    uint32_t RowCode(uint32_t r) const { return rowCode_[r]; }
    double RowDebit(uint32_t r) const { return rowDebit_[r]; }
    double RowCredit(uint32_t r) const { return rowCredit_[r]; }
    int RowVoucher(uint32_t r) const { return static_cast<int>(rowVoucher_[r]); }
    // The vouchers whose month lies in [firstMonth, lastMonth]: [first, last).
    std::pair<int, int> VouchersInMonths(int firstMonth, int lastMonth) const;

    // The rows of code `code`, in voucher order: [CodeRowBegin(code), CodeRowBegin(code + 1)) of
    // CodeRow().
    uint32_t CodeRowBegin(uint32_t code) const { return codeRowBegin_[code]; }
    uint32_t CodeRow(uint32_t i) const { return codeRows_[i]; }
    // Of the rows of `code`, those of the vouchers [firstVoucher, lastVoucher): [first, last)
    // of CodeRow().
    std::pair<uint32_t, uint32_t> CodeRowsInVouchers(uint32_t code, int firstVoucher,
                                                     int lastVoucher) const;

    // ---- month sums ----
    const std::vector<MonthSum>& MonthSums() const { return monthSums_; }
    // The month sums of month `month`: [first, last) of MonthSums(), in code order.
    std::pair<size_t, size_t> MonthSumsOf(int month) const;
    // The months that have month sums, ascending.
    const std::vector<int>& SumMonths() const { return sumMonths_; }

    // Raw size of the rows held (8 bytes a number, the UTF-8 bytes of a text: the voucher rows as
    // year, month, number, code, debit, credit and the month sums as year, month, code, debit,
    // credit) and the bytes this object holds.
    size_t RawBytes() const;
    size_t HeldBytes() const;

private:
    int year_ = 0;
    std::vector<QString> codes_;
    bool codesPlain_ = true;
    std::vector<int32_t> voucherMonth_;
    std::vector<int32_t> voucherPzh_;
    std::vector<uint32_t> rowBegin_;  // one more than the vouchers
    std::vector<uint32_t> rowCode_;
    std::vector<uint32_t> rowVoucher_;
    std::vector<double> rowDebit_;
    std::vector<double> rowCredit_;
    std::vector<uint32_t> codeRowBegin_;  // one more than the codes
    std::vector<uint32_t> codeRows_;
    std::vector<MonthSum> monthSums_;
    std::vector<int> sumMonths_;
    std::vector<uint32_t> sumMonthBegin_;  // one more than sumMonths_
};
