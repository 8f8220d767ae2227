// The streaming path of NewWorkbook (see NewWorkbook.h): sheets written row by row as they are
// released into a zip package of our own (ZipWriter), with inline strings, and the workbook part
// and the styles written when the workbook is saved.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include <QFile>
#include <QHash>

#include "core/base/FileWrites.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/SheetOrder.h"
#include "core/workbook/SpooledHashSet.h"
#include "core/workbook/TempFileInFolder.h"
#include "core/workbook/XmlStream.h"
#include "core/workbook/ZipWriter.h"

namespace Xlsx {

namespace {

// Text flushed to the deflater in pieces of this size.
constexpr size_t kFlushBytes = 1 << 16;

// Works byte by byte on UTF-8 and appends to `out`, so callers can build a part in one string.
// Bytes of multi-byte characters fall through to the default case and are copied as they are. With
// `attribute` set a double quote is escaped too, since it would otherwise end the attribute value.
void AppendEscaped(std::string& out, const char* s, size_t n, bool attribute) {
    for (size_t i = 0; i < n; ++i) {
        const char ch = s[i];
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                if (attribute) {
                    out += "&quot;";
                } else {
                    out += ch;
                }
                break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' &&
                    ch != '\r') {
                    // a control character has no place in XML: written as the spreadsheet
                    // programs' escape _xHHHH_ (a cell's text has none left: EscapeCellText)
                    char buf[8];
                    // The buffer fits exactly: "_x000B_", for the control character 0x0B, is seven
                    // characters and the terminating zero is the eighth. The cast is harmless
                    // because only values below 0x20 get here, so `ch` is not negative.
                    std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned>(ch));
                    out += buf;
                } else if (static_cast<unsigned char>(ch) == 0xEF && i + 2 < n &&
                           static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                           static_cast<unsigned char>(s[i + 2]) >= 0xBE) {
                    // nor U+FFFE and U+FFFF
                    out += static_cast<unsigned char>(s[i + 2]) == 0xBE ? "_xFFFE_" : "_xFFFF_";
                    // U+FFFE and U+FFFF are the three UTF-8 bytes EF BF BE and EF BF BF. The loop
                    // adds one itself, so two more steps over the rest of the character; without
                    // them its last two bytes would be copied as broken UTF-8.
                    i += 2;
                } else {
                    out += ch;
                }
        }
    }
}

void AppendEscaped(std::string& out, const QString& s, bool attribute) {
    const QByteArray u = s.toUtf8();
    AppendEscaped(out, u.constData(), static_cast<size_t>(u.size()), attribute);
}

