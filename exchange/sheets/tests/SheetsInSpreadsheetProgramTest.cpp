// The ledger sheets of the shared test account set, read from its ledger saved queries and
// written into streamed workbooks, opened by a real spreadsheet program: LibreOffice converts
// them to CSV, where every amount and balance equals the saved query's row to the cent, and
// prints long sheets to PDF, where the head rows come again on page 2 and the pages have the
// orientation set.  Skipped, with a notice, where soffice or the PDF tools are not installed
// (scripts/install-deps.sh installs them).

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QStandardPaths>

#include "core/base/MyPubStatus.h"
#include "core/workbook/NewWorkbook.h"
#include "exchange/sheets/KmListSheet.h"
#include "exchange/sheets/LedgerSheetRows.h"
#include "exchange/sheets/LedgerSheets.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

namespace {

using namespace ExpSheets;
using TestSupport::ScratchDir;

enum Col { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S };

// One sheet of the test: what it reads and how it is written.
struct SheetCase {
    const char* file;
    LedgerQuery query;
    const char* code;
    std::optional<qint64> item;
    const char* name;
    const char* itemName;
    int fx;
    enum Writer { Zz, Mx3L, MxSL, Rjz } writer;
    int kind;
    // the amount columns: debit, credit, balance
    int jf, df, ye;
};

class SheetsInSpreadsheetProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        soffice_ = TestSupport::FindSoffice();
        if (soffice_.isEmpty()) {
            GTEST_SKIP() << "NOTICE: soffice (libreoffice-calc-nogui) is not installed; "
                            "the ledger sheets were not opened by a spreadsheet program";
        }
        ResetProcessState();
        db_ = dir_.Path(QStringLiteral("cw1.mdb"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db_, &error)) << error.toStdString();
    }

    bool Convert(const QString& filter, const QStringList& files, const QString& outDir) {
        return TestSupport::ConvertWithSoffice(soffice_, dir_.Path(QStringLiteral("profile")),
                                               filter, files, outDir);
    }

    static QString Run(const QString& program, const QStringList& args) {
        return TestSupport::ProgramOutput(program, args);
    }

    // Writes one sheet of `rows` into its own streamed workbook at `path`.
    static void WriteBook(const QString& path, const SheetCase& c, const LedgerSheetRun& run,
                          const std::vector<LedgerRow>& rows) {
        Xlsx::NewWorkbook book;
        QString error;
        ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
        Xlsx::NewSheet& sheet = book.AddSheet(QString::fromLatin1(c.code));
        LedgerSheetHead head;
        head.dwmc = QStringLiteral("华夏机械有限公司");
        head.dm = QString::fromLatin1(c.code);
        head.mc = QString::fromUtf8(c.name);
        head.fx = c.fx;
        head.itemMc = QString::fromUtf8(c.itemName);
        head.itemUnit = QStringLiteral("吨");
        switch (c.writer) {
            case SheetCase::Zz:
                WriteZzSheet(book, sheet, head, run, rows);
                break;
            case SheetCase::Mx3L:
                WriteMx3LSheet(book, sheet, head, run, c.kind, rows);
                break;
            case SheetCase::MxSL:
                WriteMxSLSheet(book, sheet, head, run, c.kind, rows);
                break;
            case SheetCase::Rjz:
                WriteRjzSheet(book, sheet, head, run, c.kind, rows);
                break;
        }
        ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
    }

    ScratchDir dir_;
    QString soffice_;
    QString db_;
};

double CsvNumber(const QString& text) {
    QString plain = text;
    plain.remove(u',');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? value : std::nan("");
}

