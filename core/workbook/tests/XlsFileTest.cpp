// The legacy .xls reader on workbooks written record by record: every kind of cell, and damaged
// and hostile files, which are refused with a message and never end the program.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <cstring>
#include <vector>

#include <QFile>

#include "core/workbook/WorkbookLimits.h"
#include "core/workbook/WorkbookReader.h"
#include "tests/support/TestFolders.h"
#include "tests/support/XlsFixtures.h"

namespace Xlsx {
inline void PrintTo(const CellRange& r, std::ostream* os) {
    *os << r.firstRow << ',' << r.firstCol << ':' << r.lastRow << ',' << r.lastCol;
}
}  // namespace Xlsx

namespace {

using namespace Xlsx;
using namespace TestSupport;

QByteArray U32Bytes(std::uint32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return b;
}

void SetU32(QByteArray* b, qsizetype at, std::uint32_t v) {
    b->replace(at, 4, U32Bytes(v));
}

class XlsFileTest : public ::testing::Test {
protected:
    std::unique_ptr<WorkbookReader> Read(const QByteArray& file, QString* error) {
        const QString path = dir_.WriteFile(QStringLiteral("book%1.xls").arg(count_++), file);
        return OpenWorkbookReader(path, error);
    }

    ScratchDir dir_;
    int count_ = 0;
};

TEST_F(XlsFileTest, EveryKindOfCellReads) {
    // a stream under 4,096 bytes lives in the compound file's small-stream area
    for (const int moreRows : {0, 300}) {
        QString error;
        std::unique_ptr<WorkbookReader> book = Read(SmallXlsWorkbook(moreRows), &error);
        ASSERT_NE(book, nullptr) << moreRows << ' ' << error.toStdString();
        EXPECT_EQ(book->SheetNames(),
                  (QStringList{QStringLiteral("凭证"), QStringLiteral("第二")}));
        EXPECT_EQ(book->UsedRange(0), (CellRange{1, 1, 6, 4}));  // the blank B5 counts too
        EXPECT_EQ(book->UsedRange(1), (CellRange{2, moreRows ? 1 : 2, moreRows + 2, 2}));
        for (const XlsExpectedCell& c : SmallXlsWorkbookCells()) {
            EXPECT_EQ(book->CellText(c.sheet, c.row, c.col), QString::fromUtf8(c.text))
                << moreRows << ' ' << c.sheet << ':' << c.row << ',' << c.col;
        }
        EXPECT_EQ(book->CellText(1, moreRows + 2, 1),
                  moreRows ? QString::number(moreRows) : QString());
        EXPECT_EQ(book->CellText(0, 99, 99), QString());
        EXPECT_EQ(book->CellText(5, 1, 1), QString());
    }
}

TEST_F(XlsFileTest, DamagedAndHostileFilesAreRefusedWithTheirReason) {
    const QByteArray globals = Biff8Globals();
    const QByteArray cell = BiffLabelSst(0, 0, 15, 0);
    auto book = [&](const QByteArray& moreGlobals, const QByteArray& sheet) {
        return CompoundFileWith(
            Biff8Workbook(globals + moreGlobals, {{QStringLiteral("S"), sheet}}));
    };
    auto sst = [](const QByteArray& items, std::uint32_t count) {
        return BiffRecord(0x00FC, U32Bytes(count) + U32Bytes(count) + items);
    };
    const QByteArray good = SmallXlsWorkbook(300);
    // the option byte of the shared string "金额" (its length of 2 before it) set to 0xFF: rich
    // text and a phonetic block claimed that are not there
    const QByteArray optionAt = QByteArray("\x02\x00\x01\xD1\x91\x9D\x98", 7);
    ASSERT_EQ(good.count(optionAt), 1);
    QByteArray badOption = good;
    badOption[good.indexOf(optionAt) + 2] = '\xFF';
    // the directory entry of the stream, the allocation table
    const qsizetype entry = good.indexOf(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
    ASSERT_GT(entry, 0);
    QByteArray tooLong = good;
    SetU32(&tooLong, entry + 0x78, 0x7FFFFFF0);
    QByteArray loop = good;
    const auto fatSector = static_cast<unsigned char>(good.at(0x4C)) |
                           (static_cast<unsigned char>(good.at(0x4D)) << 8);
    SetU32(&loop, (fatSector + 1) * 512 + 4 * 3, 0);  // the stream's chain sent back to its start
    QByteArray fatBeyond = good;
    SetU32(&fatBeyond, 0x4C, 0x00FFFFFF);
    const QByteArray fileTail = good.left(good.size() - 700);
    // the sheet's offset past the end of the stream
    QByteArray stream = Biff8Workbook(globals, {{QStringLiteral("S"), cell}});
    SetU32(&stream, stream.indexOf(QByteArray("\x85\x00", 2)) + 4, 0x00100000);
    const QByteArray offsetBeyond = CompoundFileWith(stream);
    const struct {
        const char* label;
        QByteArray file;
        const char* message;
    } cases[] = {
        {"shared string option byte", badOption, "已损坏"},
        {"shared string longer than its data",
         book(sst(QByteArray("\xFF\xFF\x00"
                             "ab",
                             5),
                  1),
              cell),
         "共享字符串已损坏"},
        {"phonetic block past the data",
         book(sst(QByteArray("\x01\x00\x04\xFF\xFF\xFF\x7F"
                             "a",
                             8),
                  1),
              cell),
         "共享字符串已损坏"},
        {"shared string index beyond the table",
         book(sst(QByteArray("\x01\x00\x00"
                             "a",
                             4),
                  1),
              BiffLabelSst(0, 0, 15, 7)),
         "工作表“S”已损坏：单元格“A1”引用的共享字符串“7”不存在"},
        {"column beyond the sheet", book({}, BiffNumber(0, 16384, 15, 1)), "列号 16385"},
        {"record running past the stream",
         book({}, BiffRecord(0x0203, QByteArray(14, '\0')).left(10)), "已损坏"},
        {"cell record too short", book({}, BiffRecord(0x0203, QByteArray(6, '\0'))), "过短"},
        {"stream larger than the file", tooLong, "超出文件"},
        {"sector chain looping", loop, "已损坏"},
        {"allocation table beyond the file", fatBeyond, "超出文件"},
        {"file cut short", fileTail, "已损坏"},
        {"password", book(BiffRecord(0x002F, QByteArray(6, '\0')), cell), "设有密码"},
        {"not a compound file", QByteArray("plain text, no workbook"), "不是 Excel 工作簿"},
        {"no workbook stream",
         CompoundFileWith(QByteArray(100, 'x'))
             .replace(QByteArray("W\0o\0r\0k", 8), QByteArray("X\0o\0r\0k", 8)),
         "不是 Excel 工作簿"},
        {"a BIFF4 stream", CompoundFileWith(BiffRecord(0x0409, QByteArray(6, '\0'))),
         "不是 Excel 工作簿"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(Read(c.file, &error), nullptr) << c.label;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message)))
            << c.label << ": " << error.toStdString();
    }
    QString error;
    EXPECT_EQ(Read(offsetBeyond, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("起始位置无效"))) << error.toStdString();
}

