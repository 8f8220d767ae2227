// A part of a workbook is read in the encoding it is written in, by both .xlsx readers (the
// import reader and XlsxFile) alike (PartText): UTF-16 known by its byte order mark or its
// declaration, and the GB encodings some exporters declare for their shared strings; a part in
// any other encoding, or not in the one it declares, is refused naming it, never read wrong.
// Its references read as XML gives them, and a character or reference XML does not allow makes
// the part no XML in both readers alike.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <memory>
#include <string>

#include <QFile>
#include <QStringEncoder>

#include "core/text/GbkText.h"
#include "core/workbook/PartText.h"
#include "core/workbook/WellFormedXml.h"
#include "core/workbook/WorkbookLimits.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

using namespace Xlsx;
using TestSupport::PackagePart;
using TestSupport::ScratchDir;

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The three parts every sheet draws on, without a declaration: A1 and B1 the shared strings
// 摘要 and Café, C1 a date, D1 an inline 摘要, E1 a formula's cached result.
QString SheetText() {
    return QStringLiteral(
               "<worksheet xmlns=\"%1\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
               "<c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" s=\"1\"><v>45300</v></c><c r=\"D1\" "
               "t=\"inlineStr\"><is><t>摘要</t></is></c><c r=\"E1\"><f>1+1</f><v>2</v></c></row>"
               "</sheetData></worksheet>")
        .arg(QString::fromLatin1(kMain));
}
QString StringsText() {
    return QStringLiteral("<sst xmlns=\"%1\"><si><t>摘要</t></si><si><t>Café</t></si></sst>")
        .arg(QString::fromLatin1(kMain));
}
QString StylesText() {
    return QStringLiteral(
               "<styleSheet xmlns=\"%1\"><numFmts><numFmt numFmtId=\"164\" "
               "formatCode=\"yyyy-mm-dd\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf "
               "numFmtId=\"164\"/></cellXfs></styleSheet>")
        .arg(QString::fromLatin1(kMain));
}

enum class Bytes { Utf8, Utf16Le, Utf16Be, Gbk, Latin1 };

// `text` with a declaration naming `declared` (none when null), in `bytes`, after `mark`.
QByteArray Encoded(const QString& text, const char* declared, Bytes bytes,
                   const QByteArray& mark = {}) {
    const QString whole =
        (declared ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" standalone=\"yes\"?>")
                        .arg(QString::fromLatin1(declared))
                  : QString()) +
        text;
    switch (bytes) {
        case Bytes::Utf8:
            return mark + whole.toUtf8();
        case Bytes::Utf16Le:
            return mark + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(whole));
        case Bytes::Utf16Be:
            return mark + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(whole));
        case Bytes::Gbk:
            return mark + Gbk::Encode(whole);
        case Bytes::Latin1:
            return mark + whole.toLatin1();
    }
    return {};
}

const QByteArray kLeMark("\xFF\xFE", 2);
const QByteArray kBeMark("\xFE\xFF", 2);
const QByteArray kUtf8Mark("\xEF\xBB\xBF", 3);

enum class Part { Sheet, Strings, Styles };

const char* PartName(Part part) {
    switch (part) {
        case Part::Sheet:
            return "xl/worksheets/sheet1.xml";
        case Part::Strings:
            return "xl/sharedStrings.xml";
        case Part::Styles:
            return "xl/styles.xml";
    }
    return "";
}

class PartTextTest : public ::testing::Test {
protected:
    // A workbook whose part `part` is `bytes`, the others UTF-8.
    QString Book(Part part, const QByteArray& bytes) {
        const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
        EXPECT_TRUE(TestSupport::WritePackage(
            path,
            TestSupport::OneSheetBookParts(part == Part::Sheet ? bytes : SheetText().toUtf8(),
                                           part == Part::Strings ? bytes : StringsText().toUtf8(),
                                           part == Part::Styles ? bytes : StylesText().toUtf8())));
        return path;
    }

    // The workbook at `path` opened by XlsxFile, its cell B1 written over (or, `recalculated`, its
    // recalculation forced instead) and saved as saved.xlsx, whose path it gives; the reason it
    // could not be, in `why`.
    QString SavedChanged(const QString& path, bool recalculated, QString* why) {
        XlsxFile book;
        if (!book.Open(path, why)) {
            return {};
        }
        if (recalculated) {
            book.ForceRecalculation();
        } else if (!book.SetCellText(0, 2, 1, QStringLiteral("收入"))) {
            *why = book.LastError();
            return {};
        }
        const QString saved = dir_.Path(QStringLiteral("saved.xlsx"));
        QFile::remove(saved);
        return book.SaveAs(saved, why) ? saved : QString();
    }

    ScratchDir dir_;
    int books_ = 0;
};

// A part in UTF-16, little- or big-endian, with a byte order mark or a declaration naming it, or
// in a GB encoding it declares (GBK bytes declared GB2312, as some exporters write them), reads
// in both readers as it reads in UTF-8: the sheet's cells, the shared strings, the date its
// style shows.
TEST_F(PartTextTest, APartInUtf16OrAGbEncodingReadsInBothReaders) {
    const struct {
        const char* label;
        const char* declared;
        Bytes bytes;
        QByteArray mark;
    } cases[] = {
        {"UTF-16LE with a byte order mark", "UTF-16", Bytes::Utf16Le, kLeMark},
        {"UTF-16BE with a byte order mark", "UTF-16", Bytes::Utf16Be, kBeMark},
        {"UTF-16LE declared alone", "UTF-16", Bytes::Utf16Le, {}},
        {"UTF-16BE declared alone", "UTF-16", Bytes::Utf16Be, {}},
        {"UTF-16LE named so", "UTF-16LE", Bytes::Utf16Le, {}},
        {"UTF-16LE with a byte order mark alone", nullptr, Bytes::Utf16Le, kLeMark},
        {"GBK declared GB2312", "GB2312", Bytes::Gbk, {}},
        {"GBK", "gbk", Bytes::Gbk, {}},
        {"GB18030", "GB18030", Bytes::Gbk, {}},
        {"UTF-8 with a byte order mark", "UTF-8", Bytes::Utf8, kUtf8Mark},
        {"UTF-8 named in small letters", "utf-8", Bytes::Utf8, {}},
    };
    for (const auto& c : cases) {
        for (const Part part : {Part::Sheet, Part::Strings, Part::Styles}) {
            const QString text = part == Part::Sheet     ? SheetText()
                                 : part == Part::Strings ? StringsText()
                                                         : StylesText();
            const QString path = Book(part, Encoded(text, c.declared, c.bytes, c.mark));
            const std::string label = std::string(c.label) + ", " + PartName(part);
            QString error;
            std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
            ASSERT_NE(reader, nullptr) << label << ": " << error.toStdString();
            XlsxFile book;
            ASSERT_TRUE(book.Open(path, &error)) << label << ": " << error.toStdString();
            const QString expected[] = {QStringLiteral("摘要"), QStringLiteral("Café"),
                                        QStringLiteral("2024-01-09"), QStringLiteral("摘要"),
                                        QStringLiteral("2")};
            for (int col = 1; col <= 5; ++col) {
                EXPECT_EQ(reader->CellText(0, 1, col), expected[col - 1]) << label << ", " << col;
                EXPECT_EQ(book.CellText(0, 1, col), expected[col - 1])
                    << label << ", " << col << ": " << book.LastError().toStdString();
            }
        }
    }
}

