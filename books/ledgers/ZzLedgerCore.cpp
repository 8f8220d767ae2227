/*
 * Builds the general ledger on top of the detail ledger: MxLedger makes the row texts, and this
 * code keeps their first ten columns. OpenLedger opens the rows of one first-level account with
 * its sub-accounts, and GridRows or RowSource then reads them from that open query.
 * UsedFirstLevelCodes stands apart and answers, straight from the database, which first-level
 * accounts have entries.
 */
#include "books/ledgers/ZzLedgerCore.h"

#include "books/ledgers/LedgerRows.h"
#include "books/ledgers/MxLedgerCore.h"
#include "books/toolkit/BookCodes.h"
#include "core/db/MyDBUtils.h"

namespace ZzLedger {

// Cut from the same leading columns as the cells in GridRows and ZzRowSource, so heads and cells
// stay aligned.
QStringList Heads() {
    return MxLedger::Heads().mid(0, kColCount);
}

std::vector<int> Widths() {
    return {28, 40, 30, 30, 40, 40, 200, 100, 100, 100};
}

bool OpenLedger(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& ledgerQuery,
                const QString& code, const QString& year, const QString& month1,
                const QString& month2) {
    // Only a ledger query the books know is named in the statement.
    const QString sql = LedgerRows::LedgerMonthRangeSql(ledgerQuery);
    if (sql.isEmpty()) {
        return false;
    }
    // The code and the code with "z" bound a text range: for "101" it runs from "101" to "101z"
    // and takes in "10101" but not "102". The values are bound by position, so their order must
    // follow the statement's parameters.
    return OpenQuery(qry, dbName, sql,
                     QVariantList{code, QString(code + QLatin1Char('z')), year, month1, month2});
}

// Makes the full detail rows first, then moves the leading ten cells of each into a narrower
// array. The two strides differ: row r starts at r * MxLedger::kColCount in the source and at r *
// 10 in the result.
std::vector<QString> GridRows(const DbQuery& qry, const std::array<QString, 12>* monthBalances) {
    std::vector<QString> wide = MxLedger::GridRows(qry, false, monthBalances);
    const size_t rows = wide.size() / MxLedger::kColCount;
    std::vector<QString> cells(rows * kColCount);
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < static_cast<size_t>(kColCount); ++c) {
            cells[r * kColCount + c] = std::move(wide[r * MxLedger::kColCount + c]);
        }
    }
    return cells;
}

namespace {

// The detail ledger's rows cut to the general ledger's columns.
class ZzRowSource final : public BookRowSource {
public:
    // Shares ownership of the detail source, which therefore lives as long as this wrapper; the
    // query behind it is not kept alive by that.
    explicit ZzRowSource(std::shared_ptr<const BookRowSource> wide) : wide_(std::move(wide)) {}
    int RowCount() const override { return wide_->RowCount(); }
    QString Cell(int dataRow, int col) const override {
        return col >= 0 && col < kColCount ? wide_->Cell(dataRow, col) : QString();
    }

private:
    std::shared_ptr<const BookRowSource> wide_;
};

}  // namespace

std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry,
                                               const std::array<QString, 12>* monthBalances) {
    return std::make_shared<ZzRowSource>(MxLedger::RowSource(qry, false, monthBalances));
}

// An empty result has several causes: a `use` that asks for no restriction, no account with
// entries, or a query that did not open. The caller must check `use` itself before treating empty
// as "none in use".
QStringList UsedFirstLevelCodes(const QString& dbName, int use, const QString& year) {
    QStringList codes;
    const bool thisYear = use == ToCode(ListUse::UsedThisYear);
    if (use != ToCode(ListUse::EverUsed) && !thisYear) {
        return codes;
    }
    // A line or opening row is under a first-level account when its code begins with the
    // account's code; the range keeps the code index usable.
    const QString under = QStringLiteral("%1.kjdm >= kjkmGL.dm and %1.kjdm < kjkmGL.dm || 'z'");
    // Adds one year mark to each of the two subqueries, or nothing when any year counts.
    auto inYear = [thisYear](const QString& table) {
        return thisYear ? QStringLiteral(" and %1.year = ?").arg(table) : QString();
    };
    const QString sql = QStringLiteral(
                            "select dm from kjkmGL where (jc = 1) and (exists (select 1 from pzGL "
                            "where ") +
                        under.arg(QStringLiteral("pzGL")) + inYear(QStringLiteral("pzGL")) +
                        QStringLiteral(") or exists (select 1 from yeGL where ") +
                        under.arg(QStringLiteral("yeGL")) + inYear(QStringLiteral("yeGL")) +
                        QStringLiteral(")) order by dm");
    QVariantList params;
    // The year is bound twice, once for pzGL and once for yeGL; without the year condition the
    // statement has no marks and the list must stay empty.
    if (thisYear) {
        params << year << year;
    }
    std::unique_ptr<DbQuery> q;
    if (OpenQuery(q, dbName, sql, params)) {
        for (q->First(); !q->Eof(); q->Next()) {
            codes << q->AsString(QStringLiteral("dm"));
        }
    }
    return codes;
}

QString ExportName(const QString& ztName, const QString& title, const QString& kmEntry) {
    return MxLedger::ExportName(ztName, title, kmEntry, QString());
}

}  // namespace ZzLedger