// A cell pointing to a shared string the workbook does not hold is refused naming the sheet
// and the cell, in the words of the .xlsx reader.
TEST_F(XlsFileTest, AMissingSharedStringIsRefusedWithItsSheetAndCell) {
    const QByteArray strings = Biff8SharedStrings({QStringLiteral("摘要"), QStringLiteral("现金")});
    const struct {
        const char* label;
        std::uint32_t index;
        const char* message;  // after "“<path>”：", empty when the sheet reads
    } cases[] = {
        {"far beyond the table", 999999,
         "工作表“凭证”已损坏：单元格“B3”引用的共享字符串“999999”不存在"},
        {"the item after the last", 2, "工作表“凭证”已损坏：单元格“B3”引用的共享字符串“2”不存在"},
        {"the last item", 1, ""},
    };
    for (const auto& c : cases) {
        const QByteArray sheet = BiffNumber(0, 0, 15, 1) + BiffLabelSst(2, 1, 15, c.index);
        const QString path = dir_.WriteFile(
            QStringLiteral("sst.xls"),
            CompoundFileWith(Biff8Workbook(Biff8Globals() + strings,
                                           {{QStringLiteral("第一"), BiffNumber(0, 0, 15, 1)},
                                            {QStringLiteral("凭证"), sheet}})));
        QString error;
        std::unique_ptr<WorkbookReader> book = OpenWorkbookReader(path, &error);
        if (*c.message == 0) {
            ASSERT_NE(book, nullptr) << c.label << ' ' << error.toStdString();
            EXPECT_EQ(book->CellText(1, 3, 2), QStringLiteral("现金"));
            continue;
        }
        EXPECT_EQ(book, nullptr) << c.label;
        EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + QString::fromUtf8(c.message))
            << c.label;
    }
}

