#pragma once
// A real spreadsheet program for the tests that open our workbooks: LibreOffice (soffice,
// headless, its own profile) converting files to CSV or PDF, the CSV it writes read back, and the
// poppler tools that read the PDF.

#include <vector>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace TestSupport {

// Path of soffice, or empty when it is not installed.
QString FindSoffice();

// Converts `files` with soffice into `outDir` by the filter (e.g. "pdf",
// "csv:Text - txt - csv (StarCalc):44,34,76,1"), with a profile in `profileDir`, a few files per
// soffice run, each run with its own deadline that only a hang reaches; a failure names the files
// of the run that failed or hung.
::testing::AssertionResult ConvertWithSoffice(const QString& soffice, const QString& profileDir,
                                              const QString& filter, const QStringList& files,
                                              const QString& outDir);

// Parses CSV as LibreOffice writes it: "," between fields, fields with "," or quotes quoted.
std::vector<QStringList> ParseCsv(const QByteArray& bytes);
// The field of a 1-based row and column, empty outside.
QString CsvAt(const std::vector<QStringList>& rows, int row, int col);

// What a program writes to its standard output (UTF-8) when it ends; empty when it hangs.
QString ProgramOutput(const QString& program, const QStringList& arguments);

}  // namespace TestSupport
