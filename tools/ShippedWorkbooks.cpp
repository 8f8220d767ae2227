#include "tools/ShippedWorkbooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/workbook/CellRef.h"
#include "core/workbook/NewWorkbook.h"

namespace ShippedWorkbooks {

namespace {

QString Unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u't' || next == u'n' || next == u'\\') {
                out += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : QChar(u'\\');
                ++i;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

}  // namespace

bool BuildWorkbook(const QString& source, const QString& target, QString* error) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = source + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    Xlsx::NewWorkbook book;
    Xlsx::CellStyle titleStyle;
    titleStyle.bold = true;
    titleStyle.fontSize = 16;
    titleStyle.hAlign = Xlsx::HAlign::Center;
    Xlsx::CellStyle headStyle;
    headStyle.bold = true;
    headStyle.hAlign = Xlsx::HAlign::Center;
    headStyle.borders = Xlsx::kBorderAll;
    Xlsx::CellStyle amountStyle;
    amountStyle.hAlign = Xlsx::HAlign::Right;
    amountStyle.borders = Xlsx::kBorderAll;
    const int title = book.AddStyle(titleStyle);
    const int head = book.AddStyle(headStyle);
    const int amount = book.AddStyle(amountStyle);
    Xlsx::NewSheet* sheet = nullptr;
    const auto fail = [&](int line, const QString& why) {
        *error = QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(why);
        return false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const QStringList cells = line.split(u'\t');
        const QString& what = cells.at(0);
        if (what == QLatin1String("sheet")) {
            if (cells.size() != 2) {
                return fail(i + 1, QStringLiteral("sheet needs a name"));
            }
            sheet = &book.AddSheet(cells.at(1));
            continue;
        }
        if (sheet == nullptr) {
            sheet = &book.AddSheet(QStringLiteral("Sheet1"));
        }
        if (what == QLatin1String("width")) {
            bool ok = false;
            const int col = cells.size() == 3 ? Xlsx::ColumnNumber(cells.at(1)) : 0;
            const double width = cells.size() == 3 ? cells.at(2).toDouble(&ok) : 0;
            if (col == 0 || !ok) {
                return fail(i + 1, QStringLiteral("width needs a column and a number"));
            }
            sheet->SetColumnWidth(col, width);
            continue;
        }
        if (what == QLatin1String("merge")) {
            const QStringList ends = cells.size() == 2 ? cells.at(1).split(u':') : QStringList();
            Xlsx::CellRange range;
            if (ends.size() != 2 ||
                !Xlsx::ParseCellRef(ends.at(0), &range.firstRow, &range.firstCol) ||
                !Xlsx::ParseCellRef(ends.at(1), &range.lastRow, &range.lastCol)) {
                return fail(i + 1, QStringLiteral("merge needs a range such as A1:F1"));
            }
            sheet->Merge(range);
            continue;
        }
        int row = 0;
        int col = 0;
        if (!Xlsx::ParseCellRef(what, &row, &col) || cells.size() < 2 || cells.size() > 3) {
            return fail(i + 1, QStringLiteral("unknown instruction ") + what);
        }
        int style = 0;
        if (cells.size() == 3) {
            const QString& name = cells.at(2);
            if (name == QLatin1String("title")) {
                style = title;
            } else if (name == QLatin1String("head")) {
                style = head;
            } else if (name == QLatin1String("amount")) {
                style = amount;
            } else {
                return fail(i + 1, QStringLiteral("unknown style ") + name);
            }
        }
        sheet->SetText(row, col, Unescape(cells.at(1)), style);
    }
    if (book.SheetCount() == 0) {
        book.AddSheet(QStringLiteral("Sheet1"));
    }
    if (!book.Save(target, error)) {
        *error = source + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

bool BuildAll(const QString& sourceDir, const QString& outDir, QString* error) {
    if (!QDir().mkpath(outDir)) {
        *error = QStringLiteral("cannot create ") + outDir;
        return false;
    }
    const QDir dir(sourceDir);
    for (const QString& name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        const QString target =
            QDir(outDir).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".xlsx"));
        if (!BuildWorkbook(dir.filePath(name), target, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace ShippedWorkbooks
