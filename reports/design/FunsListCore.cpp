/*
 * Builds the grid of a formula list from a tab-separated resource. The rows are parsed on first
 * use and kept; FunsListGrid puts the headings above them and a running number before each, and
 * FunsListGridSize fits the grid to its window.
 */
#include "reports/design/FunsListCore.h"

#include <QFile>

QStringList FunsListHeadings() {
    return {QStringLiteral("行号"),     QStringLiteral("公式名称"), QStringLiteral("提取时间"),
            QStringLiteral("提取内容"), QStringLiteral("常用"),     QStringLiteral("备注")};
}

// One width per heading, in the same order.
std::vector<int> FunsListWidths() {
    return {40, 350, 150, 280, 40, 300};
}

namespace {

std::vector<FunsListRow> ReadRows() {
    std::vector<FunsListRow> rows;
    QFile file(QStringLiteral(":/reportdesign/funs-list.tsv"));
    // An unreadable resource gives an empty list, so the grid shows its headings alone.
    if (!file.open(QIODevice::ReadOnly)) {
        return rows;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& line : text.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        QStringList fields = line.split(u'\t');
        // Pads short lines so that the five reads below stay in range; further fields are ignored.
        while (fields.size() < 5) {
            fields << QString();
        }
        rows.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return rows;
}

}  // namespace

const std::vector<FunsListRow>& FunsListRows() {
    static const std::vector<FunsListRow> rows = ReadRows();
    return rows;
}

QString FunsListRowNumber(int index) {
    // Pads to three digits: 7 becomes 007, while 1000 stays whole.
    return QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

GridData FunsListGrid() {
    GridData grid;
    grid.fixedRows = 1;
    grid.fixedCols = 1;
    grid.colWidths = FunsListWidths();
    grid.rows.push_back(FunsListHeadings());
    int number = 1;
    for (const FunsListRow& row : FunsListRows()) {
        grid.rows.push_back(
            {FunsListRowNumber(number++), row.name, row.time, row.content, row.common, row.remark});
    }
    return grid;
}

QSize FunsListGridSize(QSize created, QSize client, QSize grid, int top) {
    QSize size = grid;
    // Each direction is stretched only when the client area is at least its created size: created
    // 600 and client 800 give width 785, client 500 keeps the grid's own.
    if (client.width() >= created.width()) {
        size.setWidth(client.width() - 15);
    }
    if (client.height() >= created.height()) {
        size.setHeight(client.height() - top - 15);
    }
    return size;
}
