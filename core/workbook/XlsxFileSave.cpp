#include "core/workbook/XlsxFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zip.h>
#include <pugixml.hpp>

#include <QFile>
#include <QStringList>

#include "core/base/FileWrites.h"
#include "core/workbook/PartText.h"
#include "core/workbook/TempFileInFolder.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFileParts.h"
#include "core/workbook/ZipEntry.h"
#include "core/workbook/ZipWriter.h"

namespace Xlsx {

using namespace Detail;

namespace {

// The pieces in which a part is read when it is saved.
constexpr size_t kSavePiece = size_t{256} << 10;

// The time stamp of a part as the package stores it (zip_stat gives it as local time).
ZipStamp StampOf(const zip_stat_t& st) {
    ZipStamp stamp{0, (1 << 5) | 1};  // 1980-01-01, the first a zip package can tell
    std::tm local{};
    if ((st.valid & ZIP_STAT_MTIME) && localtime_r(&st.mtime, &local) && local.tm_year >= 80) {
        stamp.date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) |
                                                ((local.tm_mon + 1) << 5) | local.tm_mday);
        stamp.time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                                (local.tm_sec / 2));
    }
    return stamp;
}

// What the package lists of the entry at `index` into `*st`; empty, or why it cannot be told.
QString StatEntry(zip_t* zip, zip_uint64_t index, zip_stat_t* st) {
    zip_stat_init(st);
    if (zip_stat_index(zip, index, 0, st) != 0 || !(st->valid & ZIP_STAT_NAME)) {
        return QStringLiteral("无法读取第%1个部件").arg(index + 1);
    }
    return {};
}

// Hands the content of `part` (a PartReader, or its text as UTF-8 through a PartText) to `each` a
// piece at a time, until the end or until `each` says no more; the part's size and CRC are
// checked when it is read to its end.  Empty, or why it cannot be read.
template <typename Reader>
QString StreamPart(Reader& part, std::vector<char>* piece,
                   const std::function<bool(std::string_view)>& each) {
    for (;;) {
        const std::int64_t got = part.Read(piece->data(), piece->size());
        if (got < 0) {
            return part.Why();
        }
        if (got == 0 || !each(std::string_view(piece->data(), static_cast<size_t>(got)))) {
            return {};
        }
    }
}

// A tree written into the package's open entry as it is serialised, never held as text.
class EntryXmlWriter final : public pugi::xml_writer {
public:
    explicit EntryXmlWriter(ZipWriter& zip) : zip_(zip) {}
    void write(const void* data, size_t size) override {
        zip_.Write(std::string_view(static_cast<const char*>(data), size));
    }

private:
    ZipWriter& zip_;
};

// Reads the part at `index` of `zip`, named `name`, of `size` bytes as its entry claims, to its
// end as the readers read its XML (PartText), a `piece` at a time: empty, or why they refuse it.
QString ReadAsTheReadersDo(zip_t* zip, zip_uint64_t index, const QString& name, zip_uint64_t size,
                           std::vector<char>* piece) {
    PartReader part(zip, index, name, size);
    if (!part.IsOpen()) {
        return part.Why();
    }
    PartText text(part, size);
    return StreamPart(text, piece, [](std::string_view) { return true; });
}

// Drops the cached result of every formula cell of a sheet; true when there was one.
bool DropCachedResults(const pugi::xml_node& sheetData) {
    bool dropped = false;
    for (pugi::xml_node r = sheetData.first_child(); r; r = r.next_sibling()) {
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!Child(c, "f")) {
                continue;
            }
            while (pugi::xml_node v = Child(c, "v")) {
                c.remove_child(v);
                dropped = true;
            }
            if (c.attribute("t")) {
                c.remove_attribute("t");
                dropped = true;
            }
        }
    }
    return dropped;
}

