#include "analysis/summary/TotalPivot.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QSet>

#include "books/toolkit/BookText.h"
#include "core/db/DbFunctions.h"

namespace ScTotal {

namespace {

const char16_t* const kFigureNames[] = {u"借方数量", u"借方单价", u"借方金额",
                                        u"贷方数量", u"贷方单价", u"贷方金额"};

// The last `width` characters of the text with `width` spaces before it.
QString RightPart(const QString& text, int width) {
    return text.size() >= width ? text.right(width) : text.rightJustified(width, u' ');
}

// The width a voucher number takes in the value list: the widest number, at least 3.
int PzhWidth(const TotalResult& result, int column) {
    int width = 3;
    for (int r = 0; r < result.RowCount(); ++r) {
        width = std::max(width, static_cast<int>(result.Text(r, column).trimmed().size()));
    }
    return width;
}

// The list entry of a result value.
QString Entry(int lastKind, const QString& v, int pzhWidth) {
    if (v.trimmed().isEmpty()) {
        return kEmptyValue;
    }
    if (lastKind == kMonth || lastKind == kDay) {
        return RightPart(v.trimmed(), 2);
    }
    if (lastKind == kPzh) {
        return RightPart(v.trimmed(), pzhWidth);
    }
    return v;
}

}  // namespace

QStringList ValueList(const TotalResult& result, int lastKind, const QString& valueColumn) {
    const int column = result.Column(valueColumn);
    if (column < 0 || result.IsEmpty()) {
        return {};
    }
    const int width = lastKind == kPzh ? PzhWidth(result, column) : 3;
    QSet<QString> seen;
    QStringList values;
    for (int r = 0; r < result.RowCount(); ++r) {
        const QString entry = Entry(lastKind, result.Text(r, column), width);
        if (!seen.contains(entry)) {
            seen.insert(entry);
            values << entry;
        }
    }
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return DbFunctions::CompareGbk(a, b) < 0; });
    return values;
}

QString ValueHeading(int lastKind, const QString& value) {
    switch (lastKind) {
        case kMonth:
            return value + QStringLiteral("月");
        case kDay:
            return value + QStringLiteral("日");
        case kPzh:
            return value + QStringLiteral("号");
        default:
            return value;
    }
}

PivotTable::PivotTable(const TotalResult& result, int lastKind, const QString& valueColumn,
                       int firstDataCol, const QStringList& values,
                       const std::function<void(int, int)>& progress) {
    auto step = [&progress](int position, int maximum) {
        if (progress) {
            progress(position, maximum);
        }
    };
    F_ = std::max(firstDataCol, 1);
    groups_ = static_cast<int>(values.size()) + 1;  // with the "合计" group
    cols_ = F_ + 6 * groups_;
    widths_.assign(static_cast<size_t>(cols_), 120);
    widths_[0] = 35;
    for (int c = 1; c < F_; ++c) {
        widths_[static_cast<size_t>(c)] = 100;
        const QString name = c - 1 < result.ColCount() ? result.Columns()[c - 1] : QString();
        heads_ << (name == QLatin1String("kjdm") ? QStringLiteral("科目代码") : name);
    }
    for (int k = 0; k < groups_; ++k) {
        headings_ << (k < groups_ - 1 ? ValueHeading(lastKind, values[k]) : QStringLiteral("合计"));
    }

    // Key rows: equal keys of neighbouring result rows share one row; each key finds the first
    // row holding it (a key the order put apart again leaves its later row empty).
    const int keyCols = F_ - 1;
    const int valueCol = result.Column(valueColumn);
    const int width = lastKind == kPzh && valueCol >= 0 ? PzhWidth(result, valueCol) : 3;
    const int total = result.RowCount();
    std::vector<int> rowOfResult(static_cast<size_t>(total));
    {
        QHash<QString, int> rowOf;
        for (int r = 0; r < total; ++r) {
            QStringList key;
            key.reserve(keyCols);
            for (int c = 0; c < keyCols; ++c) {
                key << result.Text(r, c);
            }
            const QString joined = key.join(QChar(0x1f));
            if (keys_.empty() || keys_.back() != key) {
                keys_.push_back(key);
                if (!rowOf.contains(joined)) {
                    rowOf.insert(joined, static_cast<int>(keys_.size()) - 1);
                }
            }
            rowOfResult[static_cast<size_t>(r)] = rowOf.value(joined);
            step(r + 1, total + 1);
        }
    }
    dataRows_ = static_cast<int>(keys_.size());

    // Distribution: each result row adds its four figures to its row's cells of its value's
    // group.  A cell is written once its sum is not 0 (a later row that brings it back to 0
    // writes that 0, never a partial sum).
    QHash<QString, int> groupOf;
    for (int k = 0; k < groups_ - 1; ++k) {
        groupOf.insert(values[k], k);
    }
    sums_.assign(Index(dataRows_ + 1, 0, 0), 0.0);
    written_.assign(sums_.size(), 0);
    const int figureCols[4] = {
        result.Column(QStringLiteral("借方数量")), result.Column(QStringLiteral("借方金额")),
        result.Column(QStringLiteral("贷方数量")), result.Column(QStringLiteral("贷方金额"))};
    for (int r = 0; r < total; ++r) {
        const QString entry =
            valueCol >= 0 ? Entry(lastKind, result.Text(r, valueCol), width) : QString();
        const auto found = groupOf.constFind(entry);
        if (found == groupOf.cend()) {
            continue;
        }
        for (int f = 0; f < 4; ++f) {
            const size_t i = Index(rowOfResult[static_cast<size_t>(r)], *found, f);
            sums_[i] += result.Number(r, figureCols[f]);
            if (sums_[i] != 0.0) {
                written_[i] = 1;
            }
        }
    }
    step(groups_ - 1, groups_ - 1);

    // Row totals over the value groups, then column totals of every group into the last row;
    // both write their zeros.
    const int totalGroup = groups_ - 1;
    for (int r = 0; r < dataRows_; ++r) {
        for (int f = 0; f < 4; ++f) {
            double s = 0;
            for (int k = 0; k < totalGroup; ++k) {
                if (written_[Index(r, k, f)]) {
                    s += sums_[Index(r, k, f)];
                }
            }
            sums_[Index(r, totalGroup, f)] = s;
            written_[Index(r, totalGroup, f)] = 1;
        }
        step(r + 1, dataRows_);
    }
    for (int k = 0; k < groups_; ++k) {
        for (int f = 0; f < 4; ++f) {
            double s = 0;
            for (int r = 0; r < dataRows_; ++r) {
                if (written_[Index(r, k, f)]) {
                    s += sums_[Index(r, k, f)];
                }
            }
            sums_[Index(dataRows_, k, f)] = s;
            written_[Index(dataRows_, k, f)] = 1;
        }
    }
}

