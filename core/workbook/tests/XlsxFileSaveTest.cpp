// Saving a patched workbook with recalculation forced, as the reports are saved: the cached
// results of the formulas of the sheets not read are dropped as each sheet streams through,
// the rest of each sheet kept byte for byte; a sheet refused when read is still saved; a
// damaged one makes the save fail saying why.  Every part read or copied is checked: a damaged
// part of any kind is refused when read and makes every save fail, naming it.  And a refused
// sheet is refused once, not read again at every call.  (What saving takes in memory is
// measured in XlsxFileMemoryTest.)

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <zip.h>
#include <zlib.h>
#include <pugixml.hpp>

#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

using namespace Xlsx;
using TestSupport::PackagePart;
using TestSupport::PackagePartRaw;
using TestSupport::ScratchDir;

constexpr char kSheetPart[] = "xl/worksheets/sheet1.xml";
const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
// what follows <sheetData> is no cell, also where it looks like one
const QByteArray kTail =
    "</sheetData><extLst><row><c><f>1</f><v>1</v></c></row></extLst></worksheet>";

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class XlsxFileSaveTest : public ::testing::Test {
protected:
    // A one-sheet package ("S") whose sheet is `sheet`, its part stored (not deflated) when
    // `stored`.
    QString Book(const QString& name, const QByteArray& sheet, bool stored = false) {
        auto parts = TestSupport::OneSheetPackageParts();
        parts.emplace_back(QString::fromLatin1(kSheetPart), sheet);
        const QString path = dir_.Path(name);
        EXPECT_TRUE(TestSupport::WritePackage(path, parts));
        if (stored) {
            int err = 0;
            zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &err);
            EXPECT_NE(zip, nullptr);
            if (zip) {
                EXPECT_EQ(zip_set_file_compression(zip, zip_name_locate(zip, kSheetPart, 0),
                                                   ZIP_CM_STORE, 0),
                          0);
                EXPECT_EQ(zip_close(zip), 0);
            }
        }
        return path;
    }

    // Opens `path`, forces recalculation and saves it as "out.xlsx" without reading the sheet.
    bool SaveRecalculated(const QString& path, QString* out, QString* error) {
        XlsxFile book;
        if (!book.Open(path, error)) {
            return false;
        }
        book.ForceRecalculation();
        *out = dir_.Path(QStringLiteral("out.xlsx"));
        return book.SaveAs(*out, error);
    }

    ScratchDir dir_;
};