// Parts of megabytes are converted a piece at a time wherever the pieces end: inside a pair of
// UTF-16 or a character of GB18030 of two or four bytes.
TEST_F(PartTextTest, PartsOfMegabytesReadWholeInBothReaders) {
    const int rows = 30000;
    QString sheetData;
    QString items;
    for (int r = 1; r <= rows; ++r) {
        // texts of changing length, so that pieces end anywhere in a character
        const QString text = QStringLiteral("摘要%1\U0001F600").arg(QString(r % 7, u'é'));
        sheetData += QStringLiteral(
                         "<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>%2</t></is>"
                         "</c><c r=\"B%1\" t=\"s\"><v>%3</v></c></row>")
                         .arg(r)
                         .arg(text)
                         .arg(r - 1);
        items += QStringLiteral("<si><t>%1</t></si>").arg(text);
    }
    const QString sheet =
        QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>")
            .arg(QString::fromLatin1(kMain), sheetData);
    const QString strings =
        QStringLiteral("<sst xmlns=\"%1\">%2</sst>").arg(QString::fromLatin1(kMain), items);
    QByteArray gb18030;
    {
        // GB18030 of the strings: GBK but for the emoji, four bytes
        const QString declared =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"GB18030\"?>") + strings;
        const QStringList pieces = declared.split(QStringLiteral("\U0001F600"));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            gb18030 += Gbk::Encode(pieces.at(i));
            if (i + 1 < pieces.size()) {
                gb18030 += QByteArray("\x94\x39\xFC\x36", 4);
            }
        }
    }
    const QString path = dir_.Path(QStringLiteral("large.xlsx"));
    auto parts = TestSupport::OneSheetBookParts(Encoded(sheet, "UTF-16", Bytes::Utf16Le, kLeMark),
                                                gb18030, StylesText().toUtf8());
    ASSERT_GT(parts.at(4).second.size(), 2 << 20);  // the sheet
    ASSERT_TRUE(TestSupport::WritePackage(path, parts));
    QString error;
    std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
    ASSERT_NE(reader, nullptr) << error.toStdString();
    XlsxFile book;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    int read = 0;
    for (int r = 1; r <= rows; ++r) {
        const QString text = QStringLiteral("摘要%1\U0001F600").arg(QString(r % 7, u'é'));
        read += reader->CellText(0, r, 1) == text && reader->CellText(0, r, 2) == text &&
                book.CellText(0, r, 1) == text && book.CellText(0, r, 2) == text;
    }
    EXPECT_EQ(read, rows) << book.LastError().toStdString();
}

