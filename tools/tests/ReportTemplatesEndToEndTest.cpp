// The report templates on real books: for each of the 24 accounting systems, a set created from the
// system (CreateZt, which copies the template as the set's report definition), balanced opening
// balances, random balanced vouchers from a fixed seed over every leaf in two months (red-ink
// amounts, income accounts debited, contra and cost accounts used), then period end of both months;
// the month reports read through LibreOffice (headless, default settings) must show
//   - total assets equal to total liabilities and equity (净资产), both columns, to the cent;
//   - the income statement's result line equal, for the month and the year, to what the
//     carry-overs put into the system's profit or fund accounts;
//   - the cash-flow statement's 净增加额 equal to the change of the monetary accounts (within a
//     cent per line);
//   - no cell holding "(公式错误)", "函数计算出错！" or a "?" formula.
//
// The carry-over vouchers are the period end's own automatic vouchers (PeriodEndAutoPzs) made from
// the set's shipped definitions.  With TAVRIX_SCREENSHOT_DIR set, the month reports are also
// printed to PDF there (report-templates/zd<n>/), to be looked at beside the published forms.

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/XlsxFile.h"
#include "reports/ReportFormulaRun.h"
#include "reports/periodend/AutoVouchers.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/MonthReport.h"
#include "reports/periodend/PeriodEndRun.h"
#include "reports/series/SeriesFormulas.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TemplateAccountSet.h"
#include "tests/support/TestFolders.h"

