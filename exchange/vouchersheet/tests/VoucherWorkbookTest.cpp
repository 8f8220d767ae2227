// The voucher workbook: blocks of 14 rows with their numbering, totals and signers, page breaks,
// the filler block, merged lines and the continuation sheets, read back by LibreOffice (CSV for
// the cells, PDF for the printed pages); and the workbook of the shared test set, whose every
// voucher total equals what pzGL holds.  The LibreOffice cases are skipped, with a notice,
// where soffice or pdfinfo is not installed.

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/base/MyPubStatus.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/workbook/NewWorkbook.h"
#include "exchange/vouchersheet/VoucherWorkbook.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

namespace {

using namespace ExpVouchers;
using TestSupport::CsvAt;
using TestSupport::ScratchDir;

// Counted from 1 like the rows, so CsvAt(rows, 2, D) names cell D2 of the sheet.
enum Col { A = 1, B, C, D, E, F, G, H };

// Settings not set here keep the program's defaults. The row numbers the tests read rest on the 5
// lines: such a block takes 14 rows, 5 of them for lines, so another line count moves every block
// after the first.
ExpFormat Format(int lines = 5, int perPage = 2, bool centerV = false) {
    ExpFormat f = ExpFormatFromIniTexts(DefaultExpFormatTexts(ExpFormatDefaults::Run));
    f.LnsPerSht_PZ = lines;
    f.ShtsPerPg_PZ = perPage;
    f.PageCenterV_PZ = centerV;
    f.SLCol_PZ = true;
    return f;
}

// Line i holds 100 * i, odd lines as debit and even lines as credit: five lines sum to 900 and
// 600, six to 900 and 1,200. The sides differ on purpose of the checks, since equal totals would
// hide a swap of the two columns.
Voucher MakeVoucher(qint64 pzh, int lines) {
    Voucher v;
    v.year = 2024;
    v.month = 3;
    v.day = 9;
    v.pzh = pzh;
    v.fjs = 2;
    v.zgRen = QStringLiteral("赵六");
    v.jzRen = QStringLiteral("王五");
    v.shRen = QStringLiteral("李四");
    v.zdRen = QStringLiteral("张三");
    for (int i = 0; i < lines; ++i) {
        VoucherLine line;
        line.zy = QStringLiteral("摘要%1").arg(i + 1);
        line.kjdm = QStringLiteral("1001");
        line.kjkmmc = QStringLiteral("库存现金");
        line.jfje = i % 2 == 0 ? 100.0 * (i + 1) : 0;
        line.dfje = i % 2 == 1 ? 100.0 * (i + 1) : 0;
        v.lines.push_back(line);
    }
    return v;
}

TEST(VoucherWorkbook, BlocksAndSignersText) {
    // The count rounds up, but a voucher without lines still gets one block, and an exact multiple
    // (10 lines at 5) gets no empty block after it.
    struct Case {
        int lines, perBlock, blocks;
    } cases[] = {{5, 5, 1}, {6, 5, 2}, {1, 5, 1}, {0, 5, 1}, {10, 5, 2}, {11, 3, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(BlockCount(c.lines, c.perBlock), c.blocks) << c.lines << "/" << c.perBlock;
    }
    // eight Chinese characters: "记账：" and seven of them make the 20 bytes
    const QString middle =
        SignersMiddle(QStringLiteral("一二三四五六七八"), QStringLiteral("李四"));
    EXPECT_EQ(middle, QStringLiteral("记账：一二三四五六七审核：李四"));
    const QString padded = SignersMiddle(QStringLiteral("王五"), QStringLiteral("李四"));
    // The label and a two-character name are 10 bytes in GBK, so ten spaces follow before the
    // second label.
    EXPECT_EQ(padded, QStringLiteral("记账：王五          审核：李四"));
    // The width is measured in GBK bytes: these 20 bytes are only 15 characters, so a check by
    // QString length would fail.
    EXPECT_EQ(Gbk::ByteLength(padded.left(padded.indexOf(QStringLiteral("审核")))), 20);
    EXPECT_EQ(NoVoucherText(2024, 1, 3),
              QStringLiteral("【2024 年 1 至 3 月】没有凭证数据，没有导出！"));
}

TEST(VoucherWorkbook, PageBreaksByVouchersPerPage) {
    for (int perPage : {1, 2}) {
        Xlsx::NewWorkbook book;
        VoucherSheetWriter writer(book, Format(5, perPage), QStringLiteral("公司"));
        for (int i = 1; i <= 4; ++i) {
            writer.Add(MakeVoucher(i, 3));
        }
        writer.Finish();
        // Each voucher of 3 lines is one block of 14 rows. Two to a page break after rows 28 and
        // 56, one to a page after every 14; the end of the last block is listed too.
        EXPECT_EQ(writer.PageBreaks(),
                  perPage == 2 ? (std::vector<int>{28, 56}) : (std::vector<int>{14, 28, 42, 56}));
    }
}

TEST(VoucherWorkbook, VouchersPastOneSheetsBreaksGoOnOnAFurtherSheet) {
    ScratchDir dir;
    const QString path = dir.Path(QStringLiteral("many.xlsx"));
    Xlsx::NewWorkbook book;
    QString error;
    // Streaming is set up before the writer puts in its first block, and Save at the end gets the
    // same path.
    ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
    VoucherSheetWriter writer(book, Format(5, 1), QStringLiteral("公司"));
    for (int i = 1; i <= 2100; ++i) {
        writer.Add(MakeVoucher(i, 2));
    }
    writer.Finish();
    EXPECT_EQ(writer.Blocks(), 2100);
    EXPECT_EQ(writer.BlocksPerSheet(), 1025);
    EXPECT_EQ(writer.Sheets(), 3);
    // Two lines fit one block, so 2100 vouchers are 2100 blocks: 1025 + 1025 + 50 on three sheets.
    // PageBreaks then holds the 50 breaks of the last sheet alone.
    EXPECT_EQ(writer.PageBreaks().size(), 2100u - 2 * 1025u);
    EXPECT_EQ(book.SheetCount(), 3);
    EXPECT_EQ(book.Sheet(1).Name(), QStringLiteral("凭证(2)"));
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
}

class VoucherWorkbookInSpreadsheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        soffice_ = TestSupport::FindSoffice();
        // A skip in SetUp also keeps the test body from running, so the tests below need not ask
        // for the program again.
        if (soffice_.isEmpty()) {
            GTEST_SKIP() << "NOTICE: soffice is not installed; the voucher workbook was not "
                            "opened by a spreadsheet program";
        }
        ResetProcessState();
    }

