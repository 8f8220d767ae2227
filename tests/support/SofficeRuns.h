#pragma once
// LibreOffice (soffice, headless, its own profile) converting files, for GoogleTest and Qt Test
// tests alike (ConvertWithSoffice in SpreadsheetProgram.h gives the answer as GoogleTest's).

#include <QString>
#include <QStringList>

namespace TestSupport {

// Held while a test's soffice runs: LibreOffice conversions of the tests run one at a time across
// every test process of the machine, so that a suite run in parallel on a busy machine gives each
// run the machine's time and its deadline is reached only by a hang.  The lock is a file lock the
// kernel lets go when the process ends, however it ends.
class SofficeTurn {
public:
    SofficeTurn();
    ~SofficeTurn();
    SofficeTurn(const SofficeTurn&) = delete;
    SofficeTurn& operator=(const SofficeTurn&) = delete;

private:
    int fd_ = -1;
};

// Converts `files` with soffice into `outDir` by the filter (e.g. "pdf",
// "csv:Text - txt - csv (StarCalc):44,34,76,1"), with a profile in `profileDir`, a few files per
// soffice run, each run in its turn (SofficeTurn) with its own deadline that only a hang reaches.
// Empty when every run ended well; else what went wrong, naming the files of the run that failed or
// hung.
QString SofficeConversionFailure(const QString& soffice, const QString& profileDir,
                                 const QString& filter, const QStringList& files,
                                 const QString& outDir);

}  // namespace TestSupport