// A part in another encoding, or whose bytes are not of the encoding it declares or its byte
// order mark gives (or of UTF-8 when it declares none), is refused by both readers naming it:
// read as UTF-8 its texts would read wrong without a word ("Café" read "Caf\uFFFD", 摘要 read
// "ժҪ", 科目 in GBK "��Ŀ").  A sheet that shows the strings or the styles refused cannot be
// read whole: XlsxFile refuses it with their reason.
TEST_F(PartTextTest, APartInAnotherEncodingOrNotInItsOwnIsRefusedNamingIt) {
    const QString notRead =
        QStringLiteral("部件“%1”的编码“%2”无法读取：只读 UTF-8、UTF-16、GB2312、GBK 与 GB18030");
    const QString notOf = QStringLiteral("工作簿已损坏：部件“%1”的内容不是它声明的编码“%2”");
    const QString marked =
        QStringLiteral("工作簿已损坏：部件“%1”的字节顺序标记与它声明的编码“%2”不符");
    const QString sheet = SheetText();
    const QString strings = StringsText();
    const QString styles = StylesText();
    QByteArray lone = Encoded(sheet, "UTF-16", Bytes::Utf16Le, kLeMark);
    lone.replace(QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(QStringLiteral("摘"))),
                 QByteArray("\x00\xD8", 2));
    QByteArray lowHalf = Encoded(strings, "UTF-16", Bytes::Utf16Be, kBeMark);
    lowHalf.replace(
        QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(QStringLiteral("要"))),
        QByteArray("\xDC\x00", 2));
    QByteArray fourBytes = Encoded(strings, "GBK", Bytes::Gbk);
    fourBytes.replace(Gbk::Encode(QStringLiteral("摘")), QByteArray("\x94\x39\xFC\x36", 4));
    QByteArray notGbk = Encoded(strings, "GBK", Bytes::Gbk);
    notGbk.replace(Gbk::Encode(QStringLiteral("摘")), QByteArray("\xFF\x80", 2));
    // UTF-8 that is none: a character's first bytes at the part's end, a shorter form written
    // long, half of a UTF-16 pair
    const QByteArray cut = strings.toUtf8() + "\xE6\x91";
    QByteArray overlong = Encoded(sheet, "UTF-8", Bytes::Utf8);
    overlong.replace(QStringLiteral("摘").toUtf8(), QByteArray("\xC0\xAF"));
    QByteArray halfPair = Encoded(sheet, "UTF-8", Bytes::Utf8);
    halfPair.replace(QStringLiteral("摘").toUtf8(), QByteArray("\xED\xA0\x80"));
    // GBK bytes far into a part, read past its first pieces
    const QByteArray farInto =
        QString(strings)
            .replace(QStringLiteral("<si>"),
                     QStringLiteral("<si><t>x</t></si>").repeated(20000) + QStringLiteral("<si>"),
                     Qt::CaseSensitive)
            .toUtf8()
            .replace(QStringLiteral("Café").toUtf8(), Gbk::Encode(QStringLiteral("科目")));
    // a part read as UTF-8 is refused naming the byte of the part where it stops being so
    const auto notUtf8 = [](qsizetype at, const char* declared) {
        EXPECT_GE(at, 0);
        if (!declared) {
            return QStringLiteral(
                       "工作簿已损坏：部件“%1”未声明编码，内容却在第 %2 字节处不是 UTF-8")
                .arg(QStringLiteral("%1"), QString::number(at));
        }
        return QStringLiteral("工作簿已损坏：部件“%1”的内容在第 %2 字节处不是它声明的编码“%3”")
            .arg(QStringLiteral("%1"), QString::number(at), QString::fromLatin1(declared));
    };
    const QByteArray gbkStrings = Encoded(strings, "UTF-8", Bytes::Gbk);
    const QByteArray gbkSheet =
        Encoded(QString(sheet).replace(QStringLiteral("摘要"), QStringLiteral("科目")), "utf-8",
                Bytes::Gbk);
    const QByteArray gbkUndeclared = Encoded(strings, nullptr, Bytes::Gbk);
    const QByteArray latinMarked = Encoded(strings, nullptr, Bytes::Latin1, kUtf8Mark);
    const struct {
        const char* label;
        Part part;
        QByteArray bytes;
        QString why;  // %1 the part
    } cases[] = {
        {"ISO-8859-1", Part::Strings, Encoded(strings, "ISO-8859-1", Bytes::Latin1),
         notRead.arg(QStringLiteral("%1"), QStringLiteral("ISO-8859-1"))},
        {"windows-1252", Part::Sheet, Encoded(sheet, "windows-1252", Bytes::Latin1),
         notRead.arg(QStringLiteral("%1"), QStringLiteral("windows-1252"))},
        {"Big5", Part::Styles, Encoded(styles, "Big5", Bytes::Utf8),
         notRead.arg(QStringLiteral("%1"), QStringLiteral("Big5"))},
        {"US-ASCII", Part::Strings, Encoded(strings, "US-ASCII", Bytes::Utf8),
         notRead.arg(QStringLiteral("%1"), QStringLiteral("US-ASCII"))},
        {"UTF-32", Part::Sheet,
         QByteArray("\xFF\xFE\x00\x00", 4) +
             QByteArray(QStringEncoder(QStringEncoder::Utf32LE).encode(sheet)),
         notRead.arg(QStringLiteral("%1"), QStringLiteral("UTF-32"))},
        {"a UTF-8 byte order mark and GB2312 declared", Part::Strings,
         Encoded(strings, "GB2312", Bytes::Utf8, kUtf8Mark),
         marked.arg(QStringLiteral("%1"), QStringLiteral("GB2312"))},
        {"a UTF-16 byte order mark and UTF-8 declared", Part::Sheet,
         Encoded(sheet, "UTF-8", Bytes::Utf16Le, kLeMark),
         marked.arg(QStringLiteral("%1"), QStringLiteral("UTF-8"))},
        {"UTF-8 bytes declared UTF-16", Part::Strings, Encoded(strings, "UTF-16", Bytes::Utf8),
         notOf.arg(QStringLiteral("%1"), QStringLiteral("UTF-16"))},
        {"UTF-16 without a byte order mark or a declaration", Part::Sheet,
         Encoded(sheet, nullptr, Bytes::Utf16Le),
         QStringLiteral("工作簿已损坏：部件“%1”是 UTF-16 编码，却既无字节顺序标记也未声明编码")},
        {"half a UTF-16 pair", Part::Sheet, lone,
         notOf.arg(QStringLiteral("%1"), QStringLiteral("UTF-16"))},
        {"the second half of a UTF-16 pair alone", Part::Strings, lowHalf,
         notOf.arg(QStringLiteral("%1"), QStringLiteral("UTF-16"))},
        {"a byte after the last of UTF-16", Part::Strings,
         Encoded(strings, "UTF-16", Bytes::Utf16Be, kBeMark) + '\n',
         notOf.arg(QStringLiteral("%1"), QStringLiteral("UTF-16"))},
        {"bytes that are no GBK", Part::Strings, notGbk,
         notOf.arg(QStringLiteral("%1"), QStringLiteral("GBK"))},
        {"a GB18030 character of four bytes declared GBK", Part::Strings, fourBytes,
         notOf.arg(QStringLiteral("%1"), QStringLiteral("GBK"))},
        // 摘要 in GBK happens to be UTF-8 ("ժҪ"), é and 科目 are not
        {"GBK bytes declared UTF-8", Part::Strings, gbkStrings,
         notUtf8(gbkStrings.indexOf(Gbk::Encode(QStringLiteral("é"))), "UTF-8")},
        {"GBK bytes declared utf-8, a sheet", Part::Sheet, gbkSheet,
         notUtf8(gbkSheet.indexOf(Gbk::Encode(QStringLiteral("科"))), "utf-8")},
        {"GBK bytes declaring nothing", Part::Strings, gbkUndeclared,
         notUtf8(gbkUndeclared.indexOf(Gbk::Encode(QStringLiteral("é"))), nullptr)},
        // counted from the part's first byte, its byte order mark's included
        {"Latin-1 bytes after a UTF-8 byte order mark", Part::Strings, latinMarked,
         notUtf8(latinMarked.indexOf('\xE9'), nullptr)},
        {"a UTF-8 character cut at the end", Part::Strings, cut, notUtf8(cut.size() - 2, nullptr)},
        {"GBK bytes past the first 300 KB", Part::Strings, farInto,
         notUtf8(farInto.indexOf(Gbk::Encode(QStringLiteral("科"))), nullptr)},
        {"a shorter form written long", Part::Sheet, overlong,
         notUtf8(overlong.indexOf("\xC0\xAF"), "UTF-8")},
        {"half a UTF-16 pair in UTF-8", Part::Sheet, halfPair,
         notUtf8(halfPair.indexOf("\xED\xA0\x80"), "UTF-8")},
    };
    for (const auto& c : cases) {
        const QString path = Book(c.part, c.bytes);
        const QString why = QString(c.why).arg(QString::fromLatin1(PartName(c.part)));
        QString error;
        EXPECT_EQ(OpenWorkbookReader(path, &error), nullptr) << c.label;
        EXPECT_EQ(error,
                  QStringLiteral("“%1”：").arg(path) +
                      (c.part == Part::Sheet ? QStringLiteral("工作表“S”无法读取：") : QString()) +
                      why)
            << c.label;
        XlsxFile book;
        ASSERT_TRUE(book.Open(path, &error)) << c.label << ": " << error.toStdString();
        switch (c.part) {
            case Part::Sheet:
                EXPECT_FALSE(book.ReadSheet(0)) << c.label;
                EXPECT_EQ(book.LastError(), QStringLiteral("工作表“S”无法读取：") + why) << c.label;
                break;
            case Part::Strings:
                // the sheet shows shared strings: it cannot be read whole
                EXPECT_FALSE(book.ReadSheet(0)) << c.label;
                EXPECT_EQ(book.LastError(), QStringLiteral("共享字符串无法读取：") + why)
                    << c.label;
                EXPECT_EQ(book.CellText(0, 1, 1), QString()) << c.label;
                EXPECT_EQ(book.CellText(0, 1, 4), QString()) << c.label;
                break;
            case Part::Styles:
                // nor when it holds a number, whose look the styles tell
                EXPECT_FALSE(book.ReadSheet(0)) << c.label;
                EXPECT_EQ(book.LastError(), QStringLiteral("样式无法读取：") + why) << c.label;
                EXPECT_EQ(book.CellText(0, 1, 3), QString()) << c.label;
                break;
        }
    }
}

