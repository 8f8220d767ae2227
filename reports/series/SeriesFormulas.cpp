/*
 * Evaluates formulas that give one value per account or per auxiliary item. The three evaluators
 * share one path in EvaluateSeries: the formula is prepared and cut into calls, each series call
 * is rewritten into positional arguments, ordinary calls are replaced by their values, and the
 * remaining template is computed once per id. They differ in two callbacks. The rewrite callback
 * records filters and row limits in local variables that the list callback reads afterwards, so
 * all rewriting has to finish before the list is requested.
 */
#include "reports/series/SeriesFormulas.h"

#include <algorithm>

#include <QHash>

#include "reports/FormulaArguments.h"
#include "reports/FormulaDispatcher.h"
#include "reports/FormulaEvaluator.h"
#include "reports/series/ItemFunctions.h"

namespace {

const QString kSeriesWord = QStringLiteral("序列");

// True when at least one of the words occurs anywhere in the text.
bool ContainsAny(const QString& text, std::initializer_list<const char16_t*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char16_t* w) { return text.contains(QStringView(w)); });
}

// The text before the first "(" (the whole piece without one).
QString PieceName(const QString& piece) {
    const qsizetype open = piece.indexOf(QLatin1Char('('));
    return open < 0 ? piece : piece.left(open);
}

// Inserts `text` right after the first "(" (nothing without one).
void InsertAfterOpen(QString& piece, const QString& text) {
    const qsizetype open = piece.indexOf(QLatin1Char('('));
    if (open >= 0) {
        piece.insert(open + 1, text);
    }
}

// Inserts "key=value," after the first "(" when the piece holds no "key=".
void DefaultKey(QString& piece, const QString& key, const QString& value) {
    // The test is a plain substring search, so a longer key ending in the same text also counts as
    // present. A call with no arguments turns from "X()" into "X(key=value,)"; callers remove the
    // leftover comma by replacing ",)".
    if (!piece.contains(key + QLatin1Char('='))) {
        InsertAfterOpen(piece, key + QLatin1Char('=') + value + QLatin1Char(','));
    }
}

// The value of "key=": the text after it up to the next "," or ")"; `found` false without one.
QString KeyValue(const QString& piece, const QString& key, bool* found = nullptr) {
    // The first occurrence counts. Since the value stops at a comma, a named argument cannot carry
    // a comma-separated list; without a closing "," or ")" it runs to the end of the piece.
    const QString k = key + QLatin1Char('=');
    const qsizetype at = piece.indexOf(k);
    if (found) {
        *found = at >= 0;
    }
    if (at < 0) {
        return {};
    }
    const qsizetype from = at + k.size();
    qsizetype end = from;
    while (end < piece.size() && piece[end] != QLatin1Char(',') && piece[end] != QLatin1Char(')')) {
        ++end;
    }
    return piece.mid(from, end - from);
}

QString Positional(const QString& name, const QStringList& args) {
    return name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
}

// A row limit bounded to 1..kSeriesMaxRows: 0 or less, and more than the most, are the most.
int BoundRowLimit(qint64 limit) {
    // So 50 stays 50, while 0, -1 and 5000 all become 3000. Testing before the cast also keeps
    // large 64-bit values from being cut down to int.
    return limit <= 0 || limit > kSeriesMaxRows ? kSeriesMaxRows : static_cast<int>(limit);
}

// The non-blank codes, trimmed.
QStringList PlainCodes(const QStringList& codes) {
    QStringList out;
    for (const QString& c : codes) {
        if (!c.trimmed().isEmpty()) {
            out << c.trimmed();
        }
    }
    return out;
}

// The formula normalised, checked, its arithmetic evaluated once, cut into pieces.
struct Prepared {
    // Set both for errors and for an empty formula; in the latter case `result` stays ok with no
    // values.
    bool done = false;  // the evaluation ends with `result`
    SeriesResult result;
    QString title;
    QString text;
    std::vector<FormulaCallSpan> spans;
};

