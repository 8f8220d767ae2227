#pragma once
// LibreOffice (soffice, headless, its own profile) converting files, for GoogleTest and Qt Test
// tests alike (ConvertWithSoffice in SpreadsheetProgram.h gives the answer as GoogleTest's).

#include <QString>
#include <QStringList>

namespace TestSupport {

// Converts `files` with soffice into `outDir` by the filter (e.g. "pdf",
// "csv:Text - txt - csv (StarCalc):44,34,76,1"), with a profile in `profileDir`, a few files per
// soffice run, each run with its own deadline that only a hang reaches.  Empty when every run
// ended well; else what went wrong, naming the files of the run that failed or hung.
QString SofficeConversionFailure(const QString& soffice, const QString& profileDir,
                                 const QString& filter, const QStringList& files,
                                 const QString& outDir);

}  // namespace TestSupport
