/*
 * Compiles a text description of financial statements into an .xlsx template whose amount cells
 * hold either "?" formulas, stored as text, or ordinary sheet sums. For each source, BuildTemplate
 * has a Builder parse the file into sheets and lines, then lay them out; on the way ExpandFormula
 * turns shorthands into formula calls and CheckCell tests these against the charts from
 * ReadCharts. The account codes met while writing are gathered in the Builder, so the check that
 * the statements cover the whole chart has to follow the last sheet. Saving comes after all
 * checks, and the first error stops the run.
 */
#include "tools/ReportTemplates.h"

#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/workbook/CellRef.h"
#include "core/workbook/NewWorkbook.h"
#include "reports/FormulaDispatcher.h"
#include "reports/FormulaEvaluator.h"

namespace ReportTemplates {

namespace {

// 2024-01-01 00:00 UTC: the creation time written into every template.
constexpr std::int64_t kCreatedTime = 1704067200;

enum class Kind { Balance, Income, Cash };

// The row on the sheet follows from the place in the vector, not from `number`, which is printed
// and is what totals refer to.
struct Line {
    int sourceLine = 0;  // line of the source file, for the messages
    QString item;
    int number = 0;  // 行次, 0: none
    QString formula;
};

// `caption` is printed in the head row; `key` is put into the formulas of the column by
// ExpandFormula.
struct Column {
    QString caption;
    QString key;
};

// One "sheet" line and what follows it up to the next one. `heads` replaces the default caption of
// the item column, one a side; `targets` holds the accounts that R() and E() pair with their own;
// `sign` alternates labels and values.
struct SheetSource {
    int sourceLine = 0;
    QString name;
    Kind kind = Kind::Income;
    QString title;
    QString form;
    QString date;
    std::vector<Column> cols;
    QStringList heads;
    QStringList targets;
    std::vector<Line> left;   // L, or I of a list
    std::vector<Line> right;  // R
    QStringList sign;
};

// Gives the "file:line: reason" form; the line counts from 1.
QString Fail(const QString& file, int line, const QString& why) {
    return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(why);
}

// The arguments of a shorthand, split at commas.
QStringList SplitCodes(const QString& text) {
    // Empty parts are dropped, so "1001,,1002 " gives two codes and " , " gives none, which
    // ExpandFormula refuses.
    QStringList codes;
    for (const QString& c : text.split(u',')) {
        if (!c.trimmed().isEmpty()) {
            codes << c.trimmed();
        }
    }
    return codes;
}

// The brackets keep a sign before the shorthand valid for all terms: with key K, "B(1)-B(2,3)"
// becomes "cw(1,K)-(cw(2,K)+cw(3,K))". Without them the last term would be added. `terms` must not
// be empty.
QString Joined(const QStringList& terms) {
    if (terms.size() == 1) {
        return terms.first();
    }
    return u'(' + terms.join(u'+') + u')';
}

// Whether `text` at `pos` starts the shorthand `name` followed by "(", not inside a longer name.
bool ShorthandAt(const QString& text, qsizetype pos, const QString& name) {
    // The bracket is part of the match, so a bare "B" is plain text. The character before counts
    // as well: "AB(" and "_B(" are longer names, and a Chinese character is a letter here too.
    if (!QStringView(text).mid(pos).startsWith(QString(name + u'('))) {
        return false;
    }
    if (pos == 0) {
        return true;
    }
    const QChar before = text.at(pos - 1);
    return !(before.isLetterOrNumber() || before == u'_');
}

// The account codes of one call of the formula language, by its family.
QStringList CallCodes(const FormulaCall& call) {
    // Functions that take the account as their first argument.
    static const QStringList cwNames = {
        QStringLiteral("CW"),   QStringLiteral("TAVRIX"),  QStringLiteral("计算"),
        QStringLiteral("财务"), QStringLiteral("JF1"),     QStringLiteral("JF2"),
        QStringLiteral("DF1"),  QStringLiteral("DF2"),     QStringLiteral("YE1"),
        QStringLiteral("YE2"),  QStringLiteral("KM"),      QStringLiteral("KJKM"),
        QStringLiteral("科目"), QStringLiteral("会计科目")};
    const QString& n = call.name;
    QStringList codes;
    if (cwNames.contains(n) || n.startsWith(QStringLiteral("指定月")) ||
        n.startsWith(QStringLiteral("移动月"))) {
        codes = call.args.mid(0, 1);
    } else if (n.contains(QStringLiteral("科目流动")) || n.startsWith(QStringLiteral("FLOW_"))) {
        // A flow runs between two accounts, so both of the first two arguments are codes.
        // ExpandFormula writes the target and the listed account there, in either order.
        codes = call.args.mid(0, 2);
    } else if (n.contains(QStringLiteral("流入")) || n.contains(QStringLiteral("流出")) ||
               n.startsWith(QStringLiteral("CASH"))) {
        // Each argument of a cash call is an account, as in the single call that CI() and CO()
        // expand to.
        codes = call.args;
    }
    QStringList out;
    for (QString c : codes) {
        c = c.trimmed();
        // A trailing "*" is not part of the code; without this "1001*" would not be found in the
        // chart.
        if (c.endsWith(u'*')) {
            c.chop(1);
        }
        // CheckCoverage compares by prefix, and an empty code would count as reading each account.
        if (!c.isEmpty()) {
            out << c;
        }
    }
    return out;
}

// Matches the name that CI() expands to, whatever key stands before it, and the CASHIN names. The
// codes of such calls go into the list of inflows.
bool IsCashIn(const QString& name) {
    return name.contains(QStringLiteral("流入")) || name.startsWith(QStringLiteral("CASHIN"));
}

bool IsCashOut(const QString& name) {
    return name.contains(QStringLiteral("流出")) || name.startsWith(QStringLiteral("CASHOUT"));
}

// The first-level account of `chart` that `code` lies in (empty when none).
QString FirstLevelOf(const std::vector<ChartAccount>& chart, const QString& code) {
    // Takes the first match in chart order: with a level 1 account 1001 in the chart, both "1001"
    // and "100101" give 1001.
    for (const ChartAccount& a : chart) {
        if (a.jc == 1 && code.startsWith(a.dm)) {
            return a.dm;
        }
    }
    return {};
}

// What the checks gather over a file's sheets.
struct Reads {
    // Filled by CheckCell and read by CheckCoverage. The codes of cash-flow statements go into
    // neither list.
    std::vector<QString> balanceCodes;  // codes of the balance sheets' formulas
    std::vector<QString> incomeCodes;   // codes of the income statements' formulas
};

// Handles one source file: Parse fills `serves_` and `sheets_`, then Write uses them. Write must
// not run after a failed Parse, since it relies on what Parse has checked, such as each sheet
// having columns.
class Builder {
public:
    Builder(const QString& file, const Charts& charts) : file_(file), charts_(charts) {}