    // The checks here are EXPECT, because ASSERT cannot be used in a function that returns a
    // value. After a failed conversion the function therefore goes on, and the test's cell checks
    // fail as well.
    std::vector<QStringList> Csv(const QString& path) {
        const QString out = dir_.MakeDir(QStringLiteral("csv"));
        EXPECT_TRUE(TestSupport::ConvertWithSoffice(
            soffice_, dir_.Path(QStringLiteral("profile")),
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), {path}, out));
        // The output is found by the workbook's base name, so workbooks converted in one test need
        // different names.
        QFile file(out + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return TestSupport::ParseCsv(file.readAll());
    }

    // The printed pages down the sheet: those that hold column B (a machine without the
    // workbook's default font measures columns wider and prints the amount columns on pages of
    // their own, beside).
    int PdfPages(const QString& path) {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) {
            // Not 0, so that a missing tool can be told from a document without any counted page.
            return -1;
        }
        const QString out = dir_.MakeDir(QStringLiteral("pdf"));
        EXPECT_TRUE(TestSupport::ConvertWithSoffice(soffice_, dir_.Path(QStringLiteral("profile")),
                                                    QStringLiteral("pdf"), {path}, out));
        const QString text = TestSupport::ProgramOutput(
            pdftotext, {out + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".pdf"),
                        QStringLiteral("-")});
        int pages = 0;
        // pdftotext puts a form feed after each page, which leaves an empty last piece; it lacks
        // the label and is not counted. A page with two blocks has the label twice but counts
        // once.
        for (const QString& page : text.split(u'\f')) {
            if (page.contains(QStringLiteral("单位名称："))) {
                ++pages;
            }
        }
        return pages;
    }

    // Keeps the order the workbook needs: stream, add the vouchers, finish the writer, save. The
    // company name is fixed here and is what the tests expect in column B.
    QString Write(const QString& name, const ExpFormat& format, const std::vector<Voucher>& vs) {
        const QString path = dir_.Path(name);
        Xlsx::NewWorkbook book;
        QString error;
        EXPECT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
        VoucherSheetWriter writer(book, format, QStringLiteral("华夏机械有限公司"));
        for (const Voucher& v : vs) {
            writer.Add(v);
        }
        writer.Finish();
        EXPECT_TRUE(book.Save(path, &error)) << error.toStdString();
        // With H59_KEEP set to a folder, a copy stays there for a look by hand; QFile::copy does
        // not replace a file already of that name.
        if (qEnvironmentVariableIsSet("H59_KEEP")) {
            QFile::copy(path, qEnvironmentVariable("H59_KEEP") + u'/' + name);
        }
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so every test has its own folder.
    ScratchDir dir_;
    QString soffice_;
};

