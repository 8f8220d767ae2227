#pragma once
// LibreOffice (soffice, headless, its own profile) converting files, for GoogleTest and Qt Test
// tests alike (ConvertWithSoffice in SpreadsheetProgram.h gives the answer as GoogleTest's).

#include <QString>
#include <QStringList>

namespace TestSupport {

// Held while a test's soffice runs: LibreOffice runs one at a time, so that a suite run in parallel
// on a busy machine gives each run the machine's time and its deadline is reached only by a hang.
// Under ctest, ctest itself runs the tests that run soffice one at a time (RESOURCE_LOCK soffice,
// given by tavrix_soffice_tests in cmake/Subsystem.cmake), so that a test's deadline counts from
// its own start and never its wait for its turn; it tells such a test so (TAVRIX_SOFFICE_QUEUED),
// which then takes its turn at once, and a test it does not queue is refused its turn.  Run
// otherwise, the turn is a file lock across every process of the machine, which the kernel lets go
// when the process ends, however it ends.
class SofficeTurn {
public:
    SofficeTurn();
    ~SofficeTurn();
    SofficeTurn(const SofficeTurn&) = delete;
    SofficeTurn& operator=(const SofficeTurn&) = delete;

    // Empty when soffice may run now; else why it may not (a test run by ctest that ctest does not
    // queue), to fail the test with.
    const QString& Refusal() const { return refusal_; }

private:
    int fd_ = -1;
    QString refusal_;
};

// Converts `files` with soffice into `outDir` by the filter (e.g. "pdf",
// "csv:Text - txt - csv (StarCalc):44,34,76,1"), with a profile in `profileDir`, a few files per
// soffice run, each run in its turn (SofficeTurn) with its own deadline that only a hang reaches.
// Empty when every run ended well; else what went wrong, naming the files of the run that failed or
// hung, or why the turn was refused.
QString SofficeConversionFailure(const QString& soffice, const QString& profileDir,
                                 const QString& filter, const QStringList& files,
                                 const QString& outDir);

}  // namespace TestSupport