// A sheet in UTF-16 or a GB encoding that XlsxFile patches is saved as UTF-8, its declaration
// saying so, and so is one whose cached results a forced recalculation drops unread: both read
// back in both readers.
TEST_F(PartTextTest, AConvertedSheetIsSavedAsUtf8SayingSo) {
    const char* const kSheet = "xl/worksheets/sheet1.xml";
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16BE", Encoded(SheetText(), "UTF-16", Bytes::Utf16Be, kBeMark)},
        {"GB2312", Encoded(SheetText(), "GB2312", Bytes::Gbk)},
    };
    for (const auto& c : cases) {
        for (const bool recalculated : {false, true}) {
            const std::string label = std::string(c.label) + (recalculated ? ", recalculated" : "");
            const QString path = Book(Part::Sheet, c.bytes);
            QString error;
            const QString saved = SavedChanged(path, recalculated, &error);
            ASSERT_FALSE(saved.isEmpty()) << label << ": " << error.toStdString();
            const QByteArray part = PackagePart(saved, QString::fromLatin1(kSheet));
            EXPECT_TRUE(
                part.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
                << label << ": " << part.left(60).toStdString();
            EXPECT_EQ(part.contains("<f>1+1</f><v>2</v>"), !recalculated) << label;
            std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(saved, &error);
            ASSERT_NE(reader, nullptr) << label << ": " << error.toStdString();
            XlsxFile again;
            ASSERT_TRUE(again.Open(saved, &error)) << label << ": " << error.toStdString();
            for (const auto& [row, col, text] : {std::tuple(1, 1, "摘要"), std::tuple(1, 4, "摘要"),
                                                 std::tuple(2, 1, recalculated ? "" : "收入")}) {
                EXPECT_EQ(reader->CellText(0, row, col), QString::fromUtf8(text)) << label;
                EXPECT_EQ(again.CellText(0, row, col), QString::fromUtf8(text)) << label;
            }
        }
    }
}

// Why both readers refuse a part that is no XML from `at`, a place in its text as UTF-8.
QString NotWellFormed(const QString& part, qsizetype at) {
    return QStringLiteral("工作簿已损坏：部件“%1”在第 %2 字节处不是完好的 XML").arg(part).arg(at);
}

// A character XML 1.0 does not allow, written by a reference or as it is (half of a UTF-16 pair,
// one beyond U+10FFFF, NUL and the C0 controls but tab, LF and CR, U+FFFE and U+FFFF), and a
// reference that is no well-formed one, in a text or an attribute's value of any part, make the
// part no XML: both readers refuse it alike, naming it and where, as LibreOffice ends the sheet
// at its cell (SpreadsheetProgramTest).  Read, a pair of references gave "������", and XlsxFile
// wrote bytes that are no UTF-8 into the workbook it saved, which neither reader then opened.
TEST_F(PartTextTest, ACharacterOrReferenceXmlDoesNotAllowIsRefusedNamingThePart) {
    const struct {
        const char* label;
        QByteArray written;  // the part stops being XML at its first byte
    } characters[] = {
        {"a UTF-16 pair written as two references", "&#55357;&#56832;"},
        {"half of a UTF-16 pair", "&#xDFFF;"},
        {"a reference beyond U+10FFFF", "&#1114112;"},
        {"a reference 2^32 beyond A", "&#4294967361;"},
        {"a hexadecimal reference 2^64 beyond A", "&#x10000000000000041;"},
        {"NUL by a reference", "&#0;"},
        {"a control by a reference with leading zeros", "&#0011;"},
        {"a control by a hexadecimal reference", "&#x1F;"},
        {"U+FFFE by a reference", "&#xFFFE;"},
        {"U+FFFF by a reference", "&#65535;"},
        {"NUL as it is", QByteArray(1, '\0')},
        {"a control as it is", "\x01"},
        {"U+001F as it is", "\x1F"},
        {"U+000B as it is", "\x0B"},
        {"U+FFFE as it is", "\xEF\xBF\xBE"},
        {"U+FFFF as it is", "\xEF\xBF\xBF"},
        {"a reference with a capital X", "&#X41;"},
        {"an entity XML does not define", "&nbsp;"},
        {"an ampersand alone", "&T"},
        {"a reference without its semicolon", "&amp"},
        {"a reference of no digits", "&#;"},
        {"a hexadecimal reference of no digits", "&#x;"},
        {"a letter among a reference's digits", "&#12a;"},
        {"a reference cut short", "&#11"},
    };
    const QString sheetPart = QString::fromLatin1(PartName(Part::Sheet));
    const QString stringsPart = QString::fromLatin1(PartName(Part::Strings));
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const struct {
        const char* label;
        QString part;
        QByteArray after;  // what is written goes after it
    } places[] = {
        {"in a sheet's text", sheetPart, "<t>摘要"},
        {"in a row's number", sheetPart, "<row r=\"1"},
        {"in a shared string", stringsPart, "<t>Café"},
        {"after the shared strings", stringsPart, "</sst>"},
        {"in a number format", QString::fromLatin1(PartName(Part::Styles)), "formatCode=\"yyyy"},
        {"in a sheet's name", workbookPart, "name=\"S"},
    };
    for (const auto& place : places) {
        for (const auto& c : characters) {
            const std::string label = std::string(c.label) + " " + place.label;
            auto parts = TestSupport::OneSheetBookParts(
                SheetText().toUtf8(), StringsText().toUtf8(), StylesText().toUtf8());
            qsizetype at = -1;
            for (auto& [name, bytes] : parts) {
                if (name == place.part) {
                    at = bytes.indexOf(place.after) + place.after.size();
                    bytes.insert(at, c.written);
                }
            }
            const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
            ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << label;
            const QString why = NotWellFormed(place.part, at);
            const QString ofSheet = QStringLiteral("工作表“S”无法读取：");
            QString error;
            EXPECT_EQ(OpenWorkbookReader(path, &error), nullptr) << label;
            EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) +
                                 (place.part == sheetPart ? ofSheet : QString()) + why)
                << label;
            XlsxFile book;
            const bool opened = book.Open(path, &error);
            if (place.part == workbookPart) {
                EXPECT_FALSE(opened) << label;
                EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + why) << label;
                continue;
            }
            ASSERT_TRUE(opened) << label << ": " << error.toStdString();
            EXPECT_FALSE(book.ReadSheet(0)) << label;
            EXPECT_EQ(book.LastError(),
                      (place.part == sheetPart     ? ofSheet
                       : place.part == stringsPart ? QStringLiteral("共享字符串无法读取：")
                                                   : QStringLiteral("样式无法读取：")) +
                          why)
                << label;
        }
    }
}