TEST_F(VoucherWorkbookInSpreadsheetTest, BlocksOfLLinesAndOneMore) {
    const QString path = Write(QStringLiteral("blocks.xlsx"), Format(5, 2),
                               {MakeVoucher(12, 5), MakeVoucher(13, 6)});
    const std::vector<QStringList> rows = Csv(path);
    // voucher 12, L lines: (1/1), the total directly below the fifth line, then the signers
    EXPECT_EQ(CsvAt(rows, 2, D), QStringLiteral("记  账  凭  证"));
    // Within a block the title is in row 2, the number in 3, the company in 4, the headings in 5,
    // the lines in 6 to 10, the total in 11 and the signers in 12. Each further block adds 14, so
    // the numbers of the next two are in rows 17 and 31.
    EXPECT_EQ(CsvAt(rows, 3, H), QStringLiteral("凭证号：12(1/1)"));
    EXPECT_EQ(CsvAt(rows, 4, B), QStringLiteral("单位名称：华夏机械有限公司"));
    EXPECT_EQ(CsvAt(rows, 4, D), QStringLiteral("2024年3月9日"));
    EXPECT_EQ(CsvAt(rows, 4, H), QStringLiteral("附件数：2"));
    EXPECT_EQ(CsvAt(rows, 5, B), QStringLiteral("摘要"));
    EXPECT_EQ(CsvAt(rows, 5, H), QStringLiteral("贷方金额"));
    EXPECT_EQ(CsvAt(rows, 6, B), QStringLiteral("摘要1"));
    EXPECT_EQ(CsvAt(rows, 6, G), QStringLiteral("100.00"));
    EXPECT_EQ(CsvAt(rows, 6, H), QString());  // a zero stays empty
    EXPECT_EQ(CsvAt(rows, 10, B), QStringLiteral("摘要5"));
    EXPECT_EQ(CsvAt(rows, 11, B), QStringLiteral("  合        计"));
    EXPECT_EQ(CsvAt(rows, 11, G), QStringLiteral("900.00"));
    EXPECT_EQ(CsvAt(rows, 11, H), QStringLiteral("600.00"));
    EXPECT_EQ(CsvAt(rows, 12, B), QStringLiteral("主管：赵六"));
    EXPECT_EQ(CsvAt(rows, 12, D), QStringLiteral("记账：王五          审核：李四"));
    EXPECT_EQ(CsvAt(rows, 12, H), QStringLiteral("制单：张三"));
    // voucher 13, L + 1 lines: (1/2) without a total, its signers below its last line row
    EXPECT_EQ(CsvAt(rows, 17, H), QStringLiteral("凭证号：13(1/2)"));
    // Row 11 of the second block (14 + 11): with no total to print, the signers move up into its
    // row.
    EXPECT_EQ(CsvAt(rows, 25, B), QStringLiteral("主管：赵六"));
    // (2/2): one line, L - 1 empty rows, the total and the signers
    EXPECT_EQ(CsvAt(rows, 31, H), QStringLiteral("凭证号：13(2/2)"));
    EXPECT_EQ(CsvAt(rows, 34, B), QStringLiteral("摘要6"));
    EXPECT_EQ(CsvAt(rows, 35, B), QString());
    EXPECT_EQ(CsvAt(rows, 39, B), QStringLiteral("  合        计"));
    // The total covers the whole voucher, not just the one line of this block: 100 + 300 + 500 and
    // 200 + 400 + 600.
    EXPECT_EQ(CsvAt(rows, 39, G), QStringLiteral("900.00"));
    EXPECT_EQ(CsvAt(rows, 39, H), QStringLiteral("1,200.00"));
    EXPECT_EQ(CsvAt(rows, 40, D), QStringLiteral("记账：王五          审核：李四"));
}