    bool Parse(QString* error);
    bool Write(const QString& target, QString* error);

private:
    // Checks a "?" formula of `sheet` and gathers its codes (and, on a cash-flow statement, the
    // codes of its inflows and outflows).
    bool CheckCell(const QString& formula, int line, const SheetSource& sheet, QString* error,
                   QStringList* cashIn, QStringList* cashOut);
    // Needs the codes that writing the sheets gathers, so it comes after the last WriteSheet.
    bool CheckCoverage(QString* error) const;
    // The sheet formula of a total, for the column letter `col`, over `lines` at rows from
    // `firstRow`.
    bool TotalFormula(const Line& line, const std::vector<Line>& lines, int firstRow,
                      const QString& col, QString* out, QString* error) const;
    bool WriteSheet(Xlsx::NewWorkbook& book, const SheetSource& sheet, QString* error);

    QString file_;
    // Held by reference: the charts must outlive the Builder.
    const Charts& charts_;
    // The systems this template is made for. Parse admits only numbers that have a chart, so the
    // later charts_.at() calls find theirs.
    std::vector<int> serves_;
    std::vector<SheetSource> sheets_;
    Reads reads_;
    // Style numbers of the workbook being written; Write sets them before the first sheet uses
    // them.
    struct Styles {
        int title = 0, small = 0, smallRight = 0, smallCenter = 0, head = 0, item = 0, number = 0,
            amount = 0;
    } st_;
};

// Checks the shape of the file only: known words, fields, kinds and line numbers. Formulas are
// kept as text here and examined when the sheets are written, because they depend on the column
// and on the sheet's targets.
bool Builder::Parse(QString* error) {
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = file_ + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    SheetSource* sheet = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        QString text = lines.at(i);
        // Drops the carriage return of a CRLF file, which would otherwise cling to the last field.
        if (text.endsWith(u'\r')) {
            text.chop(1);
        }
        if (text.trimmed().isEmpty() || text.startsWith(u'#')) {
            continue;
        }
        const int n = i + 1;
        QStringList cells = text.split(u'\t');
        // Tabs left at the end of a line are no fields. The instruction word itself stays, so an
        // "L" followed only by tabs is a line without fields, that is, a blank row.
        while (cells.size() > 1 && cells.last().isEmpty()) {
            cells.removeLast();
        }
        const QString what = cells.takeFirst();
        if (what == QLatin1String("charts")) {
            for (const QString& c : cells) {
                bool ok = false;
                const int zdbh = c.toInt(&ok);
                // Refused here because the checks look up the chart of each served system without
                // asking again.
                if (!ok || charts_.find(zdbh) == charts_.end()) {
                    *error = Fail(file_, n, QStringLiteral("no chart of system ") + c);
                    return false;
                }
                serves_.push_back(zdbh);
            }
            continue;
        }
        if (what == QLatin1String("sheet")) {
            if (cells.size() != 2) {
                *error = Fail(file_, n, QStringLiteral("sheet needs a name and a kind"));
                return false;
            }
            SheetSource s;
            s.sourceLine = n;
            s.name = cells.at(0);
            if (cells.at(1) == QLatin1String("balance")) {
                s.kind = Kind::Balance;
            } else if (cells.at(1) == QLatin1String("income")) {
                s.kind = Kind::Income;
            } else if (cells.at(1) == QLatin1String("cash")) {
                s.kind = Kind::Cash;
            } else {
                *error = Fail(file_, n, QStringLiteral("unknown sheet kind ") + cells.at(1));
                return false;
            }
            sheets_.push_back(s);
            // Taken anew after each push_back, which may move the vector's elements and leave an
            // older pointer dangling.
            sheet = &sheets_.back();
            continue;
        }
        if (sheet == nullptr) {
            *error = Fail(file_, n, QStringLiteral("a sheet line comes first"));
            return false;
        }
        // The number of fields is part of each test in this chain, so a known word with a wrong
        // number of them is reported as unknown at the end.
        if (what == QLatin1String("title") && cells.size() == 1) {
            sheet->title = cells.at(0);
        } else if (what == QLatin1String("form") && cells.size() == 1) {
            sheet->form = cells.at(0);
        } else if (what == QLatin1String("date") && cells.size() == 1) {
            sheet->date = cells.at(0);
        } else if (what == QLatin1String("cols") && !cells.isEmpty()) {
            for (const QString& c : cells) {
                // Splits at the first "=", so a key may hold one itself. The caption may not be
                // empty.
                const qsizetype eq = c.indexOf(u'=');
                if (eq <= 0) {
                    *error = Fail(file_, n, QStringLiteral("a column is caption=key"));
                    return false;
                }
                sheet->cols.push_back({c.left(eq), c.mid(eq + 1)});
            }
        } else if (what == QLatin1String("head") && !cells.isEmpty()) {
            sheet->heads = cells;
        } else if (what == QLatin1String("target") && !cells.isEmpty()) {
            sheet->targets = cells;
        } else if (what == QLatin1String("sign")) {
            sheet->sign = cells;
        } else if ((what == QLatin1String("L") || what == QLatin1String("R") ||
                    what == QLatin1String("I")) &&
                   cells.size() <= 3) {
            if ((what == QLatin1String("I")) == (sheet->kind == Kind::Balance)) {
                *error = Fail(file_, n,
                              QStringLiteral("L and R belong to a balance sheet, I to "
                                             "a list"));
                return false;
            }
            Line line;
            line.sourceLine = n;
            // value() gives an empty text when the field is absent, where at() would fail.
            line.item = cells.value(0);  // empty: a blank row
            if (cells.size() > 1 && !cells.at(1).isEmpty()) {
                bool ok = false;
                // An absent or empty number leaves 0, meaning none; a written number must be
                // positive, so "0" is an error.
                line.number = cells.at(1).toInt(&ok);
                if (!ok || line.number <= 0) {
                    *error = Fail(file_, n, QStringLiteral("bad line number ") + cells.at(1));
                    return false;
                }
            }
            if (cells.size() > 2) {
                line.formula = cells.at(2);
            }
            (what == QLatin1String("R") ? sheet->right : sheet->left).push_back(line);
        } else {
            *error = Fail(file_, n, QStringLiteral("unknown instruction ") + what);
            return false;
        }
    }
    if (serves_.empty()) {
        *error = Fail(file_, 1, QStringLiteral("no charts line"));
        return false;
    }
    if (sheets_.empty()) {
        *error = Fail(file_, 1, QStringLiteral("no sheet"));
        return false;
    }
    for (const SheetSource& s : sheets_) {
        if (s.cols.empty()) {
            *error = Fail(file_, s.sourceLine, QStringLiteral("sheet without cols"));
            return false;
        }
        // One set for both sides of a sheet: number 5 on the left and again on the right is
        // refused. Lines without a number may repeat.
        std::set<int> numbers;
        for (const auto* side : {&s.left, &s.right}) {
            for (const Line& l : *side) {
                if (l.number != 0 && !numbers.insert(l.number).second) {
                    *error = Fail(file_, l.sourceLine,
                                  QStringLiteral("line number %1 twice").arg(l.number));
                    return false;
                }
            }
        }
    }
    return true;
}

// Takes the expanded formula without its "?" and tests it from the outside in: length, syntax,
// function names, then accounts. `cashIn` and `cashOut` may be null, which leaves those lists
// alone.
bool Builder::CheckCell(const QString& formula, int line, const SheetSource& sheet, QString* error,
                        QStringList* cashIn, QStringList* cashOut) {
    // The limit applies to the expanded text, which can be far longer than the shorthand in the
    // source.
    if (CutFormulaText(formula) != formula) {
        *error =
            Fail(file_, line, QStringLiteral("formula longer than %1 bytes").arg(kFormulaMaxBytes));
        return false;
    }
    const QString normal = NormalizeFormula(formula);
    const QString check = CheckFormula(normal);
    if (!check.isEmpty()) {
        *error = Fail(file_, line, check + QStringLiteral(": ") + formula);
        return false;
    }
    // The spans are places in the normalized text, so the calls must be cut from `normal` and not
    // from `formula`.
    for (const FormulaCallSpan& span : FindFormulaCalls(normal)) {
        const FormulaCall call = ReadFormulaCall(normal.mid(span.start, span.length));
        if (!IsFormulaFunctionName(call.name)) {
            *error = Fail(file_, line, QStringLiteral("unknown function ") + call.name);
            return false;
        }
        const QStringList codes = CallCodes(call);
        for (const QString& code : codes) {
            // The same formula serves each system of the "charts" line, so a code has to stand in
            // all their charts, and exactly: a prefix of an account is not enough.
            for (int zdbh : serves_) {
                const auto& chart = charts_.at(zdbh);
                const bool found = std::any_of(chart.begin(), chart.end(),
                                               [&](const ChartAccount& a) { return a.dm == code; });
                if (!found) {
                    *error = Fail(file_, line,
                                  QStringLiteral("account %1 not in the chart of system %2")
                                      .arg(code)
                                      .arg(zdbh));
                    return false;
                }
            }
            // Gathered for each column and each call; repeats do no harm, as the coverage check
            // only asks whether a code is there.
            if (sheet.kind == Kind::Balance) {
                reads_.balanceCodes.push_back(code);
            } else if (sheet.kind == Kind::Income) {
                reads_.incomeCodes.push_back(code);
            }
        }
        if (cashIn != nullptr && IsCashIn(call.name)) {
            *cashIn << codes;
        }
        if (cashOut != nullptr && IsCashOut(call.name)) {
            *cashOut << codes;
        }
    }
    return true;
}

// Makes sure that no level 1 account of a served system is left out of the statements, which would
// leave its amount out without a sign of it.
bool Builder::CheckCoverage(QString* error) const {
    // A cash-flow statement is optional; the other two kinds are not, because the accounts below
    // are looked for in their formulas.
    for (const Kind kind : {Kind::Balance, Kind::Income}) {
        if (std::none_of(sheets_.begin(), sheets_.end(),
                         [kind](const SheetSource& s) { return s.kind == kind; })) {
            *error = Fail(file_, 1,
                          kind == Kind::Balance ? QStringLiteral("no balance sheet")
                                                : QStringLiteral("no income statement"));
            return false;
        }
    }
    for (int zdbh : serves_) {
        for (const ChartAccount& a : charts_.at(zdbh)) {
            // Deeper accounts are not asked for: reading one of them, or their level 1 account, is
            // enough.
            if (a.jc != 1) {
                continue;
            }
            // The class `lb` decides which statement has to read the account: 0, 1, 2 and 4 a
            // balance sheet, other values an income statement.
            const bool balance = a.lb == 0 || a.lb == 1 || a.lb == 2 || a.lb == 4;
            const auto& codes = balance ? reads_.balanceCodes : reads_.incomeCodes;
            // Either text may be the longer one: account 1001 counts as read through the code 1001
            // and also through 100101.
            const bool read = std::any_of(codes.begin(), codes.end(), [&](const QString& c) {
                return a.dm.startsWith(c) || c.startsWith(a.dm);
            });
            if (!read) {
                *error = Fail(file_, 1,
                              QStringLiteral("account %1 of system %2 is read by no %3")
                                  .arg(a.dm)
                                  .arg(zdbh)
                                  .arg(balance ? QStringLiteral("balance sheet")
                                               : QStringLiteral("income statement")));
                return false;
            }
        }
    }
    return true;
}

// Turns line numbers into cell sums. With column C, first row 5 and lines numbered 1, 2, 3, none,
// 4, the total "=1:4" becomes "=SUM(C5:C7,C9)", since the unnumbered fourth line takes row 8.
// `lines` must be the side the total stands on, in the order it is written.
bool Builder::TotalFormula(const Line& line, const std::vector<Line>& lines, int firstRow,
                           const QString& col, QString* out, QString* error) const {
    const QString text = line.formula.mid(1);
    QString result = QStringLiteral("=");
    qsizetype i = 0;
    bool first = true;
    while (i < text.size()) {
        // Only the first term may go without a sign. A sign with nothing after it leaves an empty
        // term, which fails as a number below.
        QChar sign = u'+';
        if (text.at(i) == u'+' || text.at(i) == u'-') {
            sign = text.at(i);
            ++i;
        } else if (!first) {
            *error = Fail(file_, line.sourceLine, QStringLiteral("bad total ") + line.formula);
            return false;
        }
        qsizetype j = i;
        while (j < text.size() && text.at(j) != u'+' && text.at(j) != u'-') {
            ++j;
        }
        const QString term = text.mid(i, j - i);
        i = j;
        const QStringList ends = term.split(u':');
        bool ok1 = false;
        bool ok2 = false;
        const int from = ends.at(0).toInt(&ok1);
        // A single number is a range of one line: "7" is read as from 7 to 7.
        const int to = ends.size() == 2 ? ends.at(1).toInt(&ok2) : from;
        if (!ok1 || (ends.size() == 2 && !ok2) || ends.size() > 2 || to < from) {
            *error = Fail(file_, line.sourceLine, QStringLiteral("bad total ") + line.formula);
            return false;
        }
        std::vector<int> rows;
        std::set<int> seen;
        for (size_t k = 0; k < lines.size(); ++k) {
            const int number = lines[k].number;
            // Goes by number and not by position, so lines in the range are found in whatever
            // order they stand. The rows still come out ascending, which the joining into ranges
            // needs.
            if (number >= from && number <= to && number != 0) {
                rows.push_back(firstRow + static_cast<int>(k));
                seen.insert(number);
            }
        }
        if (!seen.count(from) || !seen.count(to)) {
            *error =
                Fail(file_, line.sourceLine,
                     QStringLiteral("total %1 names a line not on its side").arg(line.formula));
            return false;
        }
        // consecutive rows as ranges
        QStringList parts;
        // `k` is the start of a run and `m` its end: rows 5, 6, 7, 9 give "C5:C7" and "C9".
        for (size_t k = 0; k < rows.size();) {
            size_t m = k;
            while (m + 1 < rows.size() && rows[m + 1] == rows[m] + 1) {
                ++m;
            }
            parts << (m == k ? QStringLiteral("%1%2").arg(col).arg(rows[k])
                             : QStringLiteral("%1%2:%1%3").arg(col).arg(rows[k]).arg(rows[m]));
            k = m + 1;
        }
        // SUM even of one cell: it passes over a figure left empty or as text
        const QString value = QStringLiteral("SUM(") + parts.join(u',') + u')';
        if (!(first && sign == u'+')) {
            result += sign;
        }
        result += value;
        first = false;
    }
    if (first) {
        *error = Fail(file_, line.sourceLine, QStringLiteral("empty total"));
        return false;
    }
    *out = result;
    return true;
}

// Lays out one sheet from top to bottom: title, form number, date row, heads, lines, signatures.
// It also runs the checks that need expanded formulas, so false can come after the sheet has been
// added to `book`; Write then gives the workbook up unsaved.
bool Builder::WriteSheet(Xlsx::NewWorkbook& book, const SheetSource& s, QString* error) {
    Xlsx::NewSheet& sheet = book.AddSheet(s.name);
    const bool balance = s.kind == Kind::Balance;
    const int nCols = static_cast<int>(s.cols.size());
    // With two amount columns a side takes four: a list ends at column D, and a balance sheet has
    // A to D on the left and E to H on the right.
    const int sideWidth = 2 + nCols;  // item, line number, amounts
    const int lastCol = balance ? 2 * sideWidth : sideWidth;
    const auto colLetters = [](int col) { return Xlsx::ColumnLetters(col); };
    // widths
    for (int side = 0; side < (balance ? 2 : 1); ++side) {
        const int base = side * sideWidth;
        sheet.SetColumnWidth(base + 1, balance ? 30 : 46);
        sheet.SetColumnWidth(base + 2, 5);
        for (int c = 0; c < nCols; ++c) {
            sheet.SetColumnWidth(base + 3 + c, 16);
        }
    }
    // title, form number, unit, date, unit of amounts
    sheet.SetText(1, 1, s.title.isEmpty() ? s.name : s.title, st_.title);
    sheet.Merge({1, 1, 1, lastCol});
    sheet.SetRowHeight(1, 30);
    if (!s.form.isEmpty()) {
        sheet.SetText(2, lastCol, s.form, st_.smallRight);
    }
    sheet.SetText(3, 1, QStringLiteral("?单位2()"), st_.small);
    // The date stands between the unit on the left and the currency note in the last column. With
    // two amount columns it spans C to E on a balance sheet and B to C on a list; with one amount
    // column it is a single cell, and nothing is merged.
    const int dateFirst = balance ? 3 : 2;
    const int dateLast = balance ? lastCol - 3 : lastCol - 1;
    if (balance) {
        sheet.Merge({3, 1, 3, 2});
    }
    if (!s.date.isEmpty()) {
        sheet.SetText(3, dateFirst, s.date, st_.smallCenter);
        if (dateLast > dateFirst) {
            sheet.Merge({3, dateFirst, 3, dateLast});
        }
    }
    sheet.SetText(3, lastCol, QStringLiteral("单位：元"), st_.smallRight);
    // column heads
    const int headRow = 4;
    for (int side = 0; side < (balance ? 2 : 1); ++side) {
        const int base = side * sideWidth;
        // Each side takes its own head; a side that the source gives none falls back to the
        // default.
        sheet.SetText(headRow, base + 1,
                      s.heads.size() > side ? s.heads.at(side) : QStringLiteral("项目"), st_.head);
        sheet.SetText(headRow, base + 2, QStringLiteral("行次"), st_.head);
        for (int c = 0; c < nCols; ++c) {
            sheet.SetText(headRow, base + 3 + c, s.cols[static_cast<size_t>(c)].caption, st_.head);
        }
    }
    sheet.SetRowHeight(headRow, 20);
    const int firstRow = headRow + 1;
    // The longer side sets the height of the table; the frame and the row heights cover the
    // shorter side to the same depth.
    const size_t rows = std::max(s.left.size(), s.right.size());
    QStringList cashIn;
    QStringList cashOut;
    for (int side = 0; side < (balance ? 2 : 1); ++side) {
        const std::vector<Line>& lines = side == 0 ? s.left : s.right;
        const int base = side * sideWidth;
        for (size_t k = 0; k < lines.size(); ++k) {
            const Line& line = lines[k];
            // TotalFormula counts rows in the same way, from `firstRow` and the place in `lines`.
            // Changing one without the other would make totals add the wrong cells.
            const int row = firstRow + static_cast<int>(k);
            sheet.SetText(row, base + 1, line.item, st_.item);
            if (line.number != 0) {
                sheet.SetNumber(row, base + 2, line.number, st_.number);
            }
            if (line.formula.isEmpty()) {
                continue;
            }
            for (int c = 0; c < nCols; ++c) {
                const int col = base + 3 + c;
                // Computed by the spreadsheet from the cells above and below it; it takes the
                // letter of its own column, so one total in the source serves all amount columns.
                if (line.formula.startsWith(u'=')) {
                    QString total;
                    if (!TotalFormula(line, lines, firstRow, colLetters(col), &total, error)) {
                        return false;
                    }
                    sheet.SetFormula(row, col, total, st_.amount);
                    continue;
                }
                // "a|b": a formula of its own for each column
                const QStringList variants = line.formula.split(u'|');
                // One formula is shared by the columns, or there is exactly one for each. With two
                // columns "a|b" fits and "a|b|c" is refused.
                if (variants.size() != 1 && variants.size() != nCols) {
                    *error = Fail(file_, line.sourceLine,
                                  QStringLiteral("%1 column formulas for %2 columns")
                                      .arg(variants.size())
                                      .arg(nCols));
                    return false;
                }
                QString formula;
                // The key is what makes a shared formula differ from column to column.
                if (!ExpandFormula(variants.size() == 1 ? variants.first() : variants.at(c),
                                   s.cols[static_cast<size_t>(c)].key, s.targets, &formula,
                                   error)) {
                    *error = Fail(file_, line.sourceLine, *error);
                    return false;
                }
                // The first column alone fills the cash lists. The other columns would name the
                // same accounts again, and the check below wants each of them once.
                const bool firstCol = c == 0;
                if (!CheckCell(formula, line.sourceLine, s, error,
                               firstCol && s.kind == Kind::Cash ? &cashIn : nullptr,
                               firstCol && s.kind == Kind::Cash ? &cashOut : nullptr)) {
                    return false;
                }
                // Stored as text behind a "?", not as a sheet formula; the mark is added after the
                // check, which expects the bare formula.
                sheet.SetText(row, col, u'?' + formula, st_.amount);
            }
        }
    }
    for (int r = firstRow; r < firstRow + static_cast<int>(rows); ++r) {
        sheet.SetRowHeight(r, 18);
    }
    // With no lines at all the last row comes to `headRow`, so the frame then holds just the
    // heads.
    sheet.SetBorders({headRow, 1, firstRow + static_cast<int>(rows) - 1, lastCol},
                     Xlsx::kBorderAll);
    // the signature line
    if (!s.sign.isEmpty()) {
        // The table ends at firstRow + rows - 1, so one row stays empty between it and the
        // signatures.
        const int row = firstRow + static_cast<int>(rows) + 1;
        const int step = balance ? 3 : 2;
        // Walks in pairs of label and value. On a balance sheet of eight columns the pairs begin
        // at columns 1, 4 and 7; on a list of four at 1 and 3. A pair that would pass the last
        // column ends the row, and a label at the end may stand without a value.
        for (int k = 0; k < s.sign.size(); k += 2) {
            const int col = 1 + (k / 2) * step;
            if (col + 1 > lastCol) {
                break;
            }
            sheet.SetText(row, col, s.sign.at(k), st_.smallRight);
            if (k + 1 < s.sign.size()) {
                sheet.SetText(row, col + 1, s.sign.at(k + 1), st_.small);
            }
        }
    }
    // the cash-flow statement's lists
    if (s.kind == Kind::Cash) {
        // Each served system is checked by its own chart, as the accounts marked `hb` may differ
        // between them.
        for (int zdbh : serves_) {
            const auto& chart = charts_.at(zdbh);
            for (const auto& [list, what] : {std::pair{&cashIn, QStringLiteral("inflows")},
                                             std::pair{&cashOut, QStringLiteral("outflows")}}) {
                std::map<QString, int> count;
                for (const QString& code : *list) {
                    // Counts by level 1 account, so two deeper accounts of the same one count as 2
                    // and are refused below. The statement would have to name their level 1
                    // account once instead.
                    ++count[FirstLevelOf(chart, code)];
                }
                for (const ChartAccount& a : chart) {
                    if (a.jc != 1) {
                        continue;
                    }
                    const int n = count.count(a.dm) ? count.at(a.dm) : 0;
                    // An account marked `hb` must not appear in the list, and each other level 1
                    // account must appear exactly once: missing (0) and doubled (2) both fail.
                    // Inflows and outflows are checked apart, so an account belongs in both lists.
                    if (n != (a.hb ? 0 : 1)) {
                        *error = Fail(file_, s.sourceLine,
                                      QStringLiteral("sheet %1 lists account %2 of system %3 "
                                                     "%4 times among its %5")
                                          .arg(s.name, a.dm)
                                          .arg(zdbh)
                                          .arg(n)
                                          .arg(what));
                        return false;
                    }
                }
            }
        }
    }
    Xlsx::PageSetup& page = sheet.Page();
    // Paper 9 is A4; the page is fitted to one page in width and may run over several in height.
    page.paperCode = 9;
    page.centerHorizontally = true;
    page.fitToWidth = 1;
    page.fitToHeight = 0;
    page.leftMm = 15;
    page.rightMm = 15;
    page.topMm = 15;
    page.bottomMm = 15;
    return true;
}

// Registers the styles, writes the sheets, then checks coverage and saves. The order matters:
// sheets need the style numbers, coverage needs the codes from the sheets, and a failed check must
// not reach `target`.
bool Builder::Write(const QString& target, QString* error) {
    Xlsx::NewWorkbook book;
    // A fixed time, so the file does not record when the build ran.
    book.SetCreatedTime(kCreatedTime);
    const QString font = QStringLiteral("宋体");
    // The other styles are copies of this one or of a copy, so a change of font or size here
    // reaches them all, except for the larger title.
    Xlsx::CellStyle base;
    base.fontName = font;
    base.fontSize = 10;
    base.vAlign = Xlsx::VAlign::Center;
    Xlsx::CellStyle title = base;
    title.fontSize = 16;
    title.bold = true;
    title.hAlign = Xlsx::HAlign::Center;
    st_.title = book.AddStyle(title);
    st_.small = book.AddStyle(base);
    Xlsx::CellStyle right = base;
    right.hAlign = Xlsx::HAlign::Right;
    st_.smallRight = book.AddStyle(right);
    Xlsx::CellStyle center = base;
    center.hAlign = Xlsx::HAlign::Center;
    st_.smallCenter = book.AddStyle(center);
    // Built on `center`; `amount` below is built on `right`. The two unframed styles serve the
    // lines outside the table, the framed copies the cells inside it.
    Xlsx::CellStyle head = center;
    head.bold = true;
    head.wrap = true;
    head.borders = Xlsx::kBorderAll;
    st_.head = book.AddStyle(head);
    Xlsx::CellStyle item = base;
    item.borders = Xlsx::kBorderAll;
    st_.item = book.AddStyle(item);
    Xlsx::CellStyle number = center;
    number.borders = Xlsx::kBorderAll;
    st_.number = book.AddStyle(number);
    Xlsx::CellStyle amount = right;
    amount.borders = Xlsx::kBorderAll;
    amount.numberFormat = Xlsx::kAmountFormat;
    st_.amount = book.AddStyle(amount);
    for (const SheetSource& s : sheets_) {
        if (!WriteSheet(book, s, error)) {
            return false;
        }
    }
    // Placed after the loop because a code read on the last sheet may be the one that covers an
    // account.
    if (!CheckCoverage(error)) {
        return false;
    }
    if (!book.Save(target, error)) {
        *error = file_ + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

}  // namespace

// Adds each account to the chart of its system, in file order, which FirstLevelOf follows. A
// header line has to come before the accounts, because it tells where the columns are.
bool ReadCharts(const QString& path, Charts* charts, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QStringList header;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        QString line = raw;
        // Otherwise the last column of a CRLF file would end in a carriage return, and an `hb` of
        // 1 standing there would not be recognized.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const QStringList cells = line.split(u'\t');
        // The header is known by its first cell; a further one would replace it for the lines
        // after it.
        if (cells.at(0) == QLatin1String("zdbh")) {
            header = cells;
            continue;
        }
        // Looks a cell up by column name, so the order of the columns is free and others may stand
        // among them. An absent column or a short line gives an empty text, which toInt reads as
        // 0.
        const auto at = [&](const char* name) {
            const qsizetype i = header.indexOf(QLatin1String(name));
            return i >= 0 && i < cells.size() ? cells.at(i) : QString();
        };
        ChartAccount a;
        a.dm = at("dm");
        a.jc = at("jc").toInt();
        a.lb = at("lb").toInt();
        a.hb = at("hb") == QLatin1String("1");
        (*charts)[at("zdbh").toInt()].push_back(a);
    }
    if (charts->empty()) {
        *error = path + QStringLiteral(": no chart");
        return false;
    }
    return true;
}

// Copies the text and replaces the shorthands. With key K and target 3131, "B(1001,1002)" gives
// "(cw(1001,K)+cw(1002,K))", "R(5001)" gives "K科目流动(3131,5001)" and "E(5001)" gives
// "K科目流动(5001,3131)". `out` is set only on success; on false the reason has no file or line yet,
// which the caller adds.
bool ExpandFormula(const QString& text, const QString& key, const QStringList& targets,
                   QString* out, QString* error) {
    static const QStringList names = {QStringLiteral("CI"), QStringLiteral("CO"),
                                      QStringLiteral("B"), QStringLiteral("R"),
                                      QStringLiteral("E")};
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        QString found;
        // Tried at each position; since the bracket belongs to the match, no name here can be
        // taken for another.
        for (const QString& n : names) {
            if (ShorthandAt(text, i, n)) {
                found = n;
                break;
            }
        }
        if (found.isEmpty()) {
            // Outside the shorthands "#" stands for the column's key, so a call can be written out
            // in full and still change with the column. What is put in is not scanned again.
            result += text.at(i) == u'#' ? key : QString(text.at(i));
            ++i;
            continue;
        }
        const qsizetype open = i + found.size();
        // The first ")" ends the shorthand, so its list cannot hold brackets or another shorthand.
        const qsizetype close = text.indexOf(u')', open);
        if (close < 0) {
            *error = QStringLiteral("unclosed ") + found + u'(';
            return false;
        }
        const QStringList codes = SplitCodes(text.mid(open + 1, close - open - 1));
        if (codes.isEmpty()) {
            *error = found + QStringLiteral("() names no account");
            return false;
        }
        QStringList terms;
        if (found == QLatin1String("B")) {
            for (const QString& c : codes) {
                terms << QStringLiteral("cw(%1,%2)").arg(c, key);
            }
        } else if (found == QLatin1String("R") || found == QLatin1String("E")) {
            // Without a target the loops below would yield no terms, and the joined text would be
            // an empty pair of brackets.
            if (targets.isEmpty()) {
                *error = found + QStringLiteral("() on a sheet without target");
                return false;
            }
            // One call for each pair of account and target: two accounts with two targets give
            // four terms to add.
            for (const QString& c : codes) {
                for (const QString& t : targets) {
                    terms << (found == QLatin1String("R")
                                  ? QStringLiteral("%1科目流动(%2,%3)").arg(key, t, c)
                                  : QStringLiteral("%1科目流动(%2,%3)").arg(key, c, t));
                }
            }
        } else {
            // One call takes all the codes, unlike the other shorthands, so there is a single term
            // and no brackets. CheckCell knows these names again and collects their codes.
            terms << QStringLiteral("%1%2(%3)")
                         .arg(key,
                              found == QLatin1String("CI") ? QStringLiteral("现金流入")
                                                           : QStringLiteral("现金流出"),
                              codes.join(u','));
        }
        result += Joined(terms);
        // Goes on after the closing bracket, so the text of the shorthand is not copied as well.
        i = close + 1;
    }
    // A formula never begins with a minus: "-" before a negative value would read "--5", which
    // the arithmetic leaves as text; "0-" takes any value.
    if (result.startsWith(u'-')) {
        result.prepend(u'0');
    }
    *out = result;
    return true;
}

