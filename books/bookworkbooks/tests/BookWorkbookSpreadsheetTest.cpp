// The three book workbooks opened by a real spreadsheet program: LibreOffice converts them to
// CSV, where every value and formula result is the grid's figure or sum, and to PDF, where the
// balance table and the multi-column ledger print on landscape pages, the heads come again on
// page 2 of a long table and no text of a hidden column shows.  Skipped, with a notice, where
// soffice or the poppler tools are not installed (scripts/install-deps.sh installs them).

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include "books/bookworkbooks/JdWorkbook.h"
#include "books/bookworkbooks/JdyWorkbook.h"
#include "books/bookworkbooks/Mx3Workbook.h"
#include "books/bookworkbooks/tests/BookWorkbookFixtures.h"
#include "tests/support/SpreadsheetProgram.h"

namespace {

using namespace BookWorkbookTest;
using TestSupport::CsvAt;
using TestSupport::ScratchDir;

// A figure as the grids hold it: plain decimal text.
QString Plain(double value) {
    return QString::number(value, 'g', 15);
}

// A figure as "#,##0.00" (or with `decimals`) shows it.
QString Shown(double value, int decimals = 2) {
    QString digits = QString::number(std::abs(value), 'f', decimals);
    const qsizetype point = decimals > 0 ? digits.indexOf(u'.') : digits.size();
    for (qsizetype at = point - 3; at > 0; at -= 3) {
        digits.insert(at, u',');
    }
    return (value < 0 ? QStringLiteral("-") : QString()) + digits;
}

class BookWorkbookSpreadsheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        soffice_ = TestSupport::FindSoffice();
        pdfinfo_ = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        pdftotext_ = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (soffice_.isEmpty() || pdfinfo_.isEmpty() || pdftotext_.isEmpty()) {
            GTEST_SKIP() << "NOTICE: soffice or poppler-utils is not installed; the book "
                            "workbooks were not opened in a spreadsheet program";
        }
    }

    // Writes the workbook as `name`.xlsx; converts it to CSV and PDF.
    template <class Write>
    void WriteAndConvert(const QString& name, Write write) {
        Xlsx::NewWorkbook book;
        write(book);
        QString error;
        const QString path = dir_.Path(name + QStringLiteral(".xlsx"));
        ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
        const QString profile = dir_.Path(QStringLiteral("profile"));
        const QString out = dir_.MakeDir(QStringLiteral("out"));
        ASSERT_TRUE(TestSupport::ConvertWithSoffice(
            soffice_, profile, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), {path},
            out));
        ASSERT_TRUE(
            TestSupport::ConvertWithSoffice(soffice_, profile, QStringLiteral("pdf"), {path}, out));
        csv_ = TestSupport::ParseCsv(TestSupport::ReadFile(out + name + QStringLiteral(".csv")));
        pdf_ = out + name + QStringLiteral(".pdf");
    }
    QString Csv(int row, int col) const { return CsvAt(csv_, row, col); }
    int Pages() const {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(TestSupport::ProgramOutput(pdfinfo_, {pdf_}));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // Whether every page is wider than high.
    bool Landscape() const {
        const QString info = TestSupport::ProgramOutput(
            pdfinfo_, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                       QString::number(Pages()), pdf_});
        int pages = 0;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                .globalMatch(info);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1).toDouble() <= m.captured(2).toDouble()) {
                return false;
            }
            ++pages;
        }
        return pages > 0;
    }
    QString PageText(int page) const {
        return TestSupport::ProgramOutput(
            pdftotext_, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                         QString::number(page), pdf_, QStringLiteral("-")});
    }
    QString AllText() const {
        return TestSupport::ProgramOutput(pdftotext_, {pdf_, QStringLiteral("-")});
    }

    ScratchDir dir_;
    QString soffice_;
    QString pdfinfo_;
    QString pdftotext_;
    std::vector<QStringList> csv_;
    QString pdf_;
};