TEST_F(VoucherWorkbookInSpreadsheetTest, PagesAndTheFillerBlock) {
    // three blocks at two to a page, centred vertically: the filler block "." ends the third
    // block's page, and the pages are two
    std::vector<Voucher> vs{MakeVoucher(1, 3), MakeVoucher(2, 3), MakeVoucher(3, 3)};
    const QString path = Write(QStringLiteral("filler.xlsx"), Format(5, 2, true), vs);
    const std::vector<QStringList> rows = Csv(path);
    // Row 55 is the 13th row of a fourth block, after three vouchers of one block each.
    EXPECT_EQ(CsvAt(rows, 14 * 3 + 13, A), QStringLiteral("."));
    const int pages = PdfPages(path);
    if (pages < 0) {
        // The cell check above has already run by now; only the page counts are left out.
        GTEST_SKIP() << "NOTICE: pdftotext is not installed; the pages were not counted";
    }
    EXPECT_EQ(pages, 2);
    // five blocks at two to a page: three pages; at one to a page: five, and no filler
    std::vector<Voucher> five{MakeVoucher(1, 3), MakeVoucher(2, 3), MakeVoucher(3, 3),
                              MakeVoucher(4, 3), MakeVoucher(5, 3)};
    // The last page holds a single block: 2 + 2 + 1.
    EXPECT_EQ(PdfPages(Write(QStringLiteral("two.xlsx"), Format(5, 2), five)), 3);
    EXPECT_EQ(PdfPages(Write(QStringLiteral("one.xlsx"), Format(5, 1, true), five)), 5);
}