TEST_F(XlsxFileSaveTest, TheResultsOfASheetNotReadAreDroppedAndTheRestKeptAsItIs) {
    const struct {
        const char* label;
        QByteArray cells;     // a row's cells
        QByteArray expected;  // saved
    } cases[] = {
        {"a number", "<c r=\"A1\"><f>1+1</f><v>2</v></c>", "<c r=\"A1\"><f>1+1</f></c>"},
        {"a text and its type", "<c r=\"A1\" t=\"str\"><f>\"a\"</f><v>a</v></c>",
         "<c r=\"A1\"><f>\"a\"</f></c>"},
        {"a prefix", "<x:c r=\"A1\" t=\"b\" s=\"2\"><x:f>TRUE()</x:f><x:v>1</x:v></x:c>",
         "<x:c r=\"A1\" s=\"2\"><x:f>TRUE()</x:f></x:c>"},
        {"the value first, blanks, single quotes",
         "<c  t = 'e'  r=\"A1\" >\n<v>#DIV/0!</v>\n<f>1/0</f>\n</c>",
         "<c  r=\"A1\" >\n\n<f>1/0</f>\n</c>"},
        {"a \">\" in an attribute, one named like the type",
         "<c r=\"A1\" tt=\"x>t\" t=\"e\"><f>A2&gt;0</f><v>#N/A</v></c>",
         "<c r=\"A1\" tt=\"x>t\"><f>A2&gt;0</f></c>"},
        {"a shared formula's own type", "<c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>4</v></c>",
         "<c r=\"A2\"><f t=\"shared\" si=\"0\"/></c>"},
        {"an empty value and two values", "<c r=\"A1\"><f>A2</f><v/><v>3</v></c>",
         "<c r=\"A1\"><f>A2</f></c>"},
        {"a comment and character data",
         "<c r=\"A1\"><!-- <v>1</v> --><f><![CDATA[IF(A2<1,\"</v>\",1)]]></f><v>1</v></c>",
         "<c r=\"A1\"><!-- <v>1</v> --><f><![CDATA[IF(A2<1,\"</v>\",1)]]></f></c>"},
        {"cells without a formula",
         "<c r=\"A1\" t=\"s\"><v>0</v></c><!-- <c><f>1</f><v>1</v></c> --><c r=\"B1\" "
         "t=\"inlineStr\"><is><t>&lt;v&gt;</t></is></c><c r=\"C1\" s=\"1\"/><?pi <v>?>",
         "<c r=\"A1\" t=\"s\"><v>0</v></c><!-- <c><f>1</f><v>1</v></c> --><c r=\"B1\" "
         "t=\"inlineStr\"><is><t>&lt;v&gt;</t></is></c><c r=\"C1\" s=\"1\"/><?pi <v>?>"},
    };
    QByteArray allCells;
    QByteArray allExpected;
    for (const auto& c : cases) {
        const QByteArray sheet = kHead + "<row r=\"1\">" + c.cells + "</row>" + kTail;
        const QString path = Book(QStringLiteral("book.xlsx"), sheet);
        QString out;
        QString error;
        ASSERT_TRUE(SaveRecalculated(path, &out, &error)) << c.label << ": " << error.toStdString();
        EXPECT_EQ(PackagePart(out, kSheetPart),
                  kHead + "<row r=\"1\">" + c.expected + "</row>" + kTail)
            << c.label;
        if (c.cells == c.expected) {
            // nothing dropped: the part is copied as it is stored
            EXPECT_EQ(PackagePartRaw(out, kSheetPart), PackagePartRaw(path, kSheetPart)) << c.label;
        }
        // each row's cells without their references, which place them all in the first row:
        // they follow one another in rows of their own
        const auto unplaced = [](const QByteArray& cells) {
            static const QRegularExpression place(QStringLiteral("\\s*r=\"[A-C][12]\""));
            return QString::fromUtf8(cells).remove(place).toUtf8();
        };
        allCells += "<row>" + unplaced(c.cells) + "</row>";
        allExpected += "<row>" + unplaced(c.expected) + "</row>";
    }
    // every case over and again in a sheet of megabytes, read in pieces that end anywhere, with
    // the shared string its cells show, so that it reads
    const QString path = dir_.Path(QStringLiteral("large.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(
        path, TestSupport::OneSheetBookParts(
                  kHead + allCells.repeated(3001) + kTail,
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si>"
                  "<t>甲</t></si></sst>")));
    QString out;
    QString error;
    ASSERT_TRUE(SaveRecalculated(path, &out, &error)) << error.toStdString();
    const QByteArray saved = PackagePart(out, kSheetPart);
    ASSERT_GT(saved.size(), 1 << 20);
    EXPECT_TRUE(saved == kHead + allExpected.repeated(3001) + kTail);
    // and it reads
    XlsxFile in;
    ASSERT_TRUE(in.Open(out, &error)) << error.toStdString();
    EXPECT_EQ(in.CellFormula(0, 3000 * 9 + 7, 1), QStringLiteral("A2"));
    EXPECT_EQ(in.CellText(0, 3000 * 9 + 7, 1), QString());
    EXPECT_EQ(in.CellText(0, 1, 1), QString());
    EXPECT_EQ(in.CellFormula(0, 1, 1), QStringLiteral("1+1"));
}