TEST_F(BookWorkbookSpreadsheetTest, BalanceTableFiguresSumsAndPages) {
    // format 2 over 60 rows, the item columns hidden
    const int count = 60;
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i) {
        rows << JdyRow(i, QString::number(1000 + i), QStringLiteral("科目%1").arg(i),
                       QStringLiteral("隐藏项目"), i % 2 ? "借" : "贷",
                       {Plain(i * 10), Plain(i * 1.5), Plain(i * 0.25), Plain(i * 100),
                        Plain(i * 50), Plain(i * 20 + 0.01)});
    }
    const JdyWorkbookRequest request = JdyRequest(2, rows);
    WriteAndConvert(QStringLiteral("balances"), [&request](Xlsx::NewWorkbook& book) {
        JdyWorkbook::WriteJdyXls(request, book);
    });
    EXPECT_EQ(Csv(1, 7), QStringLiteral("借贷余一览表"));
    EXPECT_EQ(Csv(4, 8), QStringLiteral("月初余额"));
    double debit = 0;
    double credit = 0;
    for (int i = 1; i <= count; ++i) {
        const int r = i + 5;
        const double d = i * 1.5;
        const double c = i * 0.25;
        const double end = i * 20 + 0.01;
        const double opening = i % 2 ? end - d + c : end + d - c;
        EXPECT_EQ(Csv(r, 4), QString::number(1000 + i)) << r;
        EXPECT_EQ(Csv(r, 8), Shown(opening)) << r;
        EXPECT_EQ(Csv(r, 9), Shown(d)) << r;
        EXPECT_EQ(Csv(r, 10), Shown(c)) << r;
        EXPECT_EQ(Csv(r, 11), Shown(end)) << r;
        debit += d;
        credit += c;
    }
    const int t = count + 6;
    EXPECT_EQ(Csv(t, 5), QStringLiteral("　　合　　计"));
    EXPECT_EQ(Csv(t, 9), Shown(debit));
    EXPECT_EQ(Csv(t, 10), Shown(credit));
    EXPECT_EQ(Csv(t, 8), QString());
    EXPECT_EQ(Csv(t, 11), QString());

    ASSERT_GE(Pages(), 2);
    EXPECT_TRUE(Landscape());
    const QString second = PageText(2);
    for (const char* head : {"月初余额", "借方月计", "贷方月计", "月末余额", "科目代码", "行号"}) {
        EXPECT_TRUE(second.contains(QString::fromUtf8(head))) << head << '\n'
                                                              << second.toStdString();
    }
    EXPECT_FALSE(AllText().contains(QStringLiteral("隐藏项目")));
    EXPECT_TRUE(AllText().contains(QStringLiteral("科目60")));
}

TEST_F(BookWorkbookSpreadsheetTest, BalanceTableUnitPricesAndGroupSums) {
    const QList<QStringList> rows = {
        JdyRow(1, "1403", "原材料", "甲材料", "借", {"1000", "600", "400", "2600", "1400", "1200"},
               {"10", "6", "4", "26", "14", "12"}),
        JdyRow(2, "1403", "原材料", "乙材料", "借", {"500", "100", "300", "700", "900", "300"},
               {"4", "", "", "", "", "3"}),
    };
    JdyWorkbookRequest request = JdyRequest(9, rows);
    request.format.priceDecimals = 3;
    WriteAndConvert(QStringLiteral("prices"), [&request](Xlsx::NewWorkbook& book) {
        JdyWorkbook::WriteJdyXls(request, book);
    });
    // H-J 年初, K-M 月初, N-P 借方月计, Q-S 贷方月计, T-V 借方累计, W-Y 贷方累计, Z-AB 月末
    EXPECT_EQ(Csv(6, 9), QStringLiteral("100.000"));   // 1000 / 10
    EXPECT_EQ(Csv(6, 12), QStringLiteral("100.000"));  // 1000 / 10 (月初)
    EXPECT_EQ(Csv(6, 27), QStringLiteral("100.000"));  // 1200 / 12
    EXPECT_EQ(Csv(7, 9), QStringLiteral("125.000"));   // 500 / 4
    EXPECT_EQ(Csv(7, 12), QStringLiteral("166.667"));  // 500 / 3
    EXPECT_EQ(Csv(7, 15), QStringLiteral("0.000"));    // no quantity
    EXPECT_EQ(Csv(6, 13), QStringLiteral("1,000.00"));
    EXPECT_EQ(Csv(7, 13), QStringLiteral("500.00"));    // 300 - 100 + 300
    EXPECT_EQ(Csv(8, 16), QStringLiteral("700.00"));    // P: 600 + 100
    EXPECT_EQ(Csv(8, 19), QStringLiteral("700.00"));    // S: 400 + 300
    EXPECT_EQ(Csv(8, 22), QStringLiteral("3,300.00"));  // V
    EXPECT_EQ(Csv(8, 25), QStringLiteral("2,300.00"));  // Y
    for (const int col : {8, 9, 10, 11, 12, 13, 15, 18, 27, 28}) {
        EXPECT_EQ(Csv(8, col), QString()) << col;
    }
    EXPECT_TRUE(Landscape());
}

