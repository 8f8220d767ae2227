#pragma once
// What the builders of workbooks from text sources share (ShippedWorkbooks, OtherWorkbooks): a
// source read as UTF-8 lines, an instruction line split at its tabs, the escapes of a text, the
// built workbook saved, and a folder of sources built one by one.

#include <QString>
#include <QStringList>

namespace Xlsx {
class NewWorkbook;
}

namespace WorkbookSource {

// The lines of the source file `source`; false, with the reason naming the file, when it cannot
// be read.
[[nodiscard]] bool ReadLines(const QString& source, QStringList* lines, QString* error);

// The fields of one line, split at its tabs (without the "\r" of a CRLF file); empty for an
// empty or blank line and for a comment (a line beginning with "#").
QStringList Fields(const QString& line);

// `text` with \t, \n and \\ read as a tab, a line feed and a backslash.
QString Unescape(const QString& text);

// "<source>:<line>: <why>" into `error`; false.
bool Fail(const QString& source, int line, const QString& why, QString* error);

// Saves the workbook built from `source` as `target`, with a "Sheet1" when it has no sheet;
// false with the reason naming the source.
[[nodiscard]] bool Save(Xlsx::NewWorkbook& book, const QString& source, const QString& target,
                        QString* error);

// Builds every *.tsv of `sourceDir`, in name order, into `outDir` (created when missing) with
// `build`, each as <name>.xlsx; stops at the first failure.
[[nodiscard]] bool BuildAll(const QString& sourceDir, const QString& outDir, QString* error,
                            bool (*build)(const QString& source, const QString& target,
                                          QString* error));

}  // namespace WorkbookSource
