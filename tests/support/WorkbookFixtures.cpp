/*
 * Makes the xlsx packages that workbook tests feed to the code under test, takes packages apart
 * again, and makes a folder refuse writes. Packages come about in three ways: from a list of named
 * parts through libzip, byte by byte as zip records when a part is too large to compress in full
 * or must state a false size, and through Xlsx::NewWorkbook for a sheet of voucher lines. The XML
 * builders only return parts; their result still has to go through WritePackage or a like writer.
 * Reading opens the archive afresh for each call, so nothing is shared between calls.
 * ReadOnlyFolder works apart from the rest, on the mode bits and the capabilities of the calling
 * thread.
 */
#include "tests/support/WorkbookFixtures.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <zip.h>
#include <zlib.h>

#include <QFile>

#include "core/workbook/NewWorkbook.h"

namespace TestSupport {

namespace {

// Ends the archive with zip_discard rather than zip_close: the handle is opened for reading only,
// so there is nothing to write back, and each early return in the readers releases it.
struct ZipCloser {
    void operator()(zip_t* zip) const {
        if (zip) {
            zip_discard(zip);
        }
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Gives a null pointer when the archive cannot be opened; the error code is dropped, so callers
// can only tell that it failed. The path goes through QFile::encodeName because libzip takes a
// file name in bytes.
ZipPtr OpenPackage(const QString& path) {
    int err = 0;
    return ZipPtr(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err));
}

// The bytes of one part, uncompressed or as stored; empty when missing or unreadable.
QByteArray ReadPart(const QString& path, const QString& part, bool stored) {
    QByteArray data;
    const ZipPtr zip = OpenPackage(path);
    if (!zip) {
        return data;
    }
    const QByteArray name = part.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // The size asked for must be of the same kind as the bytes read below: the packed size for the
    // part as stored, the full size for the inflated one.
    const zip_uint64_t sizeFlag = stored ? ZIP_STAT_COMP_SIZE : ZIP_STAT_SIZE;
    // libzip marks in `valid` which fields it filled in; a size without its flag must not be used
    // to size the buffer.
    if (zip_stat(zip.get(), name.constData(), 0, &st) != 0 || !(st.valid & sizeFlag)) {
        return data;
    }
    // ZIP_FL_COMPRESSED hands out the bytes as they lie in the archive, without inflating them.
    zip_file_t* file = zip_fopen(zip.get(), name.constData(), stored ? ZIP_FL_COMPRESSED : 0);
    if (!file) {
        return data;
    }
    const zip_uint64_t size = stored ? st.comp_size : st.size;
    data.resize(static_cast<qsizetype>(size));
    const zip_int64_t got = zip_fread(file, data.data(), size);
    zip_fclose(file);
    // A read error (-1) and a part shorter than its stated size both end here, so that a
    // half-filled buffer is never returned. A part that is truly empty gives the same empty result
    // as a missing one.
    if (got != static_cast<zip_int64_t>(size)) {
        data.clear();
    }
    return data;
}

}  // namespace

// Lists the entries in the order of the archive's directory; an archive that cannot be opened
// gives an empty list, as one without entries would.
QStringList PackagePartNames(const QString& path) {
    QStringList names;
    const ZipPtr zip = OpenPackage(path);
    if (!zip) {
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        names << QString::fromUtf8(zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0));
    }
    return names;
}

// The content as a reader of the workbook sees it, inflated where the part was deflated.
QByteArray PackagePart(const QString& path, const QString& part) {
    return ReadPart(path, part, false);
}

// The packed bytes, for comparing how a part is stored; for a part stored without compression they
// equal those of PackagePart.
QByteArray PackagePartRaw(const QString& path, const QString& part) {
    return ReadPart(path, part, true);
}

// Adds the parts in the order given and replaces a file already at `path`. A name given twice
// makes zip_file_add fail, since overwriting is not asked for, and the whole package is then given
// up.
bool WritePackage(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts,
                  bool stored) {
    int err = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip) {
        return false;
    }
    for (const auto& [name, content] : parts) {
        // The source only points at the bytes of `content` (last argument 0: libzip does not free
        // them). They are read in zip_close, so they must live until then, which `parts` ensures
        // by outliving this call.
        zip_source_t* src = zip_source_buffer(zip, content.constData(),
                                              static_cast<zip_uint64_t>(content.size()), 0);
        const zip_int64_t index =
            src ? zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || (stored && zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                                             ZIP_CM_STORE, 0) != 0)) {
            // zip_file_add takes the source over only when it succeeds. After a failed add it is
            // still ours to free; after a failed zip_set_file_compression it belongs to the
            // archive and goes with zip_discard.
            if (src && index < 0) {
                zip_source_free(src);
            }
            zip_discard(zip);
            return false;
        }
    }
    // Compressing and writing happen here, so a full disk or an unwritable folder shows only in
    // this result.
    return zip_close(zip) == 0;
}