namespace {

constexpr int kYear = 2024;

// The statement line that gives the result of the income statement, by system.
const std::map<int, QString>& ResultLines() {
    static const std::map<int, QString> lines = {
        {51, QStringLiteral("四、净利润")},
        {52, QStringLiteral("四、净利润")},
        {1, QStringLiteral("四、净利润")},
        {2, QStringLiteral("四、净利润")},
        {14, QStringLiteral("四、净利润")},
        {16, QStringLiteral("四、净利润")},
        {18, QStringLiteral("四、净利润")},
        {19, QStringLiteral("四、净利润")},
        {3, QStringLiteral("五、净利润")},
        {4, QStringLiteral("五、净利润")},
        {10, QStringLiteral("五、净利润")},
        {12, QStringLiteral("五、净利润")},
        {24, QStringLiteral("三、本期收支差额")},
        {25, QStringLiteral("四、本期收支结余合计")},
        {28, QStringLiteral("四、本期收支结余合计")},
        {5, QStringLiteral("三、本期收支结余")},
        {8, QStringLiteral("三、本期收支结余")},
        {9, QStringLiteral("三、本期收支结余")},
        {22, QStringLiteral("三、本期收支结余")},
        {20, QStringLiteral("四、本期收支结余合计")},
        {6, QStringLiteral("四、净资产变动额")},
        {7, QStringLiteral("二、本年收益")},
        {31, QStringLiteral("二、本年盈余")},
        {27, QStringLiteral("三、本期结余")},
    };
    return lines;
}

double Cents(double v) {
    return std::round(v * 100) / 100;
}

class FakeView final : public PeriodEndView, public SeriesProgress {
public:
    SeriesProgress& StepBar() override { return *this; }
    void Begin(int, const QString&) override {}
    void Step() override {}
    void Repaint() override {}
    std::optional<QString> AskPassword() override { return std::nullopt; }
};

struct Leaf {
    QString dm;
    int lb = 0;
    int fx = 0;
    bool hb = false;
};

// A CSV cell as a number: "1,234.50" and "-7.00" read, an empty cell is 0.
double Amount(const QString& text, bool* ok = nullptr) {
    QString t = text.trimmed();
    t.remove(u',');
    if (t.isEmpty()) {
        if (ok) {
            *ok = true;
        }
        return 0;
    }
    return t.toDouble(ok);
}

class ReportTemplatesEndToEndTest : public ::testing::TestWithParam<int> {};

// The statements of one system, both months; the failures name the system, month and line.
void CheckSystem(int zdbh, const QString& soffice, TestSupport::ScratchDir& dir) {
    ResetProcessState();
    SysDataDir = dir.MakeDir(QStringLiteral("sysdata"));
    ReportDir = dir.MakeDir(QStringLiteral("reports"));
    ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
    QString error;
    const QString setName = QStringLiteral("测试%1").arg(zdbh);
    ASSERT_TRUE(TestSupport::CreateSetFromTemplate(
        zdbh, setName, QStringLiteral("华夏测试有限公司"), QStringLiteral("1"), &error))
        << error.toStdString();
    DbQuery zt;
    ASSERT_TRUE(zt.Open(SysDataDir + QStringLiteral("cwSys.mdb"),
                        QStringLiteral("SELECT * FROM ztGL WHERE mc = ?"), {setName}));
    QmSet set = QmSetFromRow(zt);
    const QString db = set.dbName;
    ASSERT_TRUE(QFileInfo::exists(SysDataDir + BbdyFileName(set.id)))
        << "the set got no report definition";

    // The profit or fund accounts the carry-overs credit with income and debit with expenses (not
    // 利润分配, into which 以前年度损益调整 is carried):
    // only the carry-overs post to them, as in real books (a voucher between such an account and
    // an income account would count as carried over).
    std::set<QString> targets;
    {
        DbQuery q;
        ASSERT_TRUE(q.Open(SysDataDir + db,
                           QStringLiteral("SELECT DISTINCT m.toKjdm AS toKjdm FROM pzautoMcGL2 m "
                                          "JOIN pzautoDyGL2 d ON d.bh = m.bh JOIN kjkmGL k ON "
                                          "k.dm = d.fromKjdm WHERE m.LB LIKE '2%' AND m.iWhen = 0 "
                                          "AND k.lb IN (3, 5)")));
        for (q.First(); !q.Eof(); q.Next()) {
            targets.insert(q.AsString(QStringLiteral("toKjdm")).trimmed());
        }
    }
    ASSERT_FALSE(targets.empty());
    // The chart's leaves.
    std::vector<Leaf> leaves;
    {
        DbQuery q;
        ASSERT_TRUE(q.Open(SysDataDir + db,
                           QStringLiteral("SELECT dm, lb, fx, hb FROM kjkmGL WHERE mj <> 0 ORDER "
                                          "BY dm")));
        for (q.First(); !q.Eof(); q.Next()) {
            leaves.push_back({q.AsString(QStringLiteral("dm")).trimmed(),
                              q.AsInt(QStringLiteral("lb")), q.AsInt(QStringLiteral("fx")),
                              q.AsBool(QStringLiteral("hb"))});
        }
    }
    ASSERT_GT(leaves.size(), 10u);
    std::mt19937 random(static_cast<unsigned>(4100 + zdbh));
    const auto amount = [&random](int most) {
        return std::uniform_int_distribution<int>(1, most * 100)(random) / 100.0;
    };
    // Balanced opening balances on the balance-sheet leaves; the difference on a capital leaf.
    {
        DbConnection conn;
        ASSERT_TRUE(conn.Open(SysDataDir + db));
        std::map<QString, double> nc;
        double debitLessCredit = 0;
        const Leaf* capital = nullptr;
        for (const Leaf& l : leaves) {
            if (l.lb == 3 || l.lb == 5) {
                continue;
            }
            if (capital == nullptr && l.lb == 2 && l.fx == 1) {
                capital = &l;
            }
            if (std::uniform_int_distribution<int>(0, 9)(random) < 7) {
                nc[l.dm] = amount(50000);
                debitLessCredit += l.fx == 0 ? nc[l.dm] : -nc[l.dm];
            }
        }
        ASSERT_NE(capital, nullptr);
        nc[capital->dm] += debitLessCredit;
        for (const auto& [dm, v] : nc) {
            ASSERT_TRUE(conn.Exec(
                QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                               "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) VALUES "
                               "(?, 1, ?, 0, 0, 0, ?, 0, 0, ?, 0, 0, 0, 0)"),
                {kYear, dm, Cents(v), Cents(v)}, &error))
                << error.toStdString();
        }
        // Random balanced vouchers over every leaf, two months.
        for (int month = 1; month <= 2; ++month) {
            std::vector<const Leaf*> order;
            for (const Leaf& l : leaves) {
                if (std::none_of(targets.begin(), targets.end(),
                                 [&l](const QString& t) { return l.dm.startsWith(t); })) {
                    order.push_back(&l);
                }
            }
            std::shuffle(order.begin(), order.end(), random);
            size_t next = 0;
            int pzh = 0;
            while (next < order.size()) {
                const int lines = std::uniform_int_distribution<int>(2, 4)(random);
                double diff = 0;  // debits less credits so far
                std::vector<std::tuple<QString, double, double>> rows;
                for (int k = 0; k < lines; ++k) {
                    const Leaf* l = order[next % order.size()];
                    ++next;
                    if (k == lines - 1) {
                        rows.emplace_back(l->dm, diff < 0 ? -diff : 0, diff > 0 ? diff : 0);
                        break;
                    }
                    double v = amount(8000);
                    if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
                        v = -v;  // red ink
                    }
                    const bool debit = std::uniform_int_distribution<int>(0, 1)(random) == 0;
                    rows.emplace_back(l->dm, debit ? v : 0, debit ? 0 : v);
                    diff += debit ? v : -v;
                    diff = Cents(diff);
                }
                ++pzh;
                int line = 0;
                for (const auto& [dm, jf, df] : rows) {
                    ASSERT_TRUE(conn.Exec(
                        QStringLiteral(
                            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                            "kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen) VALUES "
                            "(?, ?, 10, ?, ?, 1, '业务', ?, 0, 0, 0, 0, ?, ?, '张三')"),
                        {kYear, month, pzh, ++line, dm, Cents(jf), Cents(df)}, &error))
                        << error.toStdString();
                }
            }
        }
    }
    DbDetail::DropIdle();

    // Period end of both months.
    PeriodEndAutoPzs autoVouchers;
    PeriodEndOptions options;
    options.sysDataDir = SysDataDir;
    options.reportDir = ReportDir;
    options.autoVouchers = &autoVouchers;
    options.operatorName = QStringLiteral("王五");
    FakeView view;
    for (int month = 1; month <= 2; ++month) {
        MemoLines memo;
        QmRunState state = MakeQmRunState(set, kYear, month);
        ASSERT_EQ(ProcessQmSet(state, options, memo, view), QmSetOutcome::Done)
            << memo.lines.join(u'\n').toStdString();
        set.jzMonth = month + 1;
        ASSERT_TRUE(QFileInfo::exists(ReportDir + MonthReportFileName(set.id, kYear, month)))
            << memo.lines.join(u'\n').toStdString();
    }
    DbDetail::DropIdle();

    const auto sum = [&](const QString& where, const QVariantList& params) {
        DbQuery q;
        EXPECT_TRUE(
            q.Open(SysDataDir + db,
                   QStringLiteral("SELECT coalesce(sum(jfJE), 0) AS jf, coalesce(sum(dfJE), "
                                  "0) AS df FROM pzGL p WHERE ") +
                       where,
                   params))
            << q.ErrorText().toStdString();
        return Cents(q.AsDouble(QStringLiteral("jf")) - q.AsDouble(QStringLiteral("df")));
    };
    QString inTargets;
    for (const QString& t : targets) {
        inTargets += (inTargets.isEmpty() ? QString() : QStringLiteral(" OR ")) +
                     QStringLiteral("p.kjdm LIKE '%1%'").arg(t);
    }
    const QString cash =
        QStringLiteral("p.kjdm IN (SELECT dm FROM kjkmGL WHERE hb <> 0 AND mj <> 0)");

    // What the books say the statements must show; the month reports through LibreOffice.
    const QString out = dir.MakeDir(QStringLiteral("csv"));
    QStringList reports;
    for (int month = 1; month <= 2; ++month) {
        reports << ReportDir + MonthReportFileName(set.id, kYear, month);
    }
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(
        soffice, dir.Path(QStringLiteral("profile")),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,"
                       "false,-1"),
        reports, out));
    if (qEnvironmentVariableIsSet("TAVRIX_SCREENSHOT_DIR")) {
        // The month reports as printed, to be looked at beside the published forms.
        const QString pdf = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR") +
                            QStringLiteral("/report-templates/zd%1/").arg(zdbh);
        QDir().mkpath(pdf);
        EXPECT_TRUE(TestSupport::ConvertWithSoffice(soffice, dir.Path(QStringLiteral("profile")),
                                                    QStringLiteral("pdf"), reports, pdf));
    }
    Xlsx::XlsxFile book;
    ASSERT_TRUE(book.Open(SysDataDir + BbdyFileName(set.id), &error)) << error.toStdString();
    const QStringList sheets = book.SheetNames();
    ASSERT_GE(sheets.size(), 2);
    for (int month = 1; month <= 2; ++month) {
        SCOPED_TRACE("month " + std::to_string(month));
        const QString stem = QFileInfo(reports.at(month - 1)).completeBaseName();
        std::vector<std::vector<QStringList>> csv;
        for (const QString& sheet : sheets) {
            csv.push_back(TestSupport::ParseCsv(
                TestSupport::ReadFile(out + stem + u'-' + sheet + QStringLiteral(".csv"))));
            ASSERT_FALSE(csv.back().empty()) << sheet.toStdString();
            for (const QStringList& row : csv.back()) {
                for (const QString& cell : row) {
                    EXPECT_FALSE(cell.contains(QStringLiteral("公式错误")) ||
                                 cell.contains(QStringLiteral("函数计算出错")) ||
                                 cell.trimmed().startsWith(u'?'))
                        << sheet.toStdString() << ": " << cell.toStdString();
                }
            }
        }
        // Balance sheet: the row of 资产总计 and the row of the right side's 总计.
        const auto& bs = csv[0];
        int assets = 0;
        int equity = 0;
        for (int r = 1; r <= static_cast<int>(bs.size()); ++r) {
            if (TestSupport::CsvAt(bs, r, 1).trimmed().endsWith(QStringLiteral("资产总计"))) {
                assets = r;
            }
            if (TestSupport::CsvAt(bs, r, 5).trimmed().endsWith(QStringLiteral("总计"))) {
                equity = r;
            }
        }
        ASSERT_TRUE(assets > 0 && equity > 0) << "no totals on " << sheets[0].toStdString();
        for (int c : {3, 4}) {
            bool ok1 = false;
            bool ok2 = false;
            const double a = Amount(TestSupport::CsvAt(bs, assets, c), &ok1);
            const double e = Amount(TestSupport::CsvAt(bs, equity, c + 4), &ok2);
            ASSERT_TRUE(ok1 && ok2);
            QString shown;
            for (const QStringList& row : bs) {
                shown += row.join(u'|') + u'\n';
            }
            EXPECT_NEAR(a, e, 0.001) << "column " << c << "\n" << shown.toStdString();
            EXPECT_NE(a, 0);
        }
        // The columns of the month and of the year, by their captions.
        const auto columns = [](const std::vector<QStringList>& rows, int* monthCol, int* yearCol) {
            for (int c = 3; c <= 4; ++c) {
                const QString head = TestSupport::CsvAt(rows, 4, c);
                if (head.contains(QStringLiteral("累计"))) {
                    *yearCol = c;
                } else {
                    *monthCol = c;
                }
            }
        };
        // Income statement: the result line against the carry-overs into the targets.
        const auto& is = csv[1];
        int monthCol = 0;
        int yearCol = 0;
        columns(is, &monthCol, &yearCol);
        ASSERT_TRUE(monthCol > 0 && yearCol > 0);
        const auto result = ResultLines().find(zdbh);
        ASSERT_NE(result, ResultLines().end()) << "no result line known for system " << zdbh;
        int resultRow = 0;
        for (int r = 1; r <= static_cast<int>(is.size()); ++r) {
            if (TestSupport::CsvAt(is, r, 1).trimmed().startsWith(result->second)) {
                resultRow = r;
            }
        }
        ASSERT_GT(resultRow, 0) << result->second.toStdString();
        const double carriedMonth = -sum(
            QStringLiteral("p.year = ? AND p.month = ? AND p.IsAuto <> 0 AND (") + inTargets + u')',
            {kYear, month});
        const double carriedYear =
            -sum(QStringLiteral("p.year = ? AND p.month <= ? AND p.IsAuto <> 0 AND (") + inTargets +
                     u')',
                 {kYear, month});
        EXPECT_NEAR(Amount(TestSupport::CsvAt(is, resultRow, monthCol)), carriedMonth, 0.001);
        EXPECT_NEAR(Amount(TestSupport::CsvAt(is, resultRow, yearCol)), carriedYear, 0.001);
        EXPECT_NE(carriedYear, 0);
        // Cash-flow statement: 净增加额 against the monetary accounts.
        if (csv.size() > 2 && sheets[2].contains(QStringLiteral("现金流量"))) {
            const auto& cf = csv[2];
            int mCol = 0;
            int yCol = 0;
            columns(cf, &mCol, &yCol);
            int netRow = 0;
            int lines = 0;
            for (int r = 1; r <= static_cast<int>(cf.size()); ++r) {
                if (!TestSupport::CsvAt(cf, r, 2).isEmpty()) {
                    ++lines;
                }
                if (TestSupport::CsvAt(cf, r, 1).contains(QStringLiteral("净增加额"))) {
                    netRow = r;
                }
            }
            ASSERT_GT(netRow, 0);
            const double tolerance = 0.01 * lines + 0.001;
            EXPECT_NEAR(
                Amount(TestSupport::CsvAt(cf, netRow, mCol)),
                sum(QStringLiteral("p.year = ? AND p.month = ? AND ") + cash, {kYear, month}),
                tolerance);
            EXPECT_NEAR(
                Amount(TestSupport::CsvAt(cf, netRow, yCol)),
                sum(QStringLiteral("p.year = ? AND p.month <= ? AND ") + cash, {kYear, month}),
                tolerance);
        }
    }
}

