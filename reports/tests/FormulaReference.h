#pragma once
// The evaluator written the slow, literal way, for tests only: every step rewrites the whole
// text and scans it again from its start, operands are found by trying every candidate, and kept
// brackets are marked with two private characters.  The fuzz tests hold the evaluator to it.

#include <vector>

#include <QString>

#include "reports/FormulaEvaluator.h"

namespace formularef {

QString RefNormalizeFormula(const QString& formula);
QString RefCheckFormula(const QString& text);
FormulaStep RefCalcMulDiv(const QString& text);
FormulaStep RefCalcAddSub(const QString& text);
FormulaStep RefCalcArithmetic(const QString& text);
std::vector<FormulaCallSpan> RefFindFormulaCalls(const QString& text);
FormulaStep RefCalcFunctionsInText(const QString& text, ReportFormulaContext& context,
                                   FormulaFunctions& functions);
FormulaResult RefCalcFormula(const QString& formula, ReportFormulaContext& context,
                             FormulaFunctions& functions);

}  // namespace formularef