TEST_F(XlsFileTest, EveryOneByteChangeAndEveryCutIsReadOrRefused) {
    // what a damaged copy of a real file looks like: whatever a byte becomes, the reader reads
    // the file or refuses it, and what it reads lies within a legacy sheet
    const QByteArray good = SmallXlsWorkbook(300);
    const QString path = dir_.Path(QStringLiteral("mutated.xls"));
    int read = 0;
    int refused = 0;
    auto check = [&](const QByteArray& file, qsizetype at) {
        // a new file each time: the file system writes a file truncated and written again
        // through to the disk
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        QString error;
        std::unique_ptr<WorkbookReader> book = OpenWorkbookReader(path, &error);
        if (!book) {
            EXPECT_FALSE(error.isEmpty()) << at;
            ++refused;
            return;
        }
        ++read;
        for (int s = 0; s < book->SheetNames().size(); ++s) {
            const CellRange used = book->UsedRange(s);
            if (used.IsEmpty()) {
                continue;
            }
            ASSERT_TRUE(used.firstRow >= 1 && used.lastRow <= 65536 && used.firstCol >= 1 &&
                        used.lastCol <= kMaxCols)
                << at;
            for (int r = used.firstRow; r <= std::min(used.lastRow, used.firstRow + 10); ++r) {
                for (int col = used.firstCol; col <= std::min(used.lastCol, used.firstCol + 10);
                     ++col) {
                    (void)book->CellText(s, r, col);
                }
            }
        }
    };
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (const char value : {'\x00', '\xFF', '\x7F', static_cast<char>(good[at] ^ 0x01)}) {
            if (value == good[at]) {
                continue;
            }
            QByteArray bad = good;
            bad[at] = value;
            check(bad, at);
        }
    }
    for (qsizetype size = 0; size < good.size(); size += 37) {
        check(good.left(size), size);
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

// Where the BOUNDSHEET record of each sheet of the workbook stream `stream` lies.
std::vector<qsizetype> SheetRecords(const QByteArray& stream) {
    std::vector<qsizetype> records;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const int type = static_cast<unsigned char>(stream[at]) |
                         (static_cast<unsigned char>(stream[at + 1]) << 8);
        if (type == 0x000A) {
            break;  // the globals' EOF
        }
        if (type == 0x0085) {
            records.push_back(at);
        }
        at += 4 + (static_cast<unsigned char>(stream[at + 2]) |
                   (static_cast<unsigned char>(stream[at + 3]) << 8));
    }
    return records;
}

// Where the sheet `sheet` of `stream` begins, as its BOUNDSHEET record says.
std::uint32_t SheetStart(const QByteArray& stream, int sheet) {
    const qsizetype at = SheetRecords(stream).at(static_cast<size_t>(sheet)) + 4;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(stream[at + i]);
    }
    return v;
}

// `stream` with the sheet `sheet` beginning at `offset`.
QByteArray SheetAt(QByteArray stream, int sheet, std::uint32_t offset) {
    SetU32(&stream, SheetRecords(stream).at(static_cast<size_t>(sheet)) + 4, offset);
    return stream;
}

// A BOF record of a substream of `kind` (0x0010 a worksheet, 0x0020 a chart).
QByteArray Bof(std::uint16_t kind) {
    QByteArray d("\x00\x06\x00\x00\xBB\x0D\xCC\x07\x00\x00\x00\x00\x06\x02\x00\x00", 16);
    d[2] = static_cast<char>(kind & 0xFF);
    d[3] = static_cast<char>(kind >> 8);
    return BiffRecord(0x0809, d);
}

// Sheets whose BOUNDSHEET records say they begin at one place read alike, as a spreadsheet
// program shows them, from what was read there once: 20,000 sheets at a sheet of 1,000 numbers
// read within the limit of cells, which reading the place for each would pass 20 times.
TEST_F(XlsFileTest, SheetsBeginningAtOnePlaceReadWhatIsThereOnce) {
    QByteArray numbers;
    for (int row = 0; row < 1000; ++row) {
        numbers += BiffNumber(row, 0, 15, row + 1);
    }
    constexpr int kSheets = 20000;
    std::vector<std::pair<QString, QByteArray>> sheets;
    QStringList names;
    for (int i = 0; i < kSheets; ++i) {
        names << QStringLiteral("表%1").arg(i);
        sheets.emplace_back(names.back(), i == 0 ? numbers : QByteArray());
    }
    QByteArray stream = Biff8Workbook(Biff8Globals(), sheets);
    const std::uint32_t first = SheetStart(stream, 0);
    const std::vector<qsizetype> records = SheetRecords(stream);
    for (const qsizetype record : records) {
        SetU32(&stream, record + 4, first);
    }
    QString error;
    const std::unique_ptr<WorkbookReader> book = Read(CompoundFileWith(stream), &error);
    ASSERT_NE(book, nullptr) << error.toStdString();
    EXPECT_EQ(book->SheetNames(), names);
    for (const int sheet : {0, 1, kSheets - 1}) {
        EXPECT_EQ(book->UsedRange(sheet), (CellRange{1, 1, 1000, 1})) << sheet;
        EXPECT_EQ(book->CellText(sheet, 1000, 1), QStringLiteral("1000")) << sheet;
    }
}

