/*
 * Turns the strings a sheet's XML holds for places, row numbers, flags and cell values into
 * numbers and kinds, and words the messages for those that are refused. Small scanners take a view
 * and an index they move forward; the readers of places, row numbers, numbers and dates chain them
 * and then demand that the index has reached the end, so one trailing character refuses the whole
 * text. ReadSheetValue picks the scanner by the cell's type and returns an empty string on success
 * or the reason for a refusal. Nothing outlives a call except the C locale that ReadNumber creates
 * once.
 */
#include "core/workbook/SheetXml.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <locale.h>

#include <QDate>

#include "core/workbook/CellStyle.h"
#include "core/workbook/WorkbookLimits.h"

namespace Xlsx {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A value as a message shows it: 20 characters at most.
QString Shown(std::string_view text) {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (shown.size() > 20) {
        shown = shown.left(20) + QStringLiteral("…");
    }
    return shown;
}

// Digits from `*i` on, at least one: their value, saturating far beyond any sheet's count.
bool Digits(std::string_view s, std::size_t* i, long long* value) {
    const std::size_t start = *i;
    long long v = 0;
    while (*i < s.size() && IsDigit(s[*i])) {
        // Past 10^12 the value stops growing, so it stays near 10^13 at the most and cannot
        // overflow, while the index still passes over the remaining digits. Callers can therefore
        // test the end of the text first and the range afterwards.
        v = v > 1'000'000'000'000LL ? v : v * 10 + (s[*i] - '0');
        ++*i;
    }
    *value = v;
    return *i > start;
}

// Exactly `count` digits from `*i` on.
bool FixedDigits(std::string_view s, std::size_t* i, int count, int* value) {
    int v = 0;
    for (int k = 0; k < count; ++k, ++*i) {
        // On failure the index stays at the offending character and `*value` is not written.
        // ReadDate gives up the whole text then, so nothing has to be wound back.
        if (*i >= s.size() || !IsDigit(s[*i])) {
            return false;
        }
        v = v * 10 + (s[*i] - '0');
    }
    *value = v;
    return true;
}

enum class NumberRead { Number, NotANumber, TooLarge };

// A decimal number as XML writes one (an optional sign, digits with an optional point, an
// optional exponent), blanks around it aside, read whatever the locale.  One too small for a
// double reads as the nearest it holds (0 at the least).
NumberRead ReadNumber(std::string_view text, double* out) {
    const std::string_view s = Trimmed(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and a lone sign do
    // not.
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return NumberRead::NotANumber;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
        }
        // An exponent mark needs a digit after it: "1e" and "1e+" are no numbers.
        if (i == start) {
            return NumberRead::NotANumber;
        }
    }
    // The form is checked by hand before the conversion because strtod would also take "inf",
    // "nan" and hexadecimal, and would stop quietly at the first character it does not know.
    if (i != s.size()) {
        return NumberRead::NotANumber;
    }
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // The view need not end in a null character, which strtod_l relies on, hence the copy.
    const std::string copy(s);
    const double value = strtod_l(copy.c_str(), nullptr, c);
    // An overflow comes back as infinity, as for "1e400". An underflow comes back finite and is
    // accepted.
    if (!std::isfinite(value)) {
        return NumberRead::TooLarge;
    }
    *out = value;
    return NumberRead::Number;
}

enum class DateRead { Serial, NotADate, Beyond };

