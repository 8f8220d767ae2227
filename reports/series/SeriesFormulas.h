#pragma once
// The series formulas: one formula that yields a list of values, one per account of the chart
// (会计科目…序列, CalcKjSeriesFormula) or one per auxiliary item (辅助科目…序列,
// CalcFzSeriesFormula; 辅助科目…序列2, CalcFz2SeriesFormula).  The report writes the list into
// consecutive cells.
//
// Each evaluator normalises and checks the formula as CalcFormula does, evaluates the arithmetic
// and every ordinary call once (each call where it stands), rewrites the series calls into their
// positional form with the item marker as first argument, asks the run for the list to walk, and
// then, row by row, calls the series functions with the row's account code or item id in place of
// the marker and evaluates the row's arithmetic.  A failing series call makes its row
// "函数计算出错！", failing arithmetic "四则运算出现错误"; the walk goes on with the next row.
//
// The row's code or id is put into the call's arguments as read, never into the formula text: a
// code holding "," ")" or a quote stays one argument.
//
// Where the evaluators differ from a literal reading of their rules:
// - a formula of more than kSeriesMaxPieces calls fails with "函数计算出现错误";
// - in an account series, "科目代码=" acts as "过滤科目=" when the call has no "过滤科目=";
// - the filters are comparisons of the program (AccountPassesFilter, ReadItemList's bound
//   values), never SQL text built from the formula;
// - a failure ends with no values (Count 0) and an empty formula gives no values.

#include <vector>

#include <QString>
#include <QStringList>

#include "reports/FormulaFunctions.h"
#include "reports/ReportFormulaContext.h"
#include "reports/series/AccountSeriesFunctions.h"

// Messages of the series evaluators (beside those of CheckFormula and kFormulaErrFunctions).
inline const QString kSeriesErrRoom = QStringLiteral("（传入错误！）");
inline const QString kSeriesErrArithmetic = QStringLiteral("（四则运算出现错误）");
inline const QString kSeriesErrTooFewArgs = QStringLiteral("参数太少");
// The first argument of every series call until the walk puts the row's code or id there.
inline const QString kSeriesItemMarker = QStringLiteral("此处转为真实辅助ID");
// Before the upper-cased formula in the progress label.
inline const QString kSeriesProgressCaption = QStringLiteral("↑　正在提取：");

// At most this many calls in a series formula.
inline constexpr int kSeriesMaxPieces = 100;
// At most this many arguments of a series call are read.
inline constexpr int kSeriesMaxArguments = 16;
// The row limit of the auxiliary-item series: the default and the most.
inline constexpr int kSeriesMaxRows = 3000;
// The row limit of the first form before a call sets one.
inline constexpr int kSeriesFirstRowLimit = 2000;
// At most this many codes of 过滤科目 in the second form.
inline constexpr int kSeriesMaxFilterCodes = 15;

// The lists a series formula walks, answered by the run (ReportFormulaRun).
class SeriesLists {
public:
    virtual ~SeriesLists() = default;
    // Account series: sets the walk's filter; the codes of the accounts that pass it, in code
    // order.
    virtual std::vector<QString> SeriesAccounts(const AccountSeriesFilter& filter) = 0;
    // First item form: the item kind of the first leaf account with an attribute whose code
    // begins with `code`; 0 when there is none.
    virtual int SeriesItemKind(const QString& code) = 0;
    // Item series of `form` (1 or 2): reads the list the walk goes through (the items used in the
    // last `years` years under `codes`, of kind `kind` when above 0); their ids, in list order.
    virtual QStringList SeriesItems(int form, const QStringList& codes, int years, int kind) = 0;
};

// Where a walk shows its progress (the quick report's bar and label); optional.
class SeriesProgress {
public:
    virtual ~SeriesProgress() = default;
    // Shows the bar at 0 of `maximum` and the label with `caption`.
    virtual void Begin(int maximum, const QString& caption) = 0;
    virtual void Step() = 0;
};

struct SeriesResult {
    bool ok = true;
    QString errText;     // empty on success
    QStringList values;  // the values in list order; Count is their number
    int Count() const { return static_cast<int>(values.size()); }
};

// ---- the rewriting, for the tests ----

// The pieces of a formula (FindFormulaCalls) as texts.
QStringList SplitFormulaCalls(const QString& formula);
// Writes the marker as first argument: "此处转为真实辅助ID," after the first "(", then ",)" as ")".
QString InsertSeriesItemMarker(const QString& piece);

// An account series call in its positional form with the filter its named arguments make.
struct KjSeriesPiece {
    QString piece;
    AccountSeriesFilter filter;
    bool filtered = false;  // 过滤科目 other than "0" or 取数级别 other than "0"
};
KjSeriesPiece ApplyKjSeriesArgs(const QString& piece);

// A first-form item series call in its positional form.
struct FzSeriesPiece {
    bool tooFewArguments = false;
    QString piece;
    int rowLimit = 0;   // the limit after this call (`rowLimit` of the call before when not set)
    QStringList codes;  // the account codes of the item list
    bool textSeries = false;
    QString kindOrCode;  // the kind word (text series) or the account code (amount series)
};
FzSeriesPiece ApplyFzSeriesArgs(const QString& piece, int rowLimit);

// A second-form item series call in its positional form.
struct Fz2SeriesPiece {
    QString piece;
    int rowLimit = kSeriesMaxRows;
    QStringList codes;  // empty: every account
    int years = 2;
};
Fz2SeriesPiece ApplyFz2SeriesArgs(const QString& piece);

// The item kind of the first-form pieces: from the first that settles it.
int ResolveFzSeriesKind(const std::vector<FzSeriesPiece>& pieces, SeriesLists& lists);

// ---- the evaluators ----

// `room` is how many values the caller can take (both callers pass 3001); none fails.
SeriesResult CalcKjSeriesFormula(const QString& formula, int room, ReportFormulaContext& context,
                                 FormulaFunctions& functions, SeriesLists& lists,
                                 SeriesProgress* progress = nullptr);
SeriesResult CalcFzSeriesFormula(const QString& formula, int room, ReportFormulaContext& context,
                                 FormulaFunctions& functions, SeriesLists& lists,
                                 SeriesProgress* progress = nullptr);
SeriesResult CalcFz2SeriesFormula(const QString& formula, int room, ReportFormulaContext& context,
                                  FormulaFunctions& functions, SeriesLists& lists,
                                  SeriesProgress* progress = nullptr);
