/*
 * Turns query values and records into the texts a window shows. A RowTexts callback writes one row
 * at a time: AllRows runs it over every row at once, RowsOnDemand only when a cell is read.
 * KeepNumericOrder may reorder the records, so it has to run before rows or record numbers are
 * taken from the query.
 */
#include "books/summaries/SummarySet.h"

#include "books/toolkit/BookText.h"

namespace SummarySet {

namespace {

// Cell is const yet rewrites the cached row, so one source must not be read from two threads at
// once.
class RowsOnDemandSource final : public BookRowSource {
public:
    // cols must not be negative, since it is cast to the size of the cache.
    RowsOnDemandSource(int rows, int cols, RowTexts texts)
        : rows_(rows), cols_(cols), texts_(std::move(texts)), cache_(static_cast<size_t>(cols)) {}
    int RowCount() const override { return rows_; }
    QString Cell(int dataRow, int col) const override {
        if (dataRow < 0 || dataRow >= rows_ || col < 0 || col >= cols_) {
            return {};
        }
        // Cells are asked for row by row: one row is kept.
        if (dataRow != cachedRow_) {
            // A callback may skip columns it has no text for; without clearing, they would show
            // the previous row's texts.
            for (QString& text : cache_) {
                text.clear();
            }
            texts_(dataRow + 1, cache_.data());
            cachedRow_ = dataRow;
        }
        return cache_[static_cast<size_t>(col)];
    }

private:
    int rows_;
    int cols_;
    RowTexts texts_;
    mutable int cachedRow_ = -1;
    mutable std::vector<QString> cache_;
};

// Leaves its bracket open so that the counts can go inside it; both callers append the closing
// one.
QString Months(const BookSetInfo& set) {
    return QStringLiteral("(启用年月：%1.%2；记账年月：%3.%4")
        .arg(set.beginYear)
        .arg(set.beginMonth)
        .arg(set.jzYear)
        .arg(set.jzMonth);
}

}  // namespace

QString SetLine(const QString& name, const BookSetInfo& set) {
    return name + Months(set) + u')';
}

QString SetLineWithCounts(const QString& name, const BookSetInfo& set, const QString& pzCount,
                          const QString& fjsCount) {
    return name + Months(set) + QStringLiteral("；凭证数：") + pzCount +
           QStringLiteral("；附件数：") + fjsCount + u')';
}

QString ValueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            // QVariant's own conversion would show 0.1 + 0.2 as 0.30000000000000004.
            return BookText::GeneralNumber(value.toDouble());
        default:
            return value.toString();
    }
}

void KeepNumericOrder(DbQuery& qry, const QStringList& fields) {
    std::vector<int> columns;
    for (const QString& field : fields) {
        columns.push_back(qry.FieldIndex(field));
        // With a field missing, the records stay in the order they came in.
        if (columns.back() < 0) {
            return;
        }
    }
    auto before = [&](int a, int b) {  // record a comes strictly after record b
        for (int c : columns) {
            const double x = qry.ValueAt(a, c).toDouble();
            const double y = qry.ValueAt(b, c).toDouble();
            if (x != y) {
                // The first differing field decides: 2023/12 against 2024/1 is settled by the
                // year. Equal records are not out of order.
                return x > y;
            }
        }
        return false;
    };
    // Months 4, 12, 6 pass at r = 2 and fail at r = 3, where 12 stands before 6; one sort then
    // settles all rows.
    for (int r = 2; r <= qry.RecordCount(); ++r) {
        if (before(r - 1, r)) {
            std::vector<DbQuery::SortKey> keys;
            for (const QString& field : fields) {
                keys.push_back({field, false});
            }
            qry.SortBy(keys);
            return;
        }
    }
}

std::vector<QString> AllRows(int rows, int cols, const RowTexts& texts) {
    std::vector<QString> cells(static_cast<size_t>(std::max(rows, 0)) * std::max(cols, 0));
    for (int r = 0; r < rows; ++r) {
        // With 10 columns, record 3 is written from index 20 on.
        texts(r + 1, cells.data() + static_cast<size_t>(r) * cols);
    }
    return cells;
}

std::shared_ptr<const BookRowSource> RowsOnDemand(int rows, int cols, RowTexts texts) {
    return std::make_shared<RowsOnDemandSource>(rows, cols, std::move(texts));
}

}  // namespace SummarySet