TEST_F(SheetsInSpreadsheetProgramTest, EveryAmountAndBalanceIsTheLedgersToTheCent) {
    const SheetCase cases[] = {
        {"zz", LedgerQuery::Zbzz13, "1002", {}, "银行存款", "", 0, SheetCase::Zz, 0, H, I, J},
        {"mx3l0", LedgerQuery::Zbzz13, "2221", {}, "应交税费", "", 1, SheetCase::Mx3L, 0, H, I, J},
        {"mx3l1", LedgerQuery::ZbmxA13, "1001", {}, "库存现金", "", 0, SheetCase::Mx3L, 1, H, I, J},
        {"mx3l2", LedgerQuery::Zbmf14, "1122", 1, "应收账款", "华东公司", 0, SheetCase::Mx3L, 2, H,
         I, J},
        {"mxsl1", LedgerQuery::Zbmf14, "1403001", 5, "原材料  钢材", "螺纹钢", 0, SheetCase::MxSL,
         1, J, M, P},
        {"mxsl2", LedgerQuery::Zbmf14, "1002002001", 4, "银行存款  外币存款  中国银行美元户",
         "中行美元账户", 0, SheetCase::MxSL, 2, J, M, P},
        {"rjz1", LedgerQuery::Zbmf15, "1002001", 0, "银行存款  工商银行", "", 0, SheetCase::Rjz, 1,
         M, P, S},
        {"rjz2", LedgerQuery::Zbmf15, "1002002001", 4, "银行存款  外币存款  中国银行美元户",
         "中行美元账户", 0, SheetCase::Rjz, 2, M, P, S},
    };
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    QStringList books;
    std::vector<std::vector<LedgerRow>> read;
    LedgerSheetRun run;
    run.format = ExpFormatFromIniTexts(DefaultExpFormatTexts(ExpFormatDefaults::Run));
    run.format.AddTo12LJ = false;
    for (const SheetCase& c : cases) {
        LedgerRowsRequest request;
        request.dbFile = db_;
        request.query = c.query;
        request.kjdm1 = QString::fromLatin1(c.code);
        request.kjdm2 =
            request.kjdm1 + (c.query == LedgerQuery::Zbzz13 ? QStringLiteral("z") : QString());
        request.year = 2023;
        request.month1 = 1;
        request.month2 = 12;
        request.item = c.item;
        std::vector<LedgerRow> rows;
        QString error;
        ASSERT_TRUE(ReadLedgerRows(
            request, [&](const LedgerRow& r) { rows.push_back(r); }, &error))
            << error.toStdString();
        ASSERT_GE(rows.size(), 4u) << c.file;
        const QString path = dir_.Path(QString::fromLatin1(c.file) + QStringLiteral(".xlsx"));
        WriteBook(path, c, run, rows);
        books << path;
        read.push_back(std::move(rows));
    }
    ASSERT_TRUE(Convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), books, out));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const SheetCase& c = cases[k];
        const auto shown = TestSupport::ParseCsv(
            TestSupport::ReadFile(out + QString::fromLatin1(c.file) + QStringLiteral(".csv")));
        const int first = c.writer == SheetCase::MxSL ? 6 : 5;
        int sheetRow = first;
        int compared = 0;
        for (const LedgerRow& row : read[k]) {
            if (c.writer == SheetCase::Zz && row.flag == 3) {
                continue;
            }
            ASSERT_LT(static_cast<size_t>(sheetRow - 1), shown.size()) << c.file;
            const QStringList& cells = shown[static_cast<size_t>(sheetRow - 1)];
            auto check = [&](int col, double expected, bool empty) {
                const QString text = cells.value(col - 1);
                if (empty) {
                    EXPECT_EQ(text, QString()) << c.file << " row " << sheetRow << " col " << col;
                    return;
                }
                EXPECT_NEAR(CsvNumber(text), std::round(expected * 100) / 100, 0.001)
                    << c.file << " row " << sheetRow << " col " << col << ": "
                    << text.toStdString();
                ++compared;
            };
            const bool total = row.flag >= 8;
            if (c.writer == SheetCase::Zz) {
                check(c.jf, row.jfje, false);
                check(c.df, row.dfje, false);
            } else {
                check(c.jf, row.jfje, row.jfje == 0);
                check(c.df, row.dfje, row.dfje == 0);
                check(c.ye, row.yeje, total);
            }
            EXPECT_EQ(cells.value(G - 1), QString::fromUtf8(row.zy)) << c.file << ' ' << sheetRow;
            ++sheetRow;
        }
        EXPECT_GT(compared, 4) << c.file;
        EXPECT_EQ(shown.size(), static_cast<size_t>(sheetRow - 1)) << c.file;
    }
}