TEST_F(VoucherWorkbookInSpreadsheetTest, TheTestSetsVouchersWithTheirTotals) {
    const QString db = dir_.Path(QStringLiteral("cw1.mdb"));
    QString error;
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db, &error)) << error.toStdString();
    // two lines of one summary and account with different items, to be merged
    ASSERT_TRUE(ExecSql(
        db, QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                           "kjsx, fzdm1, jfJE, dfJE, zdRen, shRen, jzRen, zgRen) VALUES "
                           "(2024, 3, 28, 90, 1, 0, '合并', '1122', 1, 1, 100, 0, "
                           "'张三', '李四', '一二三四五六七八', '赵六'), "
                           "(2024, 3, 28, 90, 2, 0, '合并', '1122', 1, 2, 50.25, 0, "
                           "'张三', '李四', '一二三四五六七八', '赵六'), "
                           "(2024, 3, 28, 90, 3, 0, '合并', '6001', 0, 0, 0, 150.25, "
                           "'张三', '李四', '一二三四五六七八', '赵六')")));
    // Both rounds export the same account set and differ only in the merge setting and the file
    // name, so the totals must come out equal.
    for (const bool merge : {false, true}) {
        VoucherWorkbookRequest request;
        request.dbFile = db;
        request.dwmc = QStringLiteral("华夏机械有限公司");
        request.year = 2024;
        request.month1 = 1;
        request.month2 = 3;
        request.format = Format(5, 2);
        request.format.Merge_PZ = merge;
        request.path = dir_.Path(merge ? QStringLiteral("merged.xlsx") : QStringLiteral("pz.xlsx"));
        const VoucherWorkbookResult result = ExportPz(request);
        ASSERT_EQ(result.outcome, VoucherWorkbookResult::Written) << result.error.toStdString();
        // every voucher's total row holds pzGL's sums
        std::map<QString, std::pair<double, double>> sums;
        ASSERT_TRUE(ReadRows(
            db,
            QStringLiteral("SELECT pzh, sum(jfje), sum(dfje) FROM pzGL WHERE year = 2024 AND "
                           "month <= 3 GROUP BY month, pzh ORDER BY month, pzh"),
            {}, [](const DbRow&) {},
            [&](const DbRow& r) {
                // Keyed by position, since the voucher number starts again in another month and
                // cannot serve as the key. The query's order by month and number has to match the
                // order of the vouchers in the workbook, as the n-th total row is compared with
                // entry n.
                sums[QString::number(sums.size())] = {r.Double(1), r.Double(2)};
            },
            &error));
        const std::vector<QStringList> rows = Csv(request.path);
        int totals = 0;
        int merged = 0;
        for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
            // A voucher spread over several blocks has its total in the last one only, so these
            // rows count vouchers, not blocks.
            if (CsvAt(rows, r, B) == QStringLiteral("  合        计")) {
                const auto& expected = sums[QString::number(totals)];
                auto number = [](QString text) { return text.remove(u',').toDouble(); };
                EXPECT_NEAR(number(CsvAt(rows, r, G)), expected.first, 0.005) << "row " << r;
                EXPECT_NEAR(number(CsvAt(rows, r, H)), expected.second, 0.005) << "row " << r;
                ++totals;
            }
            if (CsvAt(rows, r, B) == QStringLiteral("合并") && CsvAt(rows, r, C) == u"1122") {
                ++merged;
                if (merge) {
                    // 100 and 50.25, entered for items 1 and 2, become one line.
                    EXPECT_EQ(CsvAt(rows, r, G), QStringLiteral("150.25"));
                    EXPECT_EQ(CsvAt(rows, r, E), QString());
                }
            }
            if (CsvAt(rows, r, D).startsWith(QStringLiteral("记账：一二三四五六七审核"))) {
                // The eighth character of the signer's name falls outside the 20 bytes and must
                // not reach the cell.
                EXPECT_FALSE(CsvAt(rows, r, D).contains(u'八'));
            }
        }
        EXPECT_EQ(totals, result.vouchers);
        EXPECT_EQ(totals, static_cast<int>(sums.size()));
        EXPECT_EQ(merged, merge ? 1 : 2);
    }
}

TEST(VoucherWorkbook, NoVoucherInTheMonthsWritesNothing) {
    // This test does not use the fixture class, whose SetUp would do this, and so it also runs
    // where soffice is missing.
    ResetProcessState();
    ScratchDir dir;
    const QString db = dir.Path(QStringLiteral("cw1.mdb"));
    QString error;
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db, &error)) << error.toStdString();
    VoucherWorkbookRequest request;
    request.dbFile = db;
    request.year = 2030;
    request.format = Format();
    request.path = dir.Path(QStringLiteral("none.xlsx"));
    EXPECT_EQ(ExportPz(request).outcome, VoucherWorkbookResult::NoVouchers);
    // The outcome alone is not enough: no empty workbook may be left at the requested path.
    EXPECT_FALSE(QFileInfo::exists(request.path));
}

}  // namespace