// Each record of the workbook stream belongs to one sheet at most: a sheet beginning among
// the records of the globals or of another sheet is refused as damaged, naming the sheet
// whose records are not its own alone; sheets whose records lie in another order than the
// sheets read each from where it begins.
TEST_F(XlsFileTest, ASheetBeginningWithinAnotherIsRefusedAsDamaged) {
    // A: 1 in A1, a chart embedded after it, 2 in A2; B: 3 in A1
    const QByteArray chart = Bof(0x0020) + BiffRecord(0x000A, {});
    const QByteArray a = BiffNumber(0, 0, 15, 1) + chart + BiffNumber(1, 0, 15, 2);
    const QByteArray stream = Biff8Workbook(
        Biff8Globals(), {{QStringLiteral("A"), a}, {QStringLiteral("B"), BiffNumber(0, 0, 15, 3)}});
    const std::uint32_t atA = SheetStart(stream, 0);
    const std::uint32_t atB = SheetStart(stream, 1);
    const auto embedded = static_cast<std::uint32_t>(stream.indexOf(chart, atA));
    // three sheets, B and C beginning each at a worksheet nested within A, one within the other
    const QByteArray twoBofs = Bof(0x0010) + Bof(0x0010);
    const QByteArray three = Biff8Workbook(
        Biff8Globals(),
        {{QStringLiteral("A"), BiffNumber(0, 0, 15, 1) + twoBofs + BiffNumber(0, 0, 15, 4) +
                                   BiffRecord(0x000A, {}).repeated(2) + BiffNumber(1, 0, 15, 2)},
         {QStringLiteral("B"), {}},
         {QStringLiteral("C"), {}}});
    const auto run = static_cast<std::uint32_t>(three.indexOf(twoBofs, SheetStart(three, 0)));
    const auto bofSize = static_cast<std::uint32_t>(Bof(0x0010).size());
    const struct {
        const char* label;
        QByteArray stream;
        const char* message;  // after "“<path>”：", empty when the sheets read
        const char* a1;       // of the sheets A and B when they read
        const char* b1;
    } cases[] = {
        {"B at the chart within A", SheetAt(stream, 1, embedded),
         "工作表“A”已损坏：它的记录与工作表“B”的记录重叠", "", ""},
        {"B and C at the worksheets nested within A",
         SheetAt(SheetAt(three, 1, run), 2, run + bofSize),
         "工作表“A”已损坏：它的记录与工作表“B”的记录重叠", "", ""},
        {"B at the globals' BOF", SheetAt(stream, 1, 0), "工作表“B”已损坏：工作表的起始位置无效",
         "", ""},
        {"B at a record of the globals",
         SheetAt(stream, 1, static_cast<std::uint32_t>(Bof(5).size())),
         "工作表“B”已损坏：工作表的起始位置无效", "", ""},
        {"A and B each at the other's records", SheetAt(SheetAt(stream, 0, atB), 1, atA), "", "3",
         "1"},
        {"as written", stream, "", "1", "3"},
    };
    for (const auto& c : cases) {
        const QString path = dir_.WriteFile(QStringLiteral("places%1.xls").arg(count_++),
                                            CompoundFileWith(c.stream));
        QString error;
        const std::unique_ptr<WorkbookReader> book = OpenWorkbookReader(path, &error);
        if (*c.message != 0) {
            EXPECT_EQ(book, nullptr) << c.label;
            EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + QString::fromUtf8(c.message))
                << c.label;
            continue;
        }
        ASSERT_NE(book, nullptr) << c.label << ": " << error.toStdString();
        EXPECT_EQ(book->CellText(0, 1, 1), QString::fromUtf8(c.a1)) << c.label;
        EXPECT_EQ(book->CellText(1, 1, 1), QString::fromUtf8(c.b1)) << c.label;
    }
}