std::string_view LocalPart(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads a cell held whole as text, from "<c" to its end: whether it holds a formula ("f") in
// `*formula`, and each span of what a formula's cached result is made of, its type attribute
// ("t", with the blanks before it) and its value elements ("v", whatever their prefix), to
// `span(start, end)`, in the order they stand.  False for a cell that is no well-formed element.
// `span` may change the text before the end of the span it is given: the reading goes on after
// it.
template <typename Span>
bool ReadCell(const std::string& text, bool* formula, Span&& span) {
    const size_t n = text.size();
    size_t i = 1;
    while (i < n && !IsXmlSpace(text[i]) && text[i] != '/' && text[i] != '>') {
        ++i;
    }
    for (;;) {
        const size_t blanks = i;
        while (i < n && IsXmlSpace(text[i])) {
            ++i;
        }
        if (i >= n) {
            return false;
        }
        if (text[i] == '/' || text[i] == '>') {
            break;
        }
        const size_t nameStart = i;
        while (i < n && !IsXmlSpace(text[i]) && text[i] != '=' && text[i] != '/' &&
               text[i] != '>') {
            ++i;
        }
        const std::string_view name(text.data() + nameStart, i - nameStart);
        while (i < n && IsXmlSpace(text[i])) {
            ++i;
        }
        if (i >= n || text[i] != '=') {
            return false;
        }
        ++i;
        while (i < n && IsXmlSpace(text[i])) {
            ++i;
        }
        if (i >= n || (text[i] != '"' && text[i] != '\'')) {
            return false;
        }
        const size_t close = text.find(text[i], i + 1);
        if (close == std::string::npos) {
            return false;
        }
        i = close + 1;
        if (name == "t") {
            span(blanks, i);
        }
    }
    if (text[i] == '/') {
        return false;  // no content, so no formula
    }
    ++i;
    // the elements of its content: comments, character data and instructions are passed over
    *formula = false;
    size_t valueStart = std::string::npos;
    int depth = 0;
    for (;;) {
        const size_t lt = text.find('<', i);
        if (lt == std::string::npos || lt + 1 >= n) {
            return false;
        }
        const std::string_view rest(text.data() + lt, n - lt);
        const auto skipTo = [&](std::string_view end) {
            const size_t e = text.find(end, lt + 2);
            i = e == std::string::npos ? n : e + end.size();
            return e != std::string::npos;
        };
        if (rest.substr(0, 4) == "<!--") {
            if (!skipTo("-->")) {
                return false;
            }
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            if (!skipTo("]]>")) {
                return false;
            }
        } else if (rest[1] == '?') {
            if (!skipTo("?>")) {
                return false;
            }
        } else if (rest[1] == '!') {
            if (!skipTo(">")) {
                return false;
            }
        } else if (rest[1] == '/') {
            const size_t gt = text.find('>', lt);
            if (gt == std::string::npos) {
                return false;
            }
            i = gt + 1;
            if (--depth < 0) {
                break;  // the cell's own end
            }
            if (depth == 0 && valueStart != std::string::npos) {
                span(valueStart, i);
                valueStart = std::string::npos;
            }
        } else {
            size_t j = lt + 1;
            while (j < n && !IsXmlSpace(text[j]) && text[j] != '/' && text[j] != '>') {
                ++j;
            }
            const std::string_view name =
                LocalPart(std::string_view(text.data() + lt + 1, j - lt - 1));
            char quote = 0;
            for (; j < n; ++j) {
                if (quote != 0) {
                    quote = text[j] == quote ? 0 : quote;
                } else if (text[j] == '"' || text[j] == '\'') {
                    quote = text[j];
                } else if (text[j] == '>') {
                    break;
                }
            }
            if (j >= n) {
                return false;
            }
            const bool empty = text[j - 1] == '/';
            if (depth == 0 && name == "f") {
                *formula = true;
            } else if (depth == 0 && name == "v") {
                if (empty) {
                    span(lt, j + 1);
                } else {
                    valueStart = lt;
                }
            }
            depth += empty ? 0 : 1;
            i = j + 1;
        }
    }
    return true;
}

// Drops the cached result of a formula cell held whole as text, from "<c" to its end, as
// DropCachedResults does on a tree: its value elements ("v", whatever their prefix) and its
// type attribute ("t") go when it holds a formula ("f"); everything else stays byte for byte.
// True when something was dropped.  A cell that is no well-formed element is left as it is.
// The cell is read twice and made shorter in place, so that it takes no memory beside its own
// whatever it holds (a formula among millions of empty values).
bool DropCachedResultOfCell(std::string* cell) {
    bool formula = false;
    bool cached = false;
    if (!ReadCell(*cell, &formula, [&cached](size_t, size_t) { cached = true; }) || !formula ||
        !cached) {
        return false;
    }
    std::string& text = *cell;
    size_t to = 0;    // the end of what is kept so far
    size_t from = 0;  // where what is kept goes on
    (void)ReadCell(text, &formula, [&](size_t start, size_t end) {
        std::memmove(text.data() + to, text.data() + from, start - from);
        to += start - from;
        from = end;
    });
    std::memmove(text.data() + to, text.data() + from, text.size() - from);
    text.resize(to + text.size() - from);
    return true;
}

// Drops the cached results of the formula cells of a worksheet's XML as it streams through, as
// DropCachedResults does on the sheet's tree: a spreadsheet program then has to compute them.
// The cells of the worksheet's <sheetData> are held a cell at a time (each at most `mostCell`
// bytes) and handed on without the result of a formula (DropCachedResultOfCell); everything
// else is handed on as it comes, byte for byte.  No tree is built, so a sheet of any size
// passes through the memory of its largest cell.
class CachedResultFilter {
public:
    using Sink = std::function<bool(std::string_view)>;
    CachedResultFilter(Sink sink, std::uint64_t mostCell)
        : sink_(std::move(sink)), mostCell_(mostCell) {}

    // False when the sink fails or a cell takes more than it may (CellTooLarge).
    bool Feed(const char* data, size_t size) {
        size_t run = 0;  // where the text handed on as it is begins
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (holding_) {
                cell_.push_back(c);
                if (cell_.size() > mostCell_) {
                    tooLarge_ = true;
                    return false;
                }
            }
            switch (mode_) {
                case Mode::Text:
                    if (c == '<') {
                        mode_ = Mode::Open;
                        if (inSheetData_ && depth_ == kCellDepth) {
                            // a cell begins here, unless this is a row's end or a comment
                            if (!Hand(data + run, i - run)) {
                                return false;
                            }
                            cell_.assign(1, '<');
                            holding_ = true;
                            maybeCell_ = true;
                        }
                    }
                    break;
                case Mode::Open:
                    mode_ = c == '/'   ? Mode::End
                            : c == '?' ? Mode::Instruction
                            : c == '!' ? Mode::Bang
                                       : Mode::Start;
                    if (mode_ == Mode::Start) {
                        level_ = depth_;
                        name_.assign(1, c);
                        nameDone_ = false;
                        lastMark_ = c;
                    }
                    bang_.clear();
                    if (maybeCell_) {
                        maybeCell_ = false;
                        if (mode_ != Mode::Start) {
                            holding_ = false;
                            if (!Hand(cell_.data(), cell_.size())) {
                                return false;
                            }
                            run = i + 1;
                        }
                    }
                    break;
                case Mode::Start:
                    if (quote_ != 0) {
                        quote_ = c == quote_ ? 0 : quote_;
                        break;
                    }
                    if (c == '"' || c == '\'') {
                        quote_ = c;
                        nameDone_ = true;
                    } else if (c == '>') {
                        mode_ = Mode::Text;
                        if (StartTagEnds(lastMark_ == '/')) {
                            if (!EndCell()) {
                                return false;
                            }
                            run = i + 1;
                        }
                        break;
                    } else if (!nameDone_) {
                        if (IsXmlSpace(c) || c == '/') {
                            nameDone_ = true;
                        } else if (name_.size() < 64) {
                            name_.push_back(c);
                        }
                    }
                    if (!IsXmlSpace(c)) {
                        lastMark_ = c;
                    }
                    break;
                case Mode::End:
                    if (c == '>') {
                        mode_ = Mode::Text;
                        depth_ = depth_ > 0 ? depth_ - 1 : 0;
                        if (inSheetData_ && depth_ == kSheetDataDepth - 1) {
                            inSheetData_ = false;
                        }
                        if (holding_ && depth_ == kCellDepth) {
                            if (!EndCell()) {
                                return false;
                            }
                            run = i + 1;
                        }
                    }
                    break;
                case Mode::Instruction:
                    if (c == '>' && last_ == '?') {
                        mode_ = Mode::Text;
                    }
                    break;
                case Mode::Bang:
                    bang_.push_back(c);
                    if (bang_ == "--") {
                        mode_ = Mode::Comment;
                        last_ = lastButOne_ = 0;
                        continue;
                    }
                    if (bang_ == "[CDATA[") {
                        mode_ = Mode::CData;
                        last_ = lastButOne_ = 0;
                        continue;
                    }
                    if (std::string_view("--").substr(0, bang_.size()) != bang_ &&
                        std::string_view("[CDATA[").substr(0, bang_.size()) != bang_) {
                        mode_ = c == '>' ? Mode::Text : Mode::Declaration;
                        brackets_ = c == '[' ? 1 : 0;
                    }
                    break;
                case Mode::Comment:
                    if (c == '>' && last_ == '-' && lastButOne_ == '-') {
                        mode_ = Mode::Text;
                    }
                    break;
                case Mode::CData:
                    if (c == '>' && last_ == ']' && lastButOne_ == ']') {
                        mode_ = Mode::Text;
                    }
                    break;
                case Mode::Declaration:
                    if (quote_ != 0) {
                        quote_ = c == quote_ ? 0 : quote_;
                    } else if (c == '"' || c == '\'') {
                        quote_ = c;
                    } else if (c == '[') {
                        ++brackets_;
                    } else if (c == ']' && brackets_ > 0) {
                        --brackets_;
                    } else if (c == '>' && brackets_ == 0) {
                        mode_ = Mode::Text;
                    }
                    break;
            }
            lastButOne_ = last_;
            last_ = c;
        }
        return holding_ || Hand(data + run, size - run);
    }

    // Hands on a cell that never ended as it is.
    bool Finish() {
        if (!holding_) {
            return true;
        }
        holding_ = false;
        return Hand(cell_.data(), cell_.size());
    }

    bool Dropped() const { return dropped_; }
    bool CellTooLarge() const { return tooLarge_; }

private:
    enum class Mode { Text, Open, Start, End, Instruction, Bang, Comment, CData, Declaration };
    // the worksheet's root holds <sheetData>, whose rows hold the cells
    static constexpr int kSheetDataDepth = 2;
    static constexpr int kCellDepth = 3;

    bool Hand(const char* data, size_t size) {
        return size == 0 || sink_(std::string_view(data, size));
    }

    // A start tag has ended; true when it ends a cell that is held.
    bool StartTagEnds(bool empty) {
        const std::string_view local = LocalPart(name_);
        if (level_ == 0) {
            worksheet_ = local == "worksheet";
        } else if (level_ == 1 && worksheet_ && !sheetDataSeen_ && local == "sheetData") {
            sheetDataSeen_ = true;  // the first, as DropCachedResults takes it
            inSheetData_ = !empty;
        }
        if (!empty) {
            ++depth_;
        }
        return holding_ && empty && level_ == kCellDepth;
    }

    bool EndCell() {
        holding_ = false;
        dropped_ = DropCachedResultOfCell(&cell_) || dropped_;
        return Hand(cell_.data(), cell_.size());
    }

    Sink sink_;
    std::uint64_t mostCell_;
    Mode mode_ = Mode::Text;
    int depth_ = 0;  // the elements open
    int level_ = 0;  // the depth at which the start tag being read opens
    std::string name_;
    bool nameDone_ = false;
    char lastMark_ = 0;  // the last character of the start tag that is no blank
    char quote_ = 0;
    std::string bang_;
    int brackets_ = 0;
    char last_ = 0;
    char lastButOne_ = 0;
    bool worksheet_ = false;
    bool sheetDataSeen_ = false;
    bool inSheetData_ = false;
    bool holding_ = false;
    bool maybeCell_ = false;
    std::string cell_;
    bool dropped_ = false;
    bool tooLarge_ = false;
};

}  // namespace