// A date and time as ISO 8601 writes them, in the forms LibreOffice reads as a date:
// "YYYY-MM-DD", then optionally "Thh:mm:ss" with an optional fraction ("T24:00:00" being the
// next day), then optionally "Z" or an offset "+hh:mm", which is taken off.  Its serial number
// in the calendar of 1900 (day 0 is 1899-12-30), or of 1904.
DateRead ReadDate(std::string_view text, bool date1904, double* serial) {
    const std::string_view s = Trimmed(text);
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    i += negative;
    long long year = 0;
    const std::size_t yearStart = i;
    // Years of more than four digits are read on purpose, so that "12024-01-09" can be told apart
    // as Beyond instead of being taken for text; "999-01-09" is no date.
    if (!Digits(s, &i, &year) || i - yearStart < 4) {
        return DateRead::NotADate;
    }
    int month = 0;
    int day = 0;
    // Each test of the length stands before the `s[i++]` it guards, and the left-to-right
    // evaluation of `||` moves the index along the text.
    if (i >= s.size() || s[i++] != '-' || !FixedDigits(s, &i, 2, &month) || i >= s.size() ||
        s[i++] != '-' || !FixedDigits(s, &i, 2, &day)) {
        return DateRead::NotADate;
    }
    double seconds = 0;
    if (i < s.size() && s[i] == 'T') {
        ++i;
        int h = 0;
        int m = 0;
        int sec = 0;
        if (!FixedDigits(s, &i, 2, &h) || i >= s.size() || s[i++] != ':' ||
            !FixedDigits(s, &i, 2, &m) || i >= s.size() || s[i++] != ':' ||
            !FixedDigits(s, &i, 2, &sec)) {
            return DateRead::NotADate;
        }
        double fraction = 0;
        if (i < s.size() && s[i] == '.') {
            const std::size_t start = i;
            ++i;
            while (i < s.size() && IsDigit(s[i])) {
                ++i;
            }
            if (i == start + 1) {
                return DateRead::NotADate;
            }
            // The slice keeps its point, so ".25" reads as 0.25; its form was checked just above,
            // which is why the result is not looked at.
            ReadNumber(s.substr(start, i - start), &fraction);
        }
        if (m > 59 || sec > 59 || h > 24 || (h == 24 && (m != 0 || sec != 0 || fraction != 0))) {
            return DateRead::NotADate;
        }
        seconds = h * 3600.0 + m * 60.0 + sec + fraction;
    }
    if (i < s.size() && s[i] == 'Z') {
        ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        const int sign = s[i++] == '-' ? -1 : 1;
        int h = 0;
        int m = 0;
        if (!FixedDigits(s, &i, 2, &h) || i >= s.size() || s[i++] != ':' ||
            !FixedDigits(s, &i, 2, &m) || h > 14 || m > 59) {
            return DateRead::NotADate;
        }
        // The sum may fall below 0 or pass a whole day, and the serial number then moves to the
        // neighbouring day: 01:00 at "+08:00" is 3600 - 28800 = -25200 seconds, about 0.29 of a
        // day before midnight.
        seconds -= sign * (h * 3600.0 + m * 60.0);
    }
    if (i != s.size()) {
        return DateRead::NotADate;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return DateRead::NotADate;
    }
    // Comes after the check of month and day, so "10000-13-01" is text rather than a year out of
    // range, and before the narrowing to int below, which relies on this limit.
    if (negative || year < 1 || year > 9999) {
        return DateRead::Beyond;
    }
    // a day no calendar has is no date (LibreOffice shows the text)
    if (!QDate::isValid(static_cast<int>(year), month, day)) {
        return DateRead::NotADate;
    }
    // 2024-01-09 at noon is 45300.5 in the calendar of 1900 and 43838.5 in that of 1904, whose day
    // 0 comes 1462 days later. A date before the epoch gives a negative number.
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    *serial = static_cast<double>(epoch.daysTo(QDate(static_cast<int>(year), month, day))) +
              seconds / 86400.0;
    return DateRead::Serial;
}

}  // namespace

QString StrayCellDamage(std::string_view ref) {
    return ref.empty() ? QStringLiteral("有单元格不在任何一行中")
                       : QStringLiteral("单元格“%1”不在任何一行中").arg(Shown(ref));
}

QString RowNumberDamage(std::string_view written) {
    return QStringLiteral("行号“%1”不是 1 至 %2 的整数").arg(Shown(written)).arg(kMaxRows);
}

QString RowBeyondDamage(const QString& number) {
    return QStringLiteral("行号 %1 超出工作表的最大行数 %2").arg(number).arg(kMaxRows);
}

QString PlaceDamage(std::string_view ref) {
    return QStringLiteral("单元格位置“%1”无法识别（应如 A1）").arg(Shown(ref));
}

QString BeyondSheet() {
    return QStringLiteral("超出工作表范围（最多 %1 行、%2 列）").arg(kMaxRows).arg(kMaxCols);
}

CellPlace ReadCellPlace(std::string_view ref, int* row, int* col) {
    std::size_t i = 0;
    long long c = 0;
    while (i < ref.size() &&
           ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        const char upper = ref[i] >= 'a' ? static_cast<char>(ref[i] - 32) : ref[i];
        // Letters are digits of base 26 counting from 1: "XFD" goes 24, then 24 * 26 + 6 = 630,
        // then 630 * 26 + 4 = 16384. Once past kMaxCols the number is left as it is, so a long run
        // of letters cannot overflow.
        c = c > kMaxCols ? c : c * 26 + (upper - 'A' + 1);
        ++i;
    }
    long long r = 0;
    if (i == 0 || !Digits(ref, &i, &r) || i != ref.size()) {
        return CellPlace::NotAPlace;
    }
    // Reached only by letters followed by digits alone, so "A0" is Beyond while "A" is NotAPlace.
    // `*row` and `*col` are written for a Place only.
    if (r < 1 || r > kMaxRows || c > kMaxCols) {
        return CellPlace::Beyond;
    }
    *row = static_cast<int>(r);
    *col = static_cast<int>(c);
    return CellPlace::Place;
}