TEST_P(ReportTemplatesEndToEndTest, StatementsAddUpOnRealBooks) {
    const int zdbh = GetParam();
    const QString soffice = TestSupport::FindSoffice();
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "soffice is not installed";
    }
    // The system's template as the build ships it (zdGL0's bbXls).
    QString bbXls;
    {
        TestSupport::ScratchDir probe;
        DbQuery q;
        ASSERT_TRUE(q.Open(TestSupport::ShippedDatabase(QStringLiteral("cwFrm.mdb")),
                           QStringLiteral("SELECT bbXls FROM zdGL0 WHERE zdbh = ?"), {zdbh}));
        bbXls = q.AsString(QStringLiteral("bbXls")).trimmed();
    }
    DbDetail::DropIdle();
    ASSERT_TRUE(QFileInfo::exists(TestSupport::BinaryDir() + QStringLiteral("/shipped/") + bbXls))
        << bbXls.toStdString() << " is not built";
    TestSupport::ScratchDir dir;
    CheckSystem(zdbh, soffice, dir);
    DbDetail::DropIdle();
    ResetProcessState();
}

INSTANTIATE_TEST_SUITE_P(Systems, ReportTemplatesEndToEndTest,
                         ::testing::Values(51, 52, 1, 2, 24, 25, 6, 7, 31, 28, 9, 10, 14, 12, 16,
                                           18, 19, 27, 20, 22, 3, 4, 5, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "zd" + std::to_string(info.param);
                         });

}  // namespace
