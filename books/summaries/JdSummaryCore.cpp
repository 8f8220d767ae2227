/*
 * Turns monthly account totals from a saved query into grid texts, column sums and the request for
 * a detail ledger. OpenSummary comes first: the query it fills stays with the caller, who hands it
 * to the row, total and ledger functions. Rows take one path whether they are built at once or on
 * demand: Resolve maps grid columns to fields by name, and RowTexts reads one record through that
 * map. SumTotals and ItemIdOfRow look up their own fields and read the records directly, not the
 * grid texts. CountVouchers stands apart, running its own statement on the voucher lines.
 */
#include "books/summaries/JdSummaryCore.h"

#include <array>
#include <cmath>

#include "books/summaries/SummarySet.h"
#include "books/toolkit/BookText.h"
#include "core/db/MyDBUtils.h"

namespace JdSummary {

namespace {

// The statement of a level: every column of its saved query in the months asked for, in the
// order the window shows.  At the item level the names are ordered as Chinese names are
// (GBK), and the item's id keeps rows of two items of one name apart.
QString SummarySql(Level level) {
    // Item leaves the switch and takes the return below it, as would a value outside the enum, so
    // every path yields a statement.
    switch (level) {
        case Level::FirstLevel:
            return QStringLiteral(
                "select * from JD_YM_kmzz where (month >= ?) and (month <= ?) "
                "order by kjdm, year, month");
        case Level::Leaf:
            return QStringLiteral(
                "select * from JD_YM_kmmx1 where (month >= ?) and (month <= ?) "
                "order by kjdm, year, month");
        case Level::Item:
            break;
    }
    return QStringLiteral(
        "select * from JD_YM_kmfz1 where (month >= ?) and (month <= ?) "
        "order by kjdm, fzkmmc collate GBK, year, month, fzdm1");
}

// A total as a cell holds it: empty for none and for exactly 0, else rounded.
QString TotalText(const QVariant& value, int decimals) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    // The zero test is made on the stored value, before any rounding.
    const double v = value.toDouble();
    return v == 0.0 ? QString() : BookText::PlainNumber(v, decimals);
}

// The field of each column (-1: none), found once per query.
struct Fields {
    std::array<int, kColCount> of{};
    bool ok = false;
};

// A column without a name at this level keeps -1 and does not clear `ok`; a named column that the
// query lacks does. That tells "not shown here" from "wrong query".
Fields Resolve(const DbQuery& qry, Level level) {
    Fields f;
    f.of.fill(-1);
    const bool item = level == Level::Item;
    // Indexed by grid column, so the order must match Heads and Widths. The account name is called
    // `mc` in the two account-level queries and `kjkmmc` in the item one.
    const char* names[kColCount] = {nullptr,
                                    "year",
                                    "month",
                                    "kjdm",
                                    item ? "kjkmmc" : "mc",
                                    item ? "fzkmmc" : nullptr,
                                    "jfjeHJ",
                                    "dfjeHJ",
                                    item ? "jfslHJ" : nullptr,
                                    item ? "dfslHJ" : nullptr};
    f.ok = true;
    for (int c = 0; c < kColCount; ++c) {
        if (names[c] != nullptr) {
            f.of[static_cast<size_t>(c)] = qry.FieldIndex(QLatin1String(names[c]));
            f.ok = f.ok && f.of[static_cast<size_t>(c)] >= 0;
        }
    }
    return f;
}

// `out` needs kColCount slots. Record numbers start at 1 and double as the row number in column 0.
// A slot whose column has no field is not written, so it keeps what the caller put there.
void RowTexts(const DbQuery& qry, const Fields& f, int recNo, QString* out) {
    out[0] = QString::number(recNo);
    for (int c = 1; c < kColCount; ++c) {
        const int field = f.of[static_cast<size_t>(c)];
        if (field < 0) {
            continue;
        }
        const QVariant v = qry.ValueAt(recNo, field);
        if (c >= 6) {
            // Columns 6 and 7 are money with 2 decimals, 8 and 9 quantities with 4.
            out[c] = TotalText(v, c >= 8 ? 4 : 2);
        } else {
            out[c] = SummarySet::ValueText(v);
        }
    }
}

// The texts of a record of the summary; nothing when the query lacks a column of the level.
SummarySet::RowTexts Texts(const DbQuery& qry, Level level, int* rows) {
    const Fields f = Resolve(qry, level);
    *rows = f.ok ? qry.RecordCount() : 0;
    // The field map is copied into the reader because it is local here, but the query is held by
    // reference: the reader must not outlive it.
    return [&qry, f](int recNo, QString* out) { RowTexts(qry, f, recNo, out); };
}

// Rounds one amount to whole cents, so that adding many rows is integer arithmetic and gathers no
// binary fraction error. 19.99 * 100 falls just below 1999 as a double; rounding gives 1999 where
// truncation would give 1998. Null counts as 0, and so does a non-finite value, for which llround
// has no defined result.
qint64 Cents(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return 0;
    }
    const double v = value.toDouble();
    return std::isfinite(v) ? std::llround(v * 100.0) : 0;
}

}  // namespace