// Overwrites four bytes in both headers of the entry `name`, so that the two copies of a field
// stay equal. `offset` counts from the start of the local header. The central header has two more
// bytes after its signature, hence the shift of 2: the full size is at 22 in the local header and
// at 24 in the central one. Four bytes are written whatever the field, so a two-byte field takes
// its neighbour with it.
void SetEntryField(QByteArray* zip, const QByteArray& name, int offset, std::uint32_t value) {
    for (const auto& [signature, shift, nameAt] :
         {std::tuple<QByteArray, int, int>{QByteArray("PK\x03\x04", 4), 0, 30},
          std::tuple<QByteArray, int, int>{QByteArray("PK\x01\x02", 4), 2, 46}}) {
        for (qsizetype at = zip->indexOf(signature); at >= 0;
             at = zip->indexOf(signature, at + 4)) {
            if (zip->mid(at + nameAt, name.size()) == name) {
                // Lowest byte first, as zip stores numbers: 0x01020304 becomes 04 03 02 01.
                for (int i = 0; i < 4; ++i) {
                    (*zip)[at + offset + shift + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
                }
            }
        }
    }
}

namespace {

// Lowest byte first; bits above the sixteenth are dropped.
void PutU16(QByteArray* b, unsigned v) {
    b->append(static_cast<char>(v & 0xFF));
    b->append(static_cast<char>((v >> 8) & 0xFF));
}
// Low half before high half, so 0x04034b50 comes out as 50 4B 03 04, the "PK" signature of a local
// header.
void PutU32(QByteArray* b, std::uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// Raw deflate of `data` ending with a full flush (every block after it stands alone), or
// finishing the stream.
QByteArray Deflate(z_stream* z, const QByteArray& data, int flush) {
    QByteArray out;
    // zlib's input pointer is not const by default, but deflate only reads through it.
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z->avail_in = static_cast<uInt>(data.size());
    char buffer[65536];
    // A call that fills the buffer to the end may hold back more output, so it is repeated with
    // the same flush until one leaves room. If the output just fitted, the extra call adds nothing
    // and ends the loop.
    do {
        z->next_out = reinterpret_cast<Bytef*>(buffer);
        z->avail_out = sizeof buffer;
        deflate(z, flush);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - z->avail_out));
    } while (z->avail_out == 0);
    return out;
}

}  // namespace

