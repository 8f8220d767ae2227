#pragma once
// The data check's tests: a scratch data folder whose cw.ini lies beside the program, with the
// shipped system databases and the shared test account set (tests/support/fixture) as set 1,
// made clean for the data check by check_clean.sql (so that a run over it writes no finding),
// a run of the data check over it with the clock injected, and commits refused at the test's
// word.

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SqliteCallback.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFolders.h"
#include "vouchers/check/PzJcCheckEnv.h"
#include "vouchers/check/PzJcContext.h"
#include "vouchers/check/PzJcRun.h"

namespace PzJcTest {

// While it lives, every connection of SQLite opened since refuses its next commit once told to
// (its commit hook turns the commit into a rollback, as a failed commit ends).
class CommitRefusal {
public:
    CommitRefusal() {
        DbDetail::DropIdle();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(DbDetail::Caught<HookCommits>));
    }
    ~CommitRefusal() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(DbDetail::Caught<HookCommits>));
        DbDetail::DropIdle();
        Refuse() = false;
    }
    CommitRefusal(const CommitRefusal&) = delete;
    CommitRefusal& operator=(const CommitRefusal&) = delete;
    void RefuseTheNextCommit() const { Refuse() = true; }

private:
    static std::atomic<bool>& Refuse() {
        static std::atomic<bool> refuse{false};
        return refuse;
    }
    static int RefuseCommit(void*) noexcept { return Refuse().exchange(false) ? 1 : 0; }
    static int HookCommits(sqlite3* db, char**, const sqlite3_api_routines*) noexcept {
        sqlite3_commit_hook(db, DbDetail::Caught<RefuseCommit>, nullptr);
        return SQLITE_OK;
    }
};

// The script that makes the shared set clean for the data check.
inline QString CleanScript() {
    return TestSupport::SourceDir() + QStringLiteral("/vouchers/check/tests/check_clean.sql");
}

// The shared set's ztGL row as the window hands it to the run.
inline PzJcSetRow FixtureSetRow(int id = 1) {
    const TestSupport::FixtureAccountSetInfo info;
    PzJcSetRow row;
    row.id = id;
    row.mc = info.name;
    row.dbName = QStringLiteral("cw%1.mdb").arg(id);
    row.kjgs = info.kjgs;
    row.dwmc = info.company;
    row.dwzg = QStringLiteral("赵六");
    row.dwkj = QStringLiteral("钱七");
    row.dwsh = QStringLiteral("李四");
    row.dwjz = QStringLiteral("王五");
    row.beginYear = info.beginYear;
    row.beginMonth = info.beginMonth;
    row.jzYear = info.jzYear;
    row.jzMonth = info.jzMonth;
    return row;
}

