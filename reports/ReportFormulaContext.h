#pragma once
// The report formula context: the account set and the period that one formula run evaluates its
// formulas against.  A run (the automatic vouchers and the month report of period end, a quick
// report) owns one value of it, fills it before its first formula and hands it to the function
// families with every call; nothing of it is global.
//
// Every field keeps its value for the whole run except the two flow modes, which the dispatcher
// (FormulaDispatcher.h) writes just before each cash-flow and account-flow call.
//
// Pinyin glosses: dw unit (the company), mc name, zg head, kj accountant (dwkj) or accounting,
// hb monetary (cash and bank accounts), km account.

#include <QString>
#include <QStringList>

struct ReportFormulaContext {
    QString FormulaDbFile;      // database file of the account set (dbname of its ztGL row)
    QString FormulaDwmc;        // company name (ztGL.dwmc)
    QString FormulaDwzg;        // unit head (ztGL.dwzg)
    QString FormulaDwkj;        // chief accountant (ztGL.dwkj)
    int FormulaYear = 0;        // report year
    int FormulaMonth = 0;       // report month, 1 to 12
    int FormulaMonth1 = 0;      // first month of the 起止月 range
    int FormulaMonth2 = 0;      // last month of the 起止月 range
    int FormulaBeginYear = 0;   // start year of the set (ztGL.beginYear)
    int FormulaBeginMonth = 0;  // start month of the set (ztGL.beginMonth)
    // Codes of the monetary accounts: the kjkmGL rows whose hb is set, in list order.
    QStringList FormulaHbCodes;
    // Period mode of the next cash-flow call: 11 to 14, 16, 21 to 25.
    int CashFlowMode = 0;
    // Period mode of the next account-flow call: 11 to 14, 21 to 25.
    int KmFlowMode = 0;
};