// Writes a package whose parts may be huge without compressing them in full: `body` is deflated
// once and its packed bytes are appended `repeat` times. This works because a full flush ends on a
// byte boundary and forgets the earlier data, so the packed body refers to nothing before it and
// can follow itself. The archive is put together in memory, and the file is opened only after each
// part has been accepted.
bool WriteRepeatedPackage(const QString& path, const std::vector<RepeatedEntry>& parts,
                          double claimedSizeFactor) {
    QByteArray file;
    QByteArray directory;
    for (const RepeatedEntry& part : parts) {
        z_stream z{};
        // Negative window bits give a raw deflate stream without the zlib header and checksum,
        // which is what a zip entry holds.
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
            return false;
        }
        // The three pieces must go through the one stream in this order. The flush after the head
        // keeps the body from referring back to it, the one after the body does the same for the
        // tail, and Z_FINISH writes the final block that ends the stream.
        const QByteArray head = Deflate(&z, part.head, Z_FULL_FLUSH);
        const QByteArray body = Deflate(&z, part.body, Z_FULL_FLUSH);
        const QByteArray tail = Deflate(&z, part.tail, Z_FINISH);
        deflateEnd(&z);
        const auto crcOf = [](const QByteArray& b) {
            return crc32(0, reinterpret_cast<const Bytef*>(b.constData()),
                         static_cast<uInt>(b.size()));
        };
        // The checksum must cover the unpacked part, repeats included. crc32_combine joins the
        // checksums of two pieces from the length of the second, so with `repeat` 3 the body is
        // read once and joined three times.
        uLong crc = crcOf(part.head);
        const uLong bodyCrc = crcOf(part.body);
        for (qint64 i = 0; i < part.repeat; ++i) {
            crc = crc32_combine(crc, bodyCrc, part.body.size());
        }
        crc = crc32_combine(crc, crcOf(part.tail), part.tail.size());
        const qint64 size = part.head.size() + part.body.size() * part.repeat + part.tail.size();
        const qint64 packed = head.size() + body.size() * part.repeat + tail.size();
        // The headers below hold both sizes in 32 bits, and no Zip64 record is written, so a part
        // of 4 GiB or more is refused.
        if (size >= (qint64{1} << 32) || packed >= (qint64{1} << 32)) {
            return false;
        }
        // Only a part with repeats states a scaled size: one of 1,000,000 bytes with factor 0.5
        // claims 500,000, while its checksum and packed size stay true. The product must stay in
        // the range of 32 bits, as converting a larger double is undefined.
        const auto claimed = static_cast<std::uint32_t>(
            static_cast<double>(size) * (part.repeat > 0 ? claimedSizeFactor : 1.0));
        const QByteArray name = part.name.toUtf8();
        // Taken before the part is appended: the directory must point at the start of its local
        // header.
        const auto offset = static_cast<std::uint32_t>(file.size());
        QByteArray local;
        PutU32(&local, 0x04034b50);
        PutU16(&local, 20);
        PutU16(&local, 0x0800);  // names in UTF-8
        PutU16(&local, 8);       // deflated
        PutU16(&local, 0);
        PutU16(&local, 0x5821);  // 2024-01-01
        PutU32(&local, static_cast<std::uint32_t>(crc));
        PutU32(&local, static_cast<std::uint32_t>(packed));
        PutU32(&local, claimed);
        PutU16(&local, static_cast<unsigned>(name.size()));
        PutU16(&local, 0);
        file += local + name + head;
        for (qint64 i = 0; i < part.repeat; ++i) {
            file += body;
        }
        file += tail;
        QByteArray central;
        PutU32(&central, 0x02014b50);
        PutU16(&central, 20);
        // From the version needed to the length of the extra field (bytes 4 to 29), both headers
        // hold the same fields in the same order. Copying them keeps the claimed size alike in
        // both.
        central += local.mid(4, 26);
        PutU16(&central, 0);  // comment
        PutU16(&central, 0);  // disk
        PutU16(&central, 0);  // internal attributes
        PutU32(&central, 0);  // external attributes
        PutU32(&central, offset);
        directory += central + name;
    }
    // The end record: disk numbers, the count of entries on this disk and in all, then the
    // directory's size and place. The counts have 16 bits.
    QByteArray end;
    PutU32(&end, 0x06054b50);
    PutU16(&end, 0);
    PutU16(&end, 0);
    PutU16(&end, static_cast<unsigned>(parts.size()));
    PutU16(&end, static_cast<unsigned>(parts.size()));
    PutU32(&end, static_cast<std::uint32_t>(directory.size()));
    // The directory follows the last part at once, so the length of all parts is its offset.
    PutU32(&end, static_cast<std::uint32_t>(file.size()));
    PutU16(&end, 0);
    QFile out(path);
    // A short write counts as a failure too.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(file + directory + end) == file.size() + directory.size() + end.size();
}

