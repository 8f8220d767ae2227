// What reading a workbook through XlsxFile (templates and reports) really takes, measured as the
// peak memory of a process of its own (workbook_peak_helper): a sheet or the shared strings
// that would take more than kMaxXlsxFileMemory are refused when they are read, naming them,
// after only a piece was unpacked; a workbook within the limit is read whole in less.
// The large workbooks are made at test time in a scratch folder: a few hundred kilobytes each.
// Also the sizes a package's entries claim, checked against the file before anything is
// allocated.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "core/workbook/CellStore.h"
#include "core/workbook/WorkbookLimits.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "core/workbook/ZipWriter.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/support/XlsFixtures.h"

namespace {

using namespace Xlsx;
using TestSupport::RepeatedEntry;
using TestSupport::ScratchDir;

const QString kHelper = QStringLiteral(TAVRIX_WORKBOOK_PEAK_HELPER);

constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// What the helper said: its outcome line and its peaks in kilobytes.
struct Reading {
    QString outcome;        // "OK <cells>", "E open <why>" or "E read <why>"
    long peakKb = -1;       // of memory held
    long spacePeakKb = -1;  // of address space, memory allocated and not yet touched included
};

Reading Read(const QString& mode, const QString& path = QString(), const QString& out = QString()) {
    QStringList arguments{mode};
    for (const QString& file : {path, out}) {
        if (!file.isEmpty()) {
            arguments << file;
        }
    }
    QProcess helper;
    helper.start(kHelper, arguments);
    Reading reading;
    if (!helper.waitForStarted(TestSupport::kHangMs) ||
        !helper.waitForFinished(TestSupport::kHangMs)) {
        helper.kill();
        helper.waitForFinished(TestSupport::kHangMs);
        reading.outcome = QStringLiteral("the helper did not finish");
        return reading;
    }
    for (const QString& line : QString::fromUtf8(helper.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("PEAK "))) {
            reading.peakKb = line.mid(5).toLong();
        } else if (line.startsWith(QStringLiteral("VPEAK "))) {
            reading.spacePeakKb = line.mid(6).toLong();
        } else if (!line.isEmpty()) {
            reading.outcome = line;
        }
    }
    return reading;
}

// What a sheet's <sheetData> holds: `head`, `body` `repeat` times, `tail`.
struct SheetData {
    QByteArray head;
    QByteArray body;
    qint64 repeat = 0;
    QByteArray tail;
};

// A part of `mebibytes` MiB that deflate cannot make smaller, as pictures are: a MiB of noise
// over and again, each time farther back than deflate looks.
RepeatedEntry Pictures(int mebibytes) {
    QByteArray noise(1 << 20, '\0');
    QRandomGenerator random(82);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    return {QStringLiteral("xl/media/image1.png"), {}, noise, mebibytes, {}};
}

// A row of 38 amounts, 578 bytes.
QByteArray AmountsRow() {
    QByteArray row = "<row>";
    for (int c = 0; c < 38; ++c) {
        row += "<c><v>1</v></c>";
    }
    return row + "</row>";
}

class XlsxFileMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        idle_ = Read(QStringLiteral("idle"));
        ASSERT_GT(idle_.peakKb, 0) << idle_.outcome.toStdString();
    }

    // A package of one sheet "凭证" of `rows` rows `row` (`rows` a multiple of 1,000) and,
    // when `strings` is given, a shared strings part of `items` items `strings`.
    QString Package(const QString& name, const QByteArray& row, qint64 rows,
                    const QByteArray& strings = QByteArray(), qint64 items = 0) const {
        return Book(name, {{{}, row.repeated(1000), rows / 1000, {}}}, {}, strings, items);
    }

    // A package of the sheets "凭证", "S2", "S3"... holding `sheets`, the parts `extra` beside
    // them (the shared strings among them when one is "xl/sharedStrings.xml") and, when
    // `strings` is given, a shared strings part of `items` items `strings`.
    QString Book(const QString& name, const std::vector<SheetData>& sheets,
                 const std::vector<RepeatedEntry>& extra = {},
                 const QByteArray& strings = QByteArray(), qint64 items = 0) const {
        std::vector<RepeatedEntry> parts;
        parts.push_back({QStringLiteral("[Content_Types].xml"),
                         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                         "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                         "vnd.openxmlformats-package.relationships+xml\"/><Default "
                         "Extension=\"xml\" ContentType=\"application/xml\"/></Types>",
                         {},
                         0,
                         {}});
        parts.push_back({QStringLiteral("_rels/.rels"),
                         QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                    "package/2006/relationships\"><Relationship Id=\"rId1\" "
                                    "Type=\"") +
                             kRel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
                         {},
                         0,
                         {}});
        QByteArray list;
        QByteArray rels =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "relationships\">";
        for (size_t i = 1; i <= sheets.size(); ++i) {
            const QByteArray n = QByteArray::number(static_cast<qint64>(i));
            list += "<sheet name=\"" + (i == 1 ? QByteArray("凭证") : "S" + n) + "\" sheetId=\"" +
                    n + "\" r:id=\"rId" + n + "\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel +
                    "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        }
        parts.push_back({QStringLiteral("xl/workbook.xml"),
                         QByteArray("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                             "\"><sheets>" + list + "</sheets></workbook>",
                         {},
                         0,
                         {}});
        const bool stringsAmongExtra =
            std::any_of(extra.begin(), extra.end(), [](const RepeatedEntry& part) {
                return part.name == QStringLiteral("xl/sharedStrings.xml");
            });
        if (!strings.isEmpty() || stringsAmongExtra) {
            rels += QByteArray("<Relationship Id=\"rId0\" Type=\"") + kRel +
                    "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        }
        if (std::any_of(extra.begin(), extra.end(), [](const RepeatedEntry& part) {
                return part.name == QStringLiteral("xl/styles.xml");
            })) {
            rels += QByteArray("<Relationship Id=\"rIdS\" Type=\"") + kRel +
                    "/styles\" Target=\"styles.xml\"/>";
        }
        if (!strings.isEmpty()) {
            parts.push_back({QStringLiteral("xl/sharedStrings.xml"),
                             QByteArray("<sst xmlns=\"") + kMain + "\">", strings.repeated(1000),
                             items / 1000, "</sst>"});
        }
        parts.push_back(
            {QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>", {}, 0, {}});
        for (size_t i = 0; i < sheets.size(); ++i) {
            const SheetData& data = sheets[i];
            parts.push_back(
                {QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                 QByteArray("<worksheet xmlns=\"") + kMain + "\"><sheetData>" + data.head,
                 data.body, data.repeat, data.tail + "</sheetData></worksheet>"});
        }
        parts.insert(parts.end(), extra.begin(), extra.end());
        const QString path = dir_.Path(name);
        EXPECT_TRUE(TestSupport::WriteRepeatedPackage(path, parts));
        return path;
    }

    // What the process took beyond what it takes to start, in kilobytes.
    long Taken(const Reading& reading) const { return reading.peakKb - idle_.peakKb; }
    // The same of its address space.
    long SpaceTaken(const Reading& reading) const {
        return reading.spacePeakKb - idle_.spacePeakKb;
    }

    static constexpr long kLimitKb = static_cast<long>(kMaxXlsxFileMemory >> 10);
    static constexpr long kImportBudgetKb = static_cast<long>(kMaxImportMemory >> 10);
    // what the import reader holds beside what its budget counts: the zip library's and the
    // scanner's buffers, the bookkeeping of the blocks it keeps cells and texts in
    static constexpr long kBesideBudgetKb = 16 * 1024;
    // one tag or text the import reader's scanner holds at once (XmlStream)
    static constexpr long kTokenKb = 64 * 1024;

    ScratchDir dir_;
    Reading idle_;
};

// A workbook of 200 KB whose sheet unpacks to 100 MB of repeated rows (6.9 million amounts):
// the import's reader reads it, XlsxFile refuses to read the sheet, naming it, in less memory
// than the import's reader takes and within its own limit.
TEST_F(XlsxFileMemoryTest, ASheetOfAHundredMegabytesIsRefusedWithinTheLimit) {
    const qint64 rows = 181000;
    const QString path = Package(QStringLiteral("hundred.xlsx"), AmountsRow(), rows);
    ASSERT_LT(QFileInfo(path).size(), 1 << 20);
    const Reading file = Read(QStringLiteral("xlsxfile"), path);
    EXPECT_TRUE(file.outcome.startsWith(
        QStringLiteral("E read 工作表“凭证”无法读取：工作簿过大：部件“xl/worksheets/sheet1.xml”"
                       "读入后约占 ")))
        << file.outcome.toStdString();
    // what is left of the limit: the package and the room reading itself takes come off
    EXPECT_TRUE(file.outcome.endsWith(
        QStringLiteral(" MB 以上的内存，超出可用的 %1 MB").arg((kMaxXlsxFileMemory >> 20) - 1)))
        << file.outcome.toStdString();
    EXPECT_LE(Taken(file), kLimitKb) << file.peakKb << " kB";
    const Reading import = Read(QStringLiteral("reader"), path);
    EXPECT_EQ(import.outcome, QStringLiteral("OK %1").arg(rows * 38));
    EXPECT_LT(file.peakKb, import.peakKb) << file.peakKb << " kB against " << import.peakKb;
}

// Workbooks that would take more than the limit, really (each more than the limit once read,
// as a process measures it), refused, and the same kinds of part within the limit read whole
// in less than it.
TEST_F(XlsxFileMemoryTest, WhatAWorkbookTakesStaysWithinTheLimit) {
    // a shared string of 22 characters, 60 bytes
    const QByteArray item = "<si><t>收到货款，转账支票，开户行工商银行</t></si>";
    const struct {
        const char* label;
        QString path;
        const char* refusal;  // how "E read <why>" begins, empty when it reads
        qint64 cells;
    } cases[] = {
        {"1.2 million amounts in 18 MB",
         Package(QStringLiteral("amounts.xlsx"), AmountsRow(), 32000),
         "工作表“凭证”无法读取：工作簿过大：部件“xl/worksheets/sheet1.xml”", 0},
        {"a sheet of 500 MB", Package(QStringLiteral("huge.xlsx"), AmountsRow(), 865000),
         "工作表“凭证”无法读取：工作簿过大：部件“xl/worksheets/sheet1.xml”", 0},
        // rows of nothing, the most index and the least text a row can have
        {"900,000 empty rows", Package(QStringLiteral("rows.xlsx"), "<row/>", 900000),
         "工作表“凭证”无法读取：工作簿过大：部件“xl/worksheets/sheet1.xml”", 0},
        {"600,000 empty rows", Package(QStringLiteral("rowswithin.xlsx"), "<row/>", 600000), "", 0},
        {"1.6 million shared strings in 100 MB",
         Package(QStringLiteral("strings.xlsx"), "<row><c t=\"s\"><v>1</v></c></row>", 1000, item,
                 1680000),
         "共享字符串无法读取：工作簿过大：部件“xl/sharedStrings.xml”", 0},
        {"228,000 amounts", Package(QStringLiteral("within.xlsx"), AmountsRow(), 6000), "",
         6000 * 38},
        {"94,000 shared strings and 100,000 cells",
         Package(QStringLiteral("stringswithin.xlsx"), "<row><c t=\"s\"><v>1</v></c></row>", 100000,
                 item, 94000),
         "", 100000},
        // the package itself takes its share: beside 42 MB of pictures the sheet above does not
        // fit what is left
        {"228,000 amounts beside 42 MB of pictures",
         Book(QStringLiteral("pictures.xlsx"), {{{}, AmountsRow().repeated(1000), 6, {}}},
              {Pictures(40)}),
         "工作表“凭证”无法读取：工作簿过大：部件“xl/worksheets/sheet1.xml”", 0},
        // one text of 400 MB: refused before what is read of it passes the limit
        {"a text of 400 MB in one cell",
         Book(QStringLiteral("text.xlsx"),
              {{"<row><c t=\"inlineStr\"><is><t>", QByteArray(1 << 20, 'x'), 400,
                "</t></is></c></row>"}}),
         "工作表“凭证”无法读取：工作簿过大：部件“xl/worksheets/sheet1.xml”", 0},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(QStringLiteral("xlsxfile"), c.path);
        if (*c.refusal != 0) {
            EXPECT_TRUE(reading.outcome.startsWith(QStringLiteral("E read ") +
                                                   QString::fromUtf8(c.refusal)))
                << c.label << ": " << reading.outcome.toStdString();
        } else {
            EXPECT_EQ(reading.outcome, QStringLiteral("OK %1").arg(c.cells)) << c.label;
        }
        EXPECT_LE(Taken(reading), kLimitKb) << c.label << ": " << reading.peakKb << " kB";
    }
}

// ---- entries a package lists

// A sound workbook of one sheet (A1 = 1) whose package lists `extra` entries more, each an
// empty part named `prefix` and its number, written as the program's own zip writer writes a
// package (more than 65,534 entries counted by its zip64 end record).
QString ManyEntries(const ScratchDir& dir, const QString& name, int extra,
                    const QByteArray& prefix = "x/") {
    const QString path = dir.Path(name);
    QString error;
    ZipWriter zip;
    bool ok = zip.Open(path, &error);
    auto parts = TestSupport::OneSheetPackageParts();
    parts.emplace_back(QStringLiteral("xl/worksheets/sheet1.xml"),
                       QByteArray("<worksheet xmlns=\"") + kMain +
                           "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                           "</sheetData></worksheet>");
    for (const auto& [part, content] : parts) {
        ok = ok && zip.BeginEntry(part.toUtf8()) &&
             zip.Write(std::string_view(content.constData(), content.size())) && zip.EndEntry();
    }
    for (int i = 0; i < extra && ok; ++i) {
        ok = zip.BeginEntry(prefix + QByteArray::number(i)) && zip.EndEntry();
    }
    EXPECT_TRUE(ok && zip.Close(&error)) << error.toStdString();
    return path;
}

// A workbook has a few dozen parts: a package listing more entries than any workbook needs is
// refused by both readers before the zip library indexes them (each entry indexed takes a few
// hundred bytes, whatever it holds) and before XlsxFile reads the file whole, so that reading it
// takes about nothing; a package at the limit reads.
TEST_F(XlsxFileMemoryTest, APackageListingMoreEntriesThanAWorkbookHasIsRefusedBeforeItsIndex) {
    const int parts = static_cast<int>(TestSupport::OneSheetPackageParts().size()) + 1;
    const QString many = ManyEntries(dir_, QStringLiteral("many.xlsx"), 200000);
    const qint64 fileKb = QFileInfo(many).size() >> 10;
    const QString refusal =
        QStringLiteral("E open “%1”：工作簿过大：文件列出 %2 个部件，超过 %3 个")
            .arg(many)
            .arg(200000 + parts)
            .arg(kMaxPackageEntries);
    const Reading file = Read(QStringLiteral("xlsxfile"), many);
    EXPECT_EQ(file.outcome, refusal);
    // a scratch piece or two: neither the package as read nor an index
    ASSERT_GT(fileKb, 8 * 1024);
    EXPECT_LE(Taken(file), 8 * 1024) << file.peakKb << " kB, the file " << fileKb;
    const Reading import = Read(QStringLiteral("reader"), many);
    EXPECT_EQ(import.outcome, refusal);
    EXPECT_LE(Taken(import), 8 * 1024) << import.peakKb << " kB";
    // the classic end record claiming only the workbook's parts: the zip64 end record counts
    QByteArray bytes = TestSupport::ReadFile(many);
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(end, 0);
    for (const int at : {8, 10}) {
        bytes[end + at] = static_cast<char>(parts);
        bytes[end + at + 1] = 0;
    }
    const QString classic = dir_.WriteFile(QStringLiteral("classic.xlsx"), bytes);
    for (const QString& mode : {QStringLiteral("xlsxfile"), QStringLiteral("reader")}) {
        const Reading reading = Read(mode, classic);
        EXPECT_EQ(reading.outcome,
                  QStringLiteral("E open “%1”：工作簿过大：文件列出 %2 个部件，超过 %3 个")
                      .arg(classic)
                      .arg(200000 + parts)
                      .arg(kMaxPackageEntries))
            << mode.toStdString();
        EXPECT_LE(Taken(reading), 8 * 1024) << mode.toStdString();
    }

    // at the limit and one entry beyond it, in the classic end record
    const int extra = static_cast<int>(kMaxPackageEntries) - parts;
    const QString atLimit = ManyEntries(dir_, QStringLiteral("limit.xlsx"), extra);
    const QString beyond = ManyEntries(dir_, QStringLiteral("beyond.xlsx"), extra + 1);
    for (const QString& mode : {QStringLiteral("xlsxfile"), QStringLiteral("reader")}) {
        EXPECT_EQ(Read(mode, atLimit).outcome, QStringLiteral("OK 1")) << mode.toStdString();
        EXPECT_EQ(Read(mode, beyond).outcome,
                  QStringLiteral("E open “%1”：工作簿过大：文件列出 %2 个部件，超过 %3 个")
                      .arg(beyond)
                      .arg(kMaxPackageEntries + 1)
                      .arg(kMaxPackageEntries))
            << mode.toStdString();
    }

    // a sound workbook whose end record leaves both counts to a zip64 end record (0xFFFF, as a
    // zip64 writer may put them whatever the count): the zip64 end record's count of its parts
    QByteArray zip = TestSupport::ReadFile(ManyEntries(dir_, QStringLiteral("few.xlsx"), 0));
    const qsizetype endAt = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(endAt, 0);
    QByteArray classicEnd = zip.mid(endAt);
    const auto read32 = [&classicEnd](int at) {
        std::uint64_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | static_cast<unsigned char>(classicEnd[at + i]);
        }
        return v;
    };
    const auto put = [](QByteArray* b, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            b->append(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    QByteArray zip64End;
    for (const auto& [value, bytes] :
         std::initializer_list<std::pair<std::uint64_t, int>>{{0x06064b50, 4},
                                                              {44, 8},
                                                              {45, 2},
                                                              {45, 2},
                                                              {0, 4},
                                                              {0, 4},
                                                              {parts, 8},
                                                              {parts, 8},
                                                              {read32(12), 8},
                                                              {read32(16), 8}}) {
        put(&zip64End, value, bytes);
    }
    QByteArray locator;
    put(&locator, 0x07064b50, 4);
    put(&locator, 0, 4);
    put(&locator, static_cast<std::uint64_t>(endAt), 8);
    put(&locator, 1, 4);
    for (const int at : {8, 9, 10, 11}) {
        classicEnd[at] = static_cast<char>(0xFF);
    }
    const QString zip64 = dir_.WriteFile(QStringLiteral("zip64.xlsx"),
                                         zip.left(endAt) + zip64End + locator + classicEnd);
    for (const QString& mode : {QStringLiteral("xlsxfile"), QStringLiteral("reader")}) {
        EXPECT_EQ(Read(mode, zip64).outcome, QStringLiteral("OK 1")) << mode.toStdString();
    }
}

// The package `path` with the end of its central directory written as a zip program writes
// one without zip64 records: the zip64 end record and its locator left out, and the classic end
// record counting `counted` entries (the real count modulo 65,536, as some programs write past
// 65,535 entries).
QString WithClassicEnd(const ScratchDir& dir, const QString& path, const QString& name,
                       std::uint16_t counted) {
    QByteArray bytes = TestSupport::ReadFile(path);
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const qsizetype zip64End = bytes.lastIndexOf(QByteArray("PK\x06\x06", 4), end);
    QByteArray classic = bytes.mid(end);
    for (const int at : {8, 10}) {
        classic[at] = static_cast<char>(counted & 0xFF);
        classic[at + 1] = static_cast<char>(counted >> 8);
    }
    return dir.WriteFile(name, bytes.left(zip64End >= 0 ? zip64End : end) + classic);
}

// Whatever the end records claim, the zip library indexes every entry the central directory
// holds: a package whose classic end record counts its entries modulo 65,536 is refused by both
// readers before the zip library indexes them, in about no memory; and since a directory entry
// takes at least 46 bytes, a directory larger than the limit allows is walked, so a package at
// the limit whose entries have long names still reads.
TEST_F(XlsxFileMemoryTest, EntriesTheEndRecordDoesNotCountAreCountedBeforeTheirIndex) {
    const int parts = static_cast<int>(TestSupport::OneSheetPackageParts().size()) + 1;
    const int extra = static_cast<int>(kMaxPackageEntries) - parts;
    const struct {
        const char* label;
        QString path;
        bool reads;
    } cases[] = {
        {"65,636 entries counted modulo 65,536, as 100",
         WithClassicEnd(dir_, ManyEntries(dir_, QStringLiteral("many.xlsx"), 65636 - parts),
                        QStringLiteral("65636.xlsx"), 65636 % 65536),
         false},
        // a directory of 3.3 MB: room for 72,000 entries of 46 bytes
        {"as many entries as the limit, their names long",
         ManyEntries(dir_, QStringLiteral("long.xlsx"), extra,
                     "xl/media/" + QByteArray(100, 'n') + "/image"),
         true},
    };
    for (const auto& c : cases) {
        for (const QString& mode : {QStringLiteral("xlsxfile"), QStringLiteral("reader")}) {
            const Reading reading = Read(mode, c.path);
            if (c.reads) {
                EXPECT_EQ(reading.outcome, QStringLiteral("OK 1"))
                    << c.label << ", " << mode.toStdString();
                continue;
            }
            EXPECT_EQ(reading.outcome,
                      QStringLiteral("E open “%1”：工作簿过大：文件列出的部件超过 %2 个")
                          .arg(c.path)
                          .arg(kMaxPackageEntries))
                << c.label << ", " << mode.toStdString();
            EXPECT_LE(Taken(reading), 8 * 1024) << c.label << ", " << mode.toStdString();
        }
    }
}

// The package `path` with its classic end record (the zip64 one and its locator left out)
// counting `counted` entries in a central directory of `size` bytes, where it began.
QString WithDirectoryClaims(const ScratchDir& dir, const QString& path, const QString& name,
                            std::uint16_t counted, std::uint32_t size) {
    QByteArray bytes = TestSupport::ReadFile(WithClassicEnd(dir, path, name, counted));
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    for (int i = 0; i < 4; ++i) {
        bytes[end + 12 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    return dir.WriteFile(name, bytes);
}

// The size of the central directory of the package `path`, as its classic end record says.
std::uint32_t DirectorySize(const QString& path) {
    const QByteArray bytes = TestSupport::ReadFile(path);
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) {
        size = (size << 8) | static_cast<unsigned char>(bytes[end + 12 + i]);
    }
    return size;
}

// A central directory that is not what its end record says is refused by both readers as
// damaged, in about no memory: above all one whose first record runs past the directory's end,
// after which the zip library would read on over every record the file holds beyond it
// (100,000 here; its count of the bytes left wraps round), however few entries the end record
// counts.
TEST_F(XlsxFileMemoryTest, ADirectoryThatIsNotWhatItsEndRecordSaysIsRefusedAsDamaged) {
    const int parts = static_cast<int>(TestSupport::OneSheetPackageParts().size()) + 1;
    const QString few = ManyEntries(dir_, QStringLiteral("few.xlsx"), 0);
    const std::uint32_t size = DirectorySize(few);
    const auto count = static_cast<std::uint16_t>(parts);
    const struct {
        const char* label;
        QString path;
    } cases[] = {
        {"9 entries in 46 bytes, 100,000 records after them",
         WithDirectoryClaims(dir_, ManyEntries(dir_, QStringLiteral("many.xlsx"), 100000),
                             QStringLiteral("wrapped.xlsx"), 9, 46)},
        {"the last record running a byte past the directory",
         WithDirectoryClaims(dir_, few, QStringLiteral("short.xlsx"), count, size - 1)},
        {"the directory reaching into its end record",
         WithDirectoryClaims(dir_, few, QStringLiteral("long.xlsx"), count, size + 1)},
        {"one entry fewer counted than the directory holds",
         WithDirectoryClaims(dir_, few, QStringLiteral("fewer.xlsx"), count - 1, size)},
        {"one entry more counted than the directory holds",
         WithDirectoryClaims(dir_, few, QStringLiteral("more.xlsx"), count + 1, size)},
    };
    for (const auto& c : cases) {
        for (const QString& mode : {QStringLiteral("xlsxfile"), QStringLiteral("reader")}) {
            const Reading reading = Read(mode, c.path);
            EXPECT_EQ(reading.outcome,
                      QStringLiteral("E open “%1”：工作簿已损坏：文件的部件目录不完整，或与其所记"
                                     "的大小、部件个数不符")
                          .arg(c.path))
                << c.label << ", " << mode.toStdString();
            EXPECT_LE(Taken(reading), 8 * 1024)
                << c.label << ", " << mode.toStdString() << ": " << reading.peakKb << " kB";
        }
    }
    // the package as it was
    for (const QString& mode : {QStringLiteral("xlsxfile"), QStringLiteral("reader")}) {
        EXPECT_EQ(
            Read(mode, WithDirectoryClaims(dir_, few, QStringLiteral("same.xlsx"), count, size))
                .outcome,
            QStringLiteral("OK 1"))
            << mode.toStdString();
    }
}

// A package whose styles part holds `formats` number formats of numbers 164 on, each a code of
// `codeLength` "0" after "yyyy-mm-dd " (a date, the first shows), and whose sheet's A1 is a date
// shown by the first, written a format at a time.
QString ManyNumberFormats(const ScratchDir& dir, const QString& name, int formats, int codeLength) {
    const QString path = dir.Path(name);
    QString error;
    ZipWriter zip;
    bool ok = zip.Open(path, &error);
    for (auto [part, content] : TestSupport::OneSheetPackageParts()) {
        if (part == QStringLiteral("xl/_rels/workbook.xml.rels")) {
            const QByteArray styles = QByteArray("<Relationship Id=\"rId9\" Type=\"") + kRel +
                                      "/styles\" Target=\"styles.xml\"/></Relationships>";
            content.replace(QByteArray("</Relationships>"), styles);
        }
        ok = ok && zip.BeginEntry(part.toUtf8()) &&
             zip.Write(std::string_view(content.constData(), content.size())) && zip.EndEntry();
    }
    const QByteArray sheet = QByteArray("<worksheet xmlns=\"") + kMain +
                             "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45300</v></c>"
                             "</row></sheetData></worksheet>";
    ok = ok && zip.BeginEntry("xl/worksheets/sheet1.xml") &&
         zip.Write(std::string_view(sheet.constData(), sheet.size())) && zip.EndEntry();
    ok = ok && zip.BeginEntry("xl/styles.xml") &&
         zip.Write(std::string(R"(<styleSheet xmlns=")") + kMain + R"("><numFmts>)");
    const std::string code = "yyyy-mm-dd " + std::string(static_cast<size_t>(codeLength), '0');
    for (int i = 0; i < formats && ok; ++i) {
        ok = zip.Write(R"(<numFmt numFmtId=")" + std::to_string(164 + i) + R"(" formatCode=")" +
                       code + R"("/>)");
    }
    ok = ok &&
         zip.Write(R"(</numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs>)"
                   R"(</styleSheet>)") &&
         zip.EndEntry();
    EXPECT_TRUE(ok && zip.Close(&error)) << error.toStdString();
    return path;
}

// The import reader keeps of a workbook what its cells use: of the number formats only what each
// shows (a date, a time), and of the shared strings those a cell uses.  Number formats of 180 MB
// and 200 MB of shared strings no cell uses are read within what XlsxFile may take; the cells
// read as they are.
TEST_F(XlsxFileMemoryTest, TheImportReaderKeepsWhatItsCellsUseWithinTheLimit) {
    // a shared string of 96 bytes, 85 characters
    const QByteArray unused = "<si><t>" + QByteArray(85, 's') + "</t></si>";
    const struct {
        const char* label;
        QString path;
        qint64 cells;
    } cases[] = {
        {"60,000 number formats of 3,000 characters",
         ManyNumberFormats(dir_, QStringLiteral("formats.xlsx"), 60000, 3000), 1},
        {"2 million shared strings, two of them used",
         Package(QStringLiteral("strings.xlsx"),
                 "<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>1999999</v></c></row>", 1000, unused,
                 2000000),
         2000},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(QStringLiteral("reader"), c.path);
        EXPECT_EQ(reading.outcome, QStringLiteral("OK %1").arg(c.cells)) << c.label;
        EXPECT_LE(Taken(reading), kLimitKb) << c.label << ": " << reading.peakKb << " kB";
    }
    // what they read: the date its format shows, the strings used
    QString error;
    std::unique_ptr<WorkbookReader> formats = OpenWorkbookReader(cases[0].path, &error);
    ASSERT_NE(formats, nullptr) << error.toStdString();
    EXPECT_EQ(formats->CellText(0, 1, 1), QStringLiteral("2024-01-09"));
    std::unique_ptr<WorkbookReader> strings = OpenWorkbookReader(cases[1].path, &error);
    ASSERT_NE(strings, nullptr) << error.toStdString();
    EXPECT_EQ(strings->CellText(0, 1000, 1), QString(85, u's'));
    EXPECT_EQ(strings->CellText(0, 1000, 2), QString(85, u's'));
}

// A package whose workbook part lists `count` sheets, every one the same part: a sheet of one
// cell.
QString SheetsOfOnePart(const ScratchDir& dir, const QString& name, int count) {
    std::vector<RepeatedEntry> parts;
    for (const auto& [part, content] : TestSupport::OneSheetPackageParts()) {
        if (part == QStringLiteral("xl/workbook.xml")) {
            parts.push_back(
                {part,
                 QByteArray("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>",
                 "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>", count, "</sheets></workbook>"});
        } else {
            parts.push_back({part, content, {}, 0, {}});
        }
    }
    parts.push_back({QStringLiteral("xl/worksheets/sheet1.xml"),
                     QByteArray("<worksheet xmlns=\"") + kMain +
                         "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                         "</sheetData></worksheet>",
                     {},
                     0,
                     {}});
    const QString path = dir.Path(name);
    EXPECT_TRUE(TestSupport::WriteRepeatedPackage(path, parts));
    return path;
}

// A legacy .xls workbook of one sheet whose A1 shows the first of the shared strings `strings`,
// its globals followed by `moreGlobals`.
QString XlsBook(const ScratchDir& dir, const QString& name, const QStringList& strings,
                const QByteArray& moreGlobals = QByteArray()) {
    using namespace TestSupport;
    const QByteArray sheet = BiffDimension(1, 1) + BiffLabelSst(0, 0, 15, 0);
    return dir.WriteFile(name, CompoundFileWith(Biff8Workbook(
                                   Biff8Globals() + Biff8SharedStrings(strings) + moreGlobals,
                                   {{QStringLiteral("凭证"), sheet}})));
}

// `count` chart sheets, as the globals of an .xls list them: a chart holds no cells.
QByteArray XlsChartSheets(int count) {
    QByteArray data("\0\0\0\0\0\x02", 6);  // at offset 0, visible, a chart
    data += TestSupport::Biff8String(QStringLiteral("图"), true);
    return TestSupport::BiffRecord(0x0085, data).repeated(count);
}

// What an import reader keeps of a workbook stays within its budget, however little file it
// takes to hold more: values that would take a gigabyte or so kept whole, in files of a few
// megabytes, are refused with the budget's words before the reader holds more than the budget,
// as a process measures it.  Each holds more than the budget twice over, but for the sheets
// listed again and again, whose empty stores are what they hold.  A text in pieces grows its
// buffer by doubling: what it takes is counted with the buffer it leaves until the new one holds
// the text, so that also the address space the reader takes (the old buffer and the new, the new
// one not yet written) stays within the budget beside the scanner's token (in pieces of 60 MiB,
// each a text the scanner holds at once, the buffer grows from 120 MiB to 240 MiB only where the
// budget is not counted so).
TEST_F(XlsxFileMemoryTest, TheImportReaderKeepsNoMoreThanItsBudget) {
    const QByteArray mebibyte(1 << 20, 'x');
    const QByteArray largePiece(60 << 20, 'x');
    const QByteArray sst = QByteArray("<sst xmlns=\"") + kMain + "\">";
    // ten inline strings of 60 characters: a byte of XML that becomes two bytes of text, the
    // most a file can make of it
    QByteArray inlineRow = "<row>";
    for (int c = 0; c < 10; ++c) {
        inlineRow += "<c t=\"inlineStr\"><is><t>" + QByteArray(60, 'y') + "</t></is></c>";
    }
    inlineRow += "</row>";
    const QString beyond = ImportBudget::Exceeded();
    const struct {
        const char* label;
        QString path;
        QString refusal;  // after "E open “<path>”："
    } cases[] = {
        {"one shared string of 300 MB, in runs, used by one cell",
         Book(QStringLiteral("one-string.xlsx"),
              {{"<row><c t=\"s\"><v>0</v></c></row>", {}, 0, {}}},
              {{QStringLiteral("xl/sharedStrings.xml"), sst + "<si>",
                "<r><t>" + mebibyte + "</t></r>", 300, "</si></sst>"}}),
         QStringLiteral("共享字符串无法读取：") + beyond},
        {"one inline string of 300 MB, in runs",
         Book(QStringLiteral("one-inline.xlsx"),
              {{"<row><c t=\"inlineStr\"><is>", "<r><t>" + mebibyte + "</t></r>", 300,
                "</is></c></row>"}}),
         QStringLiteral("工作表“凭证”无法读取：") + beyond},
        {"one shared string of 300 MB, in runs of 60 MiB",
         Book(QStringLiteral("grown-string.xlsx"),
              {{"<row><c t=\"s\"><v>0</v></c></row>", {}, 0, {}}},
              {{QStringLiteral("xl/sharedStrings.xml"), sst + "<si>",
                "<r><t>" + largePiece + "</t></r>", 5, "</si></sst>"}}),
         QStringLiteral("共享字符串无法读取：") + beyond},
        {"one inline string of 300 MB, in runs of 60 MiB",
         Book(QStringLiteral("grown-inline.xlsx"),
              {{"<row><c t=\"inlineStr\"><is>", "<r><t>" + largePiece + "</t></r>", 5,
                "</is></c></row>"}}),
         QStringLiteral("工作表“凭证”无法读取：") + beyond},
        {"4 million inline strings of 60 characters",
         Package(QStringLiteral("inline.xlsx"), inlineRow, 400000),
         QStringLiteral("工作表“凭证”无法读取：") + beyond},
        // the scanner holds one tag or text of 64 MiB at most
        {"one shared string of 80 MB in one piece",
         Book(QStringLiteral("one-piece.xlsx"), {{"<row><c t=\"s\"><v>0</v></c></row>", {}, 0, {}}},
              {{QStringLiteral("xl/sharedStrings.xml"), sst + "<si><t>", mebibyte, 80,
                "</t></si></sst>"}}),
         QStringLiteral("工作簿过大：部件“xl/sharedStrings.xml”中有一个标记或一段文字超过 64 MB")},
        {"200,000 sheets of one part", SheetsOfOnePart(dir_, QStringLiteral("sheets.xlsx"), 200000),
         beyond},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(QStringLiteral("reader"), c.path);
        EXPECT_EQ(reading.outcome, QStringLiteral("E open “%1”：").arg(c.path) + c.refusal)
            << c.label;
        EXPECT_LE(Taken(reading), kImportBudgetKb + kBesideBudgetKb)
            << c.label << ": " << reading.peakKb << " kB";
        EXPECT_LE(SpaceTaken(reading), kImportBudgetKb + kTokenKb + kBesideBudgetKb)
            << c.label << ": " << reading.spacePeakKb << " kB of address space";
    }
}

// One tag of 12 million empty attributes (60 MB of XML in a workbook of some hundred KB) in a
// sheet, the styles or the shared strings: the attribute is given again and again, which makes
// the part no XML where it is given the second time, and both readers refuse it there, naming
// the part and the byte, having taken no more for it than a piece of its text (held as views,
// such a tag took 1.15 GB; the import reader took its scanner's 64 MB buffer and read the tag as
// its first attribute).
TEST_F(XlsxFileMemoryTest, ATagOfMillionsOfAttributesTakesNoMoreThanItsText) {
    const QByteArray attribute = " a=\"\"";
    const QByteArray attributes = attribute.repeated(1000);
    const qint64 thousands = 12000;
    const QByteArray styles = QByteArray("<styleSheet xmlns=\"") + kMain +
                              "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
                              "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"";
    const QByteArray sheetHead =
        QByteArray("<worksheet xmlns=\"") + kMain + "\"><sheetData><row r=\"1\"><c r=\"A1\"";
    const QByteArray stringsHead = QByteArray("<sst xmlns=\"") + kMain + "\"><si";
    // where the attribute is given the second time
    const auto second = [&attribute](const QByteArray& head) {
        return head.size() + attribute.size() + 1;
    };
    const auto notXml = [](const char* part, qsizetype at) {
        return QStringLiteral("工作簿已损坏：部件“%1”在第 %2 字节处不是完好的 XML")
            .arg(QString::fromLatin1(part))
            .arg(at);
    };
    const struct {
        const char* label;
        QString path;
        QString importRefusal;  // after "E open “<path>”："
        QString fileRefusal;    // after "E read "
    } cases[] = {
        {"a cell's tag",
         Book(QStringLiteral("attributes-sheet.xlsx"),
              {{"<row r=\"1\"><c r=\"A1\"", attributes, thousands, "><v>7</v></c></row>"}}),
         QStringLiteral("工作表“凭证”无法读取：") +
             notXml("xl/worksheets/sheet1.xml", second(sheetHead)),
         QStringLiteral("工作表“凭证”无法读取：") +
             notXml("xl/worksheets/sheet1.xml", second(sheetHead))},
        {"a cell format's tag",
         Book(QStringLiteral("attributes-styles.xlsx"),
              {{"<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45300</v></c></row>", {}, 0, {}}},
              {{QStringLiteral("xl/styles.xml"), styles, attributes, thousands,
                "/></cellXfs></styleSheet>"}}),
         notXml("xl/styles.xml", second(styles)),
         QStringLiteral("样式无法读取：") + notXml("xl/styles.xml", second(styles))},
        {"a shared string's tag",
         Book(QStringLiteral("attributes-strings.xlsx"),
              {{"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {}, 0, {}}},
              {{QStringLiteral("xl/sharedStrings.xml"), stringsHead, attributes, thousands,
                "><t>收入</t></si></sst>"}}),
         notXml("xl/sharedStrings.xml", second(stringsHead)),
         QStringLiteral("共享字符串无法读取：") +
             notXml("xl/sharedStrings.xml", second(stringsHead))},
    };
    for (const auto& c : cases) {
        ASSERT_LT(QFileInfo(c.path).size(), 1 << 20) << c.label;
        const Reading import = Read(QStringLiteral("reader"), c.path);
        EXPECT_EQ(import.outcome, QStringLiteral("E open “%1”：").arg(c.path) + c.importRefusal)
            << c.label;
        EXPECT_LE(Taken(import), kBesideBudgetKb) << c.label << ": " << import.peakKb << " kB";
        const Reading file = Read(QStringLiteral("xlsxfile"), c.path);
        EXPECT_EQ(file.outcome, QStringLiteral("E read ") + c.fileRefusal) << c.label;
        EXPECT_LE(Taken(file), kBesideBudgetKb) << c.label << ": " << file.peakKb << " kB";
    }
}

// The same for a legacy .xls, which its reader reads whole: what it keeps beside the file's
// workbook stream stays within the budget, the file itself let go before the stream is read.
TEST_F(XlsxFileMemoryTest, TheLegacyReaderKeepsNoMoreThanItsBudgetBesideItsFile) {
    const struct {
        const char* label;
        QString path;
        QString refusal;  // after "E open “<path>”：", empty when it reads
    } cases[] = {
        // characters of a byte each, 138 MB of them
        {"2,100 shared strings of 65,535 characters",
         XlsBook(dir_, QStringLiteral("strings.xls"), QStringList(2100, QString(65535, u'x'))),
         QStringLiteral("共享字符串无法读取：") + ImportBudget::Exceeded()},
        {"300,000 chart sheets",
         XlsBook(dir_, QStringLiteral("charts.xls"), {QStringLiteral("摘要")},
                 XlsChartSheets(300000)),
         ImportBudget::Exceeded()},
        {"a sheet of one shared string",
         XlsBook(dir_, QStringLiteral("few.xls"), {QStringLiteral("摘要")}), QString()},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(QStringLiteral("reader"), c.path);
        EXPECT_EQ(reading.outcome, c.refusal.isEmpty()
                                       ? QStringLiteral("OK 1")
                                       : QStringLiteral("E open “%1”：").arg(c.path) + c.refusal)
            << c.label;
        const long fileKb = static_cast<long>(QFileInfo(c.path).size() >> 10);
        EXPECT_LE(Taken(reading), kImportBudgetKb + fileKb + kBesideBudgetKb)
            << c.label << ": " << reading.peakKb << " kB, the file " << fileKb << " kB";
    }
}

// A legacy .xls workbook of one sheet whose A1 shows the shared string "ab", whose characters
// come after `empty` empty CONTINUE records.
QString XlsStringAfterEmptyRecords(const ScratchDir& dir, const QString& name, int empty) {
    using namespace TestSupport;
    // one string of two characters, a byte each, which go on in the records after
    const QByteArray sst("\x01\0\0\0\x01\0\0\0\x02\0\0", 11);
    const QByteArray strings = BiffRecord(0x00FC, sst) + BiffRecord(0x003C, {}).repeated(empty) +
                               BiffRecord(0x003C, QByteArray("\0ab", 3));
    const QByteArray sheet = BiffDimension(1, 1) + BiffLabelSst(0, 0, 15, 0);
    return dir.WriteFile(name, CompoundFileWith(Biff8Workbook(Biff8Globals() + strings,
                                                              {{QStringLiteral("凭证"), sheet}})));
}

// The legacy reader keeps nothing for a record it has read: 10 million empty CONTINUE records
// (40 MB) that a text goes on over are read in what the file and its workbook stream take.
TEST_F(XlsxFileMemoryTest, TheLegacyReaderKeepsNothingOfTheRecordsATextGoesOnOver) {
    const QString path = XlsStringAfterEmptyRecords(dir_, QStringLiteral("empty.xls"), 10000000);
    const Reading reading = Read(QStringLiteral("reader"), path);
    EXPECT_EQ(reading.outcome, QStringLiteral("OK 1"));
    const long fileKb = static_cast<long>(QFileInfo(path).size() >> 10);
    EXPECT_LE(Taken(reading), 2 * fileKb + kBesideBudgetKb)
        << reading.peakKb << " kB, the file " << fileKb << " kB";
}

// A year of a million voucher lines in ten columns, as the voucher list exports them and an
// import reads them back, fits the import's budget with its heading: a quarter of the lines
// is read within a quarter of it (what does not grow with the lines counted against the
// quarter too); ten million amounts under a heading are read within the whole.  The million
// lines themselves are read in bench/WorkbookReadBench.cpp (lines, read).
TEST_F(XlsxFileMemoryTest, AYearOfVoucherLinesIsReadWithinTheBudget) {
    const QString lines = dir_.Path(QStringLiteral("lines.xlsx"));
    QString error;
    ASSERT_TRUE(TestSupport::WriteVoucherLines(lines, 250000, &error)) << error.toStdString();
    QByteArray heading = "<row>";
    QByteArray amounts = "<row>";
    for (int c = 0; c < 10; ++c) {
        heading += "<c t=\"inlineStr\"><is><t>金额</t></is></c>";
        amounts += "<c><v>1234.56</v></c>";
    }
    heading += "</row>";
    amounts += "</row>";
    const struct {
        const char* label;
        QString path;
        qint64 cells;
        int share;  // of the budget the lines may take: 1 / share
    } cases[] = {
        {"250,000 voucher lines as exported", lines, 2500010, 4},
        {"a million rows of ten amounts under a heading",
         Book(QStringLiteral("amounts.xlsx"), {{heading, amounts.repeated(1000), 1000, {}}}),
         10000010, 1},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(QStringLiteral("reader"), c.path);
        EXPECT_EQ(reading.outcome, QStringLiteral("OK %1").arg(c.cells)) << c.label;
        EXPECT_LE(Taken(reading), kImportBudgetKb / c.share)
            << c.label << ": " << reading.peakKb << " kB";
    }
}

// A sheet of `rows` rows of 38 formulas, each with its cached result.
std::vector<SheetData> FormulaSheets(int sheets, qint64 rows) {
    QByteArray row = "<row>";
    for (int c = 0; c < 38; ++c) {
        row += "<c><f>A1*2</f><v>2</v></c>";
    }
    row += "</row>";
    return std::vector<SheetData>(static_cast<size_t>(sheets),
                                  {{}, row.repeated(1000), rows / 1000, {}});
}

// Saving with recalculation forced, as a report is saved, drops the cached results of every
// sheet a sheet at a time, never holding what it writes: within the limit, also when the texts
// of the sheets together are larger than it, and also when the package leaves too little of it
// for any sheet's tree.
TEST_F(XlsxFileMemoryTest, SavingWithRecalculationTakesASheetAtATimeWithinTheLimit) {
    const struct {
        const char* label;
        QString path;
        int sheets;
        qint64 formulasInLast;
    } cases[] = {
        // 300 MB of formulas, 200 MB once their results are dropped
        {"300 sheets of 38,000 formulas",
         Book(QStringLiteral("three-hundred.xlsx"), FormulaSheets(300, 1000)), 300, 38000},
        // each sheet's tree would take about 110 MB, and the pictures leave 59 MB
        {"five sheets of 114,000 formulas beside 100 MB of pictures",
         Book(QStringLiteral("pictures.xlsx"), FormulaSheets(5, 3000), {Pictures(100)}), 5, 114000},
    };
    for (const auto& c : cases) {
        const QString out = dir_.Path(QStringLiteral("saved.xlsx"));
        QFile::remove(out);
        const Reading saving = Read(QStringLiteral("recalc"), c.path, out);
        EXPECT_EQ(saving.outcome, QStringLiteral("OK %1").arg(c.sheets)) << c.label;
        EXPECT_LE(Taken(saving), kLimitKb) << c.label << ": " << saving.peakKb << " kB";
        // the last sheet keeps its formulas without their results
        const QByteArray last = TestSupport::PackagePart(
            out, QStringLiteral("xl/worksheets/sheet%1.xml").arg(c.sheets));
        EXPECT_EQ(last.count("<f>A1*2</f>"), c.formulasInLast) << c.label;
        EXPECT_EQ(last.count("<v>"), 0) << c.label;
        EXPECT_EQ(TestSupport::PackagePartRaw(out, QStringLiteral("xl/media/image1.png")),
                  TestSupport::PackagePartRaw(c.path, QStringLiteral("xl/media/image1.png")))
            << c.label;
    }
    // A cell is held whole while it passes: one of 400 MB is refused within the limit, naming
    // its sheet, and nothing is written.
    const QString text =
        Book(QStringLiteral("text.xlsx"), {{"<row><c t=\"inlineStr\"><is><t>",
                                            QByteArray(1 << 20, 'x'), 400, "</t></is></c></row>"}});
    const QString out = dir_.Path(QStringLiteral("saved.xlsx"));
    QFile::remove(out);
    const Reading refused = Read(QStringLiteral("recalc"), text, out);
    EXPECT_TRUE(refused.outcome.startsWith(
        QStringLiteral("E save 无法写入工作簿“%1”：工作表“凭证”无法读取：工作簿过大：一个单元格"
                       "超出可用的 ")
            .arg(out)))
        << refused.outcome.toStdString();
    EXPECT_LE(Taken(refused), kLimitKb) << refused.peakKb << " kB";
    EXPECT_FALSE(QFile::exists(out));
    // A cell that passes within its room takes none beside it while its result is dropped,
    // whatever it holds: a long formula with its result, a formula among millions of values.
    const struct {
        const char* label;
        QString path;
    } held[] = {
        {"a formula of 75 MB with its result",
         Book(QStringLiteral("long-formula.xlsx"),
              {{"<row><c r=\"A1\" t=\"n\"><f>", QByteArray(1 << 20, '1'), 75,
                "</f><v>1</v></c></row>"}})},
        {"a formula among 15 million empty values",
         Book(QStringLiteral("empty-values.xlsx"),
              {{"<row><c r=\"A1\"><f>1</f>", QByteArray("<v/>").repeated(1000), 15000,
                "</c></row>"}})},
    };
    for (const auto& c : held) {
        QFile::remove(out);
        const Reading saving = Read(QStringLiteral("recalc"), c.path, out);
        EXPECT_EQ(saving.outcome, QStringLiteral("OK 1")) << c.label;
        EXPECT_LE(Taken(saving), kLimitKb) << c.label << ": " << saving.peakKb << " kB";
        const QByteArray sheet =
            TestSupport::PackagePart(out, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_EQ(sheet.count("<f>"), 1) << c.label;
        EXPECT_EQ(sheet.count("<v"), 0) << c.label;
        EXPECT_FALSE(sheet.contains(" t=")) << c.label;
    }
}

// ---- sizes an entry claims

// Sets the sizes the entry `name` claims, in its local header and in the central directory.
void ClaimSizes(QByteArray* zip, const QByteArray& name, std::uint32_t packed, std::uint32_t size,
                bool stored) {
    auto put32 = [zip](qsizetype at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            (*zip)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    auto put16 = [zip](qsizetype at, std::uint16_t v) {
        (*zip)[at] = static_cast<char>(v & 0xFF);
        (*zip)[at + 1] = static_cast<char>(v >> 8);
    };
    // the local header (its method at 8, sizes at 18, name at 30) and the central directory's
    // entry (10, 20, 46)
    for (const auto& [signature, method, nameAt] :
         {std::tuple<QByteArray, int, int>{QByteArray("PK\x03\x04", 4), 8, 30},
          std::tuple<QByteArray, int, int>{QByteArray("PK\x01\x02", 4), 10, 46}}) {
        for (qsizetype at = zip->indexOf(signature); at >= 0;
             at = zip->indexOf(signature, at + 4)) {
            if (zip->mid(at + nameAt, name.size()) != name) {
                continue;
            }
            if (stored) {
                put16(at + method, 0);
            }
            put32(at + method + 10, packed);
            put32(at + method + 14, size);
        }
    }
}

TEST_F(XlsxFileMemoryTest, AnEntryClaimingMoreThanTheFileHoldsIsRefusedBeforeItIsRead) {
    auto parts = TestSupport::OneSheetPackageParts();
    parts.emplace_back(QStringLiteral("xl/worksheets/sheet1.xml"),
                       QByteArray("<worksheet xmlns=\"") + kMain +
                           "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                           "</sheetData></worksheet>");
    const QString valid = dir_.Path(QStringLiteral("valid.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(valid, parts));
    const QByteArray good = TestSupport::ReadFile(valid);
    ASSERT_LT(good.size(), 2048);
    const QByteArray sheet = "xl/worksheets/sheet1.xml";
    const std::uint32_t packed = static_cast<std::uint32_t>(
        TestSupport::PackagePartRaw(valid, QString::fromUtf8(sheet)).size());
    const struct {
        const char* label;
        std::uint32_t packed;
        std::uint32_t size;
        bool stored;
        QString reason;  // after "“<path>”：工作簿已损坏：部件“xl/worksheets/sheet1.xml”"
    } cases[] = {
        {"deflated data of 150 KB unpacking to 150 MB", 150000, 150000000, false,
         QStringLiteral("声称其压缩数据有 150000 字节，超出整个文件的 %1 字节").arg(good.size())},
        {"stored data of 150 MB", 150000000, 150000000, true,
         QStringLiteral("声称其压缩数据有 150000000 字节，超出整个文件的 %1 字节")
             .arg(good.size())},
        {"150 MB from the part's own compressed data", packed, 150000000, false,
         QStringLiteral("声称解压后有 150000000 字节，超出其压缩数据所能容纳的大小")},
    };
    for (const auto& c : cases) {
        QByteArray bytes = good;
        ClaimSizes(&bytes, sheet, c.packed, c.size, c.stored);
        ASSERT_NE(bytes, good) << c.label;
        const QString path = dir_.WriteFile(QStringLiteral("claims.xlsx"), bytes);
        const QString expected =
            QStringLiteral("“%1”：工作簿已损坏：部件“xl/worksheets/sheet1.xml”").arg(path) +
            c.reason;
        XlsxFile book;
        QString error;
        EXPECT_FALSE(book.Open(path, &error)) << c.label;
        EXPECT_EQ(error, expected) << c.label;
        error.clear();
        EXPECT_EQ(OpenWorkbookReader(path, &error), nullptr) << c.label;
        EXPECT_EQ(error, expected) << c.label;
    }
    // the package as written opens
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(valid, &error)) << error.toStdString();
    EXPECT_EQ(book.CellText(0, 1, 1), QStringLiteral("1"));
}

}  // namespace
