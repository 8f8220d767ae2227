/*
 * Turns a folder of tab-separated texts into .xlsx workbooks, with the meaning of each line left
 * to the `build` function that BuildAll is given. The other functions are steps for such a
 * builder: read the lines, split each, unescape, save. Unescape belongs after Fields, on single
 * fields, since a written \t turned into a tab any earlier would split its field in two. Failures
 * come back as false with the reason in `error`.
 */
#include "tools/WorkbookSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/workbook/NewWorkbook.h"

namespace WorkbookSource {

bool ReadLines(const QString& source, QStringList* lines, QString* error) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = source + QStringLiteral(": ") + file.errorString();
        return false;
    }
    *lines = QString::fromUtf8(file.readAll()).split(u'\n');
    return true;
}

QStringList Fields(const QString& line) {
    QString text = line;
    if (text.endsWith(u'\r')) {
        text.chop(1);
    }
    // Trimming serves this test only: a line of nothing but tabs counts as blank, while other
    // lines keep their empty fields.
    if (text.trimmed().isEmpty() || text.startsWith(u'#')) {
        return {};
    }
    return text.split(u'\t');
}

QString Unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair is consumed whole, so `\\n` gives a backslash and an n, not a line feed; `\x` and
        // a final backslash stay as written.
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

bool Fail(const QString& source, int line, const QString& why, QString* error) {
    *error = QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(why);
    return false;
}

bool Save(Xlsx::NewWorkbook& book, const QString& source, const QString& target, QString* error) {
    if (book.SheetCount() == 0) {
        book.AddSheet(QStringLiteral("Sheet1"));
    }
    if (!book.Save(target, error)) {
        *error = source + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

bool BuildAll(const QString& sourceDir, const QString& outDir, QString* error,
              bool (*build)(const QString& source, const QString& target, QString* error)) {
    if (!QDir().mkpath(outDir)) {
        *error = QStringLiteral("cannot create ") + outDir;
        return false;
    }
    const QDir dir(sourceDir);
    for (const QString& name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        // Only the last suffix is replaced: a.b.tsv becomes a.b.xlsx.
        const QString target =
            QDir(outDir).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".xlsx"));
        if (!build(dir.filePath(name), target, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace WorkbookSource