// The frame of a book with the one sheet "S", without the sheet itself: the content types already
// name sheet1.xml and styles.xml, but neither is in the list. The caller adds the sheet, as
// OneSheetBookParts does.
std::vector<std::pair<QString, QByteArray>> OneSheetPackageParts() {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return {
        {QStringLiteral("[Content_Types].xml"),
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\">"
             "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "</Relationships>"},
    };
}

// `sheetData` goes in as it is, so it must be well-formed rows, already escaped and without a
// namespace prefix.
QByteArray SheetPartOf(const QByteArray& sheetData) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

// Two cell formats: s="0" is General and s="1" is yyyy-mm-dd, so a cell with s="1" and the value
// 45292 reads as 2024-01-01. Custom number formats start at 164; lower ids are kept for the
// built-in ones.
QByteArray DateStylesPart() {
    return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts><cellXfs>"
           "<xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs>"
           "</styleSheet>";
}

// Completes the frame with the sheet and, if given, shared strings and styles. A null array leaves
// a part out altogether, while an empty one that is not null still adds it, with its relationship.
std::vector<std::pair<QString, QByteArray>> OneSheetBookParts(const QByteArray& sheet,
                                                              const QByteArray& strings,
                                                              const QByteArray& styles) {
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray typed = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    auto parts = OneSheetPackageParts();
    for (auto& [name, bytes] : parts) {
        if (name == QStringLiteral("xl/_rels/workbook.xml.rels")) {
            QByteArray added;
            // The ids are fixed and differ from the frame's rId1; with styles but no strings, rId2
            // is simply absent, which a package allows.
            if (!strings.isNull()) {
                added += "<Relationship Id=\"rId2\" Type=\"" + rel +
                         "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
            }
            if (!styles.isNull()) {
                added +=
                    "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
            }
            // The new entries go in just before the closing tag, which occurs once; with nothing
            // added the part stays as it was.
            bytes.replace(QByteArray("</Relationships>"), QByteArray(added + "</Relationships>"));
        } else if (name == QStringLiteral("[Content_Types].xml") && !strings.isNull()) {
            // Only the strings need a content type here, since the frame already declares the
            // styles.
            bytes.replace(QByteArray("</Types>"),
                          QByteArray("<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
                                     typed + "sharedStrings+xml\"/></Types>"));
        }
    }
    parts.emplace_back(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    if (!strings.isNull()) {
        parts.emplace_back(QStringLiteral("xl/sharedStrings.xml"), strings);
    }
    if (!styles.isNull()) {
        parts.emplace_back(QStringLiteral("xl/styles.xml"), styles);
    }
    return parts;
}

// Writes a heading row and `lines` rows computed from the line number alone, so the same count
// gives the same cell values each time.
bool WriteVoucherLines(const QString& path, int lines, QString* error) {
    // The remainders taken in the loop (8, 6, 10, 8 and 4) are the lengths of these tables; a
    // table and its remainder must change together, or the index runs past the end.
    static const char* const kSummaries[] = {"支付货款", "收到货款",   "报销差旅费", "提取现金",
                                             "计提工资", "缴纳增值税", "采购材料",   "销售商品"};
    static const char* const kParties[] = {"甲方公司", "乙方公司", "丙方商行",
                                           "丁方工厂", "东方集团", "西城分店"};
    static const char* const kCodes[] = {"1001",     "100201",   "1122", "1403",   "2202",
                                         "22210101", "66020101", "6001", "660101", "1601"};
    static const char* const kItems[] = {"财务部", "销售一部", "采购部",   "甲方公司",
                                         "张三",   "华东区",   "仓库二号", "研发中心"};
    static const char* const kMakers[] = {"张三", "李四", "王小五", "赵六"};
    Xlsx::NewWorkbook book;
    if (!book.StreamTo(path, error)) {
        return false;
    }
    Xlsx::CellStyle amount;
    amount.numberFormat = Xlsx::kAmountFormat;
    const int amountStyle = book.AddStyle(amount);
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("凭证"));
    const QStringList heads{QStringLiteral("年"),           QStringLiteral("月"),
                            QStringLiteral("日"),           QStringLiteral("凭证号"),
                            QStringLiteral("摘要"),         QStringLiteral("会计科目代码"),
                            QStringLiteral("辅助科目名称"), QStringLiteral("借方金额"),
                            QStringLiteral("贷方金额"),     QStringLiteral("制单人")};
    for (int c = 0; c < heads.size(); ++c) {
        sheet.SetText(1, c + 1, heads.at(c));
    }
    // Rounded up, so that the month never passes 12: 100 lines give 9 a month, and the last one (i
    // = 99) falls in month 1 + 99 / 9 = 12. With few lines the last months stay empty: 25 lines
    // give 3 a month and end in month 9.
    const int perMonth = std::max(1, (lines + 11) / 12);
    for (int i = 0; i < lines; ++i) {
        // Rows count from 1 and the first holds the headings.
        const int row = i + 2;
        const int inMonth = i % perMonth;
        sheet.SetNumber(row, 1, 2024);
        sheet.SetNumber(row, 2, 1 + i / perMonth);
        // Spreads the month's lines over days 1 to 28, which exist in February too; with 9 a month
        // the last one falls on 1 + 8 * 28 / 9 = 25.
        sheet.SetNumber(row, 3, 1 + inMonth * 28 / perMonth);
        // The numbers start again at 1 in each month.
        sheet.SetNumber(row, 4, 1 + inMonth / 4);  // four lines a voucher
        // Summary and party repeat after 48 lines, but the running number makes each text
        // different, so no two lines share one.
        sheet.SetTextUtf8(row, 5,
                          QByteArray(kSummaries[i % 8]) + kParties[i / 8 % 6] + " 第" +
                              QByteArray::number(i + 1) + "笔");
        sheet.SetTextUtf8(row, 6, kCodes[i % 10]);
        sheet.SetTextUtf8(row, 7, kItems[i / 3 % 8]);
        const double figure = (static_cast<long long>(i) * 7919 % 10000000) / 100.0;
        // Even lines carry the debit and odd ones the credit, with a written 0 on the other side.
        // The two sides are not made to balance.
        sheet.SetNumber(row, 8, i % 2 == 0 ? figure : 0, amountStyle);
        sheet.SetNumber(row, 9, i % 2 == 0 ? 0 : figure, amountStyle);
        sheet.SetTextUtf8(row, 10, kMakers[i / 1000 % 4]);
        // All ten cells of this row are set, and no earlier row is touched again, so the release
        // may include the current row.
        if (row % 4096 == 0) {
            sheet.ReleaseRowsBefore(row + 1);
        }
    }
    return book.Save(path, error);
}

// Builds a book by hand in forms that the format allows but that a simple reader may not expect;
// the comments on the parts say which.
QString WriteForeignWorkbook(const QString& path) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::pair<QString, QByteArray>> parts;
    parts.emplace_back(
        QStringLiteral("[Content_Types].xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/"
        ">"
        "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/"
        ">"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "<Override PartName=\"/xl/calcChain.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/"
        ">"
        "</Types>");
    parts.emplace_back(
        QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            rel +
            "/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>");
    // activeTab counts from 0, so the active sheet is the second, "Other", which has no rows; the
    // data lie on the first.
    parts.emplace_back(QStringLiteral("xl/workbook.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<workbook xmlns=\"" +
                           main + "\" xmlns:r=\"" + rel +
                           "\">"
                           "<bookViews><workbookView activeTab=\"1\"/></bookViews>"
                           "<sheets><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/>"
                           "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
                           "</workbook>");
    // The first sheet's target is relative to xl/, the second's starts at the package root; both
    // lead into xl/worksheets.
    parts.emplace_back(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            rel +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" +
            rel +
            "/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
            "<Relationship Id=\"rId3\" Type=\"" +
            rel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "<Relationship Id=\"rId4\" Type=\"" +
            rel +
            "/calcChain\" Target=\"calcChain.xml\"/>"
            "</Relationships>");
    // String 1 is split into two runs that read 富文本 together. The phonetic text in rPh is no part
    // of the value.
    parts.emplace_back(QStringLiteral("xl/sharedStrings.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<sst xmlns=\"" +
                           main +
                           "\" count=\"2\" uniqueCount=\"2\">"
                           "<si><t>共享</t></si>"
                           "<si><r><t>富</t></r><r><rPr><b/></rPr><t>文本</t></r><rPh sb=\"0\" "
                           "eb=\"1\"><t>フ</t></rPh></si>"
                           "</sst>");
    // Each element carries the prefix x, so it must be known by its namespace. C1 is an inline
    // string whose second run keeps its leading space. The third row and its first cell have no
    // reference and take their place from what precedes them: row 3, A3. C3 has only the index of
    // the shared formula, which, moved one column from B3, means B3+1, hence 7. C5 has a style but
    // no value.
    parts.emplace_back(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<x:worksheet xmlns:x=\"" +
            main +
            "\"><x:sheetData>"
            "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" "
            "t=\"s\"><x:v>1</x:v></x:c>"
            "<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:r><x:t>内联</x:t></x:r><x:r><x:t "
            "xml:space=\"preserve\"> text</x:t></x:r></x:is></x:c></x:row>"
            "<x:row r=\"2\"><x:c r=\"A2\" t=\"b\"><x:v>1</x:v></x:c><x:c r=\"B2\" "
            "t=\"e\"><x:v>#DIV/0!</x:v></x:c>"
            "<x:c r=\"C2\"><x:v>0.10000000000000001</x:v></x:c></x:row>"
            "<x:row><x:c><x:v>5</x:v></x:c><x:c r=\"B3\"><x:f t=\"shared\" ref=\"B3:C3\" "
            "si=\"0\">A3+1</x:f><x:v>6</x:v></x:c>"
            "<x:c r=\"C3\"><x:f t=\"shared\" si=\"0\"/><x:v>7</x:v></x:c></x:row>"
            "<x:row r=\"4\"><x:c r=\"A4\" "
            "t=\"str\"><x:f>\"公式\"&amp;\"文字\"</x:f><x:v>公式文字</x:v></x:c></x:row>"
            "<x:row r=\"5\"><x:c r=\"C5\" s=\"0\"/></x:row>"
            "</x:sheetData></x:worksheet>");
    parts.emplace_back(QStringLiteral("xl/worksheets/sheet2.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<worksheet xmlns=\"" +
                           main + "\"><sheetData/></worksheet>");
    // Lists the three formula cells of sheet 1, so it must follow any change of formulas there.
    // Only the first entry names the sheet; the others take it from the entry before.
    parts.emplace_back(QStringLiteral("xl/calcChain.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<calcChain xmlns=\"" +
                           main + "\"><c r=\"B3\" i=\"1\"/><c r=\"C3\"/><c r=\"A4\"/></calcChain>");
    WritePackage(path, parts);
    return path;
}

namespace {

// Raises or lowers CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in this thread's effective set.
bool SetDacOverride(bool on) {
    // Version 3 passes 64-bit sets as two 32-bit halves, hence the array of two; both bits used
    // here lie in the first. The pid 0 means the calling thread.
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[2]{};
    // The present sets are read first, so that writing them back leaves the other capabilities as
    // they were.
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (on) {
        // The kernel refuses an effective bit that is not permitted, so only permitted ones are
        // raised.
        data[0].effective |= bits & data[0].permitted;
    } else {
        // The permitted set is left alone; without it the bits could not be raised again.
        data[0].effective &= ~bits;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

// Takes the write permission from the folder for the life of the object. Capabilities belong to a
// thread, so the object must be destroyed on the thread that made it, and a thread already running
// keeps its own.
ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : folder_(folder) {
    ::chmod(QFile::encodeName(folder_).constData(), 0555);
    // Root with these capabilities passes over the mode bits, so the chmod alone would not stop
    // its writes; for other users it is enough.
    if (::geteuid() == 0) {
        droppedCapability_ = SetDacOverride(false);
    }
}

// Raises the capabilities only if the constructor lowered them. The folder ends with mode 0755,
// whatever it had before, so that its owner can write to it and remove what is in it.
ReadOnlyFolder::~ReadOnlyFolder() {
    if (droppedCapability_) {
        SetDacOverride(true);
    }
    ::chmod(QFile::encodeName(folder_).constData(), 0755);
}

}  // namespace TestSupport
