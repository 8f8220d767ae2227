#pragma once
// The shared test set with the rows the item formula tests add: items "A" and "A1", an item whose
// name holds a blank, an item 0, an item used only in 2023, and lines of March 2024 that give a
// unit price of 100.00 over 3 tons, balances of -5 and 5 and a line of an account without an
// attribute.

#include "reports/series/SeriesFormulas.h"
#include "reports/tests/FormulaBooksFixture.h"

class ItemFormulaFixture : public FormulaBooksFixture {
protected:
    void SetUp() override {
        FormulaBooksFixture::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO fzkmGL (ID, bh, mc, py, dwmc, bz) VALUES (0, 1, '无名', 'wm', NULL, "
            "NULL), "
            "(20, 1, 'A', 'a', NULL, NULL), (21, 1, 'A1', 'a1', NULL, NULL), "
            "(22, 1, '西北 公司', 'xbgs', NULL, '西北区'), (23, 1, '旧客户', 'jkh', NULL, NULL)"));
        ItemLine(2023, 9, 2, "1122", 1, 23, 0, 1, 0, 0);
        ItemLine(2024, 3, 2, "1403001", 4, 5, 3, 100, 0, 0);
        ItemLine(2024, 3, 3, "1122", 1, 2, 0, 0, 0, 5);
        ItemLine(2024, 3, 3, "1122", 1, 11, 0, 5, 0, 0);
        ItemLine(2024, 3, 4, "1122", 1, 20, 0, 10, 0, 0);
        ItemLine(2024, 3, 4, "1122", 1, 21, 0, 20, 0, 0);
        ItemLine(2024, 3, 4, "1122", 1, 22, 0, 30, 0, 0);
        ItemLine(2024, 3, 5, "1122", 0, 1, 0, 7, 0, 0);  // a line without the attribute
        ItemLine(2024, 11, 1, "1403001", 4, 5, 0, 0, 1, 4000);
    }

    // A voucher line with an item, quantities and amounts.
    static void ItemLine(int year, int month, int pzh, const QString& kjdm, int kjsx, int fzdm1,
                         double jfSL, double jfJE, double dfSL, double dfJE) {
        Exec(QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, "
                            "fzdm1, jfSL, jfJE, dfSL, dfJE) VALUES (?, ?, 1, ?, 1, '测试', ?, ?, "
                            "?, ?, ?, ?, ?)"),
             {year, month, pzh, kjdm, kjsx, fzdm1, jfSL, jfJE, dfSL, dfJE});
    }

    static SeriesResult Fz(ReportFormulaRun& run, const QString& formula) {
        return CalcFzSeriesFormula(formula, 3001, run.Context(), run, run);
    }
    static SeriesResult Fz2(ReportFormulaRun& run, const QString& formula) {
        return CalcFz2SeriesFormula(formula, 3001, run.Context(), run, run);
    }
};