QString QueryName(Level level) {
    switch (level) {
        case Level::FirstLevel:
            return QStringLiteral("JD_YM_kmzz");
        case Level::Leaf:
            return QStringLiteral("JD_YM_kmmx1");
        case Level::Item:
            break;
    }
    return QStringLiteral("JD_YM_kmfz1");
}

// One head per grid column, in the column order used by Resolve and Widths; the ☆ heads are
// present at every level, and hiding them is left to the widths.
QStringList Heads() {
    return {QStringLiteral("行号"),      QStringLiteral("年"),       QStringLiteral("月"),
            QStringLiteral("科目代码"),  QStringLiteral("科目名称"), QStringLiteral("辅助科目"),
            QStringLiteral("借方合计"),  QStringLiteral("贷方合计"), QStringLiteral("☆ 借方合计"),
            QStringLiteral("☆ 贷方合计")};
}

std::vector<int> Widths(Level level, bool showQuantities) {
    const bool item = level == Level::Item;
    const int quantities = item && showQuantities ? 100 : -1;
    // 辅助科目 depends on the level alone, while the two ☆ columns share one width and so appear or
    // vanish together.
    return {28, 40, 30, 80, 180, item ? 120 : -1, 100, 100, quantities, quantities};
}

bool OpenSummary(std::unique_ptr<DbQuery>& qry, const QString& dbName, Level level, int year,
                 int month1, int month2) {
    // The statement's own text has markers only for the two months. The three values ahead of
    // them, the account range and the year, belong to the saved query it selects from, so the
    // order of this list matters.
    return OpenQuery(qry, dbName, SummarySql(level),
                     QVariantList{QStringLiteral("0"), QStringLiteral("z"), year, month1, month2});
}

// If the query lacks a column of the level, the row count is 0 and the result is empty instead of
// partly filled.
std::vector<QString> GridRows(const DbQuery& qry, Level level) {
    int rows = 0;
    const SummarySet::RowTexts texts = Texts(qry, level, &rows);
    return SummarySet::AllRows(rows, kColCount, texts);
}

std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry, Level level) {
    int rows = 0;
    SummarySet::RowTexts texts = Texts(qry, level, &rows);
    return SummarySet::RowsOnDemand(rows, kColCount, std::move(texts));
}

// The row test keeps the heads of the total columns, in row 0, from being formatted as figures.
QString DrawnText(int col, int row, const QString& text) {
    if (row >= 1 && (col == 6 || col == 7)) {
        return BookText::CellFigure(text, 12, 2);
    }
    if (row >= 1 && (col == 8 || col == 9)) {
        return BookText::CellFigure(text, 14, 4);
    }
    return text.trimmed();
}

bool LeftAligned(int col, int row) {
    return row >= 1 && col >= 3 && col <= 5;
}

// Each row is rounded to cents before it is added. If either field is missing both totals stay 0,
// so one side is never summed without the other.
Totals SumTotals(const DbQuery& qry) {
    Totals totals;
    const int jf = qry.FieldIndex(QStringLiteral("jfjeHJ"));
    const int df = qry.FieldIndex(QStringLiteral("dfjeHJ"));
    if (jf < 0 || df < 0) {
        return totals;
    }
    for (int r = 1; r <= qry.RecordCount(); ++r) {
        totals.jfCents += Cents(qry.ValueAt(r, jf));
        totals.dfCents += Cents(qry.ValueAt(r, df));
    }
    return totals;
}

QString CentsText(qint64 cents) {
    const bool negative = cents < 0;
    // The sign is removed in unsigned arithmetic because negating the smallest qint64 would
    // overflow.
    const quint64 u = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    QString text = QString::number(u / 100);
    const int fraction = static_cast<int>(u % 100);
    // A fraction of 5 needs its leading zero and becomes ".05"; 50 drops its last zero and becomes
    // ".5"; 0 adds nothing. So -123450 cents gives "-1234.5".
    if (fraction % 10 != 0) {
        text += QStringLiteral(".%1").arg(fraction, 2, 10, QLatin1Char('0'));
    } else if (fraction != 0) {
        text += u'.' + QString::number(fraction / 10);
    }
    return negative ? u'-' + text : text;
}

