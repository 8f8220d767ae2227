/*
 * Turns fuzz bytes into formulas and checks the evaluator against a second, reference
 * implementation. FormulaFromBytes builds the text, either by a small grammar or by stringing
 * pieces together, and the same bytes give the same formula. CheckFormulaRules runs the text
 * through both implementations, first as a whole and then step by step, and returns an empty text
 * when they agree or a description of the first difference. Both sides get their function answers
 * from FuzzAnswer, which must depend on the call alone, or differences would appear that the
 * evaluator did not cause.
 */
#include "reports/tests/FormulaFuzzInput.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <QHash>

#include "reports/FormulaEvaluator.h"
#include "reports/tests/FormulaReference.h"
#include "reports/tests/RecordingFunctions.h"

namespace {

// The list is built on first use and then shared. Pieces listed twice, such as digits and
// brackets, are drawn more often. One byte picks a piece, and bytes from 0xF0 mostly go to raw
// characters instead, so keep the list below 240 entries or the last ones are hardly reached.
// Adding or moving a piece changes the formula that given bytes spell.
const std::vector<QString>& Pieces() {
    static const std::vector<QString> pieces = [] {
        std::vector<QString> p;
        for (const char* s :
             {"0",    "1",     "2",    "3",     "5",     "7",     "9",      "0",
              "1",    "2",     ".",    "E",     "e",     "E-",    "E+",     "+",
              "-",    "*",     "/",    "(",     ")",     "(",     ")",      ",",
              "\"",   "'",     "1E-5", "2.5E3", "1E308", "1E999", "1e-400", "99999999999999999999",
              "0.1",  "x",     "A",    "_",     " ",     "\t",    "\n",     "\r",
              "\x01", "\x7f",  "()",   "--",    "+-",    "**",    "//",     ")*",
              "*(",   "1)+(2", ",,",   "'1001'"}) {
            p.push_back(QString::fromUtf8(s));
        }
        for (const char* s : {"（", "）", "［", "]",      "[",      "{",  "}",  "＋", "－", "×",
                              "，", "“",  "”",  "‘",      "’",      "０", "５", "９", "　", "年",
                              "月", "科", "名", "\u2028", "\u0085", "÷",  "／", "＊"}) {
            p.push_back(QString::fromUtf8(s));
        }
        // Most names end with an open bracket, so whatever pieces follow become their arguments,
        // closed or not. Several names are the end of others, as 流入( is of 本年本月流入(, and some
        // differ only in the case of their letters.
        for (const char* s : {"CW(",
                              "cw(",
                              "Cw(",
                              "TAVRIX(",
                              "KM(",
                              "KJKM(",
                              "YM(",
                              "YEAR(",
                              "年(",
                              "年()",
                              "月()",
                              "日",
                              "单位名称",
                              "单位",
                              "会计",
                              "单位会计",
                              "DWMC2",
                              "JF1(",
                              "DF2(",
                              "YE1(",
                              "YE2(",
                              "指定月余额(",
                              "辅助金额(",
                              "辅助单价(",
                              "会计科目金额序列(",
                              "辅助科目名称横向序列(",
                              "辅助科目金额序列2(",
                              "本年本月现金流入(",
                              "流入(",
                              "本年本月流入(",
                              "现金流出(",
                              "IN(",
                              "OUT(",
                              "CASHIN(",
                              "cashout_last_y(",
                              "科目流动(",
                              "上年起止月科目流动(",
                              "本年本季度科目流动(",
                              "FLOW_THIS_YM(",
                              "FOO(",
                              "1001",
                              "1002",
                              ",6)",
                              ",3,",
                              "E5(",
                              "e1("}) {
            p.push_back(QString::fromUtf8(s));
        }
        return p;
    }();
    return pieces;
}

// Mostly arithmetic: numbers, operators, brackets and a name now and then.
const std::vector<QString>& ArithmeticPieces() {
    // Plus, minus, brackets and small digits are repeated to raise their share. Loose parts such
    // as "." and "E-" can join with digits to form numbers, or stay broken.
    static const std::vector<QString> pieces = [] {
        std::vector<QString> p;
        for (const char* s :
             {"0", "1", "2", "3", "5", "9", "0", "1", "2",    ".",    "E",     "E-",  "+", "-", "+",
              "-", "*", "/", "(", ")", "(", ")", "x", "1E-5", "1E16", "CW(1)", "0.5", " ", ","}) {
            p.push_back(QString::fromUtf8(s));
        }
        return p;
    }();
    return pieces;
}

// Reads the fuzz bytes as a stream of choices; 0 once they run out.
struct Choices {
    // Borrowed from the caller and not copied, so the bytes must outlive this object.
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    // One byte serves one choice, so count must lie between 1 and 256; a larger one would leave
    // choices that cannot be reached. Small remainders come up slightly more often when count does
    // not divide 256.
    int Next(int count) { return at < size ? data[at++] % count : 0; }
    bool More() const { return at < size; }
};

void Number(Choices& c, QString& out) {
    static const char* const numbers[] = {
        "0", "1", "2", "5", "10", "0.5", "1.25", "100", "3", "7", "0.1", "0.2", "999999999999999"};
    // The 13 is the length of the table above and has to change with it.
    out += QLatin1String(numbers[c.Next(13)]);
    // Five of the eight remainders leave the number plain. Without bytes both choices are 0, so
    // the number written is 0E-5.
    switch (c.Next(8)) {
        case 0:
            out += QLatin1String("E-5");
            break;
        case 1:
            out += QLatin1String("E16");
            break;
        case 2:
            out += QLatin1String("e+2");
            break;
        default:
            break;
    }
}

// Declared ahead because Term and Expression call each other: a bracket in a term holds a whole
// expression.
void Expression(Choices& c, QString& out, int depth);

void Term(Choices& c, QString& out, int depth) {
    static const char* const calls[] = {
        "CW(1001,6)", "km(1002)", "年()", "YE1(1001,3)", "科目流动(1,2)", "上年起止月科目流动(1,2)",
        "x"};
    // From depth 6 on a term is a plain number and no byte is read for the choice. This bounds the
    // recursion, since brackets and signs each go one level deeper.
    switch (depth < 6 ? c.Next(10) : 0) {
        case 0:
        case 1:
        case 2:
        case 3:
            Number(c, out);
            break;
        case 4:
        case 5:
            out += QLatin1Char('(');
            Expression(c, out, depth + 1);
            out += QLatin1Char(')');
            break;
        case 6:
            // A sign in front of a further term gives runs such as 5--3 or 2*-+1, which
            // normalizing has to fold.
            out += QLatin1Char('-');
            Term(c, out, depth + 1);
            break;
        case 7:
            // Decoded as UTF-8 because some of these names are Chinese; the Latin-1 form used for
            // the numbers would garble them.
            out += QString::fromUtf8(calls[c.Next(7)]);
            break;
        case 8:
            // A piece drawn from the full alphabet may be a lone bracket or half a call, so even a
            // formula made by the grammar can be malformed.
            out += Pieces()[static_cast<std::size_t>(c.Next(256)) % Pieces().size()];
            break;
        default:
            out += QLatin1Char('+');
            Term(c, out, depth + 1);
            break;
    }
}

// Writes one term and then further operators and terms, until a choice gives 0 or the bytes run
// out. Behind a leading 0 that selects the grammar, the bytes 0,1,3 write the number 1, then 1,2
// go on with a *, and 0,2,3 write 2: together 1*2.
void Expression(Choices& c, QString& out, int depth) {
    Term(c, out, depth);
    while (c.More() && c.Next(3) != 0) {
        static const char ops[] = "+-*/+-";
        // Plus and minus stand twice in the table, so they are drawn twice as often as * and /.
        out += QLatin1Char(ops[c.Next(6)]);
        Term(c, out, depth);
    }
}

// Answers that depend on the call alone, so the evaluator and the reference hear the same:
// numbers of every shape (tiny, huge, NaN, infinite), texts holding digits, operators,
// brackets and line breaks, failures and exceptions.
FunctionValue FuzzAnswer(const RecordedCall& call, const ReportFormulaContext&) {
    // The fixed seed gives equal calls equal hashes on both sides. A seed that changed between the
    // two runs would let the evaluator and the reference hear different answers.
    const size_t h = qHash(Describe(call), 7);
    switch (h % 20) {
        case 0:
            return FunctionValue::Number(1);
        case 1:
            return FunctionValue::Number(-2.5);
        case 2:
            return FunctionValue::Number(1e-7);
        case 3:
            return FunctionValue::Number(1.5e17);
        case 4:
            return FunctionValue::Number(1e300);
        case 5:
            return FunctionValue::Number(0);
        case 6:
            return FunctionValue::Number(std::numeric_limits<double>::quiet_NaN());
        case 7:
            return FunctionValue::Number(std::numeric_limits<double>::infinity());
        case 8:
            return FunctionValue::Text(QStringLiteral("2024年"));
        case 9:
            return FunctionValue::Text(QStringLiteral("x"));
        case 10:
            return FunctionValue::Text(QStringLiteral("(1+2)"));
        case 11:
            return FunctionValue::Text(QStringLiteral("1\n2\r"));
        case 12:
            return FunctionValue::Text(QStringLiteral(" 3 "));
        case 13:
            return FunctionValue::Text(QStringLiteral("1E-5"));
        case 14:
            return FunctionValue::Text(QString());
        case 15:
            return FunctionValue::Text(QStringLiteral("-"));
        case 16:
            return FunctionValue::Text(QStringLiteral("A)*"));
        case 17:
            return FunctionValue::Failure();
        case 18:
            // Nothing in CheckFormulaRules catches this, so an exception that passed through
            // either implementation would leave the check instead of being reported as a
            // difference.
            throw std::runtime_error("family failed");
        default:
            return FunctionValue::Number(-0.125);
    }
}

QString Show(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate() ||
            c.category() == QChar::Other_Control) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// Returns an empty text when both steps agree. If both failed, their texts are not compared.
QString CompareSteps(const char* what, const QString& input, const FormulaStep& got,
                     const FormulaStep& want) {
    if (got.ok != want.ok || (got.ok && got.text != want.text)) {
        // All values go into one arg call, which fills the places in a single pass. With chained
        // calls, a %1 inside the fuzzed text would itself be taken for a place to fill.
        return QStringLiteral("%1(\"%2\"): %3 \"%4\", reference %5 \"%6\"")
            .arg(QLatin1String(what), Show(input), got.ok ? "ok" : "failed", Show(got.text),
                 want.ok ? "ok" : "failed", Show(want.text));
    }
    return {};
}

// Writes spans as text, so that two lists can be compared and shown in the same form: the call
// CW(1001,6) at the start of a formula gives [0,10].
QString Spans(const std::vector<FormulaCallSpan>& spans) {
    QString out;
    for (const FormulaCallSpan& s : spans) {
        out += QStringLiteral("[%1,%2]").arg(s.start).arg(s.length);
    }
    return out;
}

// Searches the whole value and not just its start, because a number can stand amid text that was
// left over from the formula.
bool HoldsNonFinite(const QString& value) {
    return value.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
           value.contains(QLatin1String("inf"), Qt::CaseInsensitive);
}

}  // namespace