// std::to_chars writes no terminating zero, so the end comes from `r.ptr`. The longest long long,
// with its sign, takes 20 characters and fits the buffer.
void AppendInt(std::string& out, long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// std::to_chars gives the shortest text that reads back as the same double and uses a point
// whatever the locale, as XML needs: 0.1 becomes "0.1". An infinity or NaN would come out as a
// word, so cell values are checked with std::isfinite before they get here.
void AppendDouble(std::string& out, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Column letters count from 1 and have no zero digit, hence the `col - 1` in both steps. Column 28
// gives remainder 1, 'B', then 27 / 26 = 1, which gives 'A'; the letters come out last first, so
// they are appended backwards as "AB". Column 16384 is "XFD", so four places are enough. A column
// of 0 or less appends nothing.
void AppendColumn(std::string& out, int col) {
    char buf[4];
    int n = 0;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        buf[n++] = static_cast<char>('A' + rem);
        col = (col - 1) / 26;
    }
    while (n > 0) {
        out += buf[--n];
    }
}

void AppendRef(std::string& out, int row, int col) {
    AppendColumn(out, col);
    AppendInt(out, row);
}

// A column width in characters as the file stores it (with the padding of the default font),
// the same conversion libxlsxwriter makes, so both paths give a column the same width.
double StoredColumnWidth(double width) {
    // A character is taken as 7 pixels wide with 5 pixels of padding. Width 10 becomes 70 + 5 = 75
    // pixels, then 75 / 7 * 256 = 2742 after truncation, stored as 2742 / 256 = 10.7109375. The
    // casts to 16 bits do the truncating and set the upper limit: width 255 gives 65462, which
    // still fits, while 256 would not.
    constexpr double kMaxDigitWidth = 7.0;
    constexpr double kPadding = 5.0;
    if (width <= 0) {
        return 0;
    }
    // Below one character the padding shrinks with the width. Width 0.5 gives 6 pixels and is
    // stored as 219 / 256 = 0.85546875. At width 1 both formulas reach 12 pixels, so there is no
    // jump between them.
    if (width < 1) {
        return static_cast<std::uint16_t>(
                   static_cast<std::uint16_t>(width * (kMaxDigitWidth + kPadding) + 0.5) /
                   kMaxDigitWidth * 256.0) /
               256.0;
    }
    return static_cast<std::uint16_t>(
               (static_cast<std::uint16_t>(width * kMaxDigitWidth + 0.5) + kPadding) /
               kMaxDigitWidth * 256.0) /
           256.0;
}

// Number formats the spreadsheet programs know by number.
int BuiltInFormatId(const QString& code) {
    // An empty code means no format was asked for and gets the same number as General. The result
    // -1 tells `FormatId` to give the code a number of its own.
    if (code.isEmpty() || code == QLatin1String("General")) {
        return 0;
    }
    if (code == QLatin1String("0")) {
        return 1;
    }
    if (code == QLatin1String("0.00")) {
        return 2;
    }
    if (code == QLatin1String("#,##0")) {
        return 3;
    }
    if (code == QLatin1String("#,##0.00")) {
        return 4;
    }
    if (code == QLatin1String("@")) {
        return 49;
    }
    return -1;
}

const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// One part of the package written in pieces: its text handed to the zip in kFlushBytes pieces.
struct PartPieces {
    // Borrowed, not owned: the zip must outlive this object and have an entry open whenever
    // `Flush` has something to write.
    ZipWriter& zip;
    std::string text;

    // Without `force` nothing happens until 65536 bytes have gathered, so calling it after each
    // list item is cheap and keeps memory bounded. The last call for an entry must force, or the
    // remainder would stay in `text` and be missing from the entry. After a forced flush `text` is
    // empty and can serve the next entry.
    void Flush(bool force) {
        if (text.size() >= kFlushBytes || (force && !text.empty())) {
            zip.Write(text);
            text.clear();
        }
    }
};

// The styles part: every look a cell used (`xfs`, the default first), its font, border and
// number format each listed once.
class StyleLists {
public:
    // Appends one xf, whose position in the list is the number cells refer to in their `s`
    // attribute. Looks must therefore be added in exactly the order of `Stream::xfs`, the default
    // first, and an equal look must not be skipped.
    void Add(const CellStyle& s) {
        // A style that sets nothing about its font takes entry 0 without building any XML. A
        // colour of 0 stands for no colour. A style that only sets size 11 yields the same text as
        // entry 0, so `IndexOf` finds 0 for it as well.
        const int fontId = s.fontSize <= 0 && !s.bold && s.fontColor == 0 && s.fontName.isEmpty()
                               ? 0
                               : IndexOf(fonts_, FontXml(s));
        const int borderId = s.borders == 0 ? 0 : IndexOf(borders_, BorderXml(s.borders));
        const int formatId = FormatId(s.numberFormat);
        xfs_ += "<xf numFmtId=\"";
        AppendInt(xfs_, formatId);
        xfs_ += "\" fontId=\"";
        AppendInt(xfs_, fontId);
        xfs_ += "\" fillId=\"0\" borderId=\"";
        AppendInt(xfs_, borderId);
        xfs_ += "\" xfId=\"0\"";
        xfs_ += formatId != 0 ? " applyNumberFormat=\"1\"" : "";
        xfs_ += fontId != 0 ? " applyFont=\"1\"" : "";
        xfs_ += borderId != 0 ? " applyBorder=\"1\"" : "";
        AppendAlignment(s);
        ++count_;
    }

    // Puts the collected lists together in the element order the styles schema prescribes: number
    // formats, fonts, fills, borders, cellStyleXfs, cellXfs, cellStyles. Each count is taken from
    // the list itself, so it agrees with what follows it.
    std::string Part() const {
        std::string styles = kXmlHead;
        styles += "<styleSheet xmlns=\"";
        styles += kMainNs;
        styles += "\">";
        // The element is left out when there are no formats of our own, because the schema wants
        // at least one entry inside it.
        if (!formats_.empty()) {
            styles += "<numFmts count=\"";
            AppendInt(styles, static_cast<long long>(formats_.size()));
            styles += "\">";
            for (size_t i = 0; i < formats_.size(); ++i) {
                styles += "<numFmt numFmtId=\"";
                // The number must match what `FormatId` handed out: 164 plus the position in
                // `formats_`.
                AppendInt(styles, 164 + static_cast<long long>(i));
                styles += "\" formatCode=\"";
                AppendEscaped(styles, formats_[i], true);
                styles += "\"/>";
            }
            styles += "</numFmts>";
        }
        styles += "<fonts count=\"";
        AppendInt(styles, static_cast<long long>(fonts_.size()));
        styles += "\">";
        for (const std::string& f : fonts_) {
            styles += f;
        }
        // The first two fills are reserved in the format, none and gray125, so both are written
        // although the xfs refer only to fill 0.
        styles +=
            "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"";
        AppendInt(styles, static_cast<long long>(borders_.size()));
        styles += "\">";
        for (const std::string& b : borders_) {
            styles += b;
        }
        styles +=
            "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
            "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"";
        AppendInt(styles, count_);
        styles += "\">";
        styles += xfs_;
        styles +=
            "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
            "builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/>"
            "</styleSheet>";
        return styles;
    }

private:
    // Compares whole XML fragments, so two styles that differ elsewhere but produce the same font
    // or border share one entry. The search is linear, which suits lists that hold distinct fonts
    // or borders only. Existing entries keep their index, because items are added only at the end.
    static int IndexOf(std::vector<std::string>& list, const std::string& item) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) {
            return static_cast<int>(it - list.begin());
        }
        list.push_back(item);
        return static_cast<int>(list.size() - 1);
    }

    static std::string FontXml(const CellStyle& s) {
        std::string font = "<font>";
        if (s.bold) {
            font += "<b/>";
        }
        font += "<sz val=\"";
        // A size of 0 or less means not set and falls back to 11, the size of the default font in
        // `fonts_`.
        AppendDouble(font, s.fontSize > 0 ? s.fontSize : 11);
        font += "\"/>";
        if (s.fontColor != 0) {
            char rgb[16];
            // The mask keeps six hex digits, so with the opaque alpha "FF" in front the text is
            // eight characters: 0x00FF00 becomes "FF00FF00".
            std::snprintf(rgb, sizeof rgb, "FF%06X", s.fontColor & 0xFFFFFF);
            font += "<color rgb=\"";
            font += rgb;
            font += "\"/>";
        }
        font += "<name val=\"";
        // Only the default font carries the scheme element, which ties it to the minor font of the
        // theme. A font named by the style leaves it out, so that its own name counts.
        if (s.fontName.isEmpty()) {
            font += "Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font>";
        } else {
            AppendEscaped(font, s.fontName, true);
            font += "\"/><family val=\"2\"/></font>";
        }
        return font;
    }

    // Each bit of `borders` turns one side into a thin line; a side without its bit is still
    // written, as an empty element. The sides stand in the order the schema demands, with the
    // unused diagonal last.
    static std::string BorderXml(std::uint8_t borders) {
        std::string border = "<border>";
        border +=
            (borders & kBorderLeft) ? "<left style=\"thin\"><color auto=\"1\"/></left>" : "<left/>";
        border += (borders & kBorderRight) ? "<right style=\"thin\"><color auto=\"1\"/></right>"
                                           : "<right/>";
        border +=
            (borders & kBorderTop) ? "<top style=\"thin\"><color auto=\"1\"/></top>" : "<top/>";
        border += (borders & kBorderBottom) ? "<bottom style=\"thin\"><color auto=\"1\"/></bottom>"
                                            : "<bottom/>";
        border += "<diagonal/></border>";
        return border;
    }

    // The number of a number format: a built-in one's, or 164 on for ours in the order first used.
    int FormatId(const QString& code) {
        int formatId = BuiltInFormatId(code);
        if (formatId < 0) {
            const auto it = std::find(formats_.begin(), formats_.end(), code);
            // Worked out before the push_back, which may invalidate `it`. For a code not yet
            // listed the distance is the current size, the very position it is about to take: the
            // first such code gets 164, the second 165.
            formatId = 164 + static_cast<int>(it - formats_.begin());
            if (it == formats_.end()) {
                formats_.push_back(code);
            }
        }
        return formatId;
    }

    // The end of an xf: its alignment, when it has one.
    void AppendAlignment(const CellStyle& s) {
        const bool aligned = s.hAlign != HAlign::General || s.vAlign != VAlign::Bottom || s.wrap;
        if (!aligned) {
            xfs_ += "/>";
            return;
        }
        xfs_ += " applyAlignment=\"1\"><alignment";
        switch (s.hAlign) {
            case HAlign::General:
                break;
            case HAlign::Left:
                xfs_ += " horizontal=\"left\"";
                break;
            case HAlign::Center:
                xfs_ += " horizontal=\"center\"";
                break;
            case HAlign::Right:
                xfs_ += " horizontal=\"right\"";
                break;
        }
        switch (s.vAlign) {
            case VAlign::Bottom:
                break;
            case VAlign::Top:
                xfs_ += " vertical=\"top\"";
                break;
            case VAlign::Center:
                xfs_ += " vertical=\"center\"";
                break;
        }
        xfs_ += s.wrap ? " wrapText=\"1\"/></xf>" : "/></xf>";
    }

    // The first entry of both lists is the default, and it must stay there: `Add` uses index 0 for
    // it without searching. The text equals what `FontXml` and `BorderXml` give for a default
    // style, so the default is not listed twice.
    std::vector<std::string> fonts_{
        "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>"
        "<scheme val=\"minor\"/></font>"};
    std::vector<std::string> borders_{"<border><left/><right/><top/><bottom/><diagonal/></border>"};
    std::vector<QString> formats_;
    std::string xfs_;
    long long count_ = 0;
};

