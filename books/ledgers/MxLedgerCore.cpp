/*
 * Opens the detail ledger of an account or item and turns its rows into grid texts, with no widget
 * involved. A caller opens a query, takes MonthBalances while all rows are visible, may then
 * narrow it with ApplyTotalsOnly, and finally reads it through GridRows or RowSource. Both of
 * those resolve the column positions once and share RowTexts, so a full copy and an on-demand read
 * give the same cells. The account and item lists and the export name are separate helpers that
 * keep no state between calls.
 */
#include "books/ledgers/MxLedgerCore.h"

#include "books/ledgers/LedgerRows.h"
#include "books/ledgers/ZzLedgerCore.h"
#include "books/toolkit/BookCodes.h"
#include "books/toolkit/BookText.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"

namespace MxLedger {

QStringList Heads() {
    QStringList heads{QStringLiteral("行号"), QStringLiteral("年"),     QStringLiteral("月"),
                      QStringLiteral("日"),   QStringLiteral("凭证号"), QStringLiteral("附件数"),
                      QStringLiteral("摘要"), QStringLiteral("借方"),   QStringLiteral("贷方"),
                      QStringLiteral("余额")};
    // Ten heads are named, so six empty ones are added to reach kColCount; FigureHeads supplies
    // the texts for those six places.
    while (heads.size() < kColCount) {
        heads << QString();
    }
    return heads;
}

std::vector<int> Widths() {
    return {28, 40, 30, 30, 40, 40, 185, 100, 100, 100};
}

// Uses the same two tests as FigureHeads, so it is true exactly when that function returns
// non-empty heads. Change them together.
bool HasFigures(int kjsx, int fzsx) {
    return kjsx == ToCode(Kjsx::GoodsWithQuantity) || fzsx == ToCode(FzSx::ForeignCurrency);
}

// Any value other than Debit is shown as credit, including one that is neither side.
QString BalanceSideText(int fx) {
    return fx == ToCode(Fx::Debit) ? QStringLiteral("余额方向：借方")
                                   : QStringLiteral("余额方向：贷方");
}

QString UnitCaption(int kjsx, int fzsx, const QString& dwmc) {
    // An empty unit suppresses the caption even for a quantity account, which avoids showing empty
    // brackets.
    if ((HasQuantity(kjsx) || fzsx == ToCode(FzSx::ForeignCurrency)) && !dwmc.isEmpty()) {
        return QStringLiteral("(计量单位：") + dwmc + u')';
    }
    return QString();
}

QStringList FigureHeads(int kjsx, int fzsx) {
    // Tested before the currency case, so a foreign-currency item under a quantity account gets
    // the quantity heads.
    if (kjsx == ToCode(Kjsx::GoodsWithQuantity)) {
        return {QStringLiteral("借方数量"), QStringLiteral("借方单价"), QStringLiteral("贷方数量"),
                QStringLiteral("贷方单价"), QStringLiteral("余额数量"), QStringLiteral("余额单价")};
    }
    if (fzsx == ToCode(FzSx::ForeignCurrency)) {
        return {QStringLiteral("借方外币"), QStringLiteral("借方汇率"), QStringLiteral("贷方外币"),
                QStringLiteral("贷方汇率"), QStringLiteral("余额外币"), QStringLiteral("余额汇率")};
    }
    // Six empty texts instead of an empty list, so the result has the same length in every case.
    return QStringList(6, QString());
}

bool OpenLedger(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                const QString& year, const QString& month1, const QString& month2,
                const QString& fzdm1) {
    // Values bind by position: first code, last code, year, first month, last month. Giving the
    // code twice narrows the range to one account, so code 1001 for all of 2024 binds 1001, 1001,
    // 2024, 1, 12.
    QVariantList params{code, code, year, month1, month2};
    QString sql;
    if (fzdm1.isEmpty()) {
        sql = LedgerRows::LedgerMonthRangeSql(QStringLiteral("ZbmxA13"));
    } else {
        sql = QStringLiteral(
                  "select * from Zbmf14 where (month >= ?) and (month <= ?) and "
                  "(fzdm1 = ?) order by ") +
              LedgerRows::OrderBy(QStringLiteral("Zbmf14"));
        // The item's placeholder stands after the two month placeholders, so its value has to be
        // appended last.
        params << fzdm1;
    }
    return OpenQuery(qry, dbName, sql, params);
}

bool OpenLedgerYear(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                    const QString& year, const QString& fzdm1) {
    return OpenLedger(qry, dbName, code, year, QStringLiteral("1"), QStringLiteral("12"), fzdm1);
}

// The flag mj is set on a leaf, so a parent is a row that exists with mj false. An empty code
// returns before the chart is queried.
bool IsParentAccount(const QString& dbName, const QString& code) {
    std::unique_ptr<DbQuery> q;
    if (code.isEmpty() ||
        !OpenQuery(q, dbName, QStringLiteral("select mj from kjkmGL where dm = ?"), {code})) {
        return false;
    }
    q->First();
    return !q->Eof() && !q->AsBool(QStringLiteral("mj"));
}

bool OpenAccountYear(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                     const QString& year) {
    // A chart that cannot be read counts as "not a parent" here, so the call goes on to the leaf
    // ledger and reports that query's result.
    if (IsParentAccount(dbName, code)) {
        return ZzLedger::OpenLedger(qry, dbName, QStringLiteral("zbzz13"), code, year,
                                    QStringLiteral("1"), QStringLiteral("12"));
    }
    return OpenLedgerYear(qry, dbName, code, year);
}

// Must run before ApplyTotalsOnly hides the voucher rows, because each balance is read from the
// row just above a month total. If row 2 is a voucher of month 1 with balance 500 and row 3 is the
// total, balances[0] becomes the text of 500. With several totals for one month the one nearest
// the top stays, as the walk goes upwards and writes it last.
std::array<QString, 12> MonthBalances(const DbQuery& qry) {
    std::array<QString, 12> balances;
    const int flagCol = qry.FieldIndex(QStringLiteral("flag"));
    const int monthCol = qry.FieldIndex(QStringLiteral("month"));
    const int yeCol = qry.FieldIndex(QStringLiteral("yeje"));
    if (flagCol < 0 || monthCol < 0 || yeCol < 0) {
        return balances;
    }
    for (int r = qry.RecordCount(); r >= 1; --r) {
        if (qry.ValueAt(r, flagCol).toInt() != ToCode(LedgerFlag::MonthTotal)) {
            continue;
        }
        // A total in row 1 has no row above it to read, and the walk is at its end anyway.
        if (r - 1 < 1) {
            break;
        }
        // Month and balance come from the same row, the one above the total; a month outside 1-12
        // is skipped to keep the array index valid.
        const int month = qry.ValueAt(r - 1, monthCol).toInt();
        if (month >= 1 && month <= 12) {
            balances[static_cast<size_t>(month - 1)] =
                BookText::PlainNumber(qry.ValueAt(r - 1, yeCol).toDouble(), 2);
        }
    }
    return balances;
}

void ApplyTotalsOnly(DbQuery& qry, bool totalsOnly) {
    // The old filter goes first, so clearing the tick brings every row back. Changing the filter
    // changes the row count, so a LedgerRowSource made earlier has to be replaced afterwards.
    qry.ClearFilter();
    if (totalsOnly) {
        qry.SetFilter([](const DbRecord& r) {
            return r.AsInt(QStringLiteral("flag")) != ToCode(LedgerFlag::Voucher);
        });
    }
}

namespace {

// Texts of small whole numbers, made once: years, months, days and voucher numbers repeat on
// every row.
const QString& IntText(qint64 n) {
    // Built on the first call and only read after that; it covers 0 to 9999.
    static const std::vector<QString> table = [] {
        std::vector<QString> t;
        t.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            t.push_back(QString::number(i));
        }
        return t;
    }();
    static thread_local QString other;
    if (n >= 0 && n < 10000) {
        return table[static_cast<size_t>(n)];
    }
    // Numbers outside the table share one text per thread, so the returned reference holds only
    // until the next such call. RowTexts copies it into its cell at once.
    other = QString::number(n);
    return other;
}

}  // namespace

