#include "core/workbook/CellStore.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QStringDecoder>

#include "core/workbook/CellNumber.h"
#include "core/workbook/XmlStream.h"

namespace Xlsx {

namespace {

// A cell as the store keeps it, and what the budget counts for it.
static_assert(sizeof(StoredCell) == 16);
// The place of a text in its store.
constexpr std::uint64_t kTextPlace = sizeof(std::uint32_t);
// What a sheet holds before its first cell: its two stores' first blocks and their maps (about
// 600 bytes each), its own fields and its name's.
constexpr std::uint64_t kEmptySheet = 2048;
static_assert(sizeof(StoredSheet) + sizeof(QString) < kEmptySheet / 4);

}  // namespace

QString ImportBudget::Exceeded() {
    return QStringLiteral("工作簿过大：读入的值超出可用的 %1 MB 内存").arg(kMaxImportMemory >> 20);
}

bool TakeSheet(qsizetype nameChars, ImportBudget& budget) {
    return budget.Take(kEmptySheet + static_cast<std::uint64_t>(std::max<qsizetype>(nameChars, 0)) *
                                         sizeof(QChar));
}

bool TextStore::Reserve(std::uint64_t chars, ImportBudget& budget) {
    // the first text also takes the place of the start
    const std::uint64_t places = starts_.empty() ? 2 : 1;
    // a place is a 32-bit offset into the buffer
    if (static_cast<std::uint64_t>(chars_.size()) + chars > UINT32_MAX ||
        !budget.Take(chars * sizeof(QChar) + places * kTextPlace)) {
        return false;
    }
    if (starts_.empty()) {
        starts_.push_back(0);
    }
    return true;
}

std::uint32_t TextStore::Close(qsizetype start, std::uint64_t reserved, ImportBudget& budget) {
    const auto chars = static_cast<std::uint64_t>(chars_.size() - start);
    budget.Give((reserved - chars) * sizeof(QChar));
    starts_.push_back(static_cast<std::uint32_t>(chars_.size()));
    return static_cast<std::uint32_t>(starts_.size() - 2);
}

bool TextStore::Add(QStringView text, ImportBudget& budget, std::uint32_t* index) {
    const auto chars = static_cast<std::uint64_t>(text.size());
    if (!Reserve(chars, budget)) {
        return false;
    }
    const qsizetype start = chars_.size();
    chars_.append(text);
    *index = Close(start, chars, budget);
    return true;
}

bool TextStore::AddXmlText(std::string_view utf8, ImportBudget& budget, std::uint32_t* index) {
    // converted as QString::fromUtf8 converts (a byte order mark first left out, each broken
    // sequence a replacement character), straight into the buffer: a byte gives at most one
    // character
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const auto room =
        static_cast<std::uint64_t>(decoder.requiredSpace(static_cast<qsizetype>(utf8.size())));
    if (!Reserve(room, budget)) {
        return false;
    }
    const qsizetype start = chars_.size();
    chars_.resize(start + static_cast<qsizetype>(room));
    QChar* begin = chars_.data() + start;
    QChar* end = decoder.appendToBuffer(
        begin, QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    chars_.truncate(start + DecodeEscapes(begin, end - begin));
    *index = Close(start, room, budget);
    return true;
}

QString TextStore::At(std::uint32_t index) const {
    if (static_cast<size_t>(index) + 1 >= starts_.size()) {
        return {};
    }
    return chars_.mid(starts_[index], starts_[index + 1] - starts_[index]);
}

void TextStore::Squeeze() {
    chars_.squeeze();
}

void StoredSheet::Extend(int row, int col) {
    if (used.IsEmpty()) {
        used = {row, col, row, col};
        return;
    }
    used.firstRow = std::min(used.firstRow, row);
    used.lastRow = std::max(used.lastRow, row);
    used.firstCol = std::min(used.firstCol, col);
    used.lastCol = std::max(used.lastCol, col);
}

bool StoredSheet::Add(const StoredCell& cell, ImportBudget& budget) {
    if (!budget.Take(sizeof(StoredCell))) {
        return false;
    }
    if (!cells.empty()) {
        const StoredCell& last = cells.back();
        sorted_ = sorted_ && (last.row < cell.row || (last.row == cell.row && last.col < cell.col));
    }
    cells.push_back(cell);
    Extend(static_cast<int>(cell.row), cell.col);
    return true;
}

bool StoredSheet::Finish(ImportBudget& budget) {
    if (!sorted_) {
        // rows or cells out of order (a file no spreadsheet program writes): the last value
        // of a place counts.  A stable sort takes a scratch of half the cells.
        const std::uint64_t scratch = (cells.size() + 1) / 2 * sizeof(StoredCell);
        if (!budget.Take(scratch)) {
            return false;
        }
        std::stable_sort(cells.begin(), cells.end(), [](const StoredCell& a, const StoredCell& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        budget.Give(scratch);
        size_t kept = 0;
        for (const StoredCell& c : cells) {
            if (kept > 0 && cells[kept - 1].row == c.row && cells[kept - 1].col == c.col) {
                cells[kept - 1] = c;
            } else {
                cells[kept++] = c;
            }
        }
        budget.Give((cells.size() - kept) * sizeof(StoredCell));
        cells.resize(kept);
        sorted_ = true;
    }
    texts.Squeeze();
    return true;
}

QString StoredSheet::CellText(int row, int col, const TextStore& shared, bool date1904) const {
    if (row < 1 || col < 1 || col > kMaxCols) {
        return {};
    }
    const auto it = std::lower_bound(cells.begin(), cells.end(), std::pair(row, col),
                                     [](const StoredCell& c, const std::pair<int, int>& rc) {
                                         return static_cast<int>(c.row) != rc.first
                                                    ? static_cast<int>(c.row) < rc.first
                                                    : static_cast<int>(c.col) < rc.second;
                                     });
    if (it == cells.end() || static_cast<int>(it->row) != row || it->col != col) {
        return {};
    }
    switch (it->kind) {
        case StoredKind::Number:
            return FormatGeneralNumber(it->number);
        case StoredKind::Date:
            return DateSerialText(it->number, 1, date1904);
        case StoredKind::DateTime:
            return DateSerialText(it->number, 2, date1904);
        case StoredKind::Time:
            return DateSerialText(it->number, 3, date1904);
        case StoredKind::Elapsed:
            return DateSerialText(it->number, 4, date1904);
        case StoredKind::Shared:
            return shared.At(it->text);
        case StoredKind::Text:
            return texts.At(it->text);
        case StoredKind::True:
            return QStringLiteral("TRUE");
        case StoredKind::False:
            return QStringLiteral("FALSE");
        case StoredKind::Empty:
            return {};
    }
    return {};
}

int DateFormatKind(int id, std::string_view code) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58)) {
        return 1;
    }
    if (id == 22) {
        return 2;
    }
    if (id == 46) {
        return 4;  // "[h]:mm:ss"
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || id == 45 || id == 47) {
        return 3;
    }
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    const auto lowerEquals = [&lower](std::string_view text, std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(),
                          [&lower](char a, char b) { return lower(a) == b; });
    };
    // the first section, without quoted text, escaped characters and [colour] or [$-locale]; a
    // character beyond ASCII is no letter of a format (an escaped one leaves only its
    // continuation bytes)
    bool date = false;
    bool time = false;
    bool elapsed = false;  // hours, minutes or seconds in brackets: counted past a day
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = lower(code[i]);
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const size_t close = code.find(']', i);
            const std::string_view inner =
                code.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
            if (lowerEquals(inner, "h") || lowerEquals(inner, "hh") || lowerEquals(inner, "m") ||
                lowerEquals(inner, "mm") || lowerEquals(inner, "s") || lowerEquals(inner, "ss")) {
                time = true;
                elapsed = true;
            }
            if (close == std::string_view::npos) {
                break;
            }
            i = close;
        } else if (c == ';') {
            break;
        } else if (c == 'g' && lowerEquals(code.substr(i, 7), "general")) {
            i += 6;  // "General" shows a number
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'h' || c == 's') {
            time = true;
        }
    }
    return date ? (time ? 2 : 1) : elapsed ? 4 : (time ? 3 : 0);
}

