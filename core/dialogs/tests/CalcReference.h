#pragma once
// The quadratic evaluator that the line calculator used before, as a reference for tests only.

#include "core/dialogs/CalcCore.h"

namespace calcref {
CalcLineResult RefCalcLineValue(const QString& line);
CalcRead RefCalcReadValue(const QString& text);
bool RefCalcIsNumber(const QString& text);
QString RefCheckCalcLine(const QString& text);
CalcSheet RefCalcRecalculate(const QStringList& inputs);
CalcSend RefCalcSendValue(const QString& finalText, int mode);
QString RefNormalizeCalcLine(const QString& text);
CalcStep RefCalcLineBrackets(const QString& text);
CalcStep RefCalcLineMulDiv(const QString& text);
CalcStep RefCalcLineAddSub(const QString& text);
}  // namespace calcref