bool XlsxFile::Save(QString* error) {
    return SaveAs(path_, error);
}

bool XlsxFile::SaveAs(const QString& path, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (!pkg_) {
        return fail(QStringLiteral("没有打开的工作簿"));
    }
    // The parts written anew from their trees, and the sheets not read whose cached formula
    // results are dropped as they are copied.  A formula may read what was written elsewhere
    // (another sheet, a defined name): a spreadsheet program that does not recalculate on load
    // would show its old result, so the result goes and the program has to compute it.  A sheet
    // without cached formula results stays as it is, byte for byte.
    std::map<QString, const pugi::xml_document*> trees;
    std::set<QString> recalculated;
    for (const auto& sheet : pkg_->sheets) {
        if (pkg_->forceRecalc && sheet->loaded && DropCachedResults(sheet->sheetData)) {
            sheet->modified = true;  // a later save writes it again
        }
        if (sheet->modified) {
            trees[sheet->part] = &sheet->doc;
        } else if (pkg_->forceRecalc && !sheet->loaded) {
            recalculated.insert(sheet->part);
        }
    }
    if (pkg_->workbookModified) {
        trees[pkg_->workbookPart] = &pkg_->workbook;
    }
    if (pkg_->workbookRelsModified) {
        trees[RelsPartOf(pkg_->workbookPart)] = &pkg_->workbookRels;
    }
    if (pkg_->contentTypesModified) {
        trees[QStringLiteral("[Content_Types].xml")] = &pkg_->contentTypes;
    }
    if (pkg_->stylesModified) {
        trees[pkg_->stylesPart] = &pkg_->stylesDoc;
    }
    // A part copied is checked as it is copied, and a save with a damaged part fails, naming it
    // (and its sheet) and why.
    std::map<QString, QString> sheetOfPart;
    for (const auto& sheet : pkg_->sheets) {
        sheetOfPart[sheet->part] = sheet->name;
    }
    const auto named = [&sheetOfPart](const QString& part, const QString& reason) {
        const auto sheet = sheetOfPart.find(part);
        return sheet == sheetOfPart.end()
                   ? reason
                   : WorkbookError::SheetUnreadable({}, sheet->second, reason).Detail();
    };
    zip_t* in = pkg_->zip.get();
    const zip_int64_t count = zip_get_num_entries(in, 0);
    // every part the save unpacks, to copy or to check it, within what a reader may unpack: a
    // part claiming gigabytes (deflated data may unpack to 1,032 times its size) is refused
    // before it is unpacked
    QStringList unpacked;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(in, static_cast<zip_uint64_t>(i), 0));
        if (!pkg_->removedParts.count(name) && !trees.count(name)) {
            unpacked << name;
        }
    }
    // The parts of XML the readers read (sheets, shared strings, styles) that were not read whole
    // here, or were refused: a save copies one only once it is known they can read it (the
    // workbook part, its relationships and the content types were read on opening).
    std::set<QString> readThrough;
    for (const auto& sheet : pkg_->sheets) {
        if ((!sheet->loaded || !sheet->refusal.isEmpty()) && !recalculated.count(sheet->part)) {
            readThrough.insert(sheet->part);
        }
    }
    if (!pkg_->stringsPart.isEmpty() && (!pkg_->stringsLoaded || !pkg_->stringsFailure.isEmpty())) {
        readThrough.insert(pkg_->stringsPart);
    }
    if (!pkg_->stylesPart.isEmpty() && (!pkg_->stylesLoaded || !pkg_->stylesFailure.isEmpty())) {
        readThrough.insert(pkg_->stylesPart);
    }
    const QString tooLarge = ClaimsTooLarge(in, unpacked);
    if (!tooLarge.isEmpty()) {
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, tooLarge));
    }
    std::vector<char> piece(kSavePiece);
    if (trees.empty() && recalculated.empty() && pkg_->removedParts.empty()) {
        // nothing changed: the file is written as it was read, once each of its parts is known
        // to be sound
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            const auto index = static_cast<zip_uint64_t>(i);
            QString unread = StatEntry(in, index, &st);
            const QString name = QString::fromUtf8(st.name);
            if (unread.isEmpty() && readThrough.count(name)) {
                unread = ReadAsTheReadersDo(in, index, name, st.size, &piece);
            } else if (unread.isEmpty()) {
                PartReader part(in, index, name, st.size);
                unread = StreamPart(part, &piece, [](std::string_view) { return true; });
            }
            if (!unread.isEmpty()) {
                return fail(QStringLiteral("无法写入工作簿“%1”：%2")
                                .arg(path, named(QString::fromUtf8(st.name), unread)));
            }
        }
        return WriteFile(path, pkg_->bytes, error);
    }

    // The new package is written straight into the temporary file a part at a time, the parts
    // not rewritten copied as the original stores them: what it takes beside the workbook is a
    // part's pieces, never a part's text or the package.
    TempFileInFolder temp(path);
    if (!temp.Create(error)) {
        return false;
    }
    ZipWriter zip;
    if (!zip.Open(temp.Path(), error)) {
        return false;
    }
    // never a package the readers refuse
    zip.LimitEntries(kMaxPackageEntries);
    QString why;
    for (zip_int64_t i = 0; i < count && why.isEmpty() && zip.Ok(); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        why = StatEntry(in, index, &st);
        if (!why.isEmpty()) {
            break;
        }
        const QString name = QString::fromUtf8(st.name);
        if (pkg_->removedParts.count(name)) {
            continue;
        }
        // a rewritten part keeps the time stamp of the part it replaces, so saving the same
        // content twice gives the same file whatever the clock says
        const ZipStamp stamp = StampOf(st);
        const QByteArray entry = name.toUtf8();
        if (const auto tree = trees.find(name); tree != trees.end()) {
            EntryXmlWriter writer(zip);
            if (zip.BeginEntry(entry, stamp)) {
                tree->second->save(writer, "", pugi::format_raw, pugi::encoding_utf8);
                zip.EndEntry();
            }
            continue;
        }
        if (readThrough.count(name)) {
            const QString refused = ReadAsTheReadersDo(in, index, name, st.size, &piece);
            if (!refused.isEmpty()) {
                why = named(name, refused);
                break;
            }
        }
        // copied as stored, and unpacked beside to be checked
        PartReader stored(in, index, name, st.size, PartReader::As::Stored);
        if (recalculated.count(name)) {
            // read once, through the reader that copies it, to see whether it holds a cached
            // result (up to the first), then copied without them, or as it is stored (its
            // content, read to its end, then checked once)
            // a cell held while it passes takes from what the workbook may take, twice over
            // (its text grows by doubling, and the cell without its result is a copy); one as
            // a spreadsheet program writes it (at most 32,767 characters) always fits the room
            // kept for reading
            const std::uint64_t mostCell = std::max(pkg_->treeBudget / 2, kReadingReserve / 4);
            // the sheet's text as UTF-8 (PartText): one in UTF-16 or a GB encoding is written
            // without its cached results as UTF-8, its declaration saying so
            const auto drop = [&](PartReader& part, const CachedResultFilter::Sink& sink,
                                  bool untilDropped, bool* dropped) {
                CachedResultFilter filter(sink, mostCell);
                PartText text(part, st.size);
                const QString unread = StreamPart(text, &piece, [&](std::string_view d) {
                    return filter.Feed(d.data(), d.size()) && !(untilDropped && filter.Dropped());
                });
                if (filter.CellTooLarge()) {
                    why = named(name, QStringLiteral("工作簿过大：一个单元格超出可用的 %1 MB")
                                          .arg(Megabytes(mostCell)));
                } else if (!unread.isEmpty()) {
                    why = named(name, unread);
                } else if (!filter.Finish()) {
                    why = zip.Failure();
                }
                *dropped = filter.Dropped();
                return why.isEmpty();
            };
            bool dropped = false;
            if (!drop(
                    stored, [](std::string_view) { return true; }, true, &dropped)) {
                break;
            }
            if (dropped) {
                PartReader again(in, index, name, st.size);
                if (zip.BeginEntry(entry, stamp) &&
                    drop(
                        again, [&zip](std::string_view d) { return zip.Write(d); }, false,
                        &dropped)) {
                    zip.EndEntry();
                }
                continue;
            }
        }
        if (!stored.IsOpen()) {
            why = named(name, stored.Why());
            break;
        }
        StoredPart part;
        part.method = static_cast<std::uint16_t>(st.comp_method);
        part.crc = st.crc;
        part.packed = st.comp_size;
        part.size = st.size;
        part.stamp = stamp;
        part.read = [&stored](char* buffer, size_t capacity) {
            return stored.ReadStored(buffer, capacity);
        };
        part.why = [&] { return named(name, stored.Why()); };
        zip.CopyEntry(entry, part);
    }
    if (why.isEmpty()) {
        (void)zip.Close(&why);
    }
    if (!why.isEmpty() || !zip.Ok()) {
        zip.Abandon();
        return fail(QStringLiteral("无法写入工作簿“%1”：%2")
                        .arg(path, why.isEmpty() ? zip.Failure() : why));
    }
    if (!temp.Commit(error)) {
        return false;
    }
    path_ = path;
    return true;
}

bool XlsxFile::WriteFile(const QString& path, const QByteArray& result, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    TempFileInFolder temp(path);
    if (!temp.Create(error)) {
        return false;
    }
    QFile file(temp.Path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, file.errorString()));
    }
    const int failed = WriteAll(file.handle(), result);
    file.close();
    if (failed != 0) {
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, WriteFailure(failed)));
    }
    if (!temp.Commit(error)) {
        return false;
    }
    path_ = path;
    return true;
}

}  // namespace Xlsx