TEST_F(BookWorkbookSpreadsheetTest, MultiColumnLedgerFiguresAndPages) {
    const int count = 60;
    std::vector<QStringList> rows;
    for (int i = 1; i <= count; ++i) {
        rows.push_back({QString::number(i), "2024", "3", QString::number(i % 28 + 1),
                        QStringLiteral("记-%1").arg(i), "1", QStringLiteral("摘要第%1行").arg(i),
                        Plain(i * 12.5), "", Plain(i * 1000.75), Plain(i * 10), Plain(i * 2.5),
                        "7777.77", ""});
    }
    const Mx3WorkbookRequest request = Mx3Request(2, rows, 0);
    WriteAndConvert(QStringLiteral("ledger"), [&request](Xlsx::NewWorkbook& book) {
        Mx3Workbook::WriteMx3Xls(request, book);
    });
    EXPECT_EQ(Csv(1, 11), QStringLiteral("多栏明细账"));
    EXPECT_EQ(Csv(3, 9), QStringLiteral("会计科目：  1002 银行存款"));
    EXPECT_EQ(Csv(4, 12), QStringLiteral("借方分析"));
    EXPECT_EQ(Csv(4, 14), QStringLiteral("贷方分析"));
    for (int i = 1; i <= count; ++i) {
        const int r = i + 5;
        EXPECT_EQ(Csv(r, 8), QStringLiteral("摘要第%1行").arg(i));
        EXPECT_EQ(Csv(r, 9), Shown(i * 12.5)) << r;
        EXPECT_EQ(Csv(r, 11), Shown(i * 1000.75)) << r;
        EXPECT_EQ(Csv(r, 12), Shown(i * 10)) << r;
        EXPECT_EQ(Csv(r, 13), Shown(i * 2.5)) << r;
        EXPECT_EQ(Csv(r, 14), QStringLiteral("7,777.77")) << r;  // kept at width 0
    }
    ASSERT_GE(Pages(), 2);
    EXPECT_TRUE(Landscape());
    const QString second = PageText(2);
    for (const char* head : {"借方分析", "摘要", "凭证号", "余额", "明细1", "会计科目"}) {
        EXPECT_TRUE(second.contains(QString::fromUtf8(head))) << head << '\n'
                                                              << second.toStdString();
    }
    const QString all = AllText();
    EXPECT_FALSE(all.contains(QStringLiteral("7,777.77")));
    EXPECT_FALSE(all.contains(QStringLiteral("贷方分析")));
    EXPECT_TRUE(all.contains(QStringLiteral("摘要第60行")));
}

TEST_F(BookWorkbookSpreadsheetTest, AccountSummaryFiguresAndSums) {
    std::vector<QStringList> rows;
    double debit = 0;
    double credit = 0;
    for (int i = 1; i <= 30; ++i) {
        const double d = i * 123.45;
        const double c = i % 3 ? i * 10.1 : 0;
        rows.push_back({QString::number(i), "2024", QString::number(i % 12 + 1),
                        QString::number(1000 + i), QStringLiteral("科目%1").arg(i),
                        QStringLiteral("隐藏项目"), Plain(d), c != 0 ? Plain(c) : QString(), "",
                        ""});
        debit += d;
        credit += c;
    }
    const JdWorkbookRequest request = JdRequest(JdSummary::Level::Leaf, false, rows);
    WriteAndConvert(QStringLiteral("summary"),
                    [&request](Xlsx::NewWorkbook& book) { JdWorkbook::WriteJdXls(request, book); });
    EXPECT_EQ(Csv(1, 6), QStringLiteral("科目汇总表"));
    EXPECT_EQ(Csv(2, 6), QStringLiteral("2024年1月－－12月；凭证数：35；附件数：60"));
    EXPECT_EQ(Csv(4, 8), QStringLiteral("借方合计"));
    for (int i = 1; i <= 30; ++i) {
        EXPECT_EQ(Csv(i + 4, 5), QString::number(1000 + i));
        EXPECT_EQ(Csv(i + 4, 8), Shown(i * 123.45)) << i;
        EXPECT_EQ(Csv(i + 4, 9), i % 3 ? Shown(i * 10.1) : QString()) << i;
    }
    EXPECT_EQ(Csv(35, 6), QStringLiteral("　　合　　计"));
    EXPECT_EQ(Csv(35, 8), Shown(debit));
    EXPECT_EQ(Csv(35, 9), Shown(credit));
    EXPECT_EQ(Csv(35, 10), QStringLiteral("0.00"));  // computed by the program
    const QString all = AllText();
    EXPECT_TRUE(all.contains(QStringLiteral("科目汇总表")));
    EXPECT_TRUE(all.contains(Shown(debit)));
    EXPECT_FALSE(all.contains(QStringLiteral("隐藏项目")));
    EXPECT_FALSE(all.contains(QStringLiteral("☆")));
}

}  // namespace