std::string StylesPart(const std::vector<CellStyle>& xfs) {
    StyleLists lists;
    for (const CellStyle& s : xfs) {
        lists.Add(s);
    }
    return lists.Part();
}

}  // namespace

// What a streamed workbook keeps besides its sheets.
struct NewWorkbook::Stream {
    QString path;
    TempFileInFolder temp;
    // Writes to the file of `temp`. Being declared after it, the zip is destroyed before it.
    ZipWriter zip;
    // the sheet being written
    NewSheet* current = nullptr;
    // The compressed rows of the current sheet, kept outside the zip until the sheet is finished.
    // The head in front of them holds the used range and the column widths, which are known only
    // after the last row.
    DeflateSegment body;
    std::string text;  // rows not yet handed to the deflater
    CellRange used;
    // (style << 8 | extra borders) -> xf index, and the look of each xf
    std::unordered_map<std::uint64_t, int> xfIds;
    // Index 0 is the default look, the one a cell has with no `s` attribute. `Xf` answers 0
    // directly, so it has no entry in `xfIds`.
    std::vector<CellStyle> xfs{CellStyle{}};
    // the sheet being written (its part number), the parts so far, and every sheet's part in
    // workbook order
    std::unique_ptr<NewSheet> currentSheet;
    // 0 while no sheet is open. Part numbers start at 1 and are given out in the order sheets are
    // added; the number also serves as the sheet's `sheetId`, its relationship id and its place in
    // the records. Moving a sheet changes only `order`.
    int currentPart = 0;
    int parts = 0;
    SheetOrder order;
    // the finished sheets: a record each in a scratch file (name, print titles), and the hashes
    // of their folded names in part order, for the check of repeated names as each is finished
    std::FILE* records = nullptr;
    SpooledHashSet nameHashes;
    QString repeatedName;            // the first name that repeats an earlier one (case aside)
    std::unique_ptr<NewSheet> stub;  // what Sheet(i) gives for a finished sheet
    QString failure;

    explicit Stream(const QString& target) : path(target), temp(target) {}
    ~Stream() {
        if (records) {
            std::fclose(records);
        }
    }

    // Fixed length, so that a part's record is found by multiplication: part 3 starts at byte 272.
    // Byte 0 holds the length of the name in UTF-8, bytes 1 to 124 the name, and bytes 128 to 135
    // the first and last title row as two 32-bit integers.
    static constexpr long kRecordBytes = 136;
    struct Record {
        QString name;
        int titleFirst = 0;
        int titleLast = 0;
    };
    // Stores what is still needed once the sheet object is gone. A name longer than 124 bytes of
    // UTF-8 is cut to that length, which also lets the length fit in one byte.
    void WriteRecord(int part, const NewSheet& sheet) {
        char buf[kRecordBytes] = {};
        QByteArray name = sheet.Name().toUtf8().left(124);
        buf[0] = static_cast<char>(name.size());
        std::memcpy(buf + 1, name.constData(), static_cast<size_t>(name.size()));
        const std::int32_t titles[2] = {sheet.page_.titleFirstRow, sheet.page_.titleLastRow};
        std::memcpy(buf + 128, titles, sizeof titles);
        // The seek does more than find the place: the file is both read and written, and C
        // requires a repositioning between a read and a following write.
        if (std::fseek(records, (part - 1) * kRecordBytes, SEEK_SET) != 0 ||
            std::fwrite(buf, 1, sizeof buf, records) != sizeof buf) {
            Failed(QStringLiteral("写入临时文件失败：") + WriteFailure(errno));
        }
    }
    // On a failed seek or read the reason goes into `failure` and an empty record comes back, with
    // no name and title rows 0. Callers go on with that, so whoever relies on the result must look
    // at `failure` afterwards, as `SaveStreamed` does.
    Record ReadRecord(int part) {
        char buf[kRecordBytes] = {};
        Record r;
        // The seek writes out what still waits in the buffer: the records' writes fail here.
        if (std::fseek(records, (part - 1) * kRecordBytes, SEEK_SET) != 0) {
            Failed(QStringLiteral("写入临时文件失败：") + WriteFailure(errno));
            return r;
        }
        if (std::fread(buf, 1, sizeof buf, records) != sizeof buf) {
            Failed(QStringLiteral("读取临时文件失败"));
            return r;
        }
        const int length = static_cast<unsigned char>(buf[0]);
        r.name = QString::fromUtf8(buf + 1, std::min(length, 124));
        std::int32_t titles[2];
        std::memcpy(titles, buf + 128, sizeof titles);
        r.titleFirst = titles[0];
        r.titleLast = titles[1];
        return r;
    }

