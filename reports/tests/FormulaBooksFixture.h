#pragma once
// The shared test account set (tests/support/fixture/account_set.sql) as the formula tests read
// it: a copy in a scratch data folder, the run's context for a report period, and the answers of
// a run as numbers and texts.

#include <limits>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/base/MyPubStatus.h"
#include "core/db/MyDBUtils.h"
#include "reports/FormulaEvaluator.h"
#include "reports/ReportFormulaRun.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFolders.h"

class FormulaBooksFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error))
            << error.toStdString();
    }

    // The context of a report of `year`/`month` with the range `month1`..`month2`, for the set
    // as its ztGL row describes it (started April 2023), monetary accounts as its chart flags.
    static ReportFormulaContext Context(int year, int month, int month1 = 1, int month2 = 0) {
        ReportFormulaContext c;
        c.FormulaDbFile = kDb;
        c.FormulaDwmc = QStringLiteral("华夏机械有限公司");
        c.FormulaDwzg = QStringLiteral("赵六");
        c.FormulaDwkj = QStringLiteral("钱七");
        c.FormulaYear = year;
        c.FormulaMonth = month;
        c.FormulaMonth1 = month1;
        c.FormulaMonth2 = month2 == 0 ? month : month2;
        c.FormulaBeginYear = 2023;
        c.FormulaBeginMonth = 4;
        c.FormulaHbCodes = {QStringLiteral("1001"), QStringLiteral("1002"),
                            QStringLiteral("1002001"), QStringLiteral("1002002"),
                            QStringLiteral("1002002001")};
        return c;
    }

    // Runs statements on the set (rows a case adds).
    static void Exec(const QString& sql, const QVariantList& params = {}) {
        QString error;
        ASSERT_TRUE(ExecSql(kDb, sql, params, &error)) << error.toStdString();
    }

    // A voucher line of `year`/`month`, voucher `pzh`, on `kjdm`.
    static void Line(int year, int month, int pzh, const QString& kjdm, double debit,
                     double credit) {
        Exec(QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, "
                            "dfJE) VALUES (?, ?, 1, ?, 1, '测试', ?, ?, ?)"),
             {year, month, pzh, kjdm, debit, credit});
    }

    // The value of a formula in the run (its failure text when it fails).
    static QString Eval(ReportFormulaRun& run, const QString& formula) {
        const FormulaResult r = CalcFormula(formula, run.Context(), run);
        return r.ok ? r.value : r.errText;
    }

    // The number a family function answered, NaN for a failure or a text.
    static double Number(const FunctionValue& v) {
        return v.kind == FunctionValue::Kind::Number ? v.number
                                                     : std::numeric_limits<double>::quiet_NaN();
    }

    static inline const QString kDb = QStringLiteral("cw1.mdb");
    TestSupport::ScratchDir dir_;
};