// A sheet of 228,000 formulas whose tree would take more than a workbook may: reading it is
// refused, saying why; saving with recalculation, which needs no tree, drops its results.
TEST_F(XlsxFileSaveTest, ASheetRefusedForItsSizeIsSavedWithItsResultsDropped) {
    QByteArray row = "<row>";
    for (int c = 0; c < 38; ++c) {
        row += "<c><f>A1*2</f><v>2</v></c>";
    }
    row += "</row>";
    const QString path = Book(QStringLiteral("large.xlsx"), kHead + row.repeated(6000) + kTail);
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    EXPECT_FALSE(book.ReadSheet(0));
    EXPECT_TRUE(book.LastError().startsWith(
        QStringLiteral("工作表“S”无法读取：工作簿过大：部件“xl/worksheets/sheet1.xml”")))
        << book.LastError().toStdString();
    book.ForceRecalculation();
    const QString out = dir_.Path(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(book.SaveAs(out, &error)) << error.toStdString();
    const QByteArray saved = PackagePart(out, kSheetPart);
    EXPECT_EQ(saved.count("<f>A1*2</f>"), 6000 * 38);
    EXPECT_EQ(saved.count("<v>"), 1);  // the one outside <sheetData>
}

// A sheet whose data no longer matches its CRC: the save that has to read it fails, naming the
// sheet and the damage, and leaves nothing behind.
TEST_F(XlsxFileSaveTest, ADamagedSheetMakesTheSaveFailSayingWhy) {
    const QString path =
        Book(QStringLiteral("damaged.xlsx"),
             kHead + "<row r=\"1\"><c r=\"A1\"><f>2+3</f><v>5</v></c></row>" + kTail, true);
    QByteArray bytes = TestSupport::ReadFile(path);
    ASSERT_EQ(bytes.count("<v>5</v>"), 1);
    bytes.replace("<v>5</v>", "<v>6</v>");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QString out;
    QString error;
    EXPECT_FALSE(SaveRecalculated(path, &out, &error));
    EXPECT_EQ(error, QStringLiteral("无法写入工作簿“%1”：工作表“S”无法读取：工作簿已损坏：部件“%2”"
                                    "的数据与其校验值（CRC-32）不符")
                         .arg(out, QString::fromLatin1(kSheetPart)));
    EXPECT_EQ(FilesIn(dir_.Path()), QStringList{QStringLiteral("damaged.xlsx")});
}

// ---- every part read or copied is checked

constexpr char kStringsPart[] = "xl/sharedStrings.xml";
constexpr char kStylesPart[] = "xl/styles.xml";
constexpr char kUnreadPart[] = "docProps/app.xml";

// A workbook whose every kind of part may be damaged: the workbook part, the second sheet shown
// when it opens; the sheet "凭证", A1 the date 2024-01-09 by its style (45300), B1 a shared string
// "收入"; the shared strings; the styles; and a part no reader reads.  Its second sheet "其他" is
// empty.
std::vector<std::pair<QString, QByteArray>> CheckedParts() {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::pair<QString, QByteArray>> parts;
    for (auto [name, bytes] : TestSupport::OneSheetPackageParts()) {
        if (name == QStringLiteral("xl/workbook.xml")) {
            bytes.replace(QByteArray("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"),
                          "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets><sheet "
                          "name=\"凭证\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"其他\" "
                          "sheetId=\"2\" r:id=\"rId4\"/>");
        } else if (name == QStringLiteral("xl/_rels/workbook.xml.rels")) {
            const QByteArray added =
                "<Relationship Id=\"rId2\" Type=\"" + rel +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
                "Type=\"" +
                rel + "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId4\" Type=\"" + rel +
                "/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>";
            bytes.replace(QByteArray("</Relationships>"), added);
        }
        parts.emplace_back(name, bytes);
    }
    parts.emplace_back(QString::fromLatin1(kSheetPart),
                       "<worksheet xmlns=\"" + main +
                           "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45300</v></c>"
                           "<c r=\"B1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>");
    parts.emplace_back(QStringLiteral("xl/worksheets/sheet2.xml"),
                       "<worksheet xmlns=\"" + main + "\"><sheetData/></worksheet>");
    parts.emplace_back(
        QString::fromLatin1(kStringsPart),
        "<sst xmlns=\"" + main + "\" count=\"1\" uniqueCount=\"1\"><si><t>收入</t></si></sst>");
    parts.emplace_back(
        QString::fromLatin1(kStylesPart),
        "<styleSheet xmlns=\"" + main +
            "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"宋体\"/></font></fonts>"
            "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
            "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
            "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"2\"><xf "
            "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf "
            "numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
            "applyNumberFormat=\"1\"/></cellXfs></styleSheet>");
    parts.emplace_back(QString::fromLatin1(kUnreadPart),
                       "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "extended-properties\"><Application>账簿</Application></Properties>");
    return parts;
}

// A damaged part of every kind, stored or deflated (its content changed and its CRC-32 left as
// it was, or the size it claims not its own), or encrypted: read, it is refused naming it, by
// XlsxFile when it is read and by the import reader; and every save of the workbook fails naming it
// and why, whether the part is copied (a workbook part changed, the sheet refused before), streamed
// (recalculation forced) or the workbook written as it was read, and leaves nothing behind.  The
// same workbook undamaged reads and saves.
TEST_F(XlsxFileSaveTest, ADamagedPartOfAnyKindIsRefusedWhenReadAndFailsEverySave) {
    enum class Kind { Workbook, Sheet, Strings, Styles, Unread };
    const QString wrongSum = QStringLiteral("的数据与其校验值（CRC-32）不符");
    const struct {
        const char* label;
        const char* part;
        QByteArray from;  // empty: the size it claims made 7 bytes more
        QByteArray to;
        bool stored;
        Kind kind;
        bool encrypted = false;  // encrypted, not damaged
    } cases[] = {
        {"the workbook part", "xl/workbook.xml", "凭证", "凭据", false, Kind::Workbook},
        {"a stored sheet", kSheetPart, "45300", "45301", true, Kind::Sheet},
        {"a deflated sheet", kSheetPart, "45300", "45301", false, Kind::Sheet},
        {"the stored shared strings", kStringsPart, "收入", "支出", true, Kind::Strings},
        {"the deflated shared strings", kStringsPart, "收入", "支出", false, Kind::Strings},
        {"the stored styles", kStylesPart, "\"14\"", "\"15\"", true, Kind::Styles},
        {"the deflated styles", kStylesPart, "\"14\"", "\"15\"", false, Kind::Styles},
        {"a deflated part no reader reads", kUnreadPart, "账簿", "账本", false, Kind::Unread},
        {"a stored part no reader reads, claiming more than it holds",
         kUnreadPart,
         {},
         {},
         true,
         Kind::Unread},
        {"an encrypted workbook part", "xl/workbook.xml", {}, {}, false, Kind::Workbook, true},
        {"an encrypted sheet", kSheetPart, {}, {}, false, Kind::Sheet, true},
        {"encrypted shared strings", kStringsPart, {}, {}, false, Kind::Strings, true},
        {"encrypted styles", kStylesPart, {}, {}, false, Kind::Styles, true},
        {"an encrypted part no reader reads", kUnreadPart, {}, {}, false, Kind::Unread, true},
    };
    const int encryption = zip_encryption_method_supported(ZIP_EM_AES_256, 1) ? ZIP_EM_AES_256
                           : zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1)
                               ? ZIP_EM_TRAD_PKWARE
                               : ZIP_EM_NONE;
    const QString input = dir_.Path(QStringLiteral("in.xlsx"));
    const QString out = dir_.Path(QStringLiteral("out.xlsx"));
    for (const auto& c : cases) {
        // the package as it is written, then damaged
        auto parts = CheckedParts();
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        for (auto& [name, bytes] : parts) {
            if (name == QString::fromLatin1(c.part)) {
                crc = static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()),
                          static_cast<uInt>(bytes.size())));
                size = static_cast<std::uint32_t>(bytes.size());
                if (!c.from.isEmpty()) {
                    ASSERT_EQ(bytes.count(c.from), 1) << c.label;
                    bytes.replace(c.from, c.to);
                }
            }
        }
        QFile::remove(input);
        ASSERT_TRUE(TestSupport::WritePackage(input, parts, c.stored)) << c.label;
        QString damage;
        if (c.encrypted) {
            if (encryption == ZIP_EM_NONE) {
                ADD_FAILURE() << c.label << ": the zip library encrypts nothing here";
                continue;
            }
            // encrypted by the zip library, a password set
            int err = 0;
            zip_t* zip = zip_open(QFile::encodeName(input).constData(), 0, &err);
            ASSERT_NE(zip, nullptr) << c.label;
            ASSERT_EQ(zip_file_set_encryption(zip, zip_name_locate(zip, c.part, 0),
                                              static_cast<std::uint16_t>(encryption), "密码"),
                      0)
                << c.label;
            ASSERT_EQ(zip_close(zip), 0) << c.label;
            damage = QStringLiteral("部件“%1”已加密").arg(QString::fromLatin1(c.part));
        } else {
            QByteArray file = TestSupport::ReadFile(input);
            damage = QStringLiteral("工作簿已损坏：部件“%1”").arg(QString::fromLatin1(c.part));
            if (c.from.isEmpty()) {
                TestSupport::SetEntryField(&file, c.part, 22, size + 7);
                damage += QStringLiteral("解压后的大小与其声称的 %1 字节不符").arg(size + 7);
            } else {
                TestSupport::SetEntryField(&file, c.part, 14, crc);
                damage += wrongSum;
            }
            ASSERT_TRUE(dir_.WriteFile(QStringLiteral("in.xlsx"), file) == input);
        }
        // how it is told when it concerns the sheet
        const QString told =
            c.kind == Kind::Sheet ? QStringLiteral("工作表“凭证”无法读取：") + damage : damage;

        XlsxFile book;
        QString error;
        const bool opened = book.Open(input, &error);
        QString importError;
        const bool imported = OpenWorkbookReader(input, &importError) != nullptr;
        if (c.kind == Kind::Workbook) {
            EXPECT_FALSE(opened) << c.label;
            EXPECT_EQ(error, QStringLiteral("“%1”：").arg(input) + damage) << c.label;
            EXPECT_EQ(importError, error) << c.label;
            continue;
        }
        ASSERT_TRUE(opened) << c.label << ": " << error.toStdString();
        // read
        switch (c.kind) {
            case Kind::Sheet:
                EXPECT_FALSE(book.ReadSheet(0)) << c.label;
                EXPECT_EQ(book.LastError(), told) << c.label;
                break;
            case Kind::Strings:
                EXPECT_EQ(book.CellText(0, 1, 2), QString()) << c.label;
                EXPECT_EQ(book.LastError(), QStringLiteral("共享字符串无法读取：") + damage)
                    << c.label;
                break;
            case Kind::Styles:
                // what a number shows is not known: no number reads, not even as a number, and
                // the sheet, which holds one, cannot be read whole: none of its cells reads
                EXPECT_FALSE(book.ReadSheet(0)) << c.label;
                EXPECT_EQ(book.LastError(), QStringLiteral("样式无法读取：") + damage) << c.label;
                EXPECT_EQ(book.CellText(0, 1, 1), QString()) << c.label;
                EXPECT_EQ(book.CellText(0, 1, 2), QString()) << c.label;
                (void)book.CellStyleAt(0, 1, 2);
                EXPECT_EQ(book.LastError(), QStringLiteral("样式无法读取：") + damage) << c.label;
                break;
            default:
                EXPECT_EQ(book.CellText(0, 1, 1), QStringLiteral("2024-01-09")) << c.label;
                EXPECT_EQ(book.CellText(0, 1, 2), QStringLiteral("收入")) << c.label;
                break;
        }
        if (c.kind == Kind::Unread) {
            EXPECT_TRUE(imported) << c.label << ": " << importError.toStdString();
        } else {
            EXPECT_FALSE(imported) << c.label;
            EXPECT_EQ(importError, QStringLiteral("“%1”：").arg(input) + told) << c.label;
        }
        // saved: after that read with a workbook part changed, with recalculation forced, and
        // as it was read
        const std::vector<std::pair<const char*, std::function<bool(XlsxFile&)>>> saves = {
            {"changed",
             [&](XlsxFile&) {
                 book.SetFirstSheetActive();
                 return book.IsModified() && book.SaveAs(out, &error);
             }},
            {"recalculated",
             [&](XlsxFile& fresh) {
                 fresh.ForceRecalculation();
                 return fresh.SaveAs(out, &error);
             }},
            {"as read", [&](XlsxFile& fresh) { return fresh.SaveAs(out, &error); }},
        };
        for (const auto& [how, save] : saves) {
            XlsxFile fresh;
            ASSERT_TRUE(fresh.Open(input, &error)) << c.label << ", " << how;
            error.clear();
            EXPECT_FALSE(save(fresh)) << c.label << ", " << how;
            EXPECT_EQ(error, QStringLiteral("无法写入工作簿“%1”：").arg(out) + told)
                << c.label << ", " << how;
            EXPECT_EQ(FilesIn(dir_.Path()), QStringList{QStringLiteral("in.xlsx")})
                << c.label << ", " << how;
            QFile::remove(out);
        }
    }

    // undamaged, stored and deflated: it reads, and every save gives a package that reads alike
    for (const bool stored : {true, false}) {
        QFile::remove(input);
        ASSERT_TRUE(TestSupport::WritePackage(input, CheckedParts(), stored));
        for (int how = 0; how < 3; ++how) {
            XlsxFile book;
            QString error;
            ASSERT_TRUE(book.Open(input, &error)) << error.toStdString();
            if (how == 0) {
                book.SetFirstSheetActive();
                EXPECT_TRUE(book.IsModified());
            } else if (how == 1) {
                book.ForceRecalculation();
            }
            ASSERT_TRUE(book.SaveAs(out, &error)) << how << ": " << error.toStdString();
            XlsxFile saved;
            ASSERT_TRUE(saved.Open(out, &error)) << how << ": " << error.toStdString();
            EXPECT_EQ(saved.CellText(0, 1, 1), QStringLiteral("2024-01-09")) << how;
            EXPECT_EQ(saved.CellText(0, 1, 2), QStringLiteral("收入")) << how;
            EXPECT_EQ(PackagePart(out, kUnreadPart), PackagePart(input, kUnreadPart)) << how;
            std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(out, &error);
            ASSERT_NE(reader, nullptr) << how << ": " << error.toStdString();
            EXPECT_EQ(reader->CellText(0, 1, 1), QStringLiteral("2024-01-09")) << how;
            QFile::remove(out);
        }
    }
}