    // Keeps the first reason only, since later failures are often just consequences of it. Writing
    // goes on after a failure; `SaveStreamed` is where it is reported.
    void Failed(const QString& why) {
        if (failure.isEmpty()) {
            failure = why;
        }
    }

    // Turns a style plus the extra borders of a cell into an index in `xfs`, adding a look the
    // first time a pair is met. Style 3 with borders 5 has the key 3 * 256 + 5 = 773. A style
    // number outside the list counts as style 0.
    int Xf(const std::vector<CellStyle>& styles, std::uint32_t style, std::uint8_t borders) {
        if (style >= styles.size()) {
            style = 0;
        }
        // Extra borders that the style already has change nothing, so they are dropped and the
        // cell shares the plain style's xf. If only some of them are new, the pair keeps its own
        // key, and two entries of `xfs` may then look alike.
        if ((styles[style].borders | borders) == styles[style].borders) {
            borders = 0;
        }
        if (style == 0 && borders == 0) {
            return 0;
        }
        const std::uint64_t key = (static_cast<std::uint64_t>(style) << 8) | borders;
        const auto it = xfIds.find(key);
        if (it != xfIds.end()) {
            return it->second;
        }
        CellStyle s = styles[style];
        s.borders |= borders;
        xfs.push_back(s);
        const int id = static_cast<int>(xfs.size() - 1);
        xfIds.emplace(key, id);
        return id;
    }

    void FlushText(bool force) {
        if (text.size() >= kFlushBytes || (force && !text.empty())) {
            // Cleared first, so that a value left by some earlier call is not reported as the
            // cause.
            errno = 0;  // zlib's own failures set none
            if (!body.Write(text)) {
                Failed(QStringLiteral("写入临时文件失败：") + WriteFailure(errno));
            }
            // Cleared after a failed write too, so memory stays bounded while the caller goes on
            // adding rows to a workbook that can no longer be saved.
            text.clear();
        }
    }

    // Keeps the name of the finished sheet `part` for the check of repeated names.
    void CheckName(int part, const QString& name);
    // The parts that list the sheets: the content types and the workbook's relationships.
    void WriteSheetLists();
    // The workbook part, in the order of the sheets now; `active` the sheet shown first.
    void WriteWorkbookPart(int active);
    // The package's relationships and the styles part.
    void WriteFixedParts(const std::string& styles);

    void Extend(int row, int col) {
        if (used.IsEmpty()) {
            used = {row, col, row, col};
            return;
        }
        used.firstRow = std::min(used.firstRow, row);
        used.lastRow = std::max(used.lastRow, row);
        used.firstCol = std::min(used.firstCol, col);
        used.lastCol = std::max(used.lastCol, col);
    }
};

// ---- the parts written when the workbook is saved

void NewWorkbook::Stream::CheckName(int part, const QString& name) {
    // The name is case-folded to match the case-insensitive comparison below. The fixed seed makes
    // equal names give equal hashes.
    const std::uint64_t hash = qHash(name.toCaseFolded(), 0);
    if (repeatedName.isEmpty()) {
        // An equal hash only makes a name a candidate; the record read back decides. The position
        // counts from 0 and the parts from 1, hence the + 1. Returning false ends the search at
        // the first real match.
        nameHashes.ForEachEqual(hash, [&](std::int64_t position) {
            const Record earlier = ReadRecord(static_cast<int>(position) + 1);
            if (earlier.name.compare(name, Qt::CaseInsensitive) == 0) {
                repeatedName = name;
                return false;
            }
            return true;
        });
    }
    // a name stands at the position of its part: every part is finished once, in order
    Q_ASSERT(nameHashes.Size() == part - 1);
    // Added after the search, or the name would match itself. It is added even when a repeat is
    // already known, because skipping one would shift the position of each later part.
    nameHashes.Add(hash);
}

// Both lists run over part numbers, not over the order of the sheets: they only say which files
// exist and which id leads to each. The tab order is settled in the workbook part.
void NewWorkbook::Stream::WriteSheetLists() {
    PartPieces chunk{zip, {}};
    zip.BeginEntry(QByteArrayLiteral("[Content_Types].xml"));
    chunk.text = kXmlHead;
    chunk.text +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    for (int part = 1; part <= parts; ++part) {
        chunk.text += "<Override PartName=\"/xl/worksheets/sheet";
        AppendInt(chunk.text, part);
        chunk.text +=
            ".xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        chunk.Flush(false);
    }
    chunk.text += "</Types>";
    chunk.Flush(true);
    zip.EndEntry();

    zip.BeginEntry(QByteArrayLiteral("xl/_rels/workbook.xml.rels"));
    chunk.text = kXmlHead;
    chunk.text +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int part = 1; part <= parts; ++part) {
        chunk.text += "<Relationship Id=\"rId";
        AppendInt(chunk.text, part);
        chunk.text +=
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "worksheet\" Target=\"worksheets/sheet";
        AppendInt(chunk.text, part);
        chunk.text += ".xml\"/>";
        chunk.Flush(false);
    }
    // The styles take the first id after the sheets, so it cannot collide with theirs: with three
    // sheets it is rId4.
    chunk.text += "<Relationship Id=\"rId";
    AppendInt(chunk.text, parts + 1);
    chunk.text +=
        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    chunk.Flush(true);
    zip.EndEntry();
}