// The file's own workbook is the stream of its root storage, as LibreOffice opens it: one
// embedded in it (a storage of its own holding a "Workbook" stream, as an embedded object is
// kept), listed before the root's, is not read; a file whose only workbook is embedded is no
// workbook; a directory whose tree of entries loops or leaves the directory is damaged.
TEST_F(XlsFileTest, TheFilesOwnWorkbookIsReadNotOneEmbeddedInIt) {
    const QByteArray embedded =
        Biff8Workbook(Biff8Globals(), {{QStringLiteral("Embedded"), BiffNumber(0, 0, 15, 999)}});
    const QByteArray own =
        Biff8Workbook(Biff8Globals(), {{QStringLiteral("Own"), BiffNumber(0, 0, 15, 1)}});
    // the root's entry of the stream "Workbook" (its directory entry) given a right sibling
    const auto sibling = [](QByteArray file, std::uint32_t right) {
        const qsizetype entry = file.indexOf(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
        SetU32(&file, entry + 0x48, right);
        return file;
    };
    const struct {
        const char* label;
        QByteArray file;
        const char* a1;       // of the first sheet, when it reads
        const char* message;  // else what the refusal holds
    } cases[] = {
        {"embedded, listed before the root's own",
         CompoundFileOf({{QStringLiteral("MBD0001"), {}, true},
                         {QStringLiteral("Workbook"), embedded, false, 0},
                         {QStringLiteral("Workbook"), own}}),
         "1", ""},
        {"embedded deeper, in sectors of their own",
         CompoundFileOf({{QStringLiteral("MBD0001"), {}, true},
                         {QStringLiteral("MBD0002"), {}, true, 0},
                         {QStringLiteral("Workbook"), SmallXlsWorkbookStream(300), false, 1},
                         {QStringLiteral("Workbook"), own}}),
         "1", ""},
        {"the root's own before the embedded one",
         CompoundFileOf({{QStringLiteral("Workbook"), own},
                         {QStringLiteral("MBD0001"), {}, true},
                         {QStringLiteral("Workbook"), embedded, false, 1}}),
         "1", ""},
        {"embedded only",
         CompoundFileOf({{QStringLiteral("MBD0001"), {}, true},
                         {QStringLiteral("Workbook"), embedded, false, 0}}),
         "", "不是 Excel 工作簿"},
        {"an entry its own sibling", sibling(CompoundFileWith(own), 1), "",
         "工作簿已损坏：复合文件的目录无效"},
        {"a sibling beyond the directory", sibling(CompoundFileWith(own), 77), "",
         "工作簿已损坏：复合文件的目录无效"},
        {"a sibling back at the root", sibling(CompoundFileWith(own), 0), "",
         "工作簿已损坏：复合文件的目录无效"},
    };
    for (const auto& c : cases) {
        QString error;
        const std::unique_ptr<WorkbookReader> book = Read(c.file, &error);
        if (*c.message != 0) {
            EXPECT_EQ(book, nullptr) << c.label;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.message)))
                << c.label << ": " << error.toStdString();
            continue;
        }
        ASSERT_NE(book, nullptr) << c.label << ": " << error.toStdString();
        EXPECT_EQ(book->SheetNames(), QStringList{QStringLiteral("Own")}) << c.label;
        EXPECT_EQ(book->CellText(0, 1, 1), QString::fromUtf8(c.a1)) << c.label;
    }
}