// A part the readers read that is no well-formed XML (a value closed by another element's tag, a
// "<" in a text, a value without quotes, an attribute given twice) is refused by both readers,
// naming it and the byte, and no save writes it, whether it was read and refused, or never read
// (a sheet not walked, shared strings or styles no cell needed): every save fails naming it and
// leaves nothing behind, where one copied it as it was and wrote a workbook no reader opened.
TEST_F(XlsxFileSaveTest, APartTheReadersRefuseAsNoXmlIsNeverSaved) {
    const QString sheet2 = QStringLiteral("xl/worksheets/sheet2.xml");
    const struct {
        const char* label;
        QString part;
        QByteArray from;
        QByteArray to;
        QByteArray fault;  // the part is no XML from where this stands in it
        QString told;      // what comes before the reason
        bool read;         // a read of A1 and B1 of "凭证" comes across it
    } cases[] = {
        {"a sheet's value closed by another element's tag", QString::fromLatin1(kSheetPart),
         "45300</v>", "45300</x>", "</x>", QStringLiteral("工作表“凭证”无法读取："), true},
        {"a < in a shared string", QString::fromLatin1(kStringsPart), "<t>收入</t>", "<t>收<入</t>",
         "</t>", QStringLiteral("共享字符串无法读取："), true},
        {"a value of the styles without quotes", QString::fromLatin1(kStylesPart),
         "numFmtId=\"14\"", "numFmtId=14", "14 ", QStringLiteral("样式无法读取："), true},
        {"an attribute given twice in a sheet not read", sheet2, "<sheetData/>",
         "<sheetData a=\"1\" a=\"2\"/>", "a=\"2\"", QStringLiteral("工作表“其他”无法读取："),
         false},
    };
    const QString input = dir_.Path(QStringLiteral("in.xlsx"));
    const QString out = dir_.Path(QStringLiteral("out.xlsx"));
    for (const auto& c : cases) {
        auto parts = CheckedParts();
        qsizetype at = -1;
        for (auto& [name, bytes] : parts) {
            if (name == c.part) {
                ASSERT_EQ(bytes.count(c.from), 1) << c.label;
                bytes.replace(c.from, c.to);
                at = bytes.indexOf(c.fault);
            }
        }
        ASSERT_GE(at, 0) << c.label;
        const QString why = QStringLiteral("工作簿已损坏：部件“%1”在第 %2 字节处不是完好的 XML")
                                .arg(c.part)
                                .arg(at);
        QFile::remove(input);
        ASSERT_TRUE(TestSupport::WritePackage(input, parts)) << c.label;
        QString error;
        EXPECT_EQ(OpenWorkbookReader(input, &error), nullptr) << c.label;
        const QString told =
            (c.part == QString::fromLatin1(kSheetPart) || c.part == sheet2) ? c.told + why : why;
        EXPECT_EQ(error, QStringLiteral("“%1”：").arg(input) + told) << c.label;
        const std::vector<std::pair<const char*, std::function<bool(XlsxFile&)>>> saves = {
            {"read and changed",
             [&](XlsxFile& book) {
                 const bool read = book.CellText(0, 1, 1) == QStringLiteral("2024-01-09") &&
                                   book.CellText(0, 1, 2) == QStringLiteral("收入");
                 EXPECT_EQ(read, !c.read) << c.label << ": " << book.LastError().toStdString();
                 if (c.read) {
                     EXPECT_EQ(book.LastError(), c.told + why) << c.label;
                 }
                 book.SetFirstSheetActive();
                 return book.SaveAs(out, &error);
             }},
            {"recalculated",
             [&](XlsxFile& book) {
                 book.ForceRecalculation();
                 return book.SaveAs(out, &error);
             }},
            {"as read", [&](XlsxFile& book) { return book.SaveAs(out, &error); }},
        };
        for (const auto& [how, save] : saves) {
            XlsxFile book;
            ASSERT_TRUE(book.Open(input, &error)) << c.label << ", " << how;
            error.clear();
            EXPECT_FALSE(save(book)) << c.label << ", " << how;
            EXPECT_EQ(error, QStringLiteral("无法写入工作簿“%1”：").arg(out) + told)
                << c.label << ", " << how;
            EXPECT_EQ(FilesIn(dir_.Path()), QStringList{QStringLiteral("in.xlsx")})
                << c.label << ", " << how;
            QFile::remove(out);
        }
    }
}