TEST_F(SheetsInSpreadsheetProgramTest, PrintedSheetsRepeatTheirHeadOnEveryPage) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdftotext.isEmpty() || pdfinfo.isEmpty()) {
        GTEST_SKIP() << "NOTICE: pdftotext and pdfinfo (poppler-utils) are not installed; the "
                        "sheets were not printed";
    }
    // long ledgers: a year of 40 vouchers a month
    std::vector<LedgerRow> rows;
    double balance = 1000;
    for (int month = 1; month <= 3; ++month) {
        for (int v = 1; v <= 40; ++v) {
            LedgerRow r;
            r.flag = 3;
            r.year = 2023;
            r.month = month;
            r.day = 1 + v % 28;
            r.pzh = v;
            r.zy = QStringLiteral("支付货款%1").arg(v).toUtf8();
            r.jfje = 10 * v;
            r.jfsl = v;
            r.jfdj = 10;
            balance += r.jfje;
            r.yeje = balance;
            r.yesl = balance / 10;
            r.yedj = 10;
            rows.push_back(r);
        }
    }
    LedgerSheetRun run;
    run.format = ExpFormatFromIniTexts(DefaultExpFormatTexts(ExpFormatDefaults::Run));
    run.format.PageOrient_MX_SL = true;  // the three-column sheet stays upright
    run.format.PageOrient_RJZ = true;
    const SheetCase mx3l{"long3l", LedgerQuery::ZbmxA13, "1001", {}, "库存现金", "",
                         0,        SheetCase::Mx3L,      1,      H,  I,          J};
    const SheetCase mxsl{"longsl", LedgerQuery::Zbmf14, "1403001", 5, "钢材", "螺纹钢",
                         0,        SheetCase::MxSL,     1,         J, M,      P};
    const SheetCase rjz{"longrjz", LedgerQuery::Zbmf15, "1001", 0, "库存现金", "零星客户",
                        0,         SheetCase::Rjz,      0,      M, P,          S};
    const QString pdf = dir_.MakeDir(QStringLiteral("pdf"));
    WriteBook(dir_.Path(QStringLiteral("long3l.xlsx")), mx3l, run, rows);
    WriteBook(dir_.Path(QStringLiteral("longsl.xlsx")), mxsl, run, rows);
    WriteBook(dir_.Path(QStringLiteral("longrjz.xlsx")), rjz, run, rows);
    ASSERT_TRUE(
        Convert(QStringLiteral("pdf"),
                {dir_.Path(QStringLiteral("long3l.xlsx")), dir_.Path(QStringLiteral("longsl.xlsx")),
                 dir_.Path(QStringLiteral("longrjz.xlsx"))},
                pdf));
    const struct {
        const char* file;
        bool landscape;
        QStringList head;  // texts of the head rows (of the page's columns)
    } prints[] = {
        {"long3l",
         false,
         {QStringLiteral("明细分类账"), QStringLiteral("单位名称：华夏机械有限公司"),
          QStringLiteral("会计科目：1001 库存现金"), QStringLiteral("凭证号")}},
        {"longsl",
         true,
         {QStringLiteral("数量明细账"), QStringLiteral("单位名称：华夏机械有限公司"),
          QStringLiteral("会计科目：1403001 钢材－－螺纹钢"), QStringLiteral("计量单位：吨"),
          QStringLiteral("凭证号"), QStringLiteral("借方"), QStringLiteral("单价")}},
        {"longrjz",
         true,
         {QStringLiteral("日记账"), QStringLiteral("单位名称：华夏机械有限公司"),
          QStringLiteral("会计科目：1001 库存现金--零星客户"), QStringLiteral("凭证号"),
          QStringLiteral("收入金额")}},
    };
    for (const auto& p : prints) {
        const QString file = pdf + QString::fromLatin1(p.file) + QStringLiteral(".pdf");
        const QString info = Run(pdfinfo, {file});
        const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
        const QRegularExpressionMatch m = size.match(info);
        ASSERT_TRUE(m.hasMatch()) << p.file << ": " << info.toStdString()
                                  << QDir(pdf).entryList().join(u' ').toStdString();
        EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), p.landscape)
            << p.file << ' ' << info.toStdString();
        const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        ASSERT_GE(pages.match(info).captured(1).toInt(), 2) << info.toStdString();
        const QString page2 = Run(
            pdftotext, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                        QStringLiteral("2"), QStringLiteral("-layout"), file, QStringLiteral("-")});
        for (const QString& text : p.head) {
            EXPECT_TRUE(page2.contains(text)) << p.file << ": " << text.toStdString() << '\n'
                                              << page2.toStdString();
        }
    }
}

}  // namespace