// The texts of a BIFF5 workbook (Excel 5.0 and 95) are bytes in the code page its CODEPAGE
// record names, read in it as LibreOffice shows them (SpreadsheetProgramTest holds them against
// LibreOffice itself): Cyrillic, traditional Chinese, Japanese and the quotes and euro sign of
// 1252, which read as Latin-1 would be other letters or control characters.  A code page with no
// converter is refused naming it; so are bytes that are not of the code page (LibreOffice drops
// them, or shows "�"), naming where they lie.
TEST_F(XlsFileTest, Biff5TextsReadInTheCodePageTheWorkbookNames) {
    const QByteArray name1251 = QByteArray::fromHex("d1f7b8f2");  // Счёт
    const struct {
        const char* label;
        int codePage;  // 0: no CODEPAGE record
        QByteArray sheetName;
        QByteArray text;      // of A1
        const char* sheet;    // the sheet's name as read
        const char* a1;       // as read
        const char* message;  // of the refusal after "“<path>”：", empty when it reads
    } cases[] = {
        {"1251, Cyrillic", 1251, name1251, name1251, "Счёт", "Счёт", ""},
        {"950, traditional Chinese", 950, "S", QByteArray::fromHex("b77cad70aceca5d8"), "S",
         "會計科目", ""},
        {"932, Japanese", 932, "S", QByteArray::fromHex("8aa892e889c896da"), "S", "勘定科目", ""},
        {"1252, the euro sign and quotes", 1252, "S",
         QByteArray::fromHex("80209371756f7465649420917892209720636166e9"), "S",
         "€ “quoted” ‘x’ — café", ""},
        {"no code page: 1252", 0, "S", QByteArray::fromHex("80e9"), "S", "€é", ""},
        {"936, simplified Chinese", 936, "S", QByteArray::fromHex("bfc6c4bf"), "S", "科目", ""},
        {"949, Korean", 949, "S", QByteArray::fromHex("b0e8c1a4"), "S", "계정", ""},
        {"10000, Apple Roman", 10000, "S", QByteArray::fromHex("41e9"), "S", "AÈ", ""},
        {"32769, 1252 of BIFF2 to BIFF4", 32769, "S", QByteArray::fromHex("80e9"), "S", "€é", ""},
        {"65001, UTF-8 as it names", 65001, "S", "\xE7\xA7\x91\xE7\x9B\xAE", "S", "科目", ""},
        {"1200, no code page of one-byte texts", 1200, "S", "A", "", "",
         "工作簿的文字编码（代码页 1200）无法读取"},
        {"a code page no converter reads", 20127, "S", "A", "", "",
         "工作簿的文字编码（代码页 20127）无法读取"},
        {"a byte 1252 does not have", 1252, "S", QByteArray::fromHex("418142"), "", "",
         "工作表“S”已损坏：单元格“A1”的文字不是工作簿所用代码页 1252 的编码"},
        {"a character of 950 cut short", 950, "S", QByteArray::fromHex("41b7"), "", "",
         "工作表“S”已损坏：单元格“A1”的文字不是工作簿所用代码页 950 的编码"},
        {"a sheet's name not of 1251", 1251, QByteArray::fromHex("d198"), "A", "", "",
         "工作簿已损坏：工作表名称的文字不是工作簿所用代码页 1251 的编码"},
    };
    for (const auto& c : cases) {
        const QByteArray file = CompoundFileOf(
            {{QStringLiteral("Book"),
              Biff5Workbook(
                  c.codePage, {},
                  {{c.sheetName, Biff5Label(0, 0, 15, c.text) + BiffNumber(0, 1, 15, 7)}})}});
        const QString path = dir_.WriteFile(QStringLiteral("biff5-%1.xls").arg(count_++), file);
        QString error;
        const std::unique_ptr<WorkbookReader> book = OpenWorkbookReader(path, &error);
        if (*c.message != 0) {
            EXPECT_EQ(book, nullptr) << c.label;
            EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + QString::fromUtf8(c.message))
                << c.label;
            continue;
        }
        ASSERT_NE(book, nullptr) << c.label << ": " << error.toStdString();
        EXPECT_EQ(book->SheetNames(), QStringList{QString::fromUtf8(c.sheet)}) << c.label;
        EXPECT_EQ(book->CellText(0, 1, 1), QString::fromUtf8(c.a1)) << c.label;
        EXPECT_EQ(book->CellText(0, 1, 2), QStringLiteral("7")) << c.label;
    }
}

TEST_F(XlsFileTest, AWorkbookOfMoreCellsThanTheLimitIsRefused) {
    // a MULBLANK claims 4,000 cells of a row in 8,000 bytes: 2,700 rows of them pass the limit
    // with a file of about 22 MB
    QByteArray row(6 + 2 * 4000 + 2, '\0');
    QByteArray sheet;
    const int rows = static_cast<int>(kMaxCells / 4000) + 100;
    for (int r = 0; r < rows; ++r) {
        row[0] = static_cast<char>(r & 0xFF);
        row[1] = static_cast<char>(r >> 8);
        sheet += BiffRecord(0x00BE, row);
    }
    QString error;
    EXPECT_EQ(Read(CompoundFileWith(Biff8Workbook(Biff8Globals(), {{QStringLiteral("S"), sheet}})),
                   &error),
              nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("单元格超过 %1 个").arg(kMaxCells)))
        << error.toStdString();
}

}  // namespace
