// The formula run as period end and the quick report use it: on the caller's connection it sees
// what the caller wrote once it is reopened; two runs live side by side; a database that is
// missing or locked, a run freed or never opened, and arguments far out of range give values or
// failed calls, never a crash.

#include <QFile>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "reports/tests/FormulaBooksFixture.h"

namespace {

class ReportFormulaRunTest : public FormulaBooksFixture {
protected:
    static void ExpectUnreadableBooks(ReportFormulaRun& run);
};

TEST_F(ReportFormulaRunTest, SeesWhatTheCallerWroteOnceReopened) {
    DbConnection conn;
    ASSERT_TRUE(conn.Open(SysDataDir + kDb));
    {
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        ReportFormulaRun run;
        ASSERT_TRUE(run.Open(Context(2024, 1), conn));
        EXPECT_EQ(Eval(run, "CW(1001,2)"), "2000");
        EXPECT_EQ(Eval(run, "CASHIN_THIS_YM(1002)"), "2000");
        ASSERT_TRUE(
            conn.Exec(QStringLiteral("INSERT INTO pzGL (year, month, pzh, kjdm, jfJE, "
                                     "dfJE) VALUES (2024, 1, 2, '1001', 500, 0), "
                                     "(2024, 1, 2, '6001', 0, 500)")));
        // The run holds the books as it read them ...
        EXPECT_EQ(Eval(run, "CW(1001,2)"), "2000");
        EXPECT_EQ(Eval(run, "FLOW_THIS_YM(6001,1001)"), "0");
        // ... and reads what the caller wrote, within its transaction, once reopened.
        ASSERT_TRUE(run.Reopen());
        EXPECT_EQ(Eval(run, "CW(1001,2)"), "2500");
        EXPECT_EQ(Eval(run, "JF1(1001,1)"), "2500");
        EXPECT_EQ(Eval(run, "FLOW_THIS_YM(6001,1001)"), "500");
        EXPECT_EQ(Eval(run, "CASHIN_THIS_YM(6001)"), "500");
        EXPECT_EQ(Eval(run, "YE1(1001,1)"), "8800");  // 6300 + 2000 + 500
        tx.Rollback();
        ASSERT_TRUE(run.Reopen());
        EXPECT_EQ(Eval(run, "CW(1001,2)"), "2000");
        EXPECT_EQ(Eval(run, "FLOW_THIS_YM(6001,1001)"), "0");
    }
    // Another program's view: nothing was written.
    ReportFormulaRun other;
    ASSERT_TRUE(other.Open(Context(2024, 1)));
    EXPECT_EQ(Eval(other, "CW(1001,2)"), "2000");
}

TEST_F(ReportFormulaRunTest, TwoRunsSideBySide) {
    ReportFormulaRun december;
    ReportFormulaRun june;
    ASSERT_TRUE(december.Open(Context(2023, 12)));
    ASSERT_TRUE(june.Open(Context(2024, 6)));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Eval(december, "CW(1002,6)+年(1)"), "183123");  // 181100 + 2023
        EXPECT_EQ(Eval(june, "CW(1002,6)+年(1)"), "181124");      // 179100 + 2024
    }
}

// What each family answers when its books cannot be read: amounts 0, the flows and account
// names fail, the texts need no books.
void ReportFormulaRunTest::ExpectUnreadableBooks(ReportFormulaRun& run) {
    const struct {
        const char* formula;
        QString value;
    } cases[] = {
        {"CW(1002,6)", "0"},
        {"CW(1002,39)", "0"},
        {"CW(1002,12)", "0"},
        {"JF1(1002,1)", "0"},
        {"YE1(1002,1)", "0"},
        {"CASHIN_THIS_YM(6001)", kFormulaFunctionFailed},
        {"CASHOUT_LAST_Y(6001)", kFormulaFunctionFailed},
        {"FLOW_THIS_YM(6001,1001)", kFormulaFunctionFailed},
        {"KM(1002,3)", kFormulaFunctionFailed},
        {"CW(1002,18)", kFormulaFunctionFailed},
        {"YM(-1)", "2023年12月."},
        {"单位名称", "华夏机械有限公司"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Eval(run, QString::fromUtf8(c.formula)), c.value);
    }
}

