/*
 * Builds old binary .xls files byte by byte, so that tests can feed a reader exact records without
 * a spreadsheet program. The Put helpers append little-endian numbers, the Biff functions wrap
 * them into records, and the two workbook functions join globals and sheets into one stream with
 * the sheet offsets filled in. CompoundFileOf then packs streams into a container of 512-byte
 * sectors with its allocation tables and directory. Data flows one way, through returned byte
 * arrays, with no state kept between calls. A small sample workbook at the end uses these pieces,
 * and the cell list beside it must be kept in step with it.
 */
#include "tests/support/XlsFixtures.h"

#include <algorithm>
#include <cstring>

namespace TestSupport {

namespace {

// Masks to the low eight bits, which lets the wider helpers pass shifted values without masking
// them first.
void PutU8(QByteArray* b, unsigned v) {
    b->append(static_cast<char>(v & 0xFF));
}
// Low byte first, and bits above the sixteenth are dropped: 0x12345 is stored as 45 23.
void PutU16(QByteArray* b, unsigned v) {
    PutU8(b, v);
    PutU8(b, v >> 8);
}
void PutU32(QByteArray* b, std::uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
// Copies the bit pattern with memcpy, since reading a double through an integer pointer is
// undefined in C++. The low half goes first, like the other numbers.
void PutF64(QByteArray* b, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(b, static_cast<std::uint32_t>(bits));
    PutU32(b, static_cast<std::uint32_t>(bits >> 32));
}
// Overwrites four bytes in place instead of appending, for fields whose value is known only after
// the block was laid out. The array must already reach at + 4.
void SetU32(QByteArray* b, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        (*b)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// The six bytes that open a cell record: row and column, both counted from 0, then the index of
// the cell format, which refers to the order of the format records in the globals.
QByteArray CellHeader(int row, int col, int xf) {
    QByteArray d;
    PutU16(&d, static_cast<unsigned>(row));
    PutU16(&d, static_cast<unsigned>(col));
    PutU16(&d, static_cast<unsigned>(xf));
    return d;
}

// True for an empty text too, so that one is written in the one-byte form.
bool FitsInBytes(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Ends a sector chain; also serves as the start of a stream that has no sectors.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
// Marks an unused sector in the allocation tables, and in a directory entry a sibling or child
// that does not exist.
constexpr std::uint32_t kFree = 0xFFFFFFFF;

// One 128-byte directory entry. The name field is the first 64 bytes, so with its terminator a
// name may have at most 31 characters; a longer one would run into the fields from 0x40 on.
QByteArray DirectoryEntry(const QString& name, int type, std::uint32_t child, std::uint32_t right,
                          std::uint32_t start, std::uint32_t size) {
    QByteArray e(128, '\0');
    // An unused entry still needs its three links set to "none": left at zero they would point to
    // entry 0, the root.
    if (type == 0) {
        SetU32(&e, 0x44, kFree);
        SetU32(&e, 0x48, kFree);
        SetU32(&e, 0x4C, kFree);
        return e;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        e[2 * i] = static_cast<char>(name[i].unicode() & 0xFF);
        e[2 * i + 1] = static_cast<char>(name[i].unicode() >> 8);
    }
    // The length is in bytes and counts the terminating zero: "Workbook" gives (8 + 1) * 2 = 18.
    const auto nameBytes = static_cast<unsigned>((name.size() + 1) * 2);
    e[0x40] = static_cast<char>(nameBytes & 0xFF);
    e[0x41] = static_cast<char>(nameBytes >> 8);
    e[0x42] = static_cast<char>(type);
    e[0x43] = 1;  // black
    // There is never a left sibling, because CompoundFileOf links the children of a storage as a
    // chain to the right.
    SetU32(&e, 0x44, kFree);
    SetU32(&e, 0x48, right);
    SetU32(&e, 0x4C, child);
    SetU32(&e, 0x74, start);
    SetU32(&e, 0x78, size);
    return e;
}

}  // namespace

// The length field has 16 bits and leaves out the four header bytes, so the data must stay under
// 65,536 bytes. Longer content has to be split by the caller, as Biff8SharedStrings does.
QByteArray BiffRecord(std::uint16_t type, const QByteArray& data) {
    QByteArray r;
    PutU16(&r, type);
    PutU16(&r, static_cast<unsigned>(data.size()));
    return r + data;
}

// The length counts UTF-16 units, not bytes, and with `shortLength` it is one byte, so at most
// 255. "现金" becomes 02 00, the flag 01, then B0 73 D1 91.
QByteArray Biff8String(const QString& text, bool shortLength, bool wide) {
    QByteArray d;
    if (shortLength) {
        PutU8(&d, static_cast<unsigned>(text.size()));
    } else {
        PutU16(&d, static_cast<unsigned>(text.size()));
    }
    // `wide` can force two bytes per character on a text that would fit in one, but passing false
    // never narrows a text that needs two.
    wide = wide || !FitsInBytes(text);
    PutU8(&d, wide ? 1 : 0);
    for (const QChar c : text) {
        if (wide) {
            PutU16(&d, c.unicode());
        } else {
            PutU8(&d, c.unicode());
        }
    }
    return d;
}

// Writes the table as one record of type 0x00FC followed by as many continuation records (0x003C)
// as needed. `recordLimit` bounds a record's data without its header. It must leave room for a
// flag byte and one character, 3 bytes for wide text, or the copying loop below makes no progress.
QByteArray Biff8SharedStrings(const QStringList& texts, int recordLimit) {
    QByteArray out;
    QByteArray data;
    // The total number of uses and the number of distinct texts get the same value; repeated texts
    // in the list are not merged, so a cell's index is simply the place in `texts`.
    PutU32(&data, static_cast<std::uint32_t>(texts.size()));
    PutU32(&data, static_cast<std::uint32_t>(texts.size()));
    std::uint16_t type = 0x00FC;
    // Only the first record carries the table's own type; after one flush the type stays that of a
    // continuation.
    auto flush = [&]() {
        out += BiffRecord(type, data);
        data.clear();
        type = 0x003C;
    };
    for (const QString& text : texts) {
        const bool wide = !FitsInBytes(text);
        // the header and the first character stay together
        if (data.size() + 3 + (wide ? 2 : 1) > recordLimit) {
            flush();
        }
        PutU16(&data, static_cast<unsigned>(text.size()));
        PutU8(&data, wide ? 1 : 0);
        // the characters as many as the record has room for at a time
        const qsizetype width = wide ? 2 : 1;
        for (qsizetype at = 0; at < text.size();) {
            // Room is counted in whole characters. A single byte left over gives 1 / 2 = 0 for
            // wide text, so the record is closed and no character is split across two records.
            const qsizetype room = (recordLimit - data.size()) / width;
            if (room <= 0) {
                flush();
                // A text that goes on in a new record repeats the flag byte there, but not its
                // length. With a limit of 40, a one-byte text of 60 characters at the start of a
                // record puts 3 + 37 bytes there and 1 + 23 in the next.
                PutU8(&data, wide ? 1 : 0);
                continue;
            }
            const QStringView part = QStringView(text).mid(at, room);
            if (wide) {
                for (const QChar c : part) {
                    PutU16(&data, c.unicode());
                }
            } else {
                data += part.toLatin1();
            }
            at += part.size();
        }
    }
    // Writes the last, partly filled record; for an empty list this is the whole table, just the
    // two zero counts.
    flush();
    return out;
}

// The bounds are half open: first row and column 0, then one past the last. A sheet whose last
// cell is at (5, 3) passes 6 and 4.
QByteArray BiffDimension(int rows, int cols) {
    QByteArray d;
    PutU32(&d, 0);
    PutU32(&d, static_cast<std::uint32_t>(rows));
    PutU16(&d, 0);
    PutU16(&d, static_cast<unsigned>(cols));
    PutU16(&d, 0);
    return BiffRecord(0x0200, d);
}

QByteArray BiffNumber(int row, int col, int xf, double value) {
    QByteArray d = CellHeader(row, col, xf);
    PutF64(&d, value);
    return BiffRecord(0x0203, d);
}

// `rk` comes already encoded: bit 0 says the value is to be divided by 100, bit 1 that the upper
// 30 bits are a whole number. 1234.56 is (123456 << 2) | 3 = 493827.
QByteArray BiffRk(int row, int col, int xf, std::uint32_t rk) {
    QByteArray d = CellHeader(row, col, xf);
    PutU32(&d, rk);
    return BiffRecord(0x027E, d);
}

// `index` is the zero-based place of the text in the list given to Biff8SharedStrings; the range
// is not checked here.
QByteArray BiffLabelSst(int row, int col, int xf, std::uint32_t index) {
    QByteArray d = CellHeader(row, col, xf);
    PutU32(&d, index);
    return BiffRecord(0x00FD, d);
}

// Carries the text in the cell record itself, so it needs no entry in the shared table.
QByteArray BiffLabel(int row, int col, int xf, const QString& text) {
    return BiffRecord(0x0204, CellHeader(row, col, xf) + Biff8String(text));
}

QByteArray BiffBool(int row, int col, bool value) {
    QByteArray d = CellHeader(row, col, 15);
    PutU8(&d, value ? 1 : 0);
    // The second byte tells a boolean (0) from an error code (1), as both share this record type.
    PutU8(&d, 0);
    return BiffRecord(0x0205, d);
}

QByteArray BiffBlank(int row, int col, int xf) {
    return BiffRecord(0x0201, CellHeader(row, col, xf));
}

namespace {

// A formula record with the 8 bytes of its result and the formula "=1" (a PtgInt).
QByteArray Formula(int row, int col, int xf, const QByteArray& result) {
    // `result` must be exactly eight bytes, or the fields after it shift. The stored result is
    // independent of the formula, so a reader that shows anything but 1 has taken the stored value
    // and not calculated it.
    QByteArray d = CellHeader(row, col, xf) + result;
    PutU16(&d, 0);  // options
    PutU32(&d, 0);  // chn
    // Three bytes of formula follow: the token 0x1E and its 16-bit operand.
    PutU16(&d, 3);  // formula length
    PutU8(&d, 0x1E);
    PutU16(&d, 1);
    return BiffRecord(0x0006, d);
}

}  // namespace

QByteArray BiffFormulaNumber(int row, int col, int xf, double result) {
    QByteArray r;
    PutF64(&r, result);
    return Formula(row, col, xf, r);
}

// The formula record only announces a text; the text itself is in a string record that must come
// directly after it.
QByteArray BiffFormulaText(int row, int col, const QString& result) {
    QByteArray r(6, '\0');  // a text result: type 0, then 0xFFFF in the last two bytes
    PutU16(&r, 0xFFFF);
    return Formula(row, col, 15, r) + BiffRecord(0x0207, Biff8String(result));
}

// The records that all sheets share: code page, date system, one font, one number format and the
// cell formats. The start and end records are left to Biff8Workbook, so a caller can append more
// here, such as the shared strings.
QByteArray Biff8Globals(bool date1904) {
    QByteArray g;
    QByteArray d;
    PutU16(&d, 1200);
    g += BiffRecord(0x0042, d);
    d.clear();
    PutU16(&d, date1904 ? 1 : 0);
    g += BiffRecord(0x0022, d);
    d.clear();
    PutU16(&d, 200);  // height in twips
    PutU16(&d, 0);
    PutU16(&d, 0x7FFF);
    PutU16(&d, 400);
    PutU16(&d, 0);
    PutU8(&d, 0);
    PutU8(&d, 0);
    PutU8(&d, 0);
    PutU8(&d, 0);
    g += BiffRecord(0x0031, d + Biff8String(QStringLiteral("Arial"), true));
    d.clear();
    PutU16(&d, 164);
    g += BiffRecord(0x041E, d + Biff8String(QStringLiteral("yyyy-mm-dd")));
    // The place in this list is the `xf` the cell functions take: 0 to 15 are General, 16 is the
    // built-in date format 14, 17 the "yyyy-mm-dd" defined above as 164, and 18 the built-in date
    // with time, 22. Inserting one shifts the later indexes and changes how existing test cells
    // are shown.
    const int formats[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 164, 22};
    for (const int format : formats) {
        d.clear();
        PutU16(&d, 0);
        PutU16(&d, static_cast<unsigned>(format));
        d.append(16, '\0');
        g += BiffRecord(0x00E0, d);
    }
    return g;
}

// A sheet's entry in the globals holds the offset of that sheet in the stream, so the size of the
// whole globals part is added up first and the offsets are filled in while writing.
QByteArray Biff8Workbook(const QByteArray& globals,
                         const std::vector<std::pair<QString, QByteArray>>& sheets) {
    auto bof = [](unsigned kind) {
        QByteArray d;
        PutU16(&d, 0x0600);
        PutU16(&d, kind);
        PutU16(&d, 0x0DBB);
        PutU16(&d, 0x07CC);
        PutU32(&d, 0);
        PutU32(&d, 0x0206);
        return BiffRecord(0x0809, d);
    };
    const QByteArray eof = BiffRecord(0x000A, {});
    std::vector<QByteArray> boundSheets;
    qsizetype globalsSize = bof(0x0005).size() + globals.size() + eof.size();
    for (const auto& [name, records] : sheets) {
        // Four bytes kept for the offset, then two zeros for a visible sheet of the worksheet
        // kind.
        QByteArray d(6, '\0');
        boundSheets.push_back(d + Biff8String(name, true));
        // The 4 is the header BiffRecord will add. Two sheets with two-character Chinese names
        // take 16 bytes each, so with G bytes of globals the first sheet starts at 20 + G + 4 + 32
        // = G + 56.
        globalsSize += 4 + boundSheets.back().size();
    }
    QByteArray stream = bof(0x0005) + globals;
    qsizetype at = globalsSize;
    for (size_t i = 0; i < sheets.size(); ++i) {
        SetU32(&boundSheets[i], 0, static_cast<std::uint32_t>(at));
        stream += BiffRecord(0x0085, boundSheets[i]);
        // Must add up exactly what the last loop writes for a sheet, or the offsets of the later
        // sheets miss their start records.
        at += bof(0x0010).size() + sheets[i].second.size() + eof.size();
    }
    stream += eof;
    for (const auto& [name, records] : sheets) {
        stream += bof(0x0010) + records + eof;
    }
    return stream;
}

// The same layout as Biff8Workbook for the older format: a shorter start record, and sheet names
// as raw bytes in the workbook's code page. A `codePage` of 0 leaves that record out, for files
// that do not name theirs.
QByteArray Biff5Workbook(int codePage, const QByteArray& globals,
                         const std::vector<std::pair<QByteArray, QByteArray>>& sheets) {
    auto bof = [](unsigned kind) {
        QByteArray d;
        PutU16(&d, 0x0500);
        PutU16(&d, kind);
        PutU16(&d, 0x0DBB);
        PutU16(&d, 0x07CC);
        return BiffRecord(0x0809, d);
    };
    const QByteArray eof = BiffRecord(0x000A, {});
    QByteArray head = bof(0x0005);
    if (codePage != 0) {
        QByteArray d;
        PutU16(&d, static_cast<unsigned>(codePage));
        head += BiffRecord(0x0042, d);
    }
    head += globals;
    std::vector<QByteArray> boundSheets;
    // `head` already holds the start record, code page and globals, so just the end record and the
    // sheet entries are still to be added.
    qsizetype globalsSize = head.size() + eof.size();
    for (const auto& [name, records] : sheets) {
        QByteArray d(6, '\0');
        PutU8(&d, static_cast<unsigned>(name.size()));
        boundSheets.push_back(d + name);
        globalsSize += 4 + boundSheets.back().size();
    }
    QByteArray stream = head;
    qsizetype at = globalsSize;
    for (size_t i = 0; i < sheets.size(); ++i) {
        SetU32(&boundSheets[i], 0, static_cast<std::uint32_t>(at));
        stream += BiffRecord(0x0085, boundSheets[i]);
        at += bof(0x0010).size() + sheets[i].second.size() + eof.size();
    }
    stream += eof;
    for (const auto& [name, records] : sheets) {
        stream += bof(0x0010) + records + eof;
    }
    return stream;
}

// The length counts bytes, not characters, and no width flag follows it: a two-character text in a
// double-byte code page has length 4.
QByteArray Biff5Label(int row, int col, int xf, const QByteArray& bytes) {
    QByteArray d = CellHeader(row, col, xf);
    PutU16(&d, static_cast<unsigned>(bytes.size()));
    return BiffRecord(0x0204, d + bytes);
}

QByteArray CompoundFileWith(const QByteArray& stream) {
    return CompoundFileOf({{QStringLiteral("Workbook"), stream}});
}

// Lays the file out as header, small-stream table and area, large streams, directory, allocation
// table and list sectors. Sector n lies at byte (n + 1) * 512, as the header takes the first 512.
// An entry's `parent` is -1 for the root or an index into `entries`.
QByteArray CompoundFileOf(const std::vector<CompoundEntry>& entries) {
    // the sectors after the header, in order: a stream of hundreds of megabytes is copied once
    qsizetype total = 0;
    for (const CompoundEntry& e : entries) {
        total += e.stream.size();
    }
    QByteArray sectors;
    sectors.reserve(total + 4096);
    std::vector<std::uint32_t> fat;
    // Appends the bytes padded to whole sectors and one table entry per sector, so `fat` and
    // `sectors` stay in step. 1,000 bytes take two sectors with 24 zeros of padding: the first
    // entry points to the second, which holds the end mark.
    auto chain = [&](const QByteArray& bytes) -> std::uint32_t {
        if (bytes.isEmpty()) {
            return kEnd;
        }
        const auto start = static_cast<std::uint32_t>(sectors.size() / 512);
        const qsizetype count = (bytes.size() + 511) / 512;
        sectors += bytes;
        sectors.append(count * 512 - bytes.size(), '\0');
        for (qsizetype i = 0; i < count; ++i) {
            fat.push_back(i + 1 < count ? start + static_cast<std::uint32_t>(i + 1) : kEnd);
        }
        return start;
    };
    // streams under 4,096 bytes go into the small-stream area, one after the other, each from a
    // 64-byte sector of its own
    std::vector<std::uint32_t> starts(entries.size(), kEnd);
    QByteArray mini;
    QByteArray miniFat;
    for (size_t i = 0; i < entries.size(); ++i) {
        const QByteArray& stream = entries[i].stream;
        if (entries[i].storage || stream.isEmpty() || stream.size() >= 4096) {
            continue;
        }
        // Numbers here count 64-byte sectors within the small area, not file sectors. A stream of
        // 100 bytes takes two of them, with 28 bytes of padding.
        const auto first = static_cast<std::uint32_t>(mini.size() / 64);
        const qsizetype count = (stream.size() + 63) / 64;
        mini += stream;
        mini.append(count * 64 - stream.size(), '\0');
        for (qsizetype k = 0; k < count; ++k) {
            PutU32(&miniFat, k + 1 < count ? first + static_cast<std::uint32_t>(k + 1) : kEnd);
        }
        starts[i] = first;
    }
    std::uint32_t rootStart = kEnd;
    std::uint32_t rootSize = 0;
    std::uint32_t miniFatStart = kEnd;
    std::uint32_t miniFatSectors = 0;
    if (!mini.isEmpty()) {
        // Fills the last sector of the table with free marks; the outer remainder keeps an already
        // full sector from gaining another 512 bytes.
        miniFat.append((512 - miniFat.size() % 512) % 512, '\xFF');
        miniFatStart = chain(miniFat);
        miniFatSectors = static_cast<std::uint32_t>(miniFat.size() / 512);
        // The small area is itself an ordinary chain, and the root's directory entry is where a
        // reader finds its start and size.
        rootStart = chain(mini);
        rootSize = static_cast<std::uint32_t>(mini.size());
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].storage && entries[i].stream.size() >= 4096) {
            starts[i] = chain(entries[i].stream);
        }
    }
    // each storage's children (the root is entry 0, an entry of the list the one after its
    // place) in the order of the compound file's names, shorter names first, each the right
    // sibling of the one before it: a tree a reader may search by name
    const auto nameOrder = [&entries](size_t a, size_t b) {
        const QString& x = entries[a].name;
        const QString& y = entries[b].name;
        return x.size() != y.size() ? x.size() < y.size() : x.compare(y, Qt::CaseInsensitive) < 0;
    };
    // Both are indexed by directory entry number, so slot 0 is the root and entry i of the list
    // has slot i + 1.
    std::vector<std::uint32_t> child(entries.size() + 1, kFree);
    std::vector<std::uint32_t> right(entries.size() + 1, kFree);
    for (int parent = -1; parent < static_cast<int>(entries.size()); ++parent) {
        std::vector<size_t> children;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].parent == parent) {
                children.push_back(i);
            }
        }
        std::sort(children.begin(), children.end(), nameOrder);
        for (size_t k = 0; k < children.size(); ++k) {
            const auto id = static_cast<std::uint32_t>(children[k] + 1);
            // The storage points to its first child alone; the others hang on one another. Sorted
            // children A, B, C give child = A, right[A] = B, right[B] = C.
            if (k == 0) {
                child[static_cast<size_t>(parent + 1)] = id;
            } else {
                right[children[k - 1] + 1] = id;
            }
        }
    }
    QByteArray directory =
        DirectoryEntry(QStringLiteral("Root Entry"), 5, child[0], kFree, rootStart, rootSize);
    for (size_t i = 0; i < entries.size(); ++i) {
        const CompoundEntry& e = entries[i];
        directory += DirectoryEntry(e.name, e.storage ? 1 : 2, child[i + 1], right[i + 1],
                                    e.storage ? 0 : starts[i],
                                    e.storage ? 0 : static_cast<std::uint32_t>(e.stream.size()));
    }
    // Four entries fill a sector, so a root with one stream gets two unused entries after it.
    while (directory.size() % 512 != 0) {
        directory += DirectoryEntry({}, 0, 0, 0, 0, 0);
    }
    // Chained only now, because the entries contain the start sectors of the streams placed
    // before.
    const std::uint32_t directoryStart = chain(directory);
    // the allocation table's own sectors come last and describe themselves; beyond the 109
    // the header lists, the rest are listed in a chain of list sectors after them
    qsizetype fatSectors = 1;
    qsizetype listSectors = 0;
    for (;;) {
        // A list sector names 127 table sectors and uses its last four bytes as the link to the
        // next, so 110 to 236 table sectors need one and 237 need two.
        listSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        // A table sector describes 128 sectors, and the table must also cover itself and the
        // lists. 127 sectors of content fit with one; 128 need a second, as 128 < 128 + 1. Growing
        // the table can add a list sector, hence the loop.
        if (fatSectors * 128 >= sectors.size() / 512 + fatSectors + listSectors) {
            break;
        }
        ++fatSectors;
    }
    // These numbers assume the order in which the file is joined at the end: content, table,
    // lists.
    const auto firstFat = static_cast<std::uint32_t>(sectors.size() / 512);
    const auto firstList = static_cast<std::uint32_t>(firstFat + fatSectors);
    // The table and list sectors get marks of their own, so a reader takes them neither for free
    // space nor for part of a stream.
    for (qsizetype i = 0; i < fatSectors; ++i) {
        fat.push_back(0xFFFFFFFD);
    }
    for (qsizetype i = 0; i < listSectors; ++i) {
        fat.push_back(0xFFFFFFFC);
    }
    QByteArray table;
    for (const std::uint32_t entry : fat) {
        PutU32(&table, entry);
    }
    // The loop that chose `fatSectors` ensures that the table is not longer than this, so the
    // padding cannot be negative.
    table.append(fatSectors * 512 - table.size(), '\xFF');
    QByteArray lists;
    for (qsizetype i = 109; i < fatSectors; i += 127) {
        QByteArray list;
        for (qsizetype k = i; k < i + 127; ++k) {
            PutU32(&list, k < fatSectors ? firstFat + static_cast<std::uint32_t>(k) : kFree);
        }
        const qsizetype index = (i - 109) / 127;
        PutU32(&list,
               index + 1 < listSectors ? firstList + static_cast<std::uint32_t>(index + 1) : kEnd);
        lists += list;
    }
    QByteArray header(512, '\0');
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header[0x18] = 0x3E;
    header[0x1A] = 0x03;
    header[0x1C] = static_cast<char>(0xFE);
    header[0x1D] = static_cast<char>(0xFF);
    // Sector sizes as powers of two: 2^9 = 512 here and 2^6 = 64 for small sectors, the sizes the
    // code above divides by.
    header[0x1E] = 9;
    header[0x20] = 6;
    SetU32(&header, 0x2C, static_cast<std::uint32_t>(fatSectors));
    SetU32(&header, 0x30, directoryStart);
    // The size from which a stream lives in ordinary sectors. It must equal the 4096 used when the
    // streams were sorted above, or a reader follows the wrong table.
    SetU32(&header, 0x38, 4096);
    SetU32(&header, 0x3C, miniFatStart);
    SetU32(&header, 0x40, miniFatSectors);
    SetU32(&header, 0x44, listSectors > 0 ? firstList : kEnd);
    SetU32(&header, 0x48, static_cast<std::uint32_t>(listSectors));
    for (int i = 0; i < 109; ++i) {
        SetU32(&header, 0x4C + i * 4,
               i < fatSectors ? firstFat + static_cast<std::uint32_t>(i) : kFree);
    }
    QByteArray file;
    file.reserve(header.size() + sectors.size() + table.size() + lists.size());
    file += header;
    file += sectors;
    file += table;
    file += lists;
    return file;
}

