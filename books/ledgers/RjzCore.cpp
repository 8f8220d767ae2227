/*
 * Turns the rows of the journal query into grid texts and fixes how the grid lays them out.
 * OpenLedger opens the query; Resolve then looks up its field positions once, and RowTexts formats
 * one record with them. Both GridRows, which makes all texts at once, and RowSource, which makes
 * them as the grid asks, go through RowTexts and so give the same cells. Column numbers are the
 * same in heads, widths and cells; only ShownOrder changes where a column appears.
 */
#include "books/ledgers/RjzCore.h"

#include <array>

#include "books/ledgers/LedgerRows.h"
#include "books/ledgers/MxLedgerCore.h"
#include "books/toolkit/BookCodes.h"
#include "books/toolkit/BookText.h"
#include "core/db/MyDBUtils.h"

namespace RjzLedger {

// Seven heads come from the detail ledger and six are added here, which makes 13; the loop pads
// with blanks up to kColCount, 19.
QStringList Heads() {
    QStringList heads = MxLedger::Heads().mid(0, 7);
    heads << QStringLiteral("对方单位") << QStringLiteral("票据类型") << QStringLiteral("票据号码")
          << QStringLiteral("借方") << QStringLiteral("贷方") << QStringLiteral("余额");
    while (heads.size() < kColCount) {
        heads << QString();
    }
    return heads;
}

QStringList ForeignHeads() {
    return MxLedger::FigureHeads(0, 1);
}

// Lists column numbers by place on screen. Column 10 stands at place 7, for instance, yet its
// cells are still asked for as column 10.
std::vector<int> ShownOrder() {
    std::vector<int> order{0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 7, 8, 9};
    for (int c = 13; c < kColCount; ++c) {
        order.push_back(c);
    }
    return order;
}

std::vector<int> Widths() {
    return {28, 40, 30, 30, 40, 40, 200, 150, 60, 60, 100, 100, 100};
}

// The two conditional groups are tested before the general range 0 to 12, because columns 7 to 9
// lie inside it and would otherwise be shown for every account. Column 8 gives 60 for a journal
// account and -1 for another; column 13 gives 100 only for a foreign-currency item with the switch
// on.
int ColumnWidth(int col, int kjsx, int fzsx, bool foreignShown) {
    if (col >= 7 && col <= 9) {
        return kjsx == ToCode(Kjsx::Journal) ? Widths()[static_cast<size_t>(col)] : -1;
    }
    if (col >= 13 && col < kColCount) {
        return fzsx == ToCode(FzSx::ForeignCurrency) && foreignShown ? 100 : -1;
    }
    if (col >= 0 && col <= 12) {
        return Widths()[static_cast<size_t>(col)];
    }
    return -1;
}

bool OpenLedger(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                const QString& year, const QString& month1, const QString& month2,
                const QString& fzdm1) {
    const QString sql = QStringLiteral(
                            "select * from Zbmf15 where (month >= ?) and (month <= ?) and "
                            "(fzdm1 = ?) order by ") +
                        LedgerRows::OrderBy(QStringLiteral("Zbmf15"));
    // Values are bound by position. The statement's own three marks take the months and the item,
    // in that order; the code, twice, and the year come before them for the parameters inside
    // Zbmf15.
    return OpenQuery(qry, dbName, sql, QVariantList{code, code, year, month1, month2, fzdm1});
}

namespace {

struct JournalColumns {
    int year, month, flag, day, pzh, fjs, zy, dw, q1, q2, jf, df, ye, jfsl, jfdj, dfsl, dfdj, yesl,
        yedj;
    bool ok;
};

JournalColumns Resolve(const DbQuery& qry) {
    auto col = [&](const char* name) { return qry.FieldIndex(QLatin1String(name)); };
    // The values fill the struct by position, so this list must keep the order in which
    // JournalColumns declares its members. A new column has to be added at the same place in both.
    JournalColumns c{col("year"), col("month"), col("flag"),    col("day"),   col("pzh"),
                     col("fjs"),  col("zy"),    col("fzkmmc2"), col("qtxx1"), col("qtxx2"),
                     col("jfje"), col("dfje"),  col("yeje"),    col("jfsl"),  col("jfdj"),
                     col("dfsl"), col("dfdj"),  col("yesl"),    col("yedj"),  false};
    // Without these fields the result is not treated as a journal: GridRows returns nothing and
    // the row source reports zero rows.
    c.ok = c.flag >= 0 && c.ye >= 0 && c.yedj >= 0 && c.dw >= 0;
    return c;
}

// The texts of row r (1-based) into row[0..kColCount); the cells left blank are not written.
void RowTexts(const DbQuery& qry, const JournalColumns& cols, int r, QString* row) {
    auto v = [&](int c) { return qry.ValueAt(r, c); };
    const int flag = v(cols.flag).toInt();
    row[0] = QString::number(r);
    row[1] = v(cols.year).toString();
    row[2] = v(cols.month).toString();
    // Day, voucher number and attachment count belong to a voucher line; on opening and total rows
    // these cells stay blank.
    if (flag == ToCode(LedgerFlag::Voucher)) {
        row[3] = v(cols.day).toString();
        row[4] = v(cols.pzh).toString();
        row[5] = v(cols.fjs).toString();
    }
    row[6] = v(cols.zy).toString();
    row[7] = v(cols.dw).toString();
    row[8] = v(cols.q1).toString();
    row[9] = v(cols.q2).toString();
    const double jf = v(cols.jf).toDouble();
    const double df = v(cols.df).toDouble();
    // The amount decides for its whole group: when the debit is zero, its foreign amount and rate
    // stay blank too. The credit side below works alike.
    if (jf != 0.0) {
        row[10] = BookText::PlainNumber(jf, 2);
        row[13] = BookText::PlainNumber(v(cols.jfsl).toDouble(), 2);
        row[14] = BookText::PlainNumber(v(cols.jfdj).toDouble(), 4);
    }
    if (df != 0.0) {
        row[11] = BookText::PlainNumber(df, 2);
        row[15] = BookText::PlainNumber(v(cols.dfsl).toDouble(), 2);
        row[16] = BookText::PlainNumber(v(cols.dfdj).toDouble(), 4);
    }
    // Total rows get no balance, neither in column 12 nor in the foreign columns 17 and 18.
    if (!IsTotalRow(flag)) {
        row[12] = BookText::PlainNumber(v(cols.ye).toDouble(), 2);
        row[17] = BookText::PlainNumber(v(cols.yesl).toDouble(), 2);
        row[18] = BookText::PlainNumber(v(cols.yedj).toDouble(), 4);
    }
}

// Serves cells straight from the query. Field positions and row count are taken once at
// construction, so after the query is reopened or refiltered a new source is needed.
class JournalRowSource final : public BookRowSource {
public:
    explicit JournalRowSource(const DbQuery& qry)
        : qry_(qry), cols_(Resolve(qry)), count_(qry.RecordCount()) {}
    int RowCount() const override { return cols_.ok ? count_ : 0; }
    QString Cell(int dataRow, int col) const override {
        if (!cols_.ok || dataRow < 0 || dataRow >= count_ || col < 0 || col >= kColCount) {
            return {};
        }
        // Cells are asked for row by row: one row is kept.
        if (dataRow != cachedRow_) {
            // RowTexts does not write blank cells, so without this clearing the former row's texts
            // would show through, such as a debit on a line that has only a credit.
            for (QString& text : cache_) {
                text.clear();
            }
            // The grid counts data rows from 0, the query its records from 1.
            RowTexts(qry_, cols_, dataRow + 1, cache_.data());
            cachedRow_ = dataRow;
        }
        return cache_[static_cast<size_t>(col)];
    }

private:
    // Not owned: the query object must outlive this source.
    const DbQuery& qry_;
    JournalColumns cols_;
    int count_;
    // No valid row is -1, so the first request always fills the cache.
    mutable int cachedRow_ = -1;
    mutable std::array<QString, kColCount> cache_;
};

}  // namespace

std::vector<QString> GridRows(const DbQuery& qry) {
    const JournalColumns cols = Resolve(qry);
    if (!cols.ok) {
        return {};
    }
    const int count = qry.RecordCount();
    std::vector<QString> cells(static_cast<size_t>(count) * kColCount);
    for (int r = 1; r <= count; ++r) {
        // Row r starts at (r - 1) * 19: row 3 begins at cell 38.
        RowTexts(qry, cols, r, cells.data() + static_cast<size_t>(r - 1) * kColCount);
    }
    return cells;
}

std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry) {
    return std::make_shared<JournalRowSource>(qry);
}

// The 30 blanks keep the id out of the first 30 characters however short the name is. A name of 6
// characters with the id "012" makes 39 characters: the first 30 are the name and 24 blanks, the
// last 15 are 12 blanks and the id.
QString FzEntry(const QString& name, const QString& id) {
    return name + QString(30, u' ') + id;
}

// A name longer than 30 characters comes back cut to its first 30.
QString FzEntryName(const QString& entry) {
    return entry.left(30).trimmed();
}

// An id longer than 15 characters would lose its beginning here.
QString FzEntryId(const QString& entry) {
    return entry.right(15).trimmed();
}

QString ExportName(const QString& ztName, const QString& kmEntry, const QString& fzEntry) {
    return MxLedger::ExportName(ztName, kTitle, kmEntry, fzEntry);
}

QString NoJournalMessage() {
    return QStringLiteral(
        "本账套没有日记账！\n\n注意：日记账需要设置才会有！设置步骤：\n\n"
        "1)在[会计科目设置]中对[现金或银行存款]设置[户头]、或[日记账]属性；\n"
        "2)在[辅助科目设置]中增加具体的[户头]名称，如：某某银行某支行、、、");
}

}  // namespace RjzLedger