void NewWorkbook::Stream::WriteWorkbookPart(int active) {
    const int sheets = order.Size();
    PartPieces chunk{zip, {}};
    zip.BeginEntry(QByteArrayLiteral("xl/workbook.xml"));
    chunk.text = kXmlHead;
    chunk.text += "<workbook xmlns=\"";
    chunk.text += kMainNs;
    chunk.text += "\" xmlns:r=\"";
    chunk.text += kRelNs;
    chunk.text += "\"><workbookPr/><bookViews><workbookView";
    // The first sheet is active by default, so 0 needs no attribute. An index beyond the sheets is
    // left out too and the first sheet is shown.
    if (active > 0 && active < sheets) {
        chunk.text += " activeTab=\"";
        AppendInt(chunk.text, active);
        chunk.text += '"';
    }
    chunk.text += "/></bookViews><sheets>";
    bool anyTitles = false;
    // The order of these elements is the order of the tabs. The id refers to the part, so a sheet
    // moved to the front still leads to the file it was written to.
    order.ForEach([&](int, std::int32_t part) {
        const Record record = ReadRecord(part);
        chunk.text += "<sheet name=\"";
        AppendEscaped(chunk.text, record.name, true);
        chunk.text += "\" sheetId=\"";
        AppendInt(chunk.text, part);
        chunk.text += "\" r:id=\"rId";
        AppendInt(chunk.text, part);
        chunk.text += "\"/>";
        anyTitles = anyTitles || (record.titleFirst >= 1 && record.titleLast >= record.titleFirst);
        chunk.Flush(false);
    });
    chunk.text += "</sheets>";
    // An empty definedNames element is not valid, so the first pass notes whether there is a title
    // to write. The records are then read a second time rather than held in memory for the whole
    // workbook.
    if (anyTitles) {
        chunk.text += "<definedNames>";
        order.ForEach([&](int i, std::int32_t part) {
            const Record record = ReadRecord(part);
            if (record.titleFirst < 1 || record.titleLast < record.titleFirst) {
                return;
            }
            chunk.text += "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"";
            // localSheetId is the sheet's position counted from 0, not its part number, hence `i`
            // here.
            AppendInt(chunk.text, i);
            chunk.text += "\">'";
            // Inside the quotes around a sheet name an apostrophe is doubled: rows 1 to 2 of the
            // sheet Bob's become 'Bob''s'!$1:$2. The copy is needed because replace changes the
            // string it is called on.
            AppendEscaped(chunk.text, QString(record.name).replace(u'\'', QStringLiteral("''")),
                          false);
            chunk.text += "'!$";
            AppendInt(chunk.text, record.titleFirst);
            chunk.text += ":$";
            AppendInt(chunk.text, record.titleLast);
            chunk.text += "</definedName>";
            chunk.Flush(false);
        });
        chunk.text += "</definedNames>";
    }
    // fullCalcOnLoad has the spreadsheet program calculate formulas when it opens the file, which
    // matters for those written without a result.
    chunk.text += "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
    chunk.Flush(true);
    zip.EndEntry();
}

void NewWorkbook::Stream::WriteFixedParts(const std::string& styles) {
    std::string rootRels = kXmlHead;
    rootRels +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

    const std::pair<const char*, const std::string*> fixedParts[] = {
        {"_rels/.rels", &rootRels},
        {"xl/styles.xml", &styles},
    };
    for (const auto& [name, content] : fixedParts) {
        // Stops at the first step that fails and returns nothing; `SaveStreamed` learns of trouble
        // with the zip from its `Close`.
        if (!zip.BeginEntry(QByteArray(name)) || !zip.Write(*content) || !zip.EndEntry()) {
            break;
        }
    }
}

NewWorkbook::NewWorkbook() {
    AddStyle(CellStyle{});  // style 0, the default look
}

// Defined here because Stream is complete only in this file, and destroying `stream_` needs the
// complete type.
NewWorkbook::~NewWorkbook() = default;

// Switches the workbook to streaming. That is possible once and only while there are no sheets,
// since sheets already held in memory would not reach the package.
bool NewWorkbook::StreamTo(const QString& path, QString* error) {
    if (stream_ || !sheets_.empty()) {
        if (error) {
            *error = QStringLiteral("工作簿已开始写入");
        }
        return false;
    }
    // Everything is set up in a local object and handed to `stream_` at the end. On a failure it
    // is destroyed on return, and the workbook stays as it was, not streaming.
    auto stream = std::make_unique<Stream>(path);
    if (!stream->temp.Create(error) || !stream->zip.Open(stream->temp.Path(), error)) {
        return false;
    }
    stream->records = std::tmpfile();
    if (!stream->records) {
        if (error) {
            *error = QStringLiteral("无法创建临时文件");
        }
        return false;
    }
    stream_ = std::move(stream);
    return true;
}

// Finishes the sheet before it, so one sheet at most is held in memory, and the reference returned
// by the previous call dies here. The finishing has to come first, as it still uses the text, used
// range and part number that are reset below. If the segment can't be opened the sheet is returned
// all the same, and the failure shows when saving.
NewSheet& NewWorkbook::AddStreamedSheet(const QString& name) {
    FinishStreamedSheet();
    Stream& st = *stream_;
    st.currentSheet.reset(new NewSheet(name, this));
    st.current = st.currentSheet.get();
    st.currentPart = ++st.parts;
    st.order.Append(st.currentPart);
    st.used = {};
    st.text.clear();
    if (!st.body.Open()) {
        st.Failed(QStringLiteral("无法创建临时文件"));
    }
    return *st.currentSheet;
}

int NewWorkbook::SheetCount() const {
    return stream_ ? stream_->order.Size() : static_cast<int>(sheets_.size());
}