namespace {

// Field positions looked up once per query, so that filling a row needs no search by name. A
// negative position means the query lacks that column.
struct LedgerColumns {
    int year, month, flag, day, pzh, fjs, zy, jf, df, ye;
    int jfsl, jfdj, dfsl, dfdj, yesl, yedj;
    bool ok = false;
    bool figures = false;  // the item columns exist
};

LedgerColumns Resolve(const DbQuery& qry) {
    auto col = [&](const char* name) { return qry.FieldIndex(QLatin1String(name)); };
    // The values fill the members in declaration order, so a reordered or added member needs the
    // same change here.
    LedgerColumns c{col("year"), col("month"), col("flag"), col("day"),  col("pzh"),  col("fjs"),
                    col("zy"),   col("jfje"),  col("dfje"), col("yeje"), col("jfsl"), col("jfdj"),
                    col("dfsl"), col("dfdj"),  col("yesl"), col("yedj")};
    // Without these seven columns no rows are shown at all. Day, voucher number and attachment
    // count are not required; if missing, they read as 0 on voucher rows.
    c.ok = c.flag >= 0 && c.ye >= 0 && c.year >= 0 && c.month >= 0 && c.zy >= 0 && c.jf >= 0 &&
           c.df >= 0;
    c.figures =
        c.jfsl >= 0 && c.jfdj >= 0 && c.dfsl >= 0 && c.dfdj >= 0 && c.yesl >= 0 && c.yedj >= 0;
    return c;
}

// The kColCount texts of shown row `r` (1-based) into `row`.
void RowTexts(const DbQuery& qry, const LedgerColumns& cols, int r, bool figures,
              const std::array<QString, 12>* monthBalances, QString* row) {
    auto v = [&](int c) { return c >= 0 ? qry.ValueAt(r, c) : QVariant(); };
    const int flag = v(cols.flag).toInt();
    const bool voucher = flag == ToCode(LedgerFlag::Voucher);
    // The number counts shown rows, so it runs on without gaps under a filter. Cells not written
    // below keep their old content, which is why both callers pass in empty texts.
    row[0] = IntText(r);
    row[1] = IntText(v(cols.year).toLongLong());
    const int month = v(cols.month).toInt();
    row[2] = IntText(month);
    if (voucher) {
        row[3] = IntText(v(cols.day).toLongLong());
        row[4] = IntText(v(cols.pzh).toLongLong());
        row[5] = IntText(v(cols.fjs).toLongLong());
    }
    row[6] = v(cols.zy).toString();
    const double jf = v(cols.jf).toDouble();
    const double df = v(cols.df).toDouble();
    // A zero amount leaves its cell blank instead of printing a zero; the credit side works the
    // same way.
    if (jf != 0.0) {
        row[7] = BookText::PlainNumber(jf, 2);
    }
    if (df != 0.0) {
        row[8] = BookText::PlainNumber(df, 2);
    }
    // Total rows leave the balance blank here; a month total may still get one from monthBalances
    // at the end.
    if (!IsTotalRow(flag)) {
        row[9] = BookText::PlainNumber(v(cols.ye).toDouble(), 2);
    }
    if (figures && cols.figures) {
        // Quantity and price follow the money amount of their side: with jf at 0, columns 10 and
        // 11 stay blank.
        if (jf != 0.0) {
            row[10] = BookText::PlainNumber(v(cols.jfsl).toDouble(), 4);
            row[11] = BookText::PlainNumber(v(cols.jfdj).toDouble(), 4);
        }
        if (df != 0.0) {
            row[12] = BookText::PlainNumber(v(cols.dfsl).toDouble(), 4);
            row[13] = BookText::PlainNumber(v(cols.dfdj).toDouble(), 4);
        }
        if (!IsTotalRow(flag)) {
            row[14] = BookText::PlainNumber(v(cols.yesl).toDouble(), 4);
            row[15] = BookText::PlainNumber(v(cols.yedj).toDouble(), 4);
        }
    }
    static const QString monthTotal = LedgerRows::FlagText(ToCode(LedgerFlag::MonthTotal));
    // The month total is recognised by its summary text, not its flag. Month 3 takes element 2,
    // its closing balance.
    if (monthBalances != nullptr && row[6].trimmed() == monthTotal && !row[2].isEmpty() &&
        month >= 1 && month <= 12) {
        row[9] = (*monthBalances)[static_cast<size_t>(month - 1)];
    }
}

// Keeps a reference to the query but fixes the column positions and the row count when built. The
// query must therefore outlive it, and a new filter calls for a new source. The row cache changes
// inside const calls without a lock, so one object belongs to one thread.
class LedgerRowSource final : public BookRowSource {
public:
    LedgerRowSource(const DbQuery& qry, bool figures, const std::array<QString, 12>* balances)
        : qry_(qry), cols_(Resolve(qry)), figures_(figures), count_(qry.RecordCount()) {
        if (balances != nullptr) {
            // Copied, so the caller's array may change or go away while the grid still reads.
            balances_ = *balances;
            hasBalances_ = true;
        }
    }
    int RowCount() const override { return cols_.ok ? count_ : 0; }
    QString Cell(int dataRow, int col) const override {
        if (!cols_.ok || dataRow < 0 || dataRow >= count_ || col < 0 || col >= kColCount) {
            return {};
        }
        // Cells are asked for row by row: one row is kept.
        if (dataRow != cachedRow_) {
            // Blanks are never written by RowTexts, so without this the previous row's amounts
            // would show through in cells that should be empty.
            for (QString& text : cache_) {
                text.clear();
            }
            // Grid data rows count from 0 and query rows from 1.
            RowTexts(qry_, cols_, dataRow + 1, figures_, hasBalances_ ? &balances_ : nullptr,
                     cache_.data());
            cachedRow_ = dataRow;
        }
        return cache_[static_cast<size_t>(col)];
    }

private:
    const DbQuery& qry_;
    LedgerColumns cols_;
    bool figures_;
    int count_;
    std::array<QString, 12> balances_;
    bool hasBalances_ = false;
    mutable int cachedRow_ = -1;
    mutable std::array<QString, kColCount> cache_;
};

}  // namespace