// A save unpacks every part it copies or writes as read, to check it: never more than a reader
// may unpack.  A part no reader reads that claims more (its data unpacks to more than 1,000
// times its size), or parts that claim more together, fail every save before anything is
// unpacked or written, naming why; the target stays as it was.
TEST_F(XlsxFileSaveTest, PartsClaimingMoreThanAReaderUnpacksFailTheSaveBeforeTheyAreUnpacked) {
    const QByteArray mebibyte(1 << 20, ' ');
    const auto theme = [&mebibyte](const QString& name, int mebibytes) {
        return TestSupport::RepeatedEntry{name, "<a:theme>", mebibyte, mebibytes, "</a:theme>"};
    };
    const struct {
        const char* label;
        std::vector<TestSupport::RepeatedEntry> unread;
        QString why;  // empty: it saves
    } cases[] = {
        {"a theme of 600 MB",
         {theme(QStringLiteral("xl/theme/theme1.xml"), 600)},
         QStringLiteral("工作簿过大：部件“xl/theme/theme1.xml”解压后有 601 MB，超过 512 MB")},
        {"two of 300 MB",
         {theme(QStringLiteral("xl/theme/theme1.xml"), 300),
          theme(QStringLiteral("xl/theme/theme2.xml"), 300)},
         QStringLiteral("工作簿过大：要读取的部件解压后超过 512 MB")},
        {"one of 20 MB", {theme(QStringLiteral("xl/theme/theme1.xml"), 20)}, {}},
    };
    const QString target = dir_.Path(QStringLiteral("target.xlsx"));
    for (const auto& c : cases) {
        std::vector<TestSupport::RepeatedEntry> entries;
        auto parts = TestSupport::OneSheetPackageParts();
        parts.emplace_back(QString::fromLatin1(kSheetPart),
                           kHead + "<row r=\"1\"><c r=\"A1\"><f>2+3</f><v>5</v></c></row>" + kTail);
        for (const auto& [name, bytes] : parts) {
            entries.push_back({name, bytes, {}, 0, {}});
        }
        entries.insert(entries.end(), c.unread.begin(), c.unread.end());
        const QString input = dir_.Path(QStringLiteral("in.xlsx"));
        ASSERT_TRUE(TestSupport::WriteRepeatedPackage(input, entries)) << c.label;
        for (int how = 0; how < 3; ++how) {
            dir_.WriteFile(QStringLiteral("target.xlsx"), "the target as it was");
            XlsxFile book;
            QString error;
            ASSERT_TRUE(book.Open(input, &error)) << c.label << ": " << error.toStdString();
            if (how == 0) {
                book.SetFirstSheetActive();
            } else if (how == 1) {
                book.ForceRecalculation();
            }
            const bool saved = book.SaveAs(target, &error);
            if (c.why.isEmpty()) {
                EXPECT_TRUE(saved) << c.label << ", " << how << ": " << error.toStdString();
                EXPECT_EQ(PackagePartRaw(target, QStringLiteral("xl/theme/theme1.xml")),
                          PackagePartRaw(input, QStringLiteral("xl/theme/theme1.xml")))
                    << c.label << ", " << how;
                continue;
            }
            EXPECT_FALSE(saved) << c.label << ", " << how;
            EXPECT_EQ(error, QStringLiteral("无法写入工作簿“%1”：").arg(target) + c.why)
                << c.label << ", " << how;
            EXPECT_EQ(TestSupport::ReadFile(target), QByteArray("the target as it was"))
                << c.label << ", " << how;
            EXPECT_EQ(FilesIn(dir_.Path()),
                      (QStringList{QStringLiteral("in.xlsx"), QStringLiteral("target.xlsx")}))
                << c.label << ", " << how;
        }
    }
}