// A part that is no well-formed XML is refused by both readers alike, naming it and the byte where
// it stops being XML, as LibreOffice ends the sheet there (SpreadsheetProgramTest): each reader
// read on past such a place its own way ("办公<费" imported "办公", <v>300</x> imported 300, an
// attribute given twice or without quotes read as the first), and after a "<!" in an attribute's
// value the check of the part's characters passed over the rest, a pair of references to the
// halves of a UTF-16 pair read as bytes that are no UTF-8.  In a part converted from GBK or
// UTF-16 the byte is that of the text as UTF-8, the declaration naming UTF-8.
TEST_F(PartTextTest, APartThatIsNoWellFormedXmlIsRefusedByBothReadersNamingTheByte) {
    const QString sheetPart = QString::fromLatin1(PartName(Part::Sheet));
    const QString stringsPart = QString::fromLatin1(PartName(Part::Strings));
    const QString stylesPart = QString::fromLatin1(PartName(Part::Styles));
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    const QByteArray main = kMain;
    enum class Bytes16 { Utf8, Gbk, Utf16 };
    const struct {
        const char* label;
        QString part;
        QByteArray from;
        QByteArray to;
        QByteArray fault;  // the part stops being XML where this stands in it ("" at its end)
        Bytes16 bytes = Bytes16::Utf8;
    } cases[] = {
        {"a < in a shared string", stringsPart, "<t>摘要</t>", "<t>办公<费</t>", "</t>"},
        {"a value closed by another element's tag", sheetPart, "<v>45300</v>", "<v>300</x>",
         "</x>"},
        {"a value without quotes", sheetPart, "<c r=\"A1\" t=\"s\">", "<c r=A1 t=\"s\">", "A1 t"},
        {"an attribute given twice", stylesPart, "<xf numFmtId=\"0\"/>",
         "<xf numFmtId=\"0\" t=\"1\" t=\"2\"/>", "t=\"2\""},
        {"a <! in a value", sheetPart, "\"><sheetData>", "\"><sheetPr codeName=\"<!\"/><sheetData>",
         "<!\""},
        {"a <? in a value", stringsPart, "<si><t>Café", "<si x=\"<?\"><t>Café", "<?\""},
        {"]]> in a text", sheetPart, "<t>摘要</t>", "<t>摘]]>要</t>", "]]>"},
        {"a text after the root", stylesPart, "</styleSheet>", "</styleSheet>Q", "Q"},
        {"a second root", stringsPart, "</sst>", "</sst><sst/>", "<sst/>"},
        {"the root not closed", workbookPart, "</workbook>", "", ""},
        {"a comment holding --", sheetPart, "<sheetData>", "<sheetData><!-- a -- b -->", "-- b"},
        {"attributes not parted by a blank", typesPart, "Extension=\"rels\" ContentType",
         "Extension=\"rels\"ContentType", "ContentType=\"application/vnd.openxmlformats-package"},
        {"a < in a shared string in GBK", stringsPart, "<t>摘要</t>", "<t>办公<费</t>", "</t>",
         Bytes16::Gbk},
        {"a value closed by another element's tag in UTF-16", sheetPart, "<v>45300</v>",
         "<v>300</x>", "</x>", Bytes16::Utf16},
    };
    for (const auto& c : cases) {
        auto parts = TestSupport::OneSheetBookParts(SheetText().toUtf8(), StringsText().toUtf8(),
                                                    StylesText().toUtf8());
        qsizetype at = -1;
        for (auto& [name, bytes] : parts) {
            if (name != c.part) {
                continue;
            }
            ASSERT_EQ(bytes.count(c.from), 1) << c.label;
            bytes.replace(c.from, c.to);
            if (c.bytes != Bytes16::Utf8) {
                // where it stands in the text as UTF-8, the declaration naming UTF-8
                const QByteArray utf8 = Encoded(QString::fromUtf8(bytes), "UTF-8", Bytes::Utf8);
                at = c.fault.isEmpty() ? utf8.size() : utf8.indexOf(c.fault);
                bytes = c.bytes == Bytes16::Gbk
                            ? Encoded(QString::fromUtf8(bytes), "GBK", Bytes::Gbk)
                            : Encoded(QString::fromUtf8(bytes), "UTF-16", Bytes::Utf16Le, kLeMark);
            } else {
                at = c.fault.isEmpty() ? bytes.size() : bytes.indexOf(c.fault);
            }
        }
        ASSERT_GE(at, 0) << c.label;
        const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
        ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << c.label;
        const QString why = NotWellFormed(c.part, at);
        const QString ofSheet = QStringLiteral("工作表“S”无法读取：");
        QString error;
        EXPECT_EQ(OpenWorkbookReader(path, &error), nullptr) << c.label;
        EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) +
                             (c.part == sheetPart ? ofSheet : QString()) + why)
            << c.label;
        XlsxFile book;
        const bool opened = book.Open(path, &error);
        if (c.part == workbookPart || c.part == typesPart) {
            EXPECT_FALSE(opened) << c.label;
            EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + why) << c.label;
            continue;
        }
        ASSERT_TRUE(opened) << c.label << ": " << error.toStdString();
        EXPECT_FALSE(book.ReadSheet(0)) << c.label;
        EXPECT_EQ(book.LastError(),
                  (c.part == sheetPart     ? ofSheet
                   : c.part == stringsPart ? QStringLiteral("共享字符串无法读取：")
                                           : QStringLiteral("样式无法读取：")) +
                      why)
            << c.label;
        EXPECT_EQ(book.CellText(0, 1, 4), QString()) << c.label;
    }
}