// A fresh Builder for each file keeps the codes gathered from one template out of the coverage
// check of the next.
bool BuildTemplate(const QString& source, const Charts& charts, const QString& target,
                   QString* error) {
    Builder builder(source, charts);
    return builder.Parse(error) && builder.Write(target, error);
}

// Reads the charts once for all templates. It stops at the first source that fails; templates
// written before it stay in `outDir`.
bool BuildAll(const QString& dataDir, const QString& outDir, QString* error) {
    Charts charts;
    if (!ReadCharts(QDir(dataDir).filePath(QStringLiteral("cwFrm/kjkmGL0.tsv")), &charts, error)) {
        return false;
    }
    if (!QDir().mkpath(outDir)) {
        *error = QStringLiteral("cannot create ") + outDir;
        return false;
    }
    const QDir dir(QDir(dataDir).filePath(QStringLiteral("reports")));
    // Sorted by name, so the sources are taken, and the first error is met, in the same order on
    // each run.
    for (const QString& name :
         dir.entryList({QStringLiteral("zd*.tsv")}, QDir::Files, QDir::Name)) {
        // For example zd5.tsv becomes bbdy_zd5.xlsx.
        const QString targetFile = QDir(outDir).filePath(
            QStringLiteral("bbdy_") + QFileInfo(name).completeBaseName() + QStringLiteral(".xlsx"));
        if (!BuildTemplate(dir.filePath(name), charts, targetFile, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace ReportTemplates