QString FormulaFromBytes(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        // Without this the first byte would be read from an empty input.
        return {};
    }
    // The first byte chooses: arithmetic made by a grammar, or pieces of one of the alphabets.
    QString formula;
    if (data[0] % 3 == 0) {
        Choices choices{data + 1, size - 1};
        // One expression may end before the bytes do, so more are added until all are used. The
        // loop ends because a term at depth 0 reads at least one byte.
        while (choices.More()) {
            if (!formula.isEmpty()) {
                // The joining operator also costs a byte; if that was the last one, the next
                // expression is built from zeros and adds 0E-5.
                formula += QLatin1Char(choices.Next(2) ? '+' : '*');
            }
            Expression(choices, formula, 0);
        }
        return formula;
    }
    const std::vector<QString>& pieces = data[0] % 3 == 1 ? Pieces() : ArithmeticPieces();
    for (std::size_t i = 1; i < size; ++i) {
        // Such a byte takes the next two as one UTF-16 unit, high byte first: F0 D8 00 gives the
        // lone surrogate U+D800. This reaches characters that no piece contains. Too near the end,
        // the byte picks a piece like any other.
        if (data[i] >= 0xF0 && i + 2 < size) {
            char16_t unit = static_cast<char16_t>((data[i + 1] << 8) | data[i + 2]);
            if (unit == 0xFDD0 || unit == 0xFDD1) {
                unit = 0xFDD2;  // the reference's marks
            }
            formula += QChar(unit);
            // Skips the two bytes of the unit; the loop itself steps over the leading one.
            i += 2;
        } else {
            formula += pieces[data[i] % pieces.size()];
        }
    }
    return formula;
}