// A well-formed reference reads in both readers as XML gives it whatever its leading zeros
// ("&#0000000000115;" is "s", as LibreOffice reads it: the import reader kept one of more than
// twelve characters as it was written, a type it did not know), any character XML allows up to
// U+10FFFF included; in CDATA, a comment or an instruction a reference is text (a comment
// ends at the first "-->" after its "<!--").  What XlsxFile
// saves of such a workbook, patched or recalculated, reads back alike in both readers.
TEST_F(PartTextTest, AnyWellFormedReferenceReadsAsXmlGivesItAndReadsAgainOnceSaved) {
    const QByteArray sheet = TestSupport::SheetPartOf(
        "<row r=\"&#00000000000049;\"><c r=\"A1\" t=\"&#0000000000115;\"><v>0</v></c>"
        "<c r=\"B1\" t=\"&#x000000000000073;\"><v>1</v></c>"
        "<c r=\"C1\" s=\"&#00000000000000049;\"><v>45300</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>&#x00000000000000000000000000000041;"
        "&#000000000000000000128512;</t></is></c>"
        "<c r=\"E1\" t=\"inlineStr\"><is><t>&#x10FFFF;&#xE000;&#xD7FF;&#xFFFD;&#x10000;&#9;&#32;b"
        "</t></is></c>"
        "<c r=\"F1\" t=\"inlineStr\"><is><t>&lt;&gt;&amp;&quot;&apos;</t></is></c>"
        "<c r=\"G1\" t=\"inlineStr\"><is><t><![CDATA[&#0;&nbsp;&]]></t></is></c>"
        "<c r=\"H1\" t=\"inlineStr\"><is><t>a<!-- &#0; & --><?x &#1; & ?>b<!-->&#0;-->c</t></is></c>"
        "</row>");
    auto parts =
        TestSupport::OneSheetBookParts(sheet, StringsText().toUtf8(), StylesText().toUtf8());
    for (auto& [name, bytes] : parts) {
        if (name == QStringLiteral("xl/workbook.xml")) {
            bytes.replace("name=\"S\"", "name=\"&#x00000000053;\"");
        }
    }
    const QString path = dir_.Path(QStringLiteral("references.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(path, parts));
    const QString expected[] = {QStringLiteral("摘要"),
                                QStringLiteral("Café"),
                                QStringLiteral("2024-01-09"),
                                QStringLiteral("A\U0001F600"),
                                QStringLiteral("\U0010FFFF\uE000\uD7FF\uFFFD\U00010000\t b"),
                                QStringLiteral("<>&\"'"),
                                QStringLiteral("&#0;&nbsp;&"),
                                QStringLiteral("abc")};
    const auto expectBothRead = [&](const QString& file, const std::string& label) {
        QString error;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(file, &error);
        ASSERT_NE(reader, nullptr) << label << ": " << error.toStdString();
        XlsxFile book;
        ASSERT_TRUE(book.Open(file, &error)) << label << ": " << error.toStdString();
        EXPECT_EQ(reader->SheetNames(), QStringList{QStringLiteral("S")}) << label;
        EXPECT_EQ(book.SheetNames(), QStringList{QStringLiteral("S")}) << label;
        for (int col = 1; col <= 8; ++col) {
            EXPECT_EQ(reader->CellText(0, 1, col), expected[col - 1]) << label << ", " << col;
            EXPECT_EQ(book.CellText(0, 1, col), expected[col - 1])
                << label << ", " << col << ": " << book.LastError().toStdString();
        }
    };
    expectBothRead(path, "as written");
    for (const bool recalculated : {false, true}) {
        const std::string label = recalculated ? "recalculated" : "patched";
        QString error;
        const QString saved = SavedChanged(path, recalculated, &error);
        ASSERT_FALSE(saved.isEmpty()) << label << ": " << error.toStdString();
        expectBothRead(saved, label);
    }
}

// References and characters of several bytes are checked wherever the pieces a part is read in
// end, in UTF-8 and in a part converted from UTF-16: shared strings of megabytes whose every item
// holds them read whole in both readers, and the same whose last item holds a control by a
// reference are refused there.
TEST_F(PartTextTest, ReferencesWhereverThePiecesOfAPartEndAreCheckedAndRead) {
    const int items = 40000;
    QString sheetData;
    QString texts;
    for (int r = 1; r <= items; ++r) {
        sheetData += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>%2</v></c></row>")
                         .arg(r)
                         .arg(r - 1);
        // of changing length, so that the pieces end anywhere in a reference or a character
        texts += QStringLiteral("<si><t>") + QString(r % 7, u'a') + QStringLiteral("&#") +
                 QString(r % 5 * 4, u'0') + QStringLiteral("115;&amp;&#x1F600;，摘要</t></si>");
    }
    const QString sheet =
        QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>")
            .arg(QString::fromLatin1(kMain), sheetData);
    for (const bool utf16 : {false, true}) {
        for (const bool control : {false, true}) {
            const std::string label =
                std::string(utf16 ? "UTF-16" : "UTF-8") + (control ? ", a control" : "");
            const QString strings =
                QStringLiteral("<sst xmlns=\"%1\">%2</sst>")
                    .arg(QString::fromLatin1(kMain),
                         control
                             ? QString(texts).replace(texts.lastIndexOf(QStringLiteral("&amp;")), 5,
                                                      QStringLiteral("&#1;"))
                             : texts);
            const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
            auto parts = TestSupport::OneSheetBookParts(
                sheet.toUtf8(),
                utf16 ? Encoded(strings, "UTF-16", Bytes::Utf16Le, kLeMark)
                      : Encoded(strings, "UTF-8", Bytes::Utf8),
                StylesText().toUtf8());
            ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << label;
            QString error;
            std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
            XlsxFile book;
            ASSERT_TRUE(book.Open(path, &error)) << label << ": " << error.toStdString();
            if (control) {
                // where it stands in the text as UTF-8, the declaration naming UTF-8
                const qsizetype at = Encoded(strings, "UTF-8", Bytes::Utf8).indexOf("&#1;");
                const QString why = NotWellFormed(QString::fromLatin1(PartName(Part::Strings)), at);
                EXPECT_EQ(reader, nullptr) << label;
                EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + why) << label;
                EXPECT_FALSE(book.ReadSheet(0)) << label;
                EXPECT_EQ(book.LastError(), QStringLiteral("共享字符串无法读取：") + why) << label;
                continue;
            }
            ASSERT_NE(reader, nullptr) << label << ": " << error.toStdString();
            int read = 0;
            for (int r = 1; r <= items; ++r) {
                const QString text = QString(r % 7, u'a') + QStringLiteral("s&\U0001F600，摘要");
                read += reader->CellText(0, r, 1) == text && book.CellText(0, r, 1) == text;
            }
            EXPECT_EQ(read, items) << label << ": " << book.LastError().toStdString();
        }
    }
}

// Twenty attributes a0 to a19 of empty values, and `more` after them.
QByteArray TwentyAttributes(const QByteArray& more) {
    QByteArray tag = "<a";
    for (int k = 0; k < 20; ++k) {
        tag += " a" + QByteArray::number(k) + "=\"\"";
    }
    return tag + more + "/>";
}

// The check that a part is XML finds the same wherever the pieces it is given end: in a tag, a
// name, a reference, a character of several bytes, in "<!--", "<![CDATA[", "<?" or their ends.
// What is no well-formed XML is found where it stands: a "<" in a text ("办公<费" imported
// "办公"), a value closed by another element's tag (<v>300</x> imported 300), a value without
// quotes, an attribute given twice (both readers took the first), a "<!" or "<?" in a value (the
// check took it for a comment or an instruction and passed over everything after it, so that
// "&#55357;&#56832;" after it was read), a control character as it is, "]]>" in a text, a text
// or a second element after the root, a comment holding "--", a declaration out of place or
// naming what XML does not know.
TEST(WellFormedXmlTest, PiecesEndingAnywhereCheckAsTheWhole) {
    using Fault = WellFormedXml::Fault;
    const struct {
        const char* label;
        QByteArray text;
        qsizetype fault;  // -1 for none
        Fault kind = Fault::NotXml;
    } cases[] = {
        {"sound",
         "<?xml version=\"1.0\"?><a b=\"&#0000115;&amp;\">x&#x1F600;，\xEF\xBF\xBD<!-- &#0; & "
         "--><![CDATA[&#0; &]]]]><?p &#1; &?>&lt;&quot;</a>",
         -1},
        {"sound, as a spreadsheet program writes a part",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<x:a xmlns:x=\"u\" "
         "b='1' c = \"2 > &lt;\"><b/><c>t]] ]></c><d></d ><!-- - --><?p?><?q x?></x:a>\n"
         "<!-- after -->  ",
         -1},
        {"sound, names beyond ASCII", QStringLiteral("<é·-.1 ab:c=\"x\"><摘要/></é·-.1>").toUtf8(),
         -1},
        {"sound, twenty attributes", TwentyAttributes({}), -1},
        {"a comment's end after its beginning", "<a><!-->&#0;--></a>", -1},
        {"a comment's end whole", "<a><!-- -x- ->&#0; --></a>", -1},
        {"the end of CDATA whole", "<a><![CDATA[ ]x] ]>&#0; ]]></a>", -1},
        {"an instruction's end whole", "<a><?p ? >&#0; ?></a>", -1},
        {"U+FFFF after a character of EF", "<a>，\xEF\xBF\xBF</a>", 6},
        {"a reference beyond U+10FFFF", "<a>&#x110000;</a>", 3},
        {"a reference the text ends inside", "<a/>&#x4", 4},
        {"a reference after CDATA", "<a><![CDATA[]]>&#0;</a>", 15},
        {"a reference after an instruction", "<a><?p?>&#1;</a>", 8},
        {"a reference after a comment", "<a><!----><b c=\"&quot\"/></a>", 16},
        {"a < in a text", QStringLiteral("<t>办公<费</t>").toUtf8(), 13},
        {"a < before no name", "<t>a<1</t>", 4},
        {"an element closed by another's tag", "<c><v>300</x></c>", 9},
        {"an end tag longer than its element's name", "<c><v>3</vv></c>", 7},
        {"an end tag of no element", "<a/></a>", 4},
        {"a value without quotes", "<c r=A2/>", 5},
        {"an attribute given twice", "<c t=\"a\" t=\"b\"/>", 9},
        {"an attribute given twice among twenty", TwentyAttributes(" a7=\"\""), 133},
        {"attributes not parted by a blank", "<c a=\"1\"b=\"2\"/>", 8},
        {"an attribute without a value", "<c a/>", 4},
        {"<! in an attribute's value, a UTF-16 pair by references after it",
         "<ws><sheetPr codeName=\"<!\"/><t>&#55357;&#56832;</t></ws>", 23},
        {"<? in an attribute's value", "<a b='<?'/>", 6},
        {"]]> in a text", "<a>]]></a>", 3},
        {"U+001F as it is", "<a>\x1F</a>", 3},
        {"U+0008 in an attribute's value", "<a b=\"\x08\"/>", 6},
        {"U+000B in a comment", "<a><!--\x0B--></a>", 7},
        {"a text after the root", "<a/>x", 4},
        {"a second root", "<a/><b/>", 4},
        {"no root", " \n", 2},
        {"an element not closed", "<a><b></b>", 10},
        {"a text ending inside a tag", "<a><b c=\"1", 10},
        {"-- inside a comment", "<a><!-- a -- b --></a>", 10},
        {"a comment ending ---", "<a><!-- a ---></a>", 10},
        {"CDATA outside the root", "<![CDATA[x]]><a/>", 0},
        {"a declaration not at the start", " <?xml version=\"1.0\"?><a/>", 1},
        {"a declaration inside the root", "<a><?xml version=\"1.0\"?></a>", 3},
        {"an instruction named XML", "<?XML version=\"1.0\"?><a/>", 0},
        {"a declaration without its version", "<?xml encoding=\"UTF-8\"?><a/>", 5},
        {"a declaration of version 2.0", "<?xml version=\"2.0\"?><a/>", 5},
        {"a declaration standing alone neither yes nor no",
         "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", 19},
        {"an instruction's target followed by no blank", "<a><?p?x?></a>", 7},
        {"<! beginning nothing XML knows", "<a><!ELEMENT a></a>", 3},
        {"a name beginning with a character that only follows", QStringLiteral("<·a/>").toUtf8(),
         1},
        {"an ideographic space in a tag", QStringLiteral("<a\u3000b=\"1\"/>").toUtf8(), 2},
        {"a blank between / and >", "<a / >", 4},
        {"a document type declaration", "<!DOCTYPE a><a/>", 0, Fault::Doctype},
        {"a document type declaration inside an element", "<a><!DOCTYPE a></a>", 3, Fault::Doctype},
    };
    for (const auto& c : cases) {
        const std::string_view text(c.text.constData(), static_cast<size_t>(c.text.size()));
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            for (size_t second = cut; second <= text.size(); ++second) {
                WellFormedXml check;
                const bool sound =
                    check.Feed(text.data(), cut) && check.Feed(text.data() + cut, second - cut) &&
                    check.Feed(text.data() + second, text.size() - second) && check.Finish();
                ASSERT_EQ(sound, c.fault < 0) << c.label << ", " << cut << ", " << second;
                if (!sound) {
                    ASSERT_EQ(check.Where(), static_cast<std::uint64_t>(c.fault))
                        << c.label << ", " << cut << ", " << second;
                    ASSERT_EQ(check.What(), c.kind) << c.label << ", " << cut << ", " << second;
                }
            }
        }
    }
}