Prepared Prepare(const QString& formula, int room, bool fullWidthEquals) {
    Prepared p;
    const auto fail = [&p](const QString& errText) {
        p.done = true;
        p.result.ok = false;
        p.result.errText = errText;
        return p;
    };
    // Comes before anything else, so missing room is an error even for an empty formula.
    if (room <= 0) {
        return fail(kSeriesErrRoom);
    }
    p.title = LatinUpper(formula.trimmed());
    QString text = NormalizeFormula(formula);
    // Turns the full-width "＝" into "=", because the named arguments are searched for with the
    // plain sign. It has to happen before the check and the rewriting.
    if (fullWidthEquals) {
        text.replace(QChar(0xFF1D), QLatin1Char('='));
    }
    if (text.isEmpty()) {
        p.done = true;
        return p;
    }
    const QString check = CheckFormula(text);
    if (!check.isEmpty()) {
        return fail(check);
    }
    const FormulaStep arithmetic = CalcArithmetic(text);
    if (!arithmetic.ok) {
        return fail(kSeriesErrArithmetic);
    }
    p.text = arithmetic.text;
    // The spans are positions in the text after arithmetic, not in the original formula, so p.text
    // and p.spans must stay together and the text must not be edited afterwards.
    p.spans = FindFormulaCalls(p.text);
    if (p.spans.size() > static_cast<size_t>(kSeriesMaxPieces)) {
        return fail(kFormulaErrFunctions);
    }
    return p;
}

// The whole piece is searched, arguments included, not just the function name. EvaluateSeries and
// MakeTemplate both use this test, so they agree on which pieces were rewritten.
bool IsSeriesPiece(const QString& piece) {
    return piece.contains(kSeriesWord);
}

// The row template: the text between the series calls (the ordinary calls already replaced by
// their values) and the series calls read, their first argument the marker.
struct RowTemplate {
    QStringList literals;  // one more than the calls
    std::vector<FormulaCall> calls;
};

// Evaluates the ordinary pieces once and forms the row template from the rewritten series
// pieces (`rewritten`, by piece index; the ordinary pieces' entries unused).
RowTemplate MakeTemplate(const Prepared& p, const QStringList& rewritten,
                         ReportFormulaContext& context, FormulaFunctions& functions) {
    // With A() worth 5, "1+A()+S序列(...)*2" gives the literals "1+5+" and "*2" around one call.
    // RowValue relies on there being exactly one more literal than calls.
    RowTemplate t;
    QHash<QString, QString> valueOf;  // ordinary piece (letter case aside) -> value
    QString literal;
    qsizetype at = 0;
    for (size_t k = 0; k < p.spans.size(); ++k) {
        const FormulaCallSpan& span = p.spans[k];
        // Text keeps gathering in `literal` across ordinary calls and is closed off only at a
        // series call, so neighbouring ordinary values end up in the same literal.
        literal += QStringView(p.text).mid(at, span.start - at);
        at = span.start + span.length;
        const QString piece = p.text.mid(span.start, span.length);
        if (!IsSeriesPiece(piece)) {
            // Calls that differ only in letter case share one entry, so a repeated ordinary call
            // is calculated a single time.
            const QString key = piece.toCaseFolded();
            auto known = valueOf.constFind(key);
            if (known == valueOf.constEnd()) {
                const FormulaResult r = CalcFormula(piece, context, functions);
                // A failed ordinary call does not end the evaluation; its failure text becomes
                // part of the template used for each row.
                known = valueOf.insert(key, r.ok ? r.value : kFormulaFunctionFailed);
            }
            literal += *known;
            continue;
        }
        t.literals << literal;
        literal.clear();
        // The call is parsed while it still holds the marker. The real id goes into the parsed
        // arguments later, so its characters can never be taken for separators.
        t.calls.push_back(ReadFormulaCall(InsertSeriesItemMarker(rewritten[static_cast<int>(k)])));
    }
    literal += QStringView(p.text).mid(at);
    // Closes the template with the text after the last call, which may be empty; without it the
    // literal count would be one short.
    t.literals << literal;
    return t;
}