// The sheet still being written is returned itself. For a finished one its record is loaded into
// the one shared stub, which then carries the name and title rows and nothing else of the sheet.
// The next call for a finished sheet overwrites it, so such a reference must not be kept across
// calls.
NewSheet& NewWorkbook::StreamedSheet(int index) const {
    Stream& st = *stream_;
    if (index < 0 || index >= st.order.Size()) {
        throw std::out_of_range("NewWorkbook::Sheet: no such sheet");
    }
    const int part = st.order.At(index);
    if (part == st.currentPart && st.currentSheet) {
        return *st.currentSheet;
    }
    if (!st.stub) {
        st.stub.reset(new NewSheet(QString(), const_cast<NewWorkbook*>(this)));
        st.stub->finished_ = true;
    }
    const Stream::Record record = st.ReadRecord(part);
    st.stub->name_ = record.name;
    st.stub->page_.titleFirstRow = record.titleFirst;
    st.stub->page_.titleLastRow = record.titleLast;
    return *st.stub;
}

// Goes through the sheets in workbook order, ignoring case, and returns -1 when there is no such
// name. Each finished sheet looked at is loaded into the stub, so a reference to the stub held by
// the caller changes under it.
int NewWorkbook::StreamedSheetIndex(const QString& name) const {
    for (int i = 0; i < SheetCount(); ++i) {
        if (Sheet(i).Name().compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void NewWorkbook::MoveStreamedSheet(int from, int to) {
    stream_->order.Move(from, to);
}

// Writes the rows before `beforeRow` that are still held and then drops them. `rowBase_` is the
// number of rows already released, so row r sits at `rows_[r - 1 - rowBase_]`. The caller must not
// go back to a lower `beforeRow`, because the new base is set from it.
void NewWorkbook::StreamRows(NewSheet& sheet, int beforeRow) {
    Stream& st = *stream_;
    if (st.current != &sheet) {
        sheet.Fail(QStringLiteral("工作表已写出"), beforeRow, 1);
        return;
    }
    // Walks the row heights alongside the rows, so that rows with cells and rows with only a
    // height come out in one rising sequence, as sheetData requires.
    auto height = sheet.rowHeights_.begin();
    // Leaves the tag open: the caller ends it with "/>" for a row without cells or ">" when cells
    // follow. A height of 0 means a hidden row.
    auto openRow = [&](int row, const double* points) {
        st.text += "<row r=\"";
        AppendInt(st.text, row);
        st.text += '"';
        if (points) {
            if (*points == 0) {
                st.text += " hidden=\"1\"";
            } else {
                st.text += " ht=\"";
                AppendDouble(st.text, *points);
                st.text += "\" customHeight=\"1\"";
            }
        }
    };
    auto heightOnly = [&](int upto) {  // rows with a height and no cell, before `upto`
        for (; height != sheet.rowHeights_.end() && height->first < upto; ++height) {
            openRow(height->first, &height->second);
            st.text += "/>";
        }
    };
    // Stops at the last row held. With 100 rows released, 20 held and `beforeRow` 111, this is
    // min(110, 120) = 110, so rows 101 to 110 are written and ten stay.
    const int last = std::min(beforeRow - 1, sheet.rowBase_ + static_cast<int>(sheet.rows_.size()));
    for (int row = sheet.rowBase_ + 1; row <= last; ++row) {
        heightOnly(row);
        const std::vector<NewSheet::Cell>& cells =
            sheet.rows_[static_cast<size_t>(row - 1 - sheet.rowBase_)];
        const double* points = nullptr;
        if (height != sheet.rowHeights_.end() && height->first == row) {
            points = &height->second;
            ++height;
        }
        bool any = false;
        for (const NewSheet::Cell& c : cells) {
            any = any || c.kind != NewSheet::Kind::None;
        }
        // A row with neither a cell nor a height needs no element; the `r` attribute of the next
        // one shows the gap.
        if (!any && !points) {
            continue;
        }
        openRow(row, points);
        st.text += '>';
        for (size_t i = 0; i < cells.size(); ++i) {
            const NewSheet::Cell& c = cells[i];
            if (c.kind == NewSheet::Kind::None) {
                continue;
            }
            const int col = static_cast<int>(i + 1);
            st.Extend(row, col);
            st.text += "<c r=\"";
            AppendRef(st.text, row, col);
            st.text += '"';
            // The index is fixed here, while the cell is written, so styles met later can only be
            // added behind those already in use.
            const int xf = st.Xf(styles_, c.style, c.borders);
            if (xf != 0) {
                st.text += " s=\"";
                AppendInt(st.text, xf);
                st.text += '"';
            }
            switch (c.kind) {
                case NewSheet::Kind::None:
                case NewSheet::Kind::Blank:
                    st.text += "/>";
                    break;
                case NewSheet::Kind::Number:
                    if (!std::isfinite(c.number)) {
                        // The element is still closed, as an empty cell, so the XML stays well
                        // formed although the sheet now carries an error.
                        sheet.Fail(QStringLiteral("数值无效"), row, col);
                        st.text += "/>";
                        break;
                    }
                    st.text += "><v>";
                    AppendDouble(st.text, c.number);
                    st.text += "</v></c>";
                    break;
                case NewSheet::Kind::Text: {
                    const QByteArray& t = sheet.texts_[c.text];
                    // XML readers of these files may trim blanks at the ends of a text, so one
                    // that begins or ends with a space or holds a line break or tab asks for them
                    // to be kept.
                    const bool keepBlanks = !t.isEmpty() && (t.front() == ' ' || t.back() == ' ' ||
                                                             t.contains('\n') || t.contains('\t'));
                    st.text += keepBlanks ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                          : " t=\"inlineStr\"><is><t>";
                    // Works on the raw text and so comes before the XML escaping, which then
                    // treats its result like any other text.
                    const std::string escaped = EscapeCellText(
                        std::string_view(t.constData(), static_cast<size_t>(t.size())));
                    AppendEscaped(st.text, escaped.data(), escaped.size(), false);
                    st.text += "</t></is></c>";
                    break;
                }
                case NewSheet::Kind::Formula: {
                    QByteArray f = sheet.texts_[c.text];
                    // The file stores a formula without its leading equals sign; a text given
                    // without one is taken as it is.
                    if (f.startsWith('=')) {
                        f.remove(0, 1);
                    }
                    st.text += "><f>";
                    AppendEscaped(st.text, f.constData(), static_cast<size_t>(f.size()), false);
                    st.text += "</f>";
                    // The key packs row and column into one number, 16 bits for the column: row 2,
                    // column 3 is 2 * 65536 + 3 = 131075. If no result was given, the cell has no
                    // value until the formula is calculated.
                    const auto it = sheet.formulaResults_.find(
                        (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(col));
                    if (it != sheet.formulaResults_.end()) {
                        st.text += "<v>";
                        AppendDouble(st.text, it->second);
                        st.text += "</v>";
                    }
                    st.text += "</c>";
                    break;
                }
            }
        }
        st.text += "</row>";
        st.FlushText(false);
    }
    // Rows with a height below the last row with cells, but still before `beforeRow`. Afterwards
    // `height` stands at the first one to keep, and the erase that follows removes the rest.
    heightOnly(beforeRow);
    sheet.rowHeights_.erase(sheet.rowHeights_.begin(), height);

    // drop the rows written; the texts of the rows kept move to a fresh list
    const auto written = static_cast<size_t>(std::max(
        0, std::min(beforeRow - 1 - sheet.rowBase_, static_cast<int>(sheet.rows_.size()))));
    sheet.rows_.erase(sheet.rows_.begin(), sheet.rows_.begin() + static_cast<long>(written));
    // Set from `beforeRow` and not from the rows written, so released rows that were never filled
    // count too. With 100 released, 5 held and `beforeRow` 111, rows 101 to 105 are written and
    // the base becomes 110.
    sheet.rowBase_ = beforeRow - 1;
    if (sheet.rows_.empty()) {
        sheet.texts_.clear();
        sheet.formulaResults_.clear();
    } else {
        // Cells refer to their text by index, so the list can't simply lose its front. The texts
        // still in use are moved over and each cell gets its new index. This counts on each text
        // belonging to one cell, because a second user of the index would find it already moved
        // away.
        std::vector<QByteArray> kept;
        for (auto& cells : sheet.rows_) {
            for (NewSheet::Cell& c : cells) {
                if (c.kind == NewSheet::Kind::Text || c.kind == NewSheet::Kind::Formula) {
                    kept.push_back(std::move(sheet.texts_[c.text]));
                    c.text = static_cast<std::uint32_t>(kept.size() - 1);
                }
            }
        }
        sheet.texts_.swap(kept);
        for (auto it = sheet.formulaResults_.begin(); it != sheet.formulaResults_.end();) {
            it = static_cast<int>(it->first >> 16) < beforeRow ? sheet.formulaResults_.erase(it)
                                                               : std::next(it);
        }
    }
}

// Turns the open sheet into a part of the package and forgets it. Without an open sheet it does
// nothing, so both `AddStreamedSheet` and `SaveStreamed` can call it unconditionally. References
// to the sheet are invalid afterwards.
void NewWorkbook::FinishStreamedSheet() {
    Stream& st = *stream_;
    NewSheet* sheet = st.current;
    if (!sheet) {
        return;
    }
    if (!st.body.Ok() && st.failure.isEmpty()) {
        st.Failed(QStringLiteral("无法创建临时文件"));
    }
    // One past the last possible row, so each row and height still held is released. The forced
    // flush and the `End` must follow in this order, before the segment goes into the zip.
    StreamRows(*sheet, kMaxRows + 1);
    st.FlushText(true);
    st.body.End();
    const QString problem = ValidateSheet(*sheet);
    if (!problem.isEmpty()) {
        st.Failed(problem);
    }

    // the head: used range, view, column widths
    std::string head = kXmlHead;
    head += "<worksheet xmlns=\"";
    head += kMainNs;
    head += "\" xmlns:r=\"";
    head += kRelNs;
    head += "\"><dimension ref=\"";
    // An empty sheet is given as A1. A single used cell is written alone, as in B2, and a larger
    // area by two corners, as in B2:D10.
    if (st.used.IsEmpty()) {
        head += "A1";
    } else {
        AppendRef(head, st.used.firstRow, st.used.firstCol);
        if (st.used.lastRow != st.used.firstRow || st.used.lastCol != st.used.firstCol) {
            head += ':';
            AppendRef(head, st.used.lastRow, st.used.lastCol);
        }
    }
    head +=
        "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!sheet->colWidths_.empty()) {
        head += "<cols>";
        for (const auto& [col, width] : sheet->colWidths_) {
            head += "<col min=\"";
            AppendInt(head, col);
            head += "\" max=\"";
            AppendInt(head, col);
            head += "\" width=\"";
            AppendDouble(head, StoredColumnWidth(width));
            // The test is on the width the caller gave: 0 hides the column.
            head += width == 0 ? "\" hidden=\"1\" customWidth=\"1\"/>" : "\" customWidth=\"1\"/>";
        }
        head += "</cols>";
    }
    head += "<sheetData>";

    // the tail: merges and the page
    std::string tail = "</sheetData>";
    if (!sheet->merges_.empty()) {
        tail += "<mergeCells count=\"";
        AppendInt(tail, static_cast<long long>(sheet->merges_.size()));
        tail += "\">";
        for (const CellRange& m : sheet->merges_) {
            tail += "<mergeCell ref=\"";
            AppendRef(tail, m.firstRow, m.firstCol);
            tail += ':';
            AppendRef(tail, m.lastRow, m.lastCol);
            tail += "\"/>";
        }
        tail += "</mergeCells>";
    }
    const PageSetup& page = sheet->page_;
    if (page.centerHorizontally || page.centerVertically) {
        tail += "<printOptions";
        tail += page.centerHorizontally ? " horizontalCentered=\"1\"" : "";
        tail += page.centerVertically ? " verticalCentered=\"1\"" : "";
        tail += "/>";
    }
    // A negative margin means not set and takes the default in inches. 0 is a real margin and
    // stays 0; 25.4 mm becomes 1.
    auto inches = [](double mm, double otherwise) { return mm < 0 ? otherwise : mm / 25.4; };
    tail += "<pageMargins left=\"";
    AppendDouble(tail, inches(page.leftMm, 0.7));
    tail += "\" right=\"";
    AppendDouble(tail, inches(page.rightMm, 0.7));
    tail += "\" top=\"";
    AppendDouble(tail, inches(page.topMm, 0.75));
    tail += "\" bottom=\"";
    AppendDouble(tail, inches(page.bottomMm, 0.75));
    tail += "\" header=\"0.3\" footer=\"0.3\"/><pageSetup";
    if (page.paperCode > 0 && page.paperCode < 256) {
        tail += " paperSize=\"";
        AppendInt(tail, page.paperCode);
        tail += '"';
    }
    // 100 is the default and needs no attribute. A scale outside 10 to 400 is left out as well, so
    // the sheet prints at 100.
    if (page.scale != 100 && page.scale >= 10 && page.scale <= 400) {
        tail += " scale=\"";
        AppendInt(tail, page.scale);
        tail += '"';
    }
    tail += page.landscape ? " orientation=\"landscape\"/>" : " orientation=\"portrait\"/>";
    std::vector<int> breaks;
    for (int row : page.rowBreaks) {
        // `rowBreaks` names the first row of a new page, while the file wants the row above the
        // break: 21 is stored as 20. Row 1 has nothing above it and is skipped.
        if (row > 1 && row <= kMaxRows) {
            breaks.push_back(row - 1);
        }
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    // The cut comes after sorting and removing repeats, so the breaks kept are the 1023 nearest
    // the top.
    if (breaks.size() > 1023) {
        breaks.resize(1023);
    }
    if (!breaks.empty()) {
        tail += "<rowBreaks count=\"";
        AppendInt(tail, static_cast<long long>(breaks.size()));
        tail += "\" manualBreakCount=\"";
        AppendInt(tail, static_cast<long long>(breaks.size()));
        tail += "\">";
        for (int b : breaks) {
            tail += "<brk id=\"";
            AppendInt(tail, b);
            tail += "\" max=\"16383\" man=\"1\"/>";
        }
        tail += "</rowBreaks>";
    }
    tail += "</worksheet>";

    const int part = st.currentPart;
    const QString nameProblem = SheetNameProblem(sheet->Name());
    if (!nameProblem.isEmpty()) {
        st.Failed(nameProblem);
    }
    // Done even when something has failed already, so that each part has its record and its hash
    // at the expected place.
    st.WriteRecord(part, *sheet);
    st.CheckName(part, sheet->Name());
    if (st.failure.isEmpty()) {
        const QByteArray name = "xl/worksheets/sheet" + QByteArray::number(part) + ".xml";
        // The rows go in already compressed, between a head and a tail written as plain text, and
        // together they make up one entry. A sheet is left out once any failure is known, since
        // the workbook will not be saved then.
        if (!st.zip.BeginEntry(name) || !st.zip.Write(head) || !st.zip.AppendSegment(st.body) ||
            !st.zip.Write(tail) || !st.zip.EndEntry()) {
            QString why;
            // Closing is how the reason is learned. With it recorded, later sheets leave the zip
            // alone and saving stops before the remaining parts.
            if (!st.zip.Close(&why)) {
                st.Failed(why.isEmpty() ? QStringLiteral("写入失败") : why);
            }
        }
    }
    st.body.Close();
    st.used = {};
    st.current = nullptr;
    st.currentPart = 0;
    st.currentSheet.reset();
}

// Ends the streaming whichever way it goes: after success or failure `stream_` is gone, and with
// it the means to try again.
bool NewWorkbook::SaveStreamed(const QString& path, QString* error) {
    Stream& st = *stream_;
    // The message is copied out before the reset, because `why` may refer to a string inside the
    // stream. `st` dangles after this call, so it must be followed by a return.
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        st.zip.Abandon();
        stream_.reset();  // removes the temporary file
        return false;
    };
    if (path != st.path) {
        return fail(QStringLiteral("工作簿写入的是“%1”，不是“%2”").arg(st.path, path));
    }
    // Comes before the checks, since finishing the last sheet can itself record a failure or a
    // repeated name.
    FinishStreamedSheet();
    if (st.order.Empty()) {
        return fail(QStringLiteral("工作簿中没有工作表"));
    }
    // The stub is not a sheet that gets finished, so an error set on it would go unnoticed without
    // this check.
    if (st.stub && !st.stub->error_.isEmpty()) {
        return fail(st.stub->error_);
    }
    if (!st.failure.isEmpty()) {
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, st.failure));
    }
    // If hashes could not be read back, a repeated name may have been missed, so the check that
    // follows can't be relied on.
    if (st.nameHashes.ReadFailed()) {
        return fail(QStringLiteral("无法写入工作簿“%1”：读取临时文件失败").arg(path));
    }
    if (!st.repeatedName.isEmpty()) {
        return fail(QStringLiteral("工作表名“%1”重复").arg(st.repeatedName));
    }
    // These parts wait until now because sheets can be added, moved and given new looks up to this
    // point; the number of parts, their order and `xfs` are final only here.
    st.WriteSheetLists();
    st.WriteWorkbookPart(active_);
    st.WriteFixedParts(StylesPart(st.xfs));
    if (!st.failure.isEmpty()) {  // the sheets' records read back for the workbook part
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, st.failure));
    }
    QString why;
    if (!st.zip.Close(&why)) {
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, why));
    }
    // Reached only after the zip has closed without an error; the earlier exits drop the temporary
    // file instead. The result is kept in a local because the reset destroys `st.temp`.
    const bool committed = st.temp.Commit(error);
    stream_.reset();
    return committed;
}

}  // namespace Xlsx