// What the check holds at once is bounded: elements nested some two hundred thousand deep, or a
// tag of some fifty thousand attributes, are refused as too large where the bound is passed,
// before they take more; a tag of a thousand attributes, the most a hostile file gives in the
// readers' benchmark, is checked whole, and one given twice among them is found.
TEST(WellFormedXmlTest, WhatTheCheckHoldsIsBounded) {
    const auto check = [](const QByteArray& text, WellFormedXml* w) {
        return w->Feed(text.constData(), static_cast<size_t>(text.size())) && w->Finish();
    };
    QByteArray deep = QByteArray("<a>").repeated(300000);
    WellFormedXml nested;
    EXPECT_FALSE(check(deep, &nested));
    EXPECT_EQ(nested.What(), WellFormedXml::Fault::TooLarge);
    // a level takes its name and four bytes
    EXPECT_EQ(nested.Where(), 3 * (kMaxXmlNamesHeld / 5) + 1);
    QByteArray many = "<a";
    for (int k = 0; k < 100000; ++k) {
        many += " b" + QByteArray::number(k) + "=\"\"";
    }
    WellFormedXml attributes;
    EXPECT_FALSE(check(many + "/>", &attributes));
    EXPECT_EQ(attributes.What(), WellFormedXml::Fault::TooLarge);
    EXPECT_LT(attributes.Where(), static_cast<std::uint64_t>(many.size()) / 2);
    QByteArray thousand = "<a><c";
    for (int k = 0; k < 1000; ++k) {
        thousand += " b" + QByteArray::number(k) + "=\"\"";
    }
    WellFormedXml sound;
    EXPECT_TRUE(check(thousand + "/><c b1=\"\"/></a>", &sound));
    WellFormedXml twice;
    EXPECT_FALSE(check(thousand + " b999=\"\"/></a>", &twice));
    EXPECT_EQ(twice.What(), WellFormedXml::Fault::NotXml);
    EXPECT_EQ(twice.Where(), static_cast<std::uint64_t>(thousand.size()) + 1);
}