// ---- a refused sheet is refused once

// Counts what pugixml's allocations of one size ask for while it lives: reading a part takes
// one buffer of the part's size.
class AllocationsOfSize {
public:
    explicit AllocationsOfSize(size_t size) {
        size_ = size;
        count_ = 0;
        allocate_ = pugi::get_memory_allocation_function();
        deallocate_ = pugi::get_memory_deallocation_function();
        pugi::set_memory_management_functions(&Allocate, deallocate_);
    }
    ~AllocationsOfSize() { pugi::set_memory_management_functions(allocate_, deallocate_); }
    AllocationsOfSize(const AllocationsOfSize&) = delete;
    AllocationsOfSize& operator=(const AllocationsOfSize&) = delete;
    int Count() const { return count_; }

private:
    static void* Allocate(size_t size) {
        count_ += size == size_ ? 1 : 0;
        return allocate_(size);
    }
    static inline size_t size_ = 0;
    static inline int count_ = 0;
    static inline pugi::allocation_function allocate_ = nullptr;
    pugi::deallocation_function deallocate_ = nullptr;
};

TEST_F(XlsxFileSaveTest, ARefusedSheetIsNotReadAgain) {
    const struct {
        const char* label;
        QByteArray sheetData;
        const char* reason;  // how LastError begins
    } cases[] = {
        // rows of nothing: more index than the workbook may take
        {"900,000 empty rows", QByteArray("<row/>").repeated(900000),
         "工作表“S”无法读取：工作簿过大：部件“xl/worksheets/sheet1.xml”读入后约占 "},
        {"a row beyond the sheet",
         QByteArray("<row><c><v>1</v></c></row>").repeated(20000) +
             "<row r=\"2000000\"><c><v>1</v></c></row>",
         "工作表“S”已损坏：行号 2000000 超出工作表的最大行数 1048576"},
    };
    for (const auto& c : cases) {
        const QString path =
            Book(QStringLiteral("refused.xlsx"), kHead + c.sheetData + "</sheetData></worksheet>");
        const auto partSize = static_cast<size_t>(PackagePart(path, kSheetPart).size());
        XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
        AllocationsOfSize reads(partSize);
        EXPECT_FALSE(book.ReadSheet(0)) << c.label;
        const QString reason = book.LastError();
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.reason)))
            << c.label << ": " << reason.toStdString();
        EXPECT_EQ(reads.Count(), 1) << c.label;
        // every call on the sheet after that fails at once with the same reason
        const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
            {"ReadSheet", [&] { return book.ReadSheet(0); }},
            {"UsedRange", [&] { return !book.UsedRange(0).IsEmpty(); }},
            {"CellsPresent", [&] { return !book.CellsPresent(0).empty(); }},
            {"CellText", [&] { return !book.CellText(0, 1, 1).isEmpty(); }},
            {"CellFormula", [&] { return !book.CellFormula(0, 1, 1).isEmpty(); }},
            {"CellIsNumber", [&] { return book.CellIsNumber(0, 1, 1); }},
            {"Merges", [&] { return !book.Merges(0).empty(); }},
            {"ColumnWidth", [&] { return book.ColumnWidth(0, 1) != -1; }},
            {"SetCellText", [&] { return book.SetCellText(0, 1, 1, QStringLiteral("1")); }},
            {"SetRowHeight", [&] { return book.SetRowHeight(0, 1, 20); }},
        };
        for (const auto& [name, call] : calls) {
            EXPECT_FALSE(call()) << c.label << ", " << name;
            EXPECT_EQ(book.LastError(), reason) << c.label << ", " << name;
        }
        EXPECT_EQ(reads.Count(), 1) << c.label;
    }
}