// The value of one row: the series calls with `id` in place of the marker, then the arithmetic.
QString RowValue(const RowTemplate& t, const QString& id, ReportFormulaContext& context,
                 FormulaFunctions& functions) {
    QString text = t.literals.front();
    for (size_t k = 0; k < t.calls.size(); ++k) {
        // Works on a copy, because the template must keep its marker for the rows that follow.
        FormulaCall call = t.calls[k];
        for (QString& arg : call.args) {
            if (arg.contains(kSeriesItemMarker)) {
                arg.replace(kSeriesItemMarker, id);
            }
        }
        const CallResult r = DispatchFormulaCall(call, context, functions);
        // The first failing call settles the row; later calls of the same row are not dispatched.
        if (r.status != CallStatus::Ok) {
            return kFormulaFunctionFailed;
        }
        text += r.value;
        text += t.literals[static_cast<int>(k) + 1];
    }
    // The values are joined as text before calculating, so operators between a series call and its
    // neighbours take effect only here.
    const FormulaStep step = CalcArithmetic(text);
    return step.ok ? step.text : kFormulaErrArithmetic;
}

// Walks `ids`, at most `limit` rows.
SeriesResult Walk(const Prepared& p, const RowTemplate& t, const QStringList& ids, int limit,
                  ReportFormulaContext& context, FormulaFunctions& functions,
                  SeriesProgress* progress) {
    SeriesResult result;
    // The smaller number bounds both the loop and the progress bar, so Step is called exactly as
    // often as Begin announced; with no ids Begin still gets 0.
    const int rows = std::min(limit, static_cast<int>(ids.size()));
    if (progress) {
        progress->Begin(rows, kSeriesProgressCaption + p.title);
    }
    for (int r = 0; r < rows; ++r) {
        result.values << RowValue(t, ids[r], context, functions);
        if (progress) {
            progress->Step();
        }
    }
    return result;
}

// What a series walks: the ids (codes) of its rows, at most `limit` of them; with `oneEmpty` no
// walk but one empty value (no item kind, no item).
struct WalkList {
    bool oneEmpty = false;
    QStringList ids;
    int limit = 0;
};

// The steps every series evaluator takes: prepare the formula; rewrite each series piece through
// `rewrite(piece)`, which gives the error text that ends the evaluation (empty to go on); form
// the row template; ask `list()` what to walk; walk it.
template <typename Rewrite, typename List>
SeriesResult EvaluateSeries(const QString& formula, int room, bool fullWidthEquals,
                            ReportFormulaContext& context, FormulaFunctions& functions,
                            SeriesProgress* progress, Rewrite rewrite, List list) {
    const Prepared p = Prepare(formula, room, fullWidthEquals);
    if (p.done) {
        return p.result;
    }
    QStringList rewritten;
    // One entry is stored per span, ordinary pieces included, so that MakeTemplate can use the
    // same index for spans and rewritten texts.
    for (const FormulaCallSpan& span : p.spans) {
        rewritten << p.text.mid(span.start, span.length);
        if (IsSeriesPiece(rewritten.back())) {
            const QString errText = rewrite(rewritten.back());
            // A rewriting error returns before MakeTemplate, hence before any ordinary call is
            // evaluated there and before a list is read.
            if (!errText.isEmpty()) {
                SeriesResult r;
                r.ok = false;
                r.errText = errText;
                return r;
            }
        }
    }
    const RowTemplate t = MakeTemplate(p, rewritten, context, functions);
    // Asked only now because the callback depends on what the rewriting of all pieces has left in
    // the evaluator's variables.
    const WalkList walk = list();
    if (walk.oneEmpty) {
        SeriesResult r;
        r.values << QString();
        return r;
    }
    // The caller's room caps the series' own row limit: limit 3000 with room 100 walks at most 100
    // rows.
    return Walk(p, t, walk.ids, std::min(walk.limit, room), context, functions, progress);
}

}  // namespace

QStringList SplitFormulaCalls(const QString& formula) {
    QStringList pieces;
    for (const FormulaCallSpan& span : FindFormulaCalls(formula)) {
        pieces << formula.mid(span.start, span.length);
    }
    return pieces;
}

