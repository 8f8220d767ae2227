/*
 * Turns a statistic into its SQL statement, its grid heads and widths, and the text of its cells.
 * LayoutOf is the centre: its field names find the query's columns, its heads and widths shape the
 * grid, and its first amount column decides which cells are drawn as figures. OpenStatistic comes
 * first; GridRows and RowSource then look the columns up once and read the records by number.
 * Nothing is remembered between calls, so the caller must pass the same statistic for opening,
 * layout, reading and drawing.
 */
#include "books/summaries/PzStatsCore.h"

#include <array>

#include "books/summaries/SummarySet.h"
#include "books/toolkit/BookText.h"
#include "core/db/MyDBUtils.h"

namespace PzStats {

namespace {

// A statistic's columns 3 to 5: head, width and field (an empty field: the column is hidden).
struct Column {
    const char16_t* head;
    int width;
    const char* field;
};
struct Layout {
    // Entry k describes grid column 3 + k.
    std::array<Column, 3> cols;
    int firstAmount;  // the first column drawn as an amount, -1 for none
};

// The switch has no default, so a compiler that checks enum switches can report a new statistic
// without a case. The last cases break to the final return, which gives each path a value.
Layout LayoutOf(Statistic statistic) {
    switch (statistic) {
        case Statistic::MonthCounts:
            return {{{{u"最大凭证号", 80, "pzhMax"}, {u"凭证总张数", 80, "pzhSum"}, {u"", -1, ""}}},
                    -1};
        case Statistic::Numbers:
            return {{{{u"凭证号", 80, "pzh"}, {u"分录行数", 80, "lines"}, {u"", -1, ""}}}, -1};
        case Statistic::IllegalNumbers:
            return {{{{u"凭证号", 80, "pzh"}, {u"", -1, ""}, {u"", -1, ""}}}, -1};
        case Statistic::MonthTotals:
        case Statistic::UnbalancedMonths:
            return {{{{u"借方总计", 120, "jfjeHJ"}, {u"贷方总计", 120, "dfjeHJ"}, {u"", -1, ""}}},
                    3};
        case Statistic::VoucherTotals:
        case Statistic::UnbalancedVouchers:
            break;
    }
    // The voucher number takes column 3 here, which moves the amounts to 4 and 5; the month totals
    // have no such column and start at 3.
    return {{{{u"凭证号", 50, "pzh"}, {u"借方总计", 120, "jfjeHJ"}, {u"贷方总计", 120, "dfjeHJ"}}},
            4};
}

// The statement with its placeholders: the months (and for the voucher-number statistics the
// year, which the JD_YM family takes as its parameter) bound as numbers.  The window lists the
// rows in the order of their grouping columns: the grouping over pzGL names it; the saved queries
// give it themselves, and OpenStatistic makes sure of it (KeepNumericOrder).
QString Statement(Statistic statistic) {
    // The placeholders are filled by position: w1 takes year, first month, last month, and w2 only
    // the two months. A change here needs the same change in OpenStatistic's parameter list.
    const QString w1 = QStringLiteral(" where (year = ?) and ((month >= ?) and (month <= ?))");
    const QString w2 = QStringLiteral(" where ((month >= ?) and (month <= ?))");
    switch (statistic) {
        case Statistic::MonthCounts:
            return QStringLiteral("select * from Pzh_YMPzhSum") + w1;
        case Statistic::Numbers:
            // One row per voucher number and month: three pzGL rows with the same year, month and
            // pzh give a single row with lines = 3. The alias must stay equal to the field name in
            // LayoutOf.
            return QStringLiteral(
                "select year, month, pzh, count(*) as lines from pzGL "
                "where (year = ?) and ((month >= ?) and (month <= ?)) "
                "group by year, month, pzh order by year, month, pzh");
        case Statistic::IllegalNumbers:
            return QStringLiteral("select * from Pzh_YMPzhIllegal") + w1;
        case Statistic::MonthTotals:
            return QStringLiteral("select * from JD_YM") + w2;
        case Statistic::UnbalancedMonths:
            return QStringLiteral("select * from JD_YM_Not") + w2;
        case Statistic::VoucherTotals:
            return QStringLiteral("select * from JD_YM_Pzh") + w2;
        case Statistic::UnbalancedVouchers:
            break;
    }
    return QStringLiteral("select * from JD_YM_Pzh_Not") + w2;
}

// The columns the rows are ordered by.
QStringList OrderFields(Statistic statistic) {
    // These have one row per month, so year and month settle their order; the others can have
    // several rows in a month and need pzh as well.
    const bool perMonth = statistic == Statistic::MonthCounts ||
                          statistic == Statistic::MonthTotals ||
                          statistic == Statistic::UnbalancedMonths;
    return perMonth ? QStringList{QStringLiteral("year"), QStringLiteral("month")}
                    : QStringList{QStringLiteral("year"), QStringLiteral("month"),
                                  QStringLiteral("pzh")};
}

bool UsesTotals(Statistic statistic) {
    // Rests on the enum's order: IllegalNumbers (3) is false, MonthTotals (4) and all after it are
    // true. A statistic added behind them would get the five-parameter binding.
    return statistic >= Statistic::MonthTotals;
}

struct Fields {
    // Query field index for each grid column, -1 where there is none. Column 0 has none, as its
    // text is the record number.
    std::array<int, kColCount> of{};
    bool ok = false;
};

// An unused column stays at -1 without harm, but a named one that the query lacks makes ok false.
// For IllegalNumbers only columns 1, 2 and 3 are looked up, and 0, 4 and 5 stay at -1.
Fields Resolve(const DbQuery& qry, Statistic statistic) {
    Fields f;
    f.of.fill(-1);
    f.of[1] = qry.FieldIndex(QStringLiteral("year"));
    f.of[2] = qry.FieldIndex(QStringLiteral("month"));
    f.ok = f.of[1] >= 0 && f.of[2] >= 0;
    const Layout layout = LayoutOf(statistic);
    for (int k = 0; k < 3; ++k) {
        const char* field = layout.cols[static_cast<size_t>(k)].field;
        if (*field != '\0') {
            f.of[static_cast<size_t>(3 + k)] = qry.FieldIndex(QLatin1String(field));
            f.ok = f.ok && f.of[static_cast<size_t>(3 + k)] >= 0;
        }
    }
    return f;
}

// out must have room for kColCount texts. Columns without a field are not written, so they keep
// what the caller put there.
void RowTexts(const DbQuery& qry, const Fields& f, int recNo, QString* out) {
    out[0] = QString::number(recNo);
    for (int c = 1; c < kColCount; ++c) {
        const int field = f.of[static_cast<size_t>(c)];
        if (field >= 0) {
            out[c] = SummarySet::ValueText(qry.ValueAt(recNo, field));
        }
    }
}

// The texts of a record of the statistic; nothing when the query lacks one of its columns.
SummarySet::RowTexts Texts(const DbQuery& qry, Statistic statistic, int* rows) {
    const Fields f = Resolve(qry, statistic);
    *rows = f.ok ? qry.RecordCount() : 0;
    // The field table is copied into the function, but the query is held by reference: it must
    // outlive the function and each row source built on it.
    return [&qry, f](int recNo, QString* out) { RowTexts(qry, f, recNo, out); };
}

}  // namespace

QString Caption(Statistic statistic) {
    switch (statistic) {
        case Statistic::MonthCounts:
            return QStringLiteral("各月凭证总张数");
        case Statistic::Numbers:
            return QStringLiteral("各月凭证号序列");
        case Statistic::IllegalNumbers:
            return QStringLiteral("各月非法凭证号");
        case Statistic::MonthTotals:
            return QStringLiteral("各月借贷方总计");
        case Statistic::UnbalancedMonths:
            return QStringLiteral("各月借贷方总计(只显示借贷不平衡者)");
        case Statistic::VoucherTotals:
            return QStringLiteral("各月每张凭证借贷方总计");
        case Statistic::UnbalancedVouchers:
            break;
    }
    return QStringLiteral("各月每张凭证借贷方总计(只显示借贷不平衡者)");
}

// Kept apart from Statement, which spells the same names out again; a renamed query has to be
// changed in both.
QString QueryName(Statistic statistic) {
    switch (statistic) {
        case Statistic::MonthCounts:
            return QStringLiteral("Pzh_YMPzhSum");
        case Statistic::Numbers:
            return QStringLiteral("pzGL");
        case Statistic::IllegalNumbers:
            return QStringLiteral("Pzh_YMPzhIllegal");
        case Statistic::MonthTotals:
            return QStringLiteral("JD_YM");
        case Statistic::UnbalancedMonths:
            return QStringLiteral("JD_YM_Not");
        case Statistic::VoucherTotals:
            return QStringLiteral("JD_YM_Pzh");
        case Statistic::UnbalancedVouchers:
            break;
    }
    return QStringLiteral("JD_YM_Pzh_Not");
}

// The parameters follow the order of the placeholders. Months 1 to 3 of 2020 bind 2020, 1, 3 for
// MonthCounts, but "0", "z", 2020, 1, 3 for MonthTotals, where the year belongs to the query's own
// parameters and not to the where clause.
bool OpenStatistic(std::unique_ptr<DbQuery>& qry, const QString& dbName, Statistic statistic,
                   int year, int month1, int month2) {
    // The JD_YM family takes the code range and the year as its own parameters, bound first.
    const QVariantList params =
        UsesTotals(statistic)
            ? QVariantList{QStringLiteral("0"), QStringLiteral("z"), year, month1, month2}
            : QVariantList{year, month1, month2};
    if (!OpenQuery(qry, dbName, Statement(statistic), params)) {
        return false;
    }
    // Applied to each statistic that opens, even Numbers, whose statement already has an order by.
    SummarySet::KeepNumericOrder(*qry, OrderFields(statistic));
    return true;
}

// Six heads come back whatever the statistic, an unused column having an empty one, so that they
// pair up with Widths by position.
QStringList Heads(Statistic statistic) {
    QStringList heads{QStringLiteral("行号"), QStringLiteral("年"), QStringLiteral("月")};
    for (const Column& c : LayoutOf(statistic).cols) {
        heads << QString::fromUtf16(c.head);
    }
    return heads;
}

std::vector<int> Widths(Statistic statistic) {
    // For MonthCounts the result is 28, 60, 40, 80, 80, -1: the last column exists but is hidden.
    std::vector<int> widths{28, 60, 40};
    for (const Column& c : LayoutOf(statistic).cols) {
        widths.push_back(c.width);
    }
    return widths;
}

std::vector<QString> GridRows(const DbQuery& qry, Statistic statistic) {
    int rows = 0;
    // A statement of its own because Texts sets rows; inside the argument list of the next call,
    // rows might be read before it is set.
    const SummarySet::RowTexts texts = Texts(qry, statistic, &rows);
    return SummarySet::AllRows(rows, kColCount, texts);
}

std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry, Statistic statistic) {
    int rows = 0;
    SummarySet::RowTexts texts = Texts(qry, statistic, &rows);
    // The source reads from qry whenever a row is asked for, so closing the query first would
    // leave it without its records.
    return SummarySet::RowsOnDemand(rows, kColCount, std::move(texts));
}

QString DrawnText(Statistic statistic, int col, int row, const QString& text) {
    const int first = LayoutOf(statistic).firstAmount;
    // first >= 0 is needed because -1 would otherwise let each column pass col >= first. For
    // VoucherTotals a 5 in column 3 is only trimmed, while columns 4 and 5 are formatted; blank
    // amounts stay blank and row 0 keeps its heads.
    if (row >= 1 && first >= 0 && col >= first && !text.trimmed().isEmpty()) {
        return BookText::CellFigure(text, 12, 2);
    }
    return text.trimmed();
}

QString ExportName(const QString& ztEntry) {
    return ztEntry + QStringLiteral("_凭证相关信息.xls");
}

}  // namespace PzStats