// What a save onto a disk with no room left says, as the report definition's copy saves (the
// workbook as it was read) and as a report saves (written anew): the disk full in the words
// the program says it everywhere, and a file size limit by the system's reason, never Qt's
// "Unknown error" of a write the system cut short; the target keeps what it held, and no
// temporary file is left.  A full disk is a file system of 256 KiB mounted by a process of its
// own in a mount namespace of its own (skipped, saying so, where the system gives none); a
// size limit is set by the process's shell (128 or 256 KiB).
TEST_F(XlsxFileSaveTest, ASaveWithNoRoomLeftSaysWhy) {
    const QString helper = QStringLiteral(TAVRIX_WORKBOOK_PEAK_HELPER);
    // a sheet of a megabyte, stored as it is
    const QString source = Book(QStringLiteral("definition.xlsx"),
                                kHead + QByteArray("<row><c><v>1</v></c></row>").repeated(40000) +
                                    "</sheetData></worksheet>",
                                true);
    const QString folder = dir_.Path(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/out.xlsx");
    // the save in a shell that gives it no room: what it said, then the target and the folder
    const QString save = QStringLiteral(
        "printf old > \"$1/out.xlsx\" && \"$3\" \"$4\" \"$2\" \"$1/out.xlsx\"; "
        "printf 'TARGET %s\\n' \"$(cat \"$1/out.xlsx\")\"; "
        "printf 'FILES %s\\n' \"$(ls -A \"$1\" | tr '\\n' ' ')\"");
    const QString fullDisk =
        QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$1\" || exit 3; ") + save;
    const QString sizeLimit = QStringLiteral("trap '' XFSZ; ulimit -f 256; ") + save;
    const QString prefix = QStringLiteral("E save 无法写入工作簿“%1”：").arg(target);
    const QString diskFull = prefix + QStringLiteral("磁盘空间已满。请清理出磁盘空间后再试。");
    const struct {
        const char* label;
        QString program;
        QStringList arguments;
        const char* mode;
    } cases[] = {
        {"copied onto a full disk",
         QStringLiteral("unshare"),
         {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), fullDisk},
         "copy"},
        {"saved anew onto a full disk",
         QStringLiteral("unshare"),
         {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), fullDisk},
         "recalc"},
        {"copied beyond a file size limit",
         QStringLiteral("sh"),
         {QStringLiteral("-c"), sizeLimit},
         "copy"},
        {"saved anew beyond a file size limit",
         QStringLiteral("sh"),
         {QStringLiteral("-c"), sizeLimit},
         "recalc"},
    };
    for (const auto& c : cases) {
        QProcess run;
        run.start(c.program, c.arguments + QStringList{QStringLiteral("sh"), folder, source, helper,
                                                       QString::fromLatin1(c.mode)});
        const bool namespaces = c.program == QStringLiteral("unshare");
        if (!run.waitForStarted(TestSupport::kHangMs)) {
            ASSERT_TRUE(namespaces) << c.label << ": " << run.errorString().toStdString();
            std::printf("[ NOTICE ] %s: unshare cannot be run here\n", c.label);
            continue;
        }
        if (!run.waitForFinished(TestSupport::kHangMs)) {
            run.kill();
            run.waitForFinished(TestSupport::kHangMs);
            FAIL() << c.label << ": the save did not end";
        }
        const QStringList said = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n');
        if (c.program == QStringLiteral("unshare") &&
            !said.contains(QStringLiteral("TARGET old")) &&
            said.filter(QStringLiteral("E save")).isEmpty()) {
            std::printf("[ NOTICE ] %s: no file system of its own can be mounted here (%s)\n",
                        c.label, run.readAllStandardError().trimmed().constData());
            continue;
        }
        const QStringList outcome = said.filter(QStringLiteral("E save"));
        ASSERT_EQ(outcome.size(), 1) << c.label << ": " << said.join(u'|').toStdString();
        if (namespaces) {
            EXPECT_EQ(outcome.first(), diskFull) << c.label;
        } else {
            // the system's reason, in whatever language it speaks here
            EXPECT_TRUE(outcome.first().startsWith(prefix)) << c.label;
            EXPECT_GT(outcome.first().size(), prefix.size()) << c.label;
            EXPECT_FALSE(outcome.first().contains(QStringLiteral("Unknown error")))
                << c.label << ": " << outcome.first().toStdString();
        }
        EXPECT_TRUE(said.contains(QStringLiteral("TARGET old"))) << c.label;
        EXPECT_TRUE(said.contains(QStringLiteral("FILES out.xlsx ")))
            << c.label << ": " << said.join(u'|').toStdString();
    }
}

}  // namespace
