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

QString RightPart(const QString& text, int width) {
    const QString padded = QString(width, u' ') + text;
    return padded.right(width);
}

// The width a voucher number takes in the value list: the widest number, at least 3.
int PzhWidth(const TotalResult& result, int column) {
    int width = 3;
    for (const QStringList& row : result.rows) {
        width = std::max(width, static_cast<int>(row[column].trimmed().size()));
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
    if (column < 0 || result.rows.empty()) {
        return {};
    }
    const int width = lastKind == kPzh ? PzhWidth(result, column) : 3;
    QSet<QString> seen;
    QStringList values;
    for (const QStringList& row : result.rows) {
        const QString entry = Entry(lastKind, row[column], width);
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

GridData PivotGrid(const TotalResult& result, int lastKind, const QString& valueColumn,
                   int firstDataCol, const QStringList& values,
                   const std::function<void(int, int)>& progress) {
    auto step = [&progress](int position, int maximum) {
        if (progress) {
            progress(position, maximum);
        }
    };
    const int F = std::max(firstDataCol, 1);
    const int groups = static_cast<int>(values.size()) + 1;  // with the "合计" group
    const int cc = F + 6 * groups;
    GridData g;
    g.fixedRows = 3;
    g.fixedCols = 1;
    g.colWidths.assign(static_cast<size_t>(cc), 120);
    g.colWidths[0] = 35;
    for (int c = 1; c < F; ++c) {
        g.colWidths[static_cast<size_t>(c)] = 100;
    }

    // Headings.
    QStringList row0, row1, row2;
    row0.resize(cc);
    row1.resize(cc);
    row2.resize(cc);
    for (int c = 1; c < cc; ++c) {
        row0[c] = QString::number(c);
    }
    for (int c = 1; c < F; ++c) {
        const QString name = c - 1 < result.columns.size() ? result.columns[c - 1] : QString();
        row1[c] = name == QLatin1String("kjdm") ? QStringLiteral("科目代码") : name;
    }
    for (int k = 0; k < groups; ++k) {
        const QString heading =
            k < groups - 1 ? ValueHeading(lastKind, values[k]) : QStringLiteral("合计");
        for (int i = 0; i < 6; ++i) {
            row1[F + 6 * k + i] = heading;
            row2[F + 6 * k + i] = QString::fromUtf16(kFigureNames[i]);
        }
    }
    row1[0] = QStringLiteral("1");
    row2[0] = QStringLiteral("2");
    g.rows.push_back(row0);
    g.rows.push_back(row1);
    g.rows.push_back(row2);

    // Key rows: equal keys of neighbouring result rows share one row; each key finds the first
    // row holding it.
    const int keyCols = F - 1;
    const int valueCol = result.Column(valueColumn);
    const int width = lastKind == kPzh && valueCol >= 0 ? PzhWidth(result, valueCol) : 3;
    QHash<QString, int> groupOf;
    for (int k = 0; k < groups - 1; ++k) {
        groupOf.insert(values[k], k);
    }
    QHash<QString, int> rowOf;
    std::vector<int> rowOfResult(result.rows.size());
    std::vector<QStringList> keys;
    const int total = static_cast<int>(result.rows.size());
    for (int r = 0; r < total; ++r) {
        const QStringList& src = result.rows[static_cast<size_t>(r)];
        const QStringList key = src.mid(0, keyCols);
        const QString joined = key.join(QChar(0x1f));
        if (keys.empty() || keys.back() != key) {
            keys.push_back(key);
            rowOf.insert(joined, static_cast<int>(keys.size()) - 1);  // the first such row
        }
        rowOfResult[static_cast<size_t>(r)] = rowOf.value(joined);
        step(r + 1, total + 1);
    }
    // A row that merely repeats an earlier key (the order put another key between) stays empty,
    // as the first row with that key takes the figures.
    rowOf.clear();
    const int dataRows = static_cast<int>(keys.size());

    // Figures: four sums per cell group (jfSL, jfJE, dfSL, dfJE), and whether each was written.
    const size_t stride = static_cast<size_t>(groups) * 4;
    std::vector<double> sums(static_cast<size_t>(dataRows + 1) * stride, 0.0);
    std::vector<char> written(sums.size(), 0);
    const int iJfSL = result.Column(QStringLiteral("借方数量"));
    const int iJfJE = result.Column(QStringLiteral("借方金额"));
    const int iDfSL = result.Column(QStringLiteral("贷方数量"));
    const int iDfJE = result.Column(QStringLiteral("贷方金额"));
    const int figureCols[4] = {iJfSL, iJfJE, iDfSL, iDfJE};
    for (int r = 0; r < total; ++r) {
        const QStringList& src = result.rows[static_cast<size_t>(r)];
        const QString entry = valueCol >= 0 ? Entry(lastKind, src[valueCol], width) : QString();
        const auto found = groupOf.constFind(entry);
        if (found == groupOf.cend()) {
            continue;
        }
        const size_t base =
            static_cast<size_t>(rowOfResult[static_cast<size_t>(r)]) * stride + *found * 4;
        for (int f = 0; f < 4; ++f) {
            const double v = figureCols[f] >= 0 ? src[figureCols[f]].toDouble() : 0.0;
            sums[base + f] += v;
            // A cell is written once its sum is not 0; a later row that brings it back to 0
            // writes that 0 (it never keeps a partial sum).
            if (sums[base + f] != 0.0) {
                written[base + f] = 1;
            }
        }
    }
    step(groups - 1, groups - 1);

    // Row totals over the value groups (zeros written), then column totals into the last row.
    for (int r = 0; r < dataRows; ++r) {
        const size_t row = static_cast<size_t>(r) * stride;
        for (int f = 0; f < 4; ++f) {
            double s = 0;
            for (int k = 0; k < groups - 1; ++k) {
                if (written[row + k * 4 + f]) {
                    s += sums[row + k * 4 + f];
                }
            }
            sums[row + (groups - 1) * 4 + f] = s;
            written[row + (groups - 1) * 4 + f] = 1;
        }
    }
    const size_t last = static_cast<size_t>(dataRows) * stride;
    for (int k = 0; k < groups; ++k) {
        for (int f = 0; f < 4; ++f) {
            double s = 0;
            for (int r = 0; r < dataRows; ++r) {
                const size_t i = static_cast<size_t>(r) * stride + k * 4 + f;
                if (written[i]) {
                    s += sums[i];
                }
            }
            sums[last + k * 4 + f] = s;
            written[last + k * 4 + f] = 1;
        }
    }

    // The rows: keys, figures, prices.
    g.rows.reserve(static_cast<size_t>(dataRows) + 4);
    const int figureOffset[4] = {0, 2, 3, 5};
    for (int r = 0; r <= dataRows; ++r) {
        QStringList row;
        row.resize(cc);
        const int gridRow = r + 3;
        row[0] = QString::number(gridRow);
        if (r < dataRows) {
            for (int c = 1; c < F; ++c) {
                row[c] = keys[static_cast<size_t>(r)].value(c - 1);
            }
        } else if (cc > 1) {
            row[1] = QStringLiteral("合计");
        }
        const size_t base = static_cast<size_t>(r) * stride;
        for (int k = 0; k < groups; ++k) {
            const int g0 = F + 6 * k;
            double v[4];
            for (int f = 0; f < 4; ++f) {
                v[f] = sums[base + k * 4 + f];
                if (written[base + k * 4 + f]) {
                    row[g0 + figureOffset[f]] = BookText::GeneralNumber(v[f]);
                }
            }
            const double jfDJ = v[0] != 0 ? v[1] / v[0] : 0.0;
            const double dfDJ = v[2] != 0 ? v[3] / v[2] : 0.0;
            if (jfDJ != 0) {
                row[g0 + 1] = BookText::GeneralNumber(jfDJ);
            }
            if (dfDJ != 0) {
                row[g0 + 4] = BookText::GeneralNumber(dfDJ);
            }
        }
        g.rows.push_back(std::move(row));
    }
    return g;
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