StoredKind NumberKind(int kind) {
    switch (kind) {
        case 1:
            return StoredKind::Date;
        case 2:
            return StoredKind::DateTime;
        case 3:
            return StoredKind::Time;
        case 4:
            return StoredKind::Elapsed;
        default:
            return StoredKind::Number;
    }
}

int DateFormatKind(int id, const QString& code) {
    const QByteArray utf8 = code.toUtf8();
    return DateFormatKind(id, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

namespace {

constexpr double kSecondsPerDay = 86400;

double RoundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The value to 15 significant digits, as the time of a serial is taken: a serial a hair below
// a whole day counts as that day.
double FifteenDigits(double value) {
    if (value == 0) {
        return 0;
    }
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const double scale = std::pow(10.0, 14 - exponent);
    return std::isfinite(value * scale) ? std::round(value * scale) / scale : value;
}

// Seconds of the time of day of a serial, cut (never rounded up) to the second.  The seconds
// are first rounded at the precision the serial carries (fewer decimals the more digits its
// day has), so 14:29:59.99999999 computed from a date and a time reads 14:30:00.
long long SecondsOfDay(double serial) {
    const double time = serial - std::floor(FifteenDigits(serial));
    if (time <= 0 || time >= 1) {
        return 0;
    }
    const double raw = time * kSecondsPerDay;
    int decimals = 9;
    if (std::fabs(serial) >= 1) {
        const int digits = static_cast<int>(std::ceil(std::log10(std::fabs(serial))));
        decimals = std::clamp(10 - digits, 2, 9);
    }
    double seconds = RoundTo(raw, decimals);
    if (seconds >= kSecondsPerDay) {
        seconds = raw;
    }
    return std::min(static_cast<long long>(seconds), 86399LL);
}

QString ClockText(long long seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// A time elapsed as LibreOffice shows it under "[hh]:mm:ss": the seconds rounded (half away
// from zero, at the 15 digits the serial carries, so 0.5 / 86400 is a whole second), the hours
// counted past a day, the sign kept unless it rounds to nothing; from 2^32 seconds on, which
// LibreOffice shows as no time at all, the General number.
QString ElapsedText(double serial) {
    const double seconds = std::round(FifteenDigits(serial * kSecondsPerDay));
    if (std::fabs(seconds) >= 4294967296.0) {
        return FormatGeneralNumber(serial);
    }
    const auto whole = static_cast<long long>(std::fabs(seconds));
    return (seconds < 0 ? QStringLiteral("-") : QString()) +
           QStringLiteral("%1:%2:%3")
               .arg(whole / 3600, 2, 10, QChar(u'0'))
               .arg(whole / 60 % 60, 2, 10, QChar(u'0'))
               .arg(whole % 60, 2, 10, QChar(u'0'));
}

}  // namespace

QString DateSerialText(double serial, int kind, bool date1904) {
    // beyond a hundred million days no calendar date exists; the check also keeps the day
    // count within a long long
    if (!std::isfinite(serial) || std::fabs(serial) > 1e8 || kind < 1 || kind > 4) {
        return FormatGeneralNumber(serial);
    }
    if (kind == 4) {
        return ElapsedText(serial);
    }
    if (kind == 3) {
        return ClockText(SecondsOfDay(serial));
    }
    const double whole = std::floor(serial);
    const double seconds = (serial - whole) * kSecondsPerDay;
    auto day = static_cast<long long>(whole);
    QString clock;
    if (kind == 1) {
        if (std::round(seconds * 1000) >= kSecondsPerDay * 1000) {
            ++day;
        }
    } else if (std::round(seconds) >= kSecondsPerDay) {
        ++day;
        clock = ClockText(0);
    } else {
        clock = ClockText(static_cast<long long>(RoundTo(seconds, 5)));
    }
    const QDate date = (date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(day);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        return FormatGeneralNumber(serial);
    }
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    return kind == 1 ? text : text + u' ' + clock;
}

}  // namespace Xlsx