std::vector<QString> GridRows(const DbQuery& qry, bool figures,
                              const std::array<QString, 12>* monthBalances) {
    const LedgerColumns cols = Resolve(qry);
    if (!cols.ok) {
        return {};
    }
    const int count = qry.RecordCount();
    // One flat block with 16 cells per row: query row 3 starts at cell 32.
    std::vector<QString> cells(static_cast<size_t>(count) * kColCount);
    for (int r = 1; r <= count; ++r) {
        RowTexts(qry, cols, r, figures, monthBalances,
                 cells.data() + static_cast<size_t>(r - 1) * kColCount);
    }
    return cells;
}

std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry, bool figures,
                                               const std::array<QString, 12>* monthBalances) {
    return std::make_shared<LedgerRowSource>(qry, figures, monthBalances);
}

QStringList UsedCodes(const QString& dbName, int use, const QString& year) {
    QStringList codes;
    // Use 0 and unknown values give an empty list, and so does a query that fails below; the
    // result alone cannot tell these apart from "no account in use".
    if (use != ToCode(ListUse::EverUsed) && use != ToCode(ListUse::UsedThisYear)) {
        return codes;
    }
    std::unique_ptr<DbQuery> q;
    const bool ok =
        use == ToCode(ListUse::EverUsed)
            ? OpenQuery(q, dbName,
                        QStringLiteral("select dm from kjkmGL where exists (select 1 from pzGL "
                                       "where pzGL.kjdm = kjkmGL.dm) or exists (select 1 from yeGL "
                                       "where yeGL.kjdm = kjkmGL.dm) order by dm"))
            : OpenQuery(q, dbName,
                        QStringLiteral("select dm from kjkmGL where exists (select 1 from pzGL "
                                       "where pzGL.kjdm = kjkmGL.dm and pzGL.year = ?) or exists "
                                       "(select 1 from yeGL where yeGL.kjdm = kjkmGL.dm and "
                                       "yeGL.year = ?) order by dm"),
                        {year, year});
    if (ok) {
        for (q->First(); !q->Eof(); q->Next()) {
            codes << q->AsString(QStringLiteral("dm"));
        }
    }
    return codes;
}