QString SumLabel(const Totals& totals, int col) {
    if (col == 6) {
        return QStringLiteral("本列合计=") + CentsText(totals.jfCents);
    }
    if (col == 7) {
        return QStringLiteral("本列合计=") + CentsText(totals.dfCents);
    }
    return {};
}

// The inner select reduces the lines to one row per voucher and the outer one counts these and
// adds their attachments. Number 3 in January with lines of 2 and 2, and number 3 in February with
// 1, make 2 vouchers and 3 attachments.
VoucherCounts CountVouchers(const QString& dbName, int year, int month1, int month2) {
    // A voucher is (year, month, number); its lines repeat the header's attachment count, and
    // where they disagree (imported or damaged lines) the largest one is the voucher's.
    static const QString sql = QStringLiteral(
        "select year, count(*) as pzhSum, coalesce(sum(fjs), 0) as fjsSum "
        "from (select year, month, pzh, max(fjs) as fjs from pzGL "
        "where (year = ?) and (month >= ?) and (month <= ?) group by year, month, pzh) "
        "group by year");
    VoucherCounts counts;
    std::unique_ptr<DbQuery> q;
    // With the year fixed, the outer grouping gives one row, or none when no voucher matches; the
    // emptiness test therefore catches a period without vouchers.
    if (!OpenQuery(q, dbName, sql, QVariantList{year, month1, month2}) || q->IsEmpty()) {
        return counts;
    }
    q->First();
    counts.found = true;
    counts.pzCount = SummarySet::ValueText(q->Value(QStringLiteral("pzhSum")));
    counts.fjsCount = SummarySet::ValueText(q->Value(QStringLiteral("fjsSum")));
    return counts;
}

QString ItemIdOfRow(const DbQuery& qry, int recNo, const QString& kjdm, const QString& fzmc) {
    const int code = qry.FieldIndex(QStringLiteral("kjdm"));
    const int name = qry.FieldIndex(QStringLiteral("fzkmmc"));
    const int id = qry.FieldIndex(QStringLiteral("fzdm1"));
    if (code < 0 || name < 0 || id < 0) {
        return {};
    }
    // Compares through ValueText, the same conversion that fills these cells in the grid, so a
    // code or name picked from a cell matches its record.
    auto matches = [&](int r) {
        return SummarySet::ValueText(qry.ValueAt(r, code)) == kjdm &&
               SummarySet::ValueText(qry.ValueAt(r, name)) == fzmc;
    };
    // The row itself: two items of one name under one account each keep their own ledger.
    if (recNo >= 1 && recNo <= qry.RecordCount() && matches(recNo)) {
        return SummarySet::ValueText(qry.ValueAt(recNo, id));
    }
    // Reached when the record number is out of range or its row no longer fits the pick; among
    // items of one name, the first in query order wins.
    for (int r = 1; r <= qry.RecordCount(); ++r) {
        if (matches(r)) {
            return SummarySet::ValueText(qry.ValueAt(r, id));
        }
    }
    return {};
}

std::optional<DspMxRequest> LedgerRequest(const RowPick& pick, Level level, const DbQuery* qry,
                                          const QString& dbName, const QString& ztName) {
    // Blank outside column 5 of the item level, which makes the item test below fail and the
    // request fall to the whole account.
    const QString fzmc = pick.col == 5 && level == Level::Item ? pick.fzmc : QString();
    if (dbName.isEmpty() || pick.kjdm.isEmpty()) {
        return std::nullopt;
    }
    DspMxRequest request;
    request.isFz = pick.col == 5 && !fzmc.isEmpty();
    // Without a query the request still asks for an item ledger, but `fzdm1` keeps its default;
    // when no record matches, it is set to empty text.
    if (request.isFz && qry != nullptr) {
        request.fzdm1 = ItemIdOfRow(*qry, pick.recNo, pick.kjdm, fzmc);
    }
    request.dbName = dbName;
    request.ztName = ztName;
    request.year = pick.year;
    request.month = pick.month;
    request.kjdm = pick.kjdm;
    request.ztCaption = QStringLiteral("账套：") + ztName;
    request.kjFzCaption =
        request.isFz
            ? QString(QStringLiteral("科目：:") + pick.kjmc + QStringLiteral("－－") + fzmc)
            : QString(QStringLiteral("科目：") + pick.kjmc);
    return request;
}

}  // namespace JdSummary