QString InsertSeriesItemMarker(const QString& piece) {
    QString out = piece;
    InsertAfterOpen(out, kSeriesItemMarker + QLatin1Char(','));
    // Covers calls without arguments, where "X()" has just become "X(marker,)". The replacement
    // applies to the whole piece, so an empty last argument is dropped as well: "X(a,)" ends as
    // "X(marker,a)".
    out.replace(QStringLiteral(",)"), QStringLiteral(")"));
    return out;
}

// ---- account series ----

KjSeriesPiece ApplyKjSeriesArgs(const QString& piece) {
    // Named arguments are completed with defaults and then read back by key, so their order in the
    // formula is irrelevant. For example "S金额序列(过滤科目=1122,取数级别=2)" becomes "S金额序列(1122,6,2,0)"
    // with a filter on code 1122 and level 2.
    KjSeriesPiece out;
    out.piece = piece;
    if (!piece.contains(QLatin1Char('('))) {
        return out;
    }
    QString p = piece;
    const QString name = PieceName(p);
    const bool amount = name.contains(QStringLiteral("金额"));
    if (amount) {
        DefaultKey(p, QStringLiteral("取数月份"), QStringLiteral("0"));
        DefaultKey(p, QStringLiteral("取数代号"), QStringLiteral("6"));
    }
    DefaultKey(p, QStringLiteral("取数级别"), QStringLiteral("0"));
    // The default goes in only when both spellings are absent; otherwise it would take precedence
    // over a given 科目代码=, since 过滤科目= is read first below.
    if (!p.contains(QStringLiteral("科目代码=")) && !p.contains(QStringLiteral("过滤科目="))) {
        InsertAfterOpen(p, QStringLiteral("过滤科目=0,"));
    }
    p.replace(QStringLiteral(",)"), QStringLiteral(")"));
    bool hasFilter = false;
    QString code = KeyValue(p, QStringLiteral("过滤科目"), &hasFilter);
    if (!hasFilter) {
        code = KeyValue(p, QStringLiteral("科目代码"));  // 科目代码= stands for 过滤科目=
    }
    const QString level = KeyValue(p, QStringLiteral("取数级别"));
    if (amount) {
        // Amount calls carry four arguments: code, fetch code, level and month. Other calls carry
        // just code and level.
        out.piece = Positional(name, {code, KeyValue(p, QStringLiteral("取数代号")), level,
                                      KeyValue(p, QStringLiteral("取数月份"))});
    } else {
        out.piece = Positional(name, {code, level});
    }
    // The text "0" stands for no restriction, for the code here and for the level below.
    if (code != QLatin1String("0")) {
        out.filter.byCode = true;
        out.filter.code = code;
    }
    if (level != QLatin1String("0")) {
        out.filter.byLevel = true;
        out.filter.level = WholeNumberArgument(level);
    }
    out.filtered = out.filter.byCode || out.filter.byLevel;
    return out;
}

SeriesResult CalcKjSeriesFormula(const QString& formula, int room, ReportFormulaContext& context,
                                 FormulaFunctions& functions, SeriesLists& lists,
                                 SeriesProgress* progress) {
    AccountSeriesFilter filter;
    const auto rewrite = [&filter](QString& piece) {
        const KjSeriesPiece kj = ApplyKjSeriesArgs(piece);
        piece = kj.piece;
        // A call without a filter leaves an earlier call's filter in force instead of clearing it.
        if (kj.filtered) {
            filter = kj.filter;  // the last filter counts
        }
        return QString();
    };
    const auto list = [&] {
        WalkList walk;
        // No oneEmpty is set here: when no account passes the filter the result has no values,
        // whereas the item series give one empty value.
        for (const QString& code : lists.SeriesAccounts(filter)) {
            walk.ids << code;
        }
        walk.limit = room;
        return walk;
    };
    return EvaluateSeries(formula, room, true, context, functions, progress, rewrite, list);
}

// ---- auxiliary-item series, first form ----

