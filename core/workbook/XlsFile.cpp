// The legacy .xls reader (WorkbookReader.h): a compound file holding a BIFF5 or BIFF8 workbook
// stream.  Nothing the file says is trusted: every sector number, chain, stream size, record
// length, string length and cell position is checked before it is used, and a file that fails
// a check is refused as damaged rather than read in part.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include <QByteArray>
#include <QFile>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/CodePageText.h"
#include "core/workbook/CompoundFile.h"
#include "core/workbook/WorkbookLimits.h"
#include "core/workbook/WorkbookReader.h"

namespace Xlsx {

namespace {

using Biff::U16;
using Biff::U32;

double F64(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 8 > b.size()) {
        return 0;
    }
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | static_cast<unsigned char>(b.at(at + i));
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// ---- records of the workbook stream

struct Record {
    int type = 0;
    QByteArray data;
};

class RecordReader {
public:
    explicit RecordReader(const QByteArray& stream) : stream_(stream) {}

    void Seek(qsizetype at) { at_ = at; }
    qsizetype At() const { return at_; }
    bool AtEnd() const { return at_ >= stream_.size(); }
    // The next record; false at the end of the stream or when the record runs past it
    // (Damaged then tells which).
    bool Next(Record* r) {
        if (at_ < 0 || at_ + 4 > stream_.size()) {
            damaged_ = at_ < stream_.size();
            return false;
        }
        const int length = U16(stream_, at_ + 2);
        if (at_ + 4 + length > stream_.size()) {
            damaged_ = true;
            return false;
        }
        r->type = U16(stream_, at_);
        r->data = stream_.mid(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    bool Damaged() const { return damaged_; }
    // The CONTINUE records that follow, taken: the stream's bytes they take, their headers
    // included, which Pieces walks a record at a time (a table of shared strings goes on over as
    // many records as it needs).  Nothing is kept of them but where they lie: a file may hold
    // millions of them, empty.
    QByteArrayView TakeContinues() {
        const qsizetype from = at_;
        while (at_ + 4 <= stream_.size() && U16(stream_, at_) == 0x003C) {
            const int length = U16(stream_, at_ + 2);
            if (at_ + 4 + length > stream_.size()) {
                break;  // Next reports it
            }
            at_ += 4 + length;
        }
        return QByteArrayView(stream_).sliced(from, at_ - from);
    }

private:
    const QByteArray& stream_;
    qsizetype at_ = 0;
    bool damaged_ = false;
};

// The data of a record and of the CONTINUE records after it, read as one: numbers cross from
// one record into the next, and the characters of a text go on after a new option byte.
class Pieces {
public:
    // `first`: the record's data, read from `at`; `continues`: the CONTINUE records after it,
    // as RecordReader::TakeContinues gives them.
    Pieces(QByteArrayView first, QByteArrayView continues, qsizetype at)
        : current_(first), continues_(continues), at_(at) {}

    bool Byte(std::uint8_t* v) {
        if (!Ready()) {
            return false;
        }
        *v = static_cast<std::uint8_t>(current_.at(at_++));
        return true;
    }
    bool U16(std::uint16_t* v) {
        std::uint8_t a = 0, b = 0;
        if (!Byte(&a) || !Byte(&b)) {
            return false;
        }
        *v = static_cast<std::uint16_t>(a | (b << 8));
        return true;
    }
    bool U32(std::uint32_t* v) {
        std::uint16_t a = 0, b = 0;
        if (!U16(&a) || !U16(&b)) {
            return false;
        }
        *v = static_cast<std::uint32_t>(a) | (static_cast<std::uint32_t>(b) << 16);
        return true;
    }
    bool Skip(std::uint64_t n) {
        while (n > 0) {
            if (!Ready()) {
                return false;
            }
            const auto here = static_cast<std::uint64_t>(current_.size() - at_);
            const std::uint64_t step = std::min(n, here);
            at_ += static_cast<qsizetype>(step);
            n -= step;
        }
        return true;
    }
    // `count` characters, one or two bytes each as `flags` says; where a record ends among
    // them the next begins with a new option byte.
    bool Chars(int count, std::uint8_t flags, QString* out) {
        out->reserve(out->size() + std::min(count, 8224));
        bool wide = flags & 0x01;
        for (int i = 0; i < count; ++i) {
            if (at_ >= current_.size()) {
                if (!NextPiece()) {
                    return false;
                }
                std::uint8_t again = 0;
                if (!Byte(&again)) {
                    return false;
                }
                wide = again & 0x01;
            }
            if (wide) {
                std::uint16_t c = 0;
                if (!U16(&c)) {
                    return false;
                }
                *out += QChar(static_cast<char16_t>(c));
            } else {
                std::uint8_t c = 0;
                if (!Byte(&c)) {
                    return false;
                }
                *out += QChar(static_cast<char16_t>(c));
            }
        }
        return true;
    }
    bool AtEnd() {
        while (at_ >= current_.size() && NextPiece()) {
        }
        return at_ >= current_.size();
    }

private:
    // Moves over ended records to a byte; false at the end of the data.
    bool Ready() { return !AtEnd(); }
    // Moves to the data of the next CONTINUE record; false when there is none.  Each was
    // checked against the stream when it was taken.
    bool NextPiece() {
        if (next_ + 4 > continues_.size()) {
            return false;
        }
        const qsizetype length = Biff::U16(continues_, next_ + 2);
        current_ = continues_.sliced(next_ + 4, length);
        next_ += 4 + length;
        at_ = 0;
        return true;
    }

    QByteArrayView current_;
    QByteArrayView continues_;
    qsizetype next_ = 0;  // where the next CONTINUE record begins in `continues_`
    qsizetype at_ = 0;
};

// A BIFF8 text: its length (two bytes, or one with `shortLength`), its option byte, the counts
// of its rich-text runs and phonetic block, the characters, then the runs and block, skipped.
bool Biff8Text(Pieces& in, bool shortLength, QString* out) {
    std::uint16_t count = 0;
    if (shortLength) {
        std::uint8_t n = 0;
        if (!in.Byte(&n)) {
            return false;
        }
        count = n;
    } else if (!in.U16(&count)) {
        return false;
    }
    std::uint8_t flags = 0;
    if (!in.Byte(&flags)) {
        return false;
    }
    std::uint16_t runs = 0;
    std::uint32_t phonetic = 0;
    if (((flags & 0x08) && !in.U16(&runs)) || ((flags & 0x04) && !in.U32(&phonetic))) {
        return false;
    }
    return in.Chars(count, flags, out) && in.Skip(std::uint64_t{runs} * 4) && in.Skip(phonetic);
}

// Why a workbook's code page is not read.
QString CodePageNotRead(int codePage) {
    return QStringLiteral("工作簿的文字编码（代码页 %1）无法读取").arg(codePage);
}
// Why a text is not read: its bytes are not of the workbook's code page.  `what` names the text
// (a sheet's name), or is empty for a cell's, which the refusal names before it.
QString NotOfCodePage(const QString& what, int codePage) {
    return QStringLiteral("%1的文字不是工作簿所用代码页 %2 的编码").arg(what).arg(codePage);
}

enum class Biff5Read { Read, TooShort, NotOfCodePage };

// A BIFF5 text of `count` bytes at `at` of `data`, in the workbook's code page.
Biff5Read Biff5Text(const QByteArray& data, qsizetype at, int count, CodePageText& codePage,
                    QString* out) {
    if (at + count > data.size()) {
        return Biff5Read::TooShort;
    }
    return codePage.Decode(QByteArrayView(data).sliced(at, count), out) ? Biff5Read::Read
                                                                        : Biff5Read::NotOfCodePage;
}

// The number of an RK value: a 30-bit integer or the high 30 bits of a double, divided by 100
// when its lowest bit says so.
double RkNumber(std::uint32_t rk) {
    double value = 0;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

class WorkbookStream {
public:
    // The sheets' stores into `*sheets`, and the store of each sheet into `*storeOf`.
    WorkbookStream(const QByteArray& stream, std::vector<StoredSheet>* sheets,
                   std::vector<std::uint32_t>* storeOf, TextStore* shared)
        : stream_(stream), sheets_(sheets), storeOf_(storeOf), shared_(shared) {}

    QStringList names;
    bool date1904 = false;
    bool protectedByPassword = false;
    bool notWorkbook = false;
    QString damage;         // why the stream cannot be read
    int damagedSheet = -1;  // the sheet `damage` lies in, when it lies in one
    QString damagedCell;    // the cell of that sheet `damage` concerns, when it concerns one
    bool tooLarge = false;
    // beyond the budget: in the sheet damagedSheet when it is one, else in the part
    // `beyondPart` ("共享字符串", "样式") when it is one, else in the list of sheets
    bool beyondBudget = false;
    QString beyondPart;
    QString refusal;  // why the workbook is not read, when it is neither damaged nor too large

    bool Read() {
        RecordReader in(stream_);
        Record r;
        if (!in.Next(&r) || r.type != 0x0809 || r.data.size() < 4 || U16(r.data, 2) != 0x0005) {
            notWorkbook = true;
            return false;
        }
        const int version = U16(r.data, 0);
        biff8_ = version == 0x0600;
        if (!biff8_ && version != 0x0500) {
            notWorkbook = true;
            return false;
        }
        std::vector<SheetStart> sheetStarts;
        for (;;) {
            if (!in.Next(&r)) {
                return Damage(QStringLiteral("工作簿的记录不完整"));
            }
            if (r.type == 0x000A) {
                break;
            }
            switch (r.type) {
                case 0x002F:  // FILEPASS
                    protectedByPassword = true;
                    return false;
                case 0x0042:  // CODEPAGE: the code page of a BIFF5 workbook's texts
                    if (!biff8_ && !codePage_.Choose(U16(r.data, 0))) {
                        refusal = CodePageNotRead(U16(r.data, 0));
                        return false;
                    }
                    break;
                case 0x0022:  // DATEMODE
                    date1904 = U16(r.data, 0) == 1;
                    break;
                case 0x00E0:  // XF
                    if (r.data.size() < 4) {
                        return Damage(QStringLiteral("单元格格式记录过短"));
                    }
                    if (xfFormats_.size() < kMaxFormats) {
                        if (!budget_.Take(sizeof(std::uint16_t))) {
                            return BeyondBudget(QStringLiteral("样式"));
                        }
                        xfFormats_.push_back(U16(r.data, 2));
                    }
                    break;
                case 0x041E: {  // FORMAT
                    const QByteArrayView more = in.TakeContinues();
                    QString code;
                    const int id = U16(r.data, 0);
                    bool ok = false;
                    if (biff8_) {
                        Pieces p(r.data, more, 2);
                        ok = Biff8Text(p, false, &code);
                    } else if (r.data.size() >= 3) {
                        const Biff5Read read = Biff5Text(
                            r.data, 3, static_cast<unsigned char>(r.data.at(2)), codePage_, &code);
                        if (read == Biff5Read::NotOfCodePage) {
                            return Damage(
                                NotOfCodePage(QStringLiteral("数字格式"), codePage_.CodePage()));
                        }
                        ok = read == Biff5Read::Read;
                    }
                    if (!ok) {
                        return Damage(QStringLiteral("数字格式记录已损坏"));
                    }
                    // of a format only what it shows is kept, never its text
                    if (formatKinds_.empty()) {
                        if (!budget_.Take(kFormatNumbers)) {
                            return BeyondBudget(QStringLiteral("样式"));
                        }
                        formatKinds_.resize(kFormatNumbers);
                    }
                    formatKinds_[static_cast<size_t>(id)] =
                        static_cast<std::uint8_t>(DateFormatKind(-1, code) + 1);
                    break;
                }
                case 0x0085: {  // BOUNDSHEET
                    if (r.data.size() < 8) {
                        return Damage(QStringLiteral("工作表记录过短"));
                    }
                    QString name;
                    const int n = static_cast<unsigned char>(r.data.at(6));
                    bool ok = false;
                    if (biff8_) {
                        Pieces p(r.data, {}, 6);
                        ok = Biff8Text(p, true, &name);
                    } else {
                        const Biff5Read read = Biff5Text(r.data, 7, n, codePage_, &name);
                        if (read == Biff5Read::NotOfCodePage) {
                            return Damage(
                                NotOfCodePage(QStringLiteral("工作表名称"), codePage_.CodePage()));
                        }
                        ok = read == Biff5Read::Read;
                    }
                    if (!ok) {
                        return Damage(QStringLiteral("工作表名称已损坏"));
                    }
                    if (!TakeSheet(name.size(), budget_)) {
                        return BeyondBudget(QString());
                    }
                    names << name;
                    sheetStarts.push_back({U32(r.data, 0), r.data.at(5) == 0});
                    break;
                }
                case 0x00FC:  // SST
                    if (!biff8_) {
                        break;
                    }
                    if (!ReadSharedStrings(r.data, in.TakeContinues())) {
                        return false;
                    }
                    break;
                default:
                    break;
            }
        }
        if (names.isEmpty()) {
            notWorkbook = true;
            return false;
        }
        return ReadSheets(sheetStarts, in.At());
    }

private:
    static constexpr size_t kMaxFormats = 1000000;
    // a number format's number is 16 bits
    static constexpr size_t kFormatNumbers = 65536;

    // Where a sheet begins, as its BOUNDSHEET record says, and whether it is a worksheet (a
    // chart or macro sheet holds no cells: it reads as an empty sheet).
    struct SheetStart {
        std::uint32_t offset;
        bool worksheet;
    };

    // Reads the sheets, each from where it begins, the globals ending at `globalsEnd`.  Every
    // record of the stream is read once at most: worksheets that begin at one place share what
    // is read there (as a spreadsheet program shows them: alike), and a worksheet's records end
    // before the next sheet begins, so that no record belongs to two sheets; a sheet beginning
    // within the globals or within another sheet's records is refused as damaged.
    bool ReadSheets(const std::vector<SheetStart>& starts, qsizetype globalsEnd) {
        std::vector<size_t> order(starts.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // sheets of one place in the workbook's order, the first named for what is found there
        std::stable_sort(order.begin(), order.end(), [&starts](size_t a, size_t b) {
            return starts[a].offset < starts[b].offset;
        });
        // the worksheets of each place get a store of their own, the other sheets one between
        // them, before any is read, so that none moves while it is filled
        struct Place {
            size_t first;  // into `order`: the sheets beginning there, up to the next place
            size_t next;
            std::uint32_t store;
        };
        std::vector<Place> places;
        std::uint32_t stores = 0;
        std::uint32_t empty = 0;  // the store of every chart and macro sheet, once there is one
        bool hasEmpty = false;
        storeOf_->assign(starts.size(), 0);
        for (size_t k = 0; k < order.size();) {
            size_t next = k;
            bool worksheet = false;
            while (next < order.size() && starts[order[next]].offset == starts[order[k]].offset) {
                worksheet = worksheet || starts[order[next]].worksheet;
                ++next;
            }
            if (worksheet) {
                places.push_back({k, next, stores++});
            }
            for (size_t i = k; i < next; ++i) {
                const size_t s = order[i];
                if (starts[s].worksheet) {
                    (*storeOf_)[s] = places.back().store;
                    continue;
                }
                if (!hasEmpty) {
                    empty = stores++;
                    hasEmpty = true;
                }
                (*storeOf_)[s] = empty;
            }
            k = next;
        }
        sheets_->resize(stores);
        for (const Place& place : places) {
            // the first worksheet of the place is the one named
            size_t named = place.first;
            while (!starts[order[named]].worksheet) {
                ++named;
            }
            damagedSheet = static_cast<int>(order[named]);
            const std::uint32_t offset = starts[order[place.first]].offset;
            if (static_cast<qsizetype>(offset) < globalsEnd) {
                return Damage(QStringLiteral("工作表的起始位置无效"));
            }
            const bool last = place.next == order.size();
            const qsizetype end = last ? stream_.size() : starts[order[place.next]].offset;
            const QString after =
                last ? QString() : names.at(static_cast<qsizetype>(order[place.next]));
            StoredSheet& sheet = (*sheets_)[place.store];
            if (!ReadSheet(offset, last ? nullptr : &after, end, &sheet)) {
                return false;
            }
            if (!sheet.Finish(budget_)) {
                return BeyondBudget(QString());
            }
        }
        damagedSheet = -1;
        if (hasEmpty && !(*sheets_)[empty].Finish(budget_)) {
            return BeyondBudget(QString());
        }
        return true;
    }

    bool Damage(const QString& why) {
        damage = why;
        return false;
    }
    // Beyond the budget, in `part` when it is one (else in the sheet read or the list of
    // sheets): false.
    bool BeyondBudget(const QString& part) {
        beyondBudget = true;
        beyondPart = part;
        return false;
    }

    bool ReadSharedStrings(const QByteArray& data, QByteArrayView more) {
        Pieces p(data, more, 8);
        const std::uint32_t count = U32(data, 4);  // the unique strings it claims
        QString text;
        for (std::uint32_t i = 0; i < count && !p.AtEnd(); ++i) {
            if (shared_->Count() >= kMaxCells) {
                tooLarge = true;
                return false;
            }
            text.clear();
            if (!Biff8Text(p, false, &text)) {
                return Damage(QStringLiteral("共享字符串已损坏"));
            }
            std::uint32_t index = 0;
            if (!shared_->Add(text, budget_, &index)) {
                return BeyondBudget(QStringLiteral("共享字符串"));
            }
        }
        shared_->Squeeze();
        return true;
    }

    int DateKind(int xf) const {
        if (xf < 0 || xf >= static_cast<int>(xfFormats_.size())) {
            return 0;
        }
        const int id = xfFormats_[static_cast<size_t>(xf)];
        return !formatKinds_.empty() && formatKinds_[static_cast<size_t>(id)] != 0
                   ? formatKinds_[static_cast<size_t>(id)] - 1
                   : DateFormatKind(id, QString());
    }

    // Counts a cell in its sheet; false when it lies beyond the sheet or the workbook has too
    // many cells.
    bool Place(StoredSheet* sheet, int row, int col) {
        if (col >= kMaxCols) {
            return Damage(QStringLiteral("单元格的列号 %1 超出工作表范围").arg(col + 1));
        }
        if (++cells_ > kMaxCells) {
            tooLarge = true;
            return false;
        }
        sheet->Extend(row + 1, col + 1);
        return true;
    }

    bool AddNumber(StoredSheet* sheet, int row, int col, int xf, double value) {
        if (!Place(sheet, row, col)) {
            return false;
        }
        if (!std::isfinite(value)) {
            return true;
        }
        StoredCell cell{};
        cell.row = static_cast<std::uint32_t>(row + 1);
        cell.col = static_cast<std::uint16_t>(col + 1);
        cell.kind = NumberKind(DateKind(xf));
        cell.number = value;
        return Keep(sheet, cell);
    }

    bool AddText(StoredSheet* sheet, int row, int col, const QString& text) {
        if (!Place(sheet, row, col)) {
            return false;
        }
        StoredCell cell{};
        cell.row = static_cast<std::uint32_t>(row + 1);
        cell.col = static_cast<std::uint16_t>(col + 1);
        cell.kind = StoredKind::Text;
        return KeepText(sheet, text, cell);
    }

    // Keeps a cell, or a text cell with its text; false when the budget does not give them.
    bool Keep(StoredSheet* sheet, const StoredCell& cell) {
        return sheet->Add(cell, budget_) || BeyondBudget(QString());
    }
    bool KeepText(StoredSheet* sheet, const QString& text, StoredCell cell) {
        return (sheet->texts.Add(text, budget_, &cell.text) && sheet->Add(cell, budget_)) ||
               BeyondBudget(QString());
    }

    // A formula whose text result comes in the STRING record after it.
    struct PendingText {
        bool awaiting = false;
        int row = 0;
        int col = 0;
    };

    static StoredCell CellAt(int row, int col, StoredKind kind) {
        StoredCell cell{};
        cell.row = static_cast<std::uint32_t>(row + 1);
        cell.col = static_cast<std::uint16_t>(col + 1);
        cell.kind = kind;
        return cell;
    }

    bool TooShort() { return Damage(QStringLiteral("单元格记录过短")); }

    // Reads the worksheet beginning at `offset` into `*sheet`, its records ending (with its EOF)
    // by `end`, where the sheet `next` begins (at the end of the stream when `next` is null: a
    // last sheet without its EOF reads to there).
    bool ReadSheet(std::uint32_t offset, const QString* next, qsizetype end, StoredSheet* sheet) {
        RecordReader in(stream_);
        in.Seek(static_cast<qsizetype>(offset));
        Record r;
        if (offset >= static_cast<std::uint32_t>(stream_.size()) || !in.Next(&r) ||
            r.type != 0x0809) {
            return Damage(QStringLiteral("工作表的起始位置无效"));
        }
        int nested = 0;  // inside a chart embedded in the sheet
        PendingText pending;
        for (;;) {
            if (next && in.At() >= end) {
                return Damage(QStringLiteral("它的记录与工作表“%1”的记录重叠").arg(*next));
            }
            if (!in.Next(&r)) {
                if (in.Damaged()) {
                    return Damage(QStringLiteral("工作表的记录不完整"));
                }
                return true;  // the stream ended without the sheet's EOF
            }
            if (r.type == 0x0809) {
                ++nested;
                continue;
            }
            if (r.type == 0x000A) {
                if (nested == 0) {
                    return true;
                }
                --nested;
                continue;
            }
            if (nested == 0 && !CellRecord(in, r, sheet, &pending)) {
                return false;
            }
        }
    }

    // One record of the sheet's own cells; false when it is damaged or the workbook has too
    // many cells.
    bool CellRecord(RecordReader& in, const Record& r, StoredSheet* sheet, PendingText* pending) {
        const int row = U16(r.data, 0);
        const int col = U16(r.data, 2);
        const int xf = U16(r.data, 4);
        switch (r.type) {
            case 0x0203:  // NUMBER
                if (r.data.size() < 14) {
                    return TooShort();
                }
                return AddNumber(sheet, row, col, xf, F64(r.data, 6));
            case 0x027E:  // RK
                if (r.data.size() < 10) {
                    return TooShort();
                }
                return AddNumber(sheet, row, col, xf, RkNumber(U32(r.data, 6)));
            case 0x00BD: {  // MULRK: row, first column, (format, RK) each, last column
                if (r.data.size() < 12) {
                    return TooShort();
                }
                const int count = static_cast<int>((r.data.size() - 6) / 6);
                for (int i = 0; i < count; ++i) {
                    if (!AddNumber(sheet, row, col + i, U16(r.data, 4 + i * 6),
                                   RkNumber(U32(r.data, 6 + i * 6)))) {
                        return false;
                    }
                }
                return true;
            }
            case 0x00FD:  // LABELSST
                return SharedTextRecord(r, sheet, row, col);
            case 0x0204:  // LABEL
            case 0x00D6:  // RSTRING
                return TextRecord(r, sheet, row, col);
            case 0x0205:  // BOOLERR: a boolean or an error value
                if (r.data.size() < 8) {
                    return TooShort();
                }
                if (!Place(sheet, row, col)) {
                    return false;
                }
                return r.data.at(7) != 0 ||
                       Keep(sheet,
                            CellAt(row, col, r.data.at(6) ? StoredKind::True : StoredKind::False));
            case 0x0201:  // BLANK: a style alone
                if (r.data.size() < 6) {
                    return TooShort();
                }
                return Place(sheet, row, col);
            case 0x00BE: {  // MULBLANK: row, first column, a format each, last column
                if (r.data.size() < 8) {
                    return TooShort();
                }
                const int count = static_cast<int>((r.data.size() - 6) / 2);
                for (int i = 0; i < count; ++i) {
                    if (!Place(sheet, row, col + i)) {
                        return false;
                    }
                }
                return true;
            }
            case 0x0006:  // FORMULA: the result stored with it
                return FormulaRecord(r, sheet, row, col, xf, pending);
            case 0x0207:  // STRING: the text result of the formula before it
                return FormulaTextRecord(in, r, sheet, pending);
            default:
                return true;
        }
    }

    // LABELSST: a cell showing a shared string.
    bool SharedTextRecord(const Record& r, StoredSheet* sheet, int row, int col) {
        if (r.data.size() < 10) {
            return TooShort();
        }
        const std::uint32_t index = U32(r.data, 6);
        // the cell's place first: a cell beyond the sheet has no name to give
        if (!Place(sheet, row, col)) {
            return false;
        }
        if (index >= shared_->Count()) {
            damagedCell = CellRefText(row + 1, col + 1);
            return Damage(QStringLiteral("引用的共享字符串“%1”不存在").arg(index));
        }
        StoredCell cell = CellAt(row, col, StoredKind::Shared);
        cell.text = index;
        return Keep(sheet, cell);
    }

    // LABEL and RSTRING: a cell with its own text.
    bool TextRecord(const Record& r, StoredSheet* sheet, int row, int col) {
        QString text;
        bool ok = false;
        if (biff8_) {
            Pieces p(r.data, {}, 6);
            ok = r.data.size() >= 9 && Biff8Text(p, false, &text);
        } else if (r.data.size() >= 8) {
            const Biff5Read read = Biff5Text(r.data, 8, U16(r.data, 6), codePage_, &text);
            if (read == Biff5Read::NotOfCodePage) {
                return NotOfCodePageAt(row, col);
            }
            ok = read == Biff5Read::Read;
        }
        if (!ok) {
            return Damage(QStringLiteral("文字单元格已损坏"));
        }
        return AddText(sheet, row, col, text);
    }

    // A cell whose text is not of the workbook's code page: damage, naming the cell.
    bool NotOfCodePageAt(int row, int col) {
        damagedCell = CellRefText(row + 1, col + 1);
        return Damage(NotOfCodePage(QString(), codePage_.CodePage()));
    }

    // FORMULA: a number or boolean result is the cell's value; a text result follows in the
    // STRING record after it; an error or an empty text gives no value.
    bool FormulaRecord(const Record& r, StoredSheet* sheet, int row, int col, int xf,
                       PendingText* pending) {
        pending->awaiting = false;
        if (r.data.size() < 16) {
            return TooShort();
        }
        if (U16(r.data, 12) != 0xFFFF) {
            return AddNumber(sheet, row, col, xf, F64(r.data, 6));
        }
        if (!Place(sheet, row, col)) {
            return false;
        }
        const int type = static_cast<unsigned char>(r.data.at(6));
        if (type == 0) {
            *pending = PendingText{.awaiting = true, .row = row, .col = col};
        } else if (type == 1) {
            return Keep(sheet,
                        CellAt(row, col, r.data.at(8) ? StoredKind::True : StoredKind::False));
        }
        return true;
    }

    // STRING: the text result of the formula before it (ignored when no formula awaits one).
    bool FormulaTextRecord(RecordReader& in, const Record& r, StoredSheet* sheet,
                           PendingText* pending) {
        const QByteArrayView more = in.TakeContinues();
        if (!pending->awaiting) {
            return true;
        }
        pending->awaiting = false;
        QString text;
        bool ok = false;
        if (biff8_) {
            Pieces p(r.data, more, 0);
            ok = Biff8Text(p, false, &text);
        } else if (r.data.size() >= 2) {
            const Biff5Read read = Biff5Text(r.data, 2, U16(r.data, 0), codePage_, &text);
            if (read == Biff5Read::NotOfCodePage) {
                return NotOfCodePageAt(pending->row, pending->col);
            }
            ok = read == Biff5Read::Read;
        }
        if (!ok) {
            return Damage(QStringLiteral("公式的文字结果已损坏"));
        }
        // the cell was counted with its formula
        return KeepText(sheet, text, CellAt(pending->row, pending->col, StoredKind::Text));
    }

    const QByteArray& stream_;
    std::vector<StoredSheet>* sheets_;
    std::vector<std::uint32_t>* storeOf_;
    TextStore* shared_;
    bool biff8_ = true;
    CodePageText codePage_;  // of a BIFF5 workbook's texts
    ImportBudget budget_;
    std::vector<std::uint16_t> xfFormats_;  // the number format of each cell format
    // what each number format of the workbook shows (DateFormatKind), plus 1; 0 for a number
    // none has, and empty while there is none
    std::vector<std::uint8_t> formatKinds_;
    std::uint64_t cells_ = 0;
};

}  // namespace

bool XlsFile::Open(const QString& path, WorkbookError* error) {
    QFile file(path);
    return Open(file, error);
}

bool XlsFile::Open(QFile& file, WorkbookError* error) {
    const QString path = file.fileName();
    names_.clear();
    sheets_.clear();
    storeOf_.clear();
    shared_ = {};
    date1904_ = false;
    auto fail = [&](const WorkbookError& why) {
        if (error) {
            *error = why;
        }
        names_.clear();
        sheets_.clear();
        storeOf_.clear();
        shared_ = {};
        return false;
    };
    auto failWith = [&](const QString& reason) { return fail({path, {}, {}, reason}); };
    const WorkbookError notWorkbook = WorkbookError::NotWorkbook(path, false);
    auto damaged = [&](const QString& why) {
        return failWith(QStringLiteral("工作簿已损坏：") + why);
    };
    if (!file.isOpen()) {
        const WorkbookError unopened = OpenWorkbookFile(file);
        if (!unopened.IsEmpty()) {
            return fail(unopened);
        }
    }
    if (static_cast<std::uint64_t>(file.size()) > kMaxXlsFile) {
        return failWith(QStringLiteral("工作簿过大：文件超过 %1 MB").arg(kMaxXlsFile >> 20));
    }
    // the workbook stream; the file as read and its compound file are let go before the
    // stream is read, so that what is kept of it and the file are never held together
    QByteArray stream;
    {
        const QByteArray bytes = file.seek(0) ? file.readAll() : QByteArray();
        if (file.error() != QFileDevice::NoError) {
            return failWith(QStringLiteral("无法读取文件：%1").arg(file.errorString()));
        }
        CompoundFile compound;
        QString why;
        if (!compound.Open(bytes, &why)) {
            return why.isEmpty() ? fail(notWorkbook) : damaged(why);
        }
        if (!compound.Stream(QStringLiteral("Workbook"), &stream, &why) && why.isEmpty() &&
            !compound.Stream(QStringLiteral("Book"), &stream, &why) && why.isEmpty()) {
            return fail(notWorkbook);
        }
        if (!why.isEmpty()) {
            return damaged(why);
        }
    }
    WorkbookStream workbook(stream, &sheets_, &storeOf_, &shared_);
    if (!workbook.Read()) {
        if (workbook.protectedByPassword) {
            return failWith(QStringLiteral("工作簿设有密码，无法读取"));
        }
        if (!workbook.refusal.isEmpty()) {
            return failWith(workbook.refusal);
        }
        if (workbook.tooLarge) {
            return failWith(QStringLiteral("工作簿过大：单元格超过 %1 个").arg(kMaxCells));
        }
        if (workbook.beyondBudget) {
            return fail(WorkbookError::BeyondBudget(
                path, workbook.names.value(workbook.damagedSheet), workbook.beyondPart));
        }
        if (workbook.notWorkbook) {
            return fail(notWorkbook);
        }
        if (workbook.damagedSheet >= 0 && workbook.damagedSheet < workbook.names.size()) {
            const QString& sheet = workbook.names.at(workbook.damagedSheet);
            return fail(workbook.damagedCell.isEmpty()
                            ? WorkbookError::SheetDamaged(path, sheet, workbook.damage)
                            : WorkbookError{path, sheet, workbook.damagedCell, workbook.damage});
        }
        return damaged(workbook.damage);
    }
    names_ = workbook.names;
    date1904_ = workbook.date1904;
    return true;
}

CellRange XlsFile::UsedRange(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(storeOf_.size())) {
        return {};
    }
    return sheets_[storeOf_[static_cast<size_t>(sheet)]].used;
}

QString XlsFile::CellText(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= static_cast<int>(storeOf_.size())) {
        return {};
    }
    return sheets_[storeOf_[static_cast<size_t>(sheet)]].CellText(row, col, shared_, date1904_);
}

}  // namespace Xlsx