bool ReadRowNumber(std::string_view written, int* row) {
    const std::string_view s = Trimmed(written);
    // Only "+" is skipped, so "-1" fails for want of a digit. "0" succeeds with `*row` at 0: a
    // true result alone does not mean the row is on the sheet.
    std::size_t i = s.size() > 0 && s[0] == '+' ? 1 : 0;
    long long r = 0;
    if (!Digits(s, &i, &r) || i != s.size()) {
        return false;
    }
    *row = static_cast<int>(std::min<long long>(r, kMaxRows + 1LL));
    return true;
}

bool ReadBooleanAttribute(std::string_view written) {
    if (written == "true" || written == "t" || written == "on") {
        return true;
    }
    if (written == "false" || written == "f" || written == "off") {
        return false;
    }
    std::size_t i = 0;
    while (i < written.size() && IsSpace(written[i])) {
        ++i;
    }
    const bool negative = i < written.size() && written[i] == '-';
    if (i < written.size() && (written[i] == '-' || written[i] == '+')) {
        ++i;
    }
    // a number beyond 32 bits reads as 0
    const long long most = negative ? 2147483648LL : 2147483647LL;
    long long number = 0;
    for (; i < written.size() && IsDigit(written[i]); ++i) {
        number = number * 10 + (written[i] - '0');
        // Checked after each digit, so the number cannot overflow however many follow.
        // "-2147483648" still counts, as the negative side reaches one further.
        if (number > most) {
            return false;
        }
    }
    return number != 0;
}

QString ReadSheetValue(std::string_view type, bool written, std::string_view text, bool date1904,
                       SheetValue* out) {
    *out = {};
    using Kind = SheetValue::Kind;
    if (!written) {
        return {};
    }
    // Stands before the test for blanks because a text of spaces is a value here, while for a
    // number it means none.
    if (type == "str" || type == "inlineStr") {
        out->kind = text.empty() ? Kind::None : Kind::Text;
        return {};
    }
    // A blank shared string goes on to be refused below, since its index is required.
    if (Trimmed(text).empty() && type != "s") {
        return {};
    }
    if (type == "e") {
        out->kind = Kind::Error;
        return {};
    }
    if (type == "s") {
        const std::string_view s = Trimmed(text);
        std::size_t i = 0;
        long long index = 0;
        // a table holds no more than kMaxCells items
        if (!Digits(s, &i, &index) || i != s.size() || index >= static_cast<long long>(kMaxCells)) {
            return QStringLiteral("引用的共享字符串“%1”不存在").arg(Shown(text));
        }
        out->kind = Kind::Shared;
        out->shared = static_cast<std::uint32_t>(index);
        return {};
    }
    if (type == "d") {
        // ReadDate writes the number for a Serial alone, so on the other two results it keeps the
        // 0 from the reset above.
        switch (ReadDate(text, date1904, &out->number)) {
            case DateRead::Serial:
                out->kind = Kind::Number;
                return {};
            case DateRead::Beyond:
                return QStringLiteral("的日期“%1”超出 1 至 9999 年").arg(Shown(text));
            case DateRead::NotADate:
                out->kind = Kind::Text;
                return {};
        }
    }
    double number = 0;
    // Booleans come here too, and so does a type that none of the tests above knows, which is then
    // read as a number.
    switch (ReadNumber(text, &number)) {
        case NumberRead::Number:
            break;
        case NumberRead::NotANumber:
            return (type == "b" ? QStringLiteral("的逻辑值“%1”不是数字")
                                : QStringLiteral("的数值“%1”不是数字"))
                .arg(Shown(text));
        case NumberRead::TooLarge:
            return QStringLiteral("的数值“%1”超出数的范围").arg(Shown(text));
    }
    if (type == "b") {
        out->kind = number != 0 ? Kind::True : Kind::False;
    } else {
        out->kind = Kind::Number;
        out->number = number;
    }
    return {};
}

}  // namespace Xlsx