TEST_F(ReportFormulaRunTest, MissingDatabase) {
    ReportFormulaContext context = Context(2024, 1);
    context.FormulaDbFile = QStringLiteral("cw9.mdb");
    ReportFormulaRun run;
    QString error;
    EXPECT_FALSE(run.Open(context, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(run.IsOpen());
    ExpectUnreadableBooks(run);
    EXPECT_FALSE(QFile::exists(SysDataDir + QStringLiteral("cw9.mdb")));
}

TEST_F(ReportFormulaRunTest, DatabaseLockedPastTheBusyTimeout) {
    DbConnection conn;
    ASSERT_TRUE(conn.OpenWaiting(SysDataDir + kDb, 100));
    DbConnection writer;
    ASSERT_TRUE(writer.Open(SysDataDir + kDb));
    ASSERT_TRUE(writer.Exec(QStringLiteral("BEGIN EXCLUSIVE")));
    ReportFormulaRun run;
    QString error;
    EXPECT_FALSE(run.Open(Context(2024, 1), conn, &error));
    EXPECT_FALSE(error.isEmpty());
    ExpectUnreadableBooks(run);
    ASSERT_TRUE(writer.Exec(QStringLiteral("ROLLBACK")));
    // Failed reads are not tried again, and once the database was found locked no other read is
    // tried (each would wait as long), until the run reopens.
    EXPECT_EQ(Eval(run, "CW(1002,6)"), "0");
    EXPECT_EQ(Eval(run, "CW(1001,7)"), "0");  // the 2023 opening, 5000, never tried before
    ASSERT_TRUE(run.Reopen(&error)) << error.toStdString();
    EXPECT_EQ(Eval(run, "CW(1002,6)"), "179100");
    EXPECT_EQ(Eval(run, "KM(1002,3)"), "银行存款");
    EXPECT_EQ(Eval(run, "CW(1001,7)"), "5000");
}

TEST_F(ReportFormulaRunTest, FreedOrNeverOpened) {
    ReportFormulaRun never;
    never.Context() = Context(2024, 1);
    ExpectUnreadableBooks(never);
    QString error;
    EXPECT_FALSE(never.Reopen(&error));
    EXPECT_FALSE(error.isEmpty());

    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 1)));
    EXPECT_EQ(Eval(run, "CW(1002,6)"), "179100");
    run.Free();
    EXPECT_FALSE(run.IsOpen());
    ExpectUnreadableBooks(run);
}

// Arguments far out of range and contexts out of range give values, never a crash.
TEST_F(ReportFormulaRunTest, ArgumentsFarOutOfRange) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    const struct {
        const char* formula;
        QString value;
    } cases[] = {
        {"CW(1002,2,1E9)", "0"},               // a shift that is no number: March
        {"CW(1002,6,2147483647)", "179100"},   // 12: December 2024
        {"CW(1002,6,-2147483648)", "199000"},  // -11: April 2023
        {"JF2(1002,2147483647)", "0"},
        {"JF2(1002,-2147483648)", "0"},
        {"YE2(1002,2147483647)", "0"},
        {"YE2(1002,-2147483648)", "0"},
        {"JF1(1002,99999999999)", "0"},
        {"YM(-2147483648,0)", "2023年4月."},
        {"CW(1002,abc)", kFormulaFunctionFailed},
        {"CW(1002,1E9)", kFormulaFunctionFailed},
        {"CW(abc,6)", "0"},
        {"KM(abc,3)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Eval(run, QString::fromUtf8(c.formula)), c.value);
    }
    for (const auto& [year, month] :
         std::vector<std::pair<int, int>>{{99999, 3}, {-5, 3}, {2024, 0}, {2024, 13}}) {
        SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(month));
        ReportFormulaRun odd;
        (void)odd.Open(Context(year, month));
        for (const char* f :
             {"CW(1002,6)+CW(1002,13)+CW(1002,41)+CW(1002,14)+CW(1002,2,-1)", "JF2(1002,-1)",
              "YE2(1002,-1)", "YE1(1002,0)", "CASHIN_THIS_YM(6001)", "本年本季度流入(6001)",
              "CASHIN_THIS_YM0()", "FLOW_THIS_YM(6001,1001)", "上年本季度科目流动(6001,1001)",
              "YMD()", "DAY()", "YQ()", "YM(-3)"}) {
            SCOPED_TRACE(f);
            // a value or a failed call
            EXPECT_TRUE(CalcFormula(QString::fromUtf8(f), odd.Context(), odd).ok);
        }
    }
}

// The year's lines are read through the covering index on (year, kjdm, ...), in its order: no
// sort, no read of the table.  Timing is the benchmark's business; this pins the plan.
TEST_F(ReportFormulaRunTest, LinesAreReadInTheOrderOfTheirIndex) {
    for (const QString& sql :
         {FormulaBooks::kLinesWithoutCodeSql, FormulaBooks::kLinesWithCodeSql}) {
        SCOPED_TRACE(sql.toStdString());
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, kDb, QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {2024}));
        QStringList plan;
        for (q->First(); !q->Eof(); q->Next()) {
            plan << q->AsString(QStringLiteral("detail"));
        }
        ASSERT_EQ(plan.size(), 1) << plan.join(u'\n').toStdString();
        EXPECT_TRUE(
            plan[0].startsWith(QStringLiteral("SEARCH pzGL USING COVERING INDEX "
                                              "pzGL_year_kjdm (year=?")))
            << plan[0].toStdString();
    }
}

}  // namespace