bool OpenItems(std::unique_ptr<DbQuery>& qry, const QString& dbName, int use, const QString& code,
               int kjsx, const QString& year) {
    if (use == ToCode(ListUse::All)) {
        // GetFzBhFilter is built from constants only.
        return OpenQuery(qry, dbName,
                         QStringLiteral("select py, wb, mc, id, sx, dwmc from fzkmGL where ") +
                             GetFzBhFilter(kjsx) + QStringLiteral(" order by py"));
    }
    // Any use other than All and UsedThisYear is handled as "ever used", without a year condition.
    const bool thisYear = use == ToCode(ListUse::UsedThisYear);
    const QString yearCond = thisYear ? QStringLiteral(" and year = ?") : QString();
    // The statement reads the lines and the opening rows in turn, and each half needs its own
    // values: use 2 with code 1122 in 2024 binds 1122, 2024, 1122, 2024. The union lists an item
    // found in both halves once, and items with no search code sort first, as SQLite puts NULL
    // lowest.
    QVariantList params{code};
    if (thisYear) {
        params << year;
    }
    params << code;
    if (thisYear) {
        params << year;
    }
    // The id comes from the lines, so an item missing from fzkmGL is still listed (empty name).
    return OpenQuery(
        qry, dbName,
        QStringLiteral("select b.py as py, b.wb as wb, b.mc as mc, a.fzdm1 as id, "
                       "b.sx as sx, b.dwmc as dwmc from (select distinct fzdm1 from "
                       "pzGL where kjdm = ?") +
            yearCond + QStringLiteral(" union select distinct fzdm1 from yeGL where kjdm = ?") +
            yearCond + QStringLiteral(") a left join fzkmGL b on b.id = a.fzdm1 order by b.py"),
        params);
}

QString ExportName(const QString& ztName, const QString& title, const QString& kmEntry,
                   const QString& fzEntry) {
    QString name = ztName + u'_' + title + u'_' + kmEntry;
    if (!fzEntry.isEmpty()) {
        name += u'_' + fzEntry;
    }
    name += QStringLiteral(".xls");
    // Done last, so blanks inside the set name and the entries vanish too: "A B", "T", "1001 Cash"
    // and no item give "AB_T_1001Cash.xls".
    name.remove(u' ');
    return name;
}

}  // namespace MxLedger
