/*
 * Defines the process-wide variables and works out where the program runs from. ProgramDir derives
 * its folder from ProgramFilePath, so an override set through SetProgramFilePath changes both.
 */
#include "core/MyPubStatus.h"

#include <QCoreApplication>
#include <QFileInfo>

QString AppDir;
QString DataRootDir;
QString SysDataDir;
QString ReportDir;
QString QuickReportDir;
QString OtherDir;

QString CurUserMc;
QString CurUserBh;
bool CurUserIsAdmin = false;
QString CurUserQx;

namespace {
// A local static is built on first use, so it is ready even during static initialisation.
QString& ProgramPathOverride() {
    static QString path;
    return path;
}
}  // namespace

QString ProgramFilePath() {
    if (!ProgramPathOverride().isEmpty()) {
        return ProgramPathOverride();
    }
    return QCoreApplication::applicationFilePath();
}

QString ProgramDir() {
    return WithTrailingSlash(QFileInfo(ProgramFilePath()).absolutePath());
}

void SetProgramFilePath(const QString& path) {
    ProgramPathOverride() = path;
}

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/')) {
        return folder;
    }
    return folder + u'/';
}

// Leaves the program path override as it is; SetProgramFilePath with an empty path clears that.
void ResetProcessState() {
    AppDir.clear();
    DataRootDir.clear();
    SysDataDir.clear();
    ReportDir.clear();
    QuickReportDir.clear();
    OtherDir.clear();
    CurUserMc.clear();
    CurUserBh.clear();
    CurUserIsAdmin = false;
    CurUserQx.clear();
}