QString CheckFormulaRules(const QString& formula) {
    using namespace formularef;
    ReportFormulaContext context;
    context.FormulaYear = 2024;
    context.FormulaMonth = 6;
    RecordingFunctions functions;
    functions.answer = FuzzAnswer;
    // Each side has its own context and its own recorder, so nothing that one run changes or
    // records can reach the other.
    ReportFormulaContext refContext = context;
    RecordingFunctions refFunctions;
    refFunctions.answer = FuzzAnswer;

    const FormulaResult got = CalcFormula(formula, context, functions);
    const FormulaResult want = RefCalcFormula(formula, refContext, refFunctions);
    // Messages must match in every case, values only on success, since a failed formula has no
    // value to compare.
    if (got.ok != want.ok || got.errText != want.errText || (got.ok && got.value != want.value)) {
        return QStringLiteral("CalcFormula(\"%1\"): %2 \"%3\" \"%4\", reference %5 \"%6\" \"%7\"")
            .arg(Show(formula), got.ok ? "ok" : "failed", Show(got.value), Show(got.errText),
                 want.ok ? "ok" : "failed", Show(want.value), Show(want.errText));
    }
    // From here to the check for numbers, the result is tested without the reference, which also
    // finds mistakes that both implementations share.
    if (got.ok != got.errText.isEmpty()) {
        return QStringLiteral("CalcFormula(\"%1\"): success and message disagree")
            .arg(Show(formula));
    }
    static const QStringList kMessages = {kFormulaErrBrackets, kFormulaErrPairs,
                                          kFormulaErrArithmetic, kFormulaErrFunctions};
    // The message about a bracket ends with the bracket and the character behind it, so it cannot
    // be looked up in the list and is recognised by its beginning.
    if (!got.ok && !kMessages.contains(got.errText) &&
        !got.errText.startsWith(kFormulaErrAfterBracket + QLatin1Char(')'))) {
        return QStringLiteral("CalcFormula(\"%1\"): unknown message \"%2\"")
            .arg(Show(formula), Show(got.errText));
    }
    // FuzzAnswer does return NaN and infinity, and products can overflow; both must end as an
    // error and never as text in a value.
    if (got.ok && HoldsNonFinite(got.value)) {
        return QStringLiteral("CalcFormula(\"%1\"): \"%2\" is no number")
            .arg(Show(formula), Show(got.value));
    }

    const QString normalized = NormalizeFormula(formula);
    if (normalized != RefNormalizeFormula(formula)) {
        return QStringLiteral("NormalizeFormula(\"%1\"): \"%2\", reference \"%3\"")
            .arg(Show(formula), Show(normalized), Show(RefNormalizeFormula(formula)));
    }
    // The steps are public functions of their own, so they are compared on the raw text, with its
    // blanks and full-width signs, as well as on the normalized one.
    for (const QString& text : {formula, normalized}) {
        if (CheckFormula(text) != RefCheckFormula(text)) {
            return QStringLiteral("CheckFormula(\"%1\"): \"%2\", reference \"%3\"")
                .arg(Show(text), Show(CheckFormula(text)), Show(RefCheckFormula(text)));
        }
        const std::vector<FormulaCallSpan> spans = FindFormulaCalls(text);
        const std::vector<FormulaCallSpan> refSpans = RefFindFormulaCalls(text);
        if (Spans(spans) != Spans(refSpans)) {
            return QStringLiteral("FindFormulaCalls(\"%1\"): %2, reference %3")
                .arg(Show(text), Spans(spans), Spans(refSpans));
        }
        QString fault = CompareSteps("CalcMulDiv", text, CalcMulDiv(text), RefCalcMulDiv(text));
        // A later step is compared only if the earlier ones agreed, so the report names the
        // simplest step that differs: products, then sums, then the arithmetic as a whole.
        if (fault.isEmpty()) {
            fault = CompareSteps("CalcAddSub", text, CalcAddSub(text), RefCalcAddSub(text));
        }
        if (fault.isEmpty()) {
            fault =
                CompareSteps("CalcArithmetic", text, CalcArithmetic(text), RefCalcArithmetic(text));
        }
        if (!fault.isEmpty()) {
            return fault;
        }
    }
    return {};
}