// What a run gave: its report and the steps of the bars.
struct RunOutput {
    PzJcRunResult result;
    QStringList lines;
    int setSteps = 0;  // steps of the set's bar since the last set started
    int setsDone = 0;
    std::vector<int> setStepsPerSet;
};

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(Db(), &error, {CleanScript()}))
            << qPrintable(error);
        // The set's report definition, which the data check only looks for.
        dir_->WriteFile(QStringLiteral("sysdata/报表定义_帐套1.xlsx"), QByteArray("PK"));
    }
    // Makes set 1 afresh from the shared fixture (for the next case of a table).
    void RemakeSet() {
        DbDetail::DropIdle();
        QFile::remove(Db());
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(Db(), &error, {CleanScript()}))
            << qPrintable(error);
        written.clear();
        steps = 0;
    }

    void TearDown() override {
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
        dir_.reset();
    }

    // The full name of set 1's database.
    QString Db() const { return SysDataDir + QStringLiteral("cw1.mdb"); }

    void Exec(const QString& sql, const QVariantList& params = {}) {
        QString error;
        ASSERT_TRUE(ExecSql(Db(), sql, params, &error)) << qPrintable(error);
    }

    // `copies` copies of voucher 2024.3 #1 numbered 3, 4, 5, ... (on its day): a gap at 2 before
    // them, which the gap closing, a voucher a block, closes in that many blocks.
    void CopiesOfMarchsFirst(int copies) {
        Exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
                "fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto) SELECT year, month, "
                "day, n.i, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfSL, jfDJ, jfJE, "
                "dfSL, dfDJ, dfJE, IsAuto FROM pzGL, n WHERE year = 2024 AND month = 3 AND pzh = 1")
                .arg(copies + 2));
    }

    // The values of a one-column select, each as text.
    QStringList Column(const QString& sql, const QVariantList& params = {}) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, Db(), sql, params)) {
            ADD_FAILURE() << qPrintable(q->ErrorText());
            return {};
        }
        QStringList values;
        for (q->First(); !q->Eof(); q->Next()) {
            values << q->Value(q->FieldName(0)).toString();
        }
        return values;
    }

    // Every row of the set's tables, each value quoted as SQL writes it (a text, a blob and a
    // number apart), table by table.
    QStringList Books() {
        QStringList rows;
        for (const QString& table :
             {QStringLiteral("pzGL"), QStringLiteral("pzYjGL"), QStringLiteral("yeGL"),
              QStringLiteral("kjkmGL"), QStringLiteral("fzkmGL")}) {
            QStringList quoted;
            for (const QString& column :
                 Column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
                quoted << QStringLiteral("quote(\"%1\")").arg(column);
            }
            rows << table;
            rows += Column(QStringLiteral("SELECT ") + quoted.join(QStringLiteral(" || '|' || ")) +
                           QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY 1"));
        }
        return rows;
    }

    void SetSwitch(const QString& key, const QString& value) {
        ASSERT_TRUE(IniWriteString(GetCwIniName(), QStringLiteral("RunParams"), key, value));
    }

    // A run over `sets` (set 1 when empty) for the period, with a clock that reads 10:00:00 at
    // the start and 59.9 seconds later at the end.
    RunOutput Run(PzJcRunRequest request) {
        if (request.sets.empty()) {
            request.sets.push_back(FixtureSetRow());
        }
        RunOutput out;
        PzJcRunHooks hooks;
        hooks.checks.write = [&out](const QStringList& lines) { out.lines += lines; };
        hooks.checks.step = [&out] { ++out.setSteps; };
        hooks.checks.beforeCommit = beforeCommit;
        hooks.checks.beforeWrite = beforeWrite;
        hooks.checks.yield = yield;
        hooks.checks.pieceTime = pieceTime;
        if (busy) {
            hooks.checks.busy = busy;
            hooks.checks.busyEvery = std::chrono::milliseconds(0);
        }
        hooks.setStarted = [&out] { out.setSteps = 0; };
        hooks.setDone = [&out] {
            ++out.setsDone;
            out.setStepsPerSet.push_back(out.setSteps);
        };
        const QDateTime start(QDate(2024, 3, 31), QTime(10, 0, 0));
        int calls = 0;
        hooks.now = [&calls, start] { return calls++ == 0 ? start : start.addMSecs(59900); };
        hooks.iniName = GetCwIniName();
        hooks.sysDataDir = SysDataDir;
        out.result = RunPzJc(request, hooks);
        return out;
    }

    // A run of set 1 over `year`, months m1 to m2.
    RunOutput RunYear(int year = 2024, int m1 = 1, int m2 = 3, bool basics = true,
                      bool gaps = false) {
        PzJcRunRequest request;
        request.yearText = QString::number(year);
        request.month1Text = QString::number(m1);
        request.month2Text = QString::number(m2);
        request.checkBasics = basics;
        request.closeGaps = gaps;
        return Run(request);
    }

    // The lines of set 1's section: after its head, up to the footer.
    static QStringList Findings(const RunOutput& out) {
        const qsizetype head = out.lines.indexOf(QStringLiteral("●账套之：测试账套"));
        if (head < 0) {
            return {};
        }
        QStringList lines = out.lines.mid(head + 2);
        while (!lines.isEmpty() && (lines.last().isEmpty() || lines.last().startsWith(u'-'))) {
            lines.removeLast();
        }
        return lines;
    }

    // An environment for calling one check of `row` directly.
    PzJcCheckEnv Env(const PzJcSetRow& row, PzJcPeriod period = {2024, 1, 3}) {
        PzJcHooks hooks;
        hooks.write = [this](const QStringList& lines) { written += lines; };
        hooks.step = [this] { ++steps; };
        hooks.beforeCommit = beforeCommit;
        hooks.beforeWrite = beforeWrite;
        hooks.yield = yield;
        hooks.pieceTime = pieceTime;
        return PzJcCheckEnv(LoadPzJcContext(row, period), hooks, GetCwIniName(), SysDataDir);
    }
    PzJcCheckEnv Env(PzJcPeriod period = {2024, 1, 3}) { return Env(FixtureSetRow(), period); }

    // Runs `check` on set 1 and returns the lines it wrote (flushed or not).
    template <typename Check>
    QStringList Lines(Check check, PzJcPeriod period = {2024, 1, 3}) {
        PzJcCheckEnv env = Env(period);
        QString error;
        EXPECT_TRUE(check(env, &error)) << qPrintable(error);
        env.Flush();
        return written;
    }

    QStringList written;
    int steps = 0;
    std::function<void(const QString&)> beforeCommit;
    // Before each write transaction of a check (another copy may write then), and at each of the
    // window's turns (no lock held).
    std::function<void(const QString&)> beforeWrite;
    std::function<void()> yield;
    std::chrono::milliseconds pieceTime{200};
    // The window's turn within a check's statements, at every look at the clock (none when
    // empty).
    std::function<void()> busy;
    MessageRecorder messages;

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

}  // namespace PzJcTest