// GBK and GB18030 text is decoded a piece at a time wherever the pieces end, a character cut
// between two pieces included; bytes not of the encoding are U+FFFD for Decode and a failure
// where a part must be refused, and so is a character the text ends inside.
TEST(GbkDecoderTest, PiecesEndingAnywhereDecodeAsTheWhole) {
    const QByteArray gbk = Gbk::Encode(QStringLiteral("收到货款ab，Café"));
    const QByteArray gb18030 = gbk + QByteArray("\x94\x39\xFC\x36x", 5);  // U+1F600, then x
    for (const auto& [form, bytes, text] :
         {std::tuple(Gbk::Decoder::Form::Gbk, gbk, QStringLiteral("收到货款ab，Café")),
          std::tuple(Gbk::Decoder::Form::Gb18030, gb18030,
                     QStringLiteral("收到货款ab，Café\U0001F600x"))}) {
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            for (qsizetype second = cut; second <= bytes.size(); ++second) {
                Gbk::Decoder decoder(form, Gbk::Decoder::Invalid::Fail);
                std::string utf8;
                ASSERT_TRUE(decoder.Feed(QByteArrayView(bytes).first(cut), &utf8));
                ASSERT_TRUE(decoder.Feed(QByteArrayView(bytes).sliced(cut, second - cut), &utf8));
                ASSERT_TRUE(decoder.Feed(QByteArrayView(bytes).sliced(second), &utf8));
                ASSERT_TRUE(decoder.Finish(&utf8));
                EXPECT_EQ(QString::fromStdString(utf8), text) << cut << ", " << second;
            }
        }
    }
    Gbk::Decoder refusing(Gbk::Decoder::Form::Gbk, Gbk::Decoder::Invalid::Fail);
    std::string utf8;
    EXPECT_FALSE(refusing.Feed(QByteArray("a\xFF\x80", 3), &utf8));
    Gbk::Decoder unfinished(Gbk::Decoder::Form::Gbk, Gbk::Decoder::Invalid::Fail);
    EXPECT_TRUE(unfinished.Feed(QByteArray("a\xD5", 2), &utf8));
    EXPECT_FALSE(unfinished.Finish(&utf8));
    EXPECT_EQ(Gbk::Decode(QByteArray("\xD5\xAA\xD2\xAA\xD5", 5)),
              QStringLiteral("摘要") + QChar(QChar::ReplacementCharacter));
}

}  // namespace