FzSeriesPiece ApplyFzSeriesArgs(const QString& piece, int rowLimit) {
    FzSeriesPiece out;
    out.rowLimit = rowLimit;
    const FormulaCall call = ReadFormulaCall(piece, kSeriesMaxArguments);
    const QStringList& args = call.args;
    const QString name = PieceName(piece);
    out.textSeries = ContainsAny(piece, {u"名称", u"备注", u"计量单位"});
    // An amount call needs at least an account code and a fetch code; a text call is exempt
    // because its kind word alone is enough.
    if (args.size() <= 1 && !out.textSeries) {
        out.tooFewArguments = true;
        return out;
    }
    // The text series: (kind[, rows[, code, ...]]); the others (code, fetch code[, rows[, ...]]).
    const int fixed = out.textSeries ? 1 : 2;
    int limit = rowLimit;
    // Leaving the row argument out means the most, 3000, not the limit handed in. That limit
    // survives only when the argument is present but unreadable: after a call with 50, a call with
    // "abc" keeps 50.
    if (args.size() == fixed) {
        limit = kSeriesMaxRows;
    } else {
        bool ok = false;
        const qint64 n = args[fixed].trimmed().toLongLong(&ok);
        limit = ok ? BoundRowLimit(n) : rowLimit;
    }
    out.rowLimit = BoundRowLimit(limit);
    // Whatever follows the row argument is an account code for the list; with nothing there the
    // list of codes is empty.
    out.codes = PlainCodes(args.mid(fixed + 1));
    out.kindOrCode = args[0];
    QStringList positional = args.mid(0, fixed);
    // The effective limit is written back, so "S金额序列(1122,6)" becomes "S金额序列(1122,6,3000)" and the
    // row argument is present in each rewritten call.
    positional << QString::number(out.rowLimit) << out.codes;
    out.piece = Positional(name, positional);
    return out;
}

int ResolveFzSeriesKind(const std::vector<FzSeriesPiece>& pieces, SeriesLists& lists) {
    for (const FzSeriesPiece& piece : pieces) {
        // Text calls name the kind by a word, which is trimmed because the lookup is exact; amount
        // calls derive it from the account. A piece that yields 0 is passed over, so a later one
        // can still decide.
        const int kind = piece.textSeries ? ItemKindOfWord(piece.kindOrCode.trimmed())
                                          : lists.SeriesItemKind(piece.kindOrCode);
        if (kind > 0) {
            return kind;
        }
    }
    return 0;
}

SeriesResult CalcFzSeriesFormula(const QString& formula, int room, ReportFormulaContext& context,
                                 FormulaFunctions& functions, SeriesLists& lists,
                                 SeriesProgress* progress) {
    std::vector<FzSeriesPiece> series;
    // Starts at 2000 and is then carried from call to call, each one receiving the limit its
    // predecessor left.
    int rowLimit = kSeriesFirstRowLimit;
    QStringList codes;
    const auto rewrite = [&](QString& piece) {
        FzSeriesPiece fz = ApplyFzSeriesArgs(piece, rowLimit);
        if (fz.tooFewArguments) {
            return kSeriesErrTooFewArgs;
        }
        piece = fz.piece;
        rowLimit = fz.rowLimit;
        codes = fz.codes;  // the last call's codes count
        // The move must come last, since piece, rowLimit and codes are copied out of fz just
        // above.
        series.push_back(std::move(fz));
        return QString();
    };
    const auto list = [&] {
        WalkList walk;
        const int kind = ResolveFzSeriesKind(series, lists);
        // Kind 0 must not reach SeriesItems, where it would mean items of any kind; an unresolved
        // kind gives an empty list and so one empty value. The first form has a fixed span of two
        // years.
        walk.ids = kind == 0 ? QStringList() : lists.SeriesItems(1, codes, 2, kind);
        walk.oneEmpty = walk.ids.isEmpty();
        walk.limit = rowLimit;
        return walk;
    };
    // Full-width equals signs are left alone because first-form arguments are positional and have
    // no keys to find.
    return EvaluateSeries(formula, room, false, context, functions, progress, rewrite, list);
}

// ---- auxiliary-item series, second form ----