QString PivotTable::Figure(int dataRow, int group, int offset) const {
    // Offsets 0 借方数量, 1 借方单价, 2 借方金额, 3 贷方数量, 4 贷方单价, 5 贷方金额.
    static const int kSum[6] = {0, -1, 1, 2, -1, 3};
    if (kSum[offset] >= 0) {
        const size_t i = Index(dataRow, group, kSum[offset]);
        return written_[i] ? BookText::GeneralNumber(sums_[i]) : QString();
    }
    // A unit price: amount over quantity, unrounded, empty when it would be 0.
    const int side = offset == 1 ? 0 : 2;
    const double quantity = sums_[Index(dataRow, group, side)];
    const double amount = sums_[Index(dataRow, group, side + 1)];
    const double price = quantity != 0 ? amount / quantity : 0.0;
    return price != 0 ? BookText::GeneralNumber(price) : QString();
}

QString PivotTable::Cell(int col, int row) const {
    if (col < 0 || col >= cols_ || row < 0 || row >= RowCount()) {
        return {};
    }
    if (row == 0) {
        return col == 0 ? QString() : QString::number(col);
    }
    if (col == 0) {
        return QString::number(row);
    }
    if (row <= 2) {
        if (col < F_) {
            return row == 1 ? heads_[col - 1] : QString();
        }
        const int group = (col - F_) / 6;
        return row == 1 ? headings_[group] : QString::fromUtf16(kFigureNames[(col - F_) % 6]);
    }
    const int dataRow = row - 3;
    if (col < F_) {
        if (dataRow < dataRows_) {
            return keys_[static_cast<size_t>(dataRow)].value(col - 1);
        }
        return col == 1 ? QStringLiteral("合计") : QString();
    }
    return Figure(dataRow, (col - F_) / 6, (col - F_) % 6);
}

GridData PivotTable::ToGridData() const {
    GridData g;
    g.fixedRows = 3;
    g.fixedCols = 1;
    g.colWidths = widths_;
    g.rows.reserve(static_cast<size_t>(RowCount()));
    for (int r = 0; r < RowCount(); ++r) {
        QStringList row;
        row.reserve(cols_);
        for (int c = 0; c < cols_; ++c) {
            row << Cell(c, r);
        }
        g.rows.push_back(std::move(row));
    }
    return g;
}

GridData PivotGrid(const TotalResult& result, int lastKind, const QString& valueColumn,
                   int firstDataCol, const QStringList& values,
                   const std::function<void(int, int)>& progress) {
    return PivotTable(result, lastKind, valueColumn, firstDataCol, values, progress).ToGridData();
}

QString PivotCellText(int col, int row, int firstDataCol, const QString& text) {
    const QString t = text.trimmed();
    if (row >= 3 && col >= firstDataCol && !t.isEmpty()) {
        return BookText::CellFigure(t, 12, 2).trimmed();
    }
    return t;
}

unsigned PivotHeadingColor(int col, int firstDataCol) {
    const int m = ((col - firstDataCol) % 12 + 12) % 12;
    return m < 6 ? 0x90EE90u : 0x87CEFAu;
}

}  // namespace ScTotal