QByteArray SmallXlsWorkbook(int moreRows) {
    return CompoundFileWith(SmallXlsWorkbookStream(moreRows));
}

// Covers the kinds of cell a reader meets: shared and inline texts, plain and packed numbers,
// dates, a boolean, a blank and formula results. Rows and columns count from 0 here, but from 1 in
// SmallXlsWorkbookCells.
QByteArray SmallXlsWorkbookStream(int moreRows) {
    const QStringList strings{QStringLiteral("日期"),
                              QStringLiteral("摘要"),
                              QStringLiteral("金额"),
                              QStringLiteral("提取现金"),
                              QStringLiteral("Cash withdrawn at the bank"),
                              QStringLiteral("现金"),
                              QStringLiteral("银行存款")};
    QByteArray sheet = BiffDimension(6, 4);
    for (int c = 0; c < 3; ++c) {
        sheet += BiffLabelSst(0, c, 15, static_cast<std::uint32_t>(c));
    }
    sheet += BiffNumber(1, 0, 16, 45296);  // 2024-01-05
    sheet += BiffLabelSst(1, 1, 15, 3);
    sheet += BiffNumber(1, 2, 15, 1500.25);
    sheet += BiffRk(2, 0, 18, (45296u << 2) | 0x02);  // 45296 as a whole number
    sheet += BiffLabelSst(2, 1, 15, 4);
    sheet += BiffRk(2, 2, 15, (123456u << 2) | 0x03);  // 1234.56: whole, by 100
    sheet += BiffFormulaNumber(3, 0, 17, 45657);       // 2024-12-31
    sheet += BiffLabelSst(3, 1, 15, 6);
    sheet += BiffFormulaNumber(3, 2, 15, 2734.81);
    sheet += BiffBool(4, 0, true);
    sheet += BiffBlank(4, 1, 15);
    sheet += BiffFormulaText(4, 2, QStringLiteral("摘要：提取现金"));
    sheet += BiffLabel(5, 3, 15, QStringLiteral("备注 note"));
    QByteArray other =
        BiffDimension(moreRows > 0 ? moreRows + 2 : 2, 2) + BiffNumber(1, 1, 15, -0.5);
    // The added rows start at index 2 and hold 1, 2, 3 and so on in the first column. With
    // `moreRows` 3 the last is row 4, matching the 5 rows declared; zero or less adds none.
    for (int r = 0; r < moreRows; ++r) {
        other += BiffRk(r + 2, 0, 15, (static_cast<std::uint32_t>(r + 1) << 2) | 0x02);
    }
    // a small record limit cuts "Cash withdrawn at the bank" in the middle
    const QByteArray globals = Biff8Globals() + Biff8SharedStrings(strings, 40);
    return Biff8Workbook(globals,
                         {{QStringLiteral("凭证"), sheet}, {QStringLiteral("第二"), other}});
}

// What a reader should show for the workbook with no added rows, as sheet, row, column and text.
// The sheet counts from 0, row and column from 1: the number at (1, 2) above is {0, 2, 3,
// "1500.25"}. The blank cell is listed with an empty text, and 45296 appears twice, with and
// without a time, according to its format.
std::vector<XlsExpectedCell> SmallXlsWorkbookCells() {
    return {
        {0, 1, 1, "日期"},
        {0, 1, 2, "摘要"},
        {0, 1, 3, "金额"},
        {0, 2, 1, "2024-01-05"},
        {0, 2, 2, "提取现金"},
        {0, 2, 3, "1500.25"},
        {0, 3, 1, "2024-01-05 00:00:00"},
        {0, 3, 2, "Cash withdrawn at the bank"},
        {0, 3, 3, "1234.56"},
        {0, 4, 1, "2024-12-31"},
        {0, 4, 2, "银行存款"},
        {0, 4, 3, "2734.81"},
        {0, 5, 1, "TRUE"},
        {0, 5, 2, ""},
        {0, 5, 3, "摘要：提取现金"},
        {0, 6, 4, "备注 note"},
        {1, 2, 2, "-0.5"},
    };
}

}  // namespace TestSupport