Fz2SeriesPiece ApplyFz2SeriesArgs(const QString& piece) {
    Fz2SeriesPiece out;
    QString p = piece;
    // Both alternative spellings are mapped to 科目代码= before the defaults are added; otherwise
    // 取数科目= would go unnoticed and the default "z" would be used in its place.
    p.replace(QStringLiteral("取数科目代码="), QStringLiteral("科目代码="));
    p.replace(QStringLiteral("取数科目="), QStringLiteral("科目代码="));
    const QString name = PieceName(p);
    const bool amount = ContainsAny(name, {u"金额", u"数量", u"单价"});
    if (amount) {
        DefaultKey(p, QStringLiteral("取数月份"), QStringLiteral("0"));
        DefaultKey(p, QStringLiteral("取数代号"), QStringLiteral("6"));
        DefaultKey(p, QStringLiteral("科目代码"), QStringLiteral("z"));
    }
    // These three shape the list rather than a single value, so text calls get them as well as
    // amount calls.
    DefaultKey(p, QStringLiteral("过滤行数"), QString::number(kSeriesMaxRows));
    DefaultKey(p, QStringLiteral("过滤年份"), QStringLiteral("2"));
    DefaultKey(p, QStringLiteral("过滤科目"), QStringLiteral("z"));
    p.replace(QStringLiteral(",)"), QStringLiteral(")"));

    // 过滤行数: its leading digits.
    const QString rows = KeyValue(p, QStringLiteral("过滤行数"));
    qsizetype digits = 0;
    // Text after the number is ignored: "50行" gives 50.
    while (digits < rows.size() && rows[digits] >= QLatin1Char('0') &&
           rows[digits] <= QLatin1Char('9')) {
        ++digits;
    }
    bool ok = false;
    const qint64 n = rows.left(std::min<qsizetype>(digits, 9)).toLongLong(&ok);
    // More than nine digits count as over the maximum without being converted, and no leading
    // digit counts as 0; BoundRowLimit turns both into 3000.
    out.rowLimit = BoundRowLimit(digits > 9 ? kSeriesMaxRows + 1 : ok ? n : 0);

    QString filter = KeyValue(p, QStringLiteral("过滤科目"));
    // Because a comma ends a named value, several codes are written with 或: "1122或1123" becomes
    // the two codes 1122 and 1123.
    filter.replace(QStringLiteral("或"), QStringLiteral(","));
    if (filter.trimmed().compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
        // The cut to 15 entries is made before blank ones are dropped, so blanks use up places
        // too. For "z" the codes stay empty, which stands for every account.
        out.codes = PlainCodes(filter.split(QLatin1Char(',')).mid(0, kSeriesMaxFilterCodes));
    }
    // Larger numbers fall back to 2 and negative ones to 0; OpenItems lists nothing for 0 years.
    out.years = std::clamp(WholeNumberArgument(KeyValue(p, QStringLiteral("过滤年份"))), 0, 2);
    if (amount) {
        out.piece = Positional(
            name, {KeyValue(p, QStringLiteral("科目代码")), KeyValue(p, QStringLiteral("取数代号")),
                   KeyValue(p, QStringLiteral("取数月份"))});
    } else {
        // Text calls need just the item id, which the marker will supply, so all named arguments
        // are dropped once the filter has been read.
        out.piece = name + QStringLiteral("()");
    }
    return out;
}

SeriesResult CalcFz2SeriesFormula(const QString& formula, int room, ReportFormulaContext& context,
                                  FormulaFunctions& functions, SeriesLists& lists,
                                  SeriesProgress* progress) {
    Fz2SeriesPiece last;
    const auto rewrite = [&last](QString& piece) {
        // The whole struct is replaced, defaults included: a last call that names no filter resets
        // one given by an earlier call, unlike in the account series.
        last = ApplyFz2SeriesArgs(piece);  // the last call's limit, filter and years count
        piece = last.piece;
        return QString();
    };
    const auto list = [&] {
        WalkList walk;
        // The second form passes kind 0, so items of all kinds are listed and no kind has to be
        // resolved first.
        walk.ids = lists.SeriesItems(2, last.codes, last.years, 0);
        walk.oneEmpty = walk.ids.isEmpty();
        walk.limit = last.rowLimit;
        return walk;
    };
    return EvaluateSeries(formula, room, true, context, functions, progress, rewrite, list);
}
