#include "setup/SetupInstall.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/base/FileWrites.h"
#include "core/base/LockFile.h"
#include "core/db/DbFileCopy.h"
#include "core/workbook/TempFileInFolder.h"
#include "setup/MySetupUtils.h"
#include "setup/SetupPayload.h"
#include "tools/ShippedDatabases.h"

namespace {

const QString kSysData = QStringLiteral("sysdata/");
const QString kReports = QStringLiteral("报表/");
const QString kQuickReports = QStringLiteral("快捷报表/");
const QString kOther = QStringLiteral("其他/");
const QString kManual = QStringLiteral("kelvadrin.html");
const QString kSmallForms = QStringLiteral("财务实用小表格.xlsx");
const QStringList& QuickReportNames() {
    static const QStringList names = {QStringLiteral("快捷表_各账套通用测试表.xlsx"),
                                      QStringLiteral("快捷表_各级会计科目数据表.xlsx"),
                                      QStringLiteral("快捷表_Vantrel财务自演示报表.xlsx")};
    return names;
}

QString TemplateName(int n) {
    return QStringLiteral("bbdy_zd%1.xlsx").arg(n);
}

// The side files SQLite keeps beside a database, which must never be parted from it.
const QStringList& SideFileSuffixes() {
    static const QStringList suffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                         QStringLiteral("-shm")};
    return suffixes;
}

bool IsWorkbook(const QString& name) {
    return name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
}

bool Begins(const QString& name, const QString& prefix) {
    return name.startsWith(prefix, Qt::CaseInsensitive);
}

bool IsSideFile(const QString& name) {
    for (const QString& suffix : SideFileSuffixes()) {
        if (name.endsWith(suffix, Qt::CaseInsensitive) &&
            name.chopped(suffix.size()).endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// Moves `from` to the free name `to`: a rename that never replaces; across file systems a copy
// flushed to the disk under a temporary name, moved in while the name is free, then the
// original removed.  False, with the reason in `*why`, when `to` exists or the move fails (the
// file stays where it was).
bool MoveNoReplace(const QString& from, const QString& to, QString* why) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) {
        SyncFolderToDisk(QFileInfo(to).absolutePath());
        SyncFolderToDisk(QFileInfo(from).absolutePath());
        return true;
    }
    int code = errno;
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP) {
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
            *why = WriteFailure(EEXIST);
            return false;
        }
        if (::rename(src.constData(), dst.constData()) == 0) {
            SyncFolderToDisk(QFileInfo(to).absolutePath());
            return true;
        }
        code = errno;
    }
    if (code != EXDEV) {
        *why = WriteFailure(code);
        return false;
    }
    TempFileInFolder temp(to, kSetupTempPrefix);
    if (!temp.Create(why)) {
        return false;
    }
    QFile::remove(temp.Path());
    if (!CopyToNewFile(from, temp.Path(), why)) {
        return false;
    }
    if (!SyncFileToDisk(temp.Path())) {
        *why = WriteFailure(errno);
        return false;
    }
    if (!MoveNewFileIntoPlace(temp.Path(), to, why)) {
        return false;
    }
    if (!QFile::remove(from)) {
        *why = QStringLiteral("已复制，但无法删除原文件");
        return false;
    }
    return true;
}

class Run {
public:
    explicit Run(const InstallRequest& request) : r_(request), f_(request.folder) {}

    InstallResult Go();

private:
    void Step(const QString& name) {
        if (r_.onStep) {
            r_.onStep(name);
        }
    }
    void NotDone(const QString& item, const QString& why) {
        result_.notDone << item + QStringLiteral("：") + why;
    }
    bool MakeFolders();
    bool LockFolders();
    bool Extract(const QString& item, const QString& target, bool replace, bool executable,
                 bool required);
    bool TemplateDatabase(const QString& name, bool markIni);
    void DeleteFromRoot(const QString& name);
    void MoveGroup(const QString& targetFolder, const std::function<bool(const QString&)>& takes);
    void Shortcuts();
    void Stop(const QString& item, const QString& why);

    const InstallRequest& r_;
    const QString f_;
    InstallResult result_;
    EntriesMade entries_;
    std::vector<LockFile> locks_;
};

bool Run::MakeFolders() {
    bool ok = true;
    for (const QString& sub : {QString(), kSysData, kReports, kQuickReports, kOther}) {
        const QString folder = f_ + sub;
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            ok = false;
            continue;
        }
        // A folder that exists but cannot be written (a read-only disk, no permission) fails
        // here too, before anything is written.
        QTemporaryFile probe(folder + kSetupTempPrefix + QStringLiteral("XXXXXX.tmp"));
        if (!QFileInfo(folder).isDir() || !probe.open()) {
            ok = false;
        }
    }
    return ok;
}

// The folders whose leftovers the run removes, for this run alone; false when another run has
// one of them.
bool Run::LockFolders() {
    QStringList folders = {f_};
    if (!r_.applicationsDir.isEmpty() && QDir().mkpath(r_.applicationsDir)) {
        folders << r_.applicationsDir;
    }
    if (!r_.desktopDir.isEmpty() && QFileInfo(r_.desktopDir).isDir()) {
        folders << r_.desktopDir;
    }
    for (const QString& folder : folders) {
        LockFile lock;
        switch (lock.Take(QDir(folder).filePath(kSetupLockName), LockFile::Kind::Exclusive)) {
            case LockFile::Result::Held:
                locks_.push_back(std::move(lock));
                break;
            case LockFile::Result::Busy:
                return false;
            case LockFile::Result::Unavailable:
                break;  // nothing is written there either
        }
    }
    return true;
}

void Run::Stop(const QString& item, const QString& why) {
    result_.stopped = true;
    const QString what =
        r_.mode == SetupMode::Upgrade ? QStringLiteral("升级") : QStringLiteral("安装");
    SetupMessage(
        QStringLiteral("无法写入 ") + f_ + item + QStringLiteral("，") + what +
        QStringLiteral("没有完成！\r\r") + why +
        QStringLiteral("\r\r原有的财务数据没有改动。请检查磁盘空间和文件夹的权限后再运行一次。"));
}

// Writes one payload item; false only for a required item that failed (the run then stops).
bool Run::Extract(const QString& item, const QString& target, bool replace, bool executable,
                  bool required) {
    Step(target);
    if (!r_.payload->Has(item)) {
        if (required) {
            Stop(target, QStringLiteral("安装程序中没有这个文件。"));
            return false;
        }
        return true;  // not carried by this build of the setup program
    }
    QString error;
    ExtractOptions options;
    options.replace = replace;
    options.executable = executable;
    options.progress = [&] { Step(target + QStringLiteral(" …")); };
    if (!ExtractResource(*r_.payload, item, f_ + target, &error, options)) {
        if (required) {
            Stop(target, error);
            return false;
        }
        NotDone(target, error);
    }
    return true;
}

// The template database cwFrm.mdb or cwWrk.mdb: a new file when missing, else brought to the
// shipped content in place.
bool Run::TemplateDatabase(const QString& name, bool markIni) {
    const QString target = kSysData + name;
    if (!QFileInfo::exists(f_ + target)) {
        return Extract(name, target, false, false, true);
    }
    Step(target);
    if (!r_.payload->Has(name)) {
        Stop(target, QStringLiteral("安装程序中没有这个文件。"));
        return false;
    }
    // The shipped database is unpacked beside it and read from there.
    TempFileInFolder shipped(f_ + kSysData + QStringLiteral(".shipped-") + name, kSetupTempPrefix);
    QString error;
    if (!shipped.Create(&error)) {
        Stop(target, error);
        return false;
    }
    QFile out(shipped.Path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !r_.payload->CopyTo(name, &out, &error)) {
        Stop(target, error.isEmpty() ? out.errorString() : error);
        return false;
    }
    out.close();
    bool replaced = false;
    if (!ShippedDatabases::UpdateInstalled(f_ + target, shipped.Path(), &replaced, &error,
                                           markIni ? f_ + QStringLiteral("cw.ini") : QString())) {
        Stop(target, error);
        return false;
    }
    return true;
}

void Run::DeleteFromRoot(const QString& name) {
    const QStringList found = QDir(f_).entryList({name}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : found) {
        QFile::remove(f_ + entry);
    }
}

void Run::MoveGroup(const QString& targetFolder, const std::function<bool(const QString&)>& takes) {
    const QStringList names = QDir(f_).entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QFileInfo file(f_ + name);
        if ((!file.exists() && !file.isSymLink()) || file.isDir() || !takes(name)) {
            continue;
        }
        Step(QStringLiteral("move ") + name);
        const QString target = f_ + targetFolder + name;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            NotDone(name, targetFolder + QStringLiteral(" 中已有同名文件，留在原处"));
            continue;
        }
        // The journal first: a database never stands in its new place without it.
        bool sidesMoved = true;
        QString why;
        for (const QString& suffix : SideFileSuffixes()) {
            if (QFileInfo::exists(f_ + name + suffix)) {
                sidesMoved = MoveNoReplace(f_ + name + suffix, target + suffix, &why) && sidesMoved;
            }
        }
        if (!sidesMoved || !MoveNoReplace(f_ + name, target, &why)) {
            NotDone(name, QStringLiteral("无法移入 ") + targetFolder + QStringLiteral("：") + why);
        }
    }
}

void Run::Shortcuts() {
    const QString program = f_ + kProgramName;
    struct Place {
        QString folder;
        bool* program;
        bool* manual;
    };
    std::vector<Place> places;
    if (!r_.applicationsDir.isEmpty()) {
        places.push_back({r_.applicationsDir, &entries_.programInMenu, &entries_.manualInMenu});
    }
    if (!r_.desktopDir.isEmpty() && QFileInfo(r_.desktopDir).isDir()) {
        places.push_back({r_.desktopDir, &entries_.programOnDesktop, &entries_.manualOnDesktop});
    }
    for (const Place& place : places) {
        Step(QStringLiteral("shortcut ") + place.folder);
        QString error;
        const QString link = QDir(place.folder).filePath(QStringLiteral("Vantrel财务.desktop"));
        *place.program =
            CreateShortcut({QStringLiteral("Vantrel财务"), program, f_, false}, link, &error);
        if (!*place.program) {
            NotDone(link, error);
        }
        if (r_.mode == SetupMode::Install) {
            const QString manual =
                QDir(place.folder).filePath(QStringLiteral("Vantrel财务软件操作流程.desktop"));
            *place.manual = CreateShortcut({QStringLiteral("Vantrel财务软件操作流程"),
                                            f_ + kOther + kManual, f_ + kOther, true},
                                           manual, &error);
            if (!*place.manual) {
                NotDone(manual, error);
            }
        }
    }
}

InstallResult Run::Go() {
    // 1. and 2. The folders.
    Step(QStringLiteral("folders"));
    if (!MakeFolders()) {
        result_.folderFailed = true;
        Message message;
        message.kind = MsgKind::Information;
        message.text = QStringLiteral(
            "文件夹无法建立！\r\r系统没有被安装。\r\r请检查您所输入或选择的文件夹是否正确。");
        message.caption = QStringLiteral("信息");
        ShowMessage(message);
        return result_;
    }
    // One run at a time: a second one would take the first one's temporary files for leftovers.
    Step(QStringLiteral("lock"));
    if (!LockFolders()) {
        result_.busy = true;
        const QString what =
            r_.mode == SetupMode::Upgrade ? QStringLiteral("升级") : QStringLiteral("安装");
        SetupMessage(QStringLiteral("另一个【Vantrel财务安装、升级】程序正在运行，\r\r本次") +
                     what +
                     QStringLiteral("没有进行，没有改动任何文件。\r\r请等它结束后再运行一次。"));
        return result_;
    }
    // The temporary files a killed run left beside its targets.
    Step(QStringLiteral("leftovers"));
    for (const QString& sub : {QString(), kSysData, kReports, kQuickReports, kOther}) {
        RemoveSetupLeftovers(f_ + sub);
    }
    for (const QString& place : {r_.applicationsDir, r_.desktopDir}) {
        if (!place.isEmpty()) {
            RemoveSetupLeftovers(place);
        }
    }
    // 3. The program, then cw.ini, the note and the system database when missing.
    if (!Extract(kProgramName, kProgramName, true, true, true)) {
        return result_;
    }
    Extract(QStringLiteral("cw.ini"), QStringLiteral("cw.ini"), false, false, false);
    Extract(kSetupNoteName, kSetupNoteName, false, false, false);
    const bool rootSys = QFileInfo::exists(f_ + QStringLiteral("cwSys.mdb"));
    if (!rootSys && !Extract(QStringLiteral("cwSys.mdb"), kSysData + QStringLiteral("cwSys.mdb"),
                             false, false, true)) {
        return result_;
    }
    // 4. The system database of a flat layout goes to sysdata/ only when none is there: the
    // one in sysdata/ may be the live one (its operators, its list of account sets).
    if (rootSys) {
        Step(QStringLiteral("cwSys.mdb"));
        MoveGroup(kSysData, [](const QString& n) { return n == QLatin1String("cwSys.mdb"); });
    }
    // 5. The manual and the template databases, always; the flat layout's copies go.
    if (!Extract(kManual, kOther + kManual, true, false, false) ||
        !TemplateDatabase(QStringLiteral("cwFrm.mdb"), false) ||
        !TemplateDatabase(QStringLiteral("cwWrk.mdb"), true)) {
        return result_;
    }
    for (const QString& name :
         {QStringLiteral("kelvadrin.chm"), QStringLiteral("kelvadrin.doc"), kManual,
          QStringLiteral("cwFrm.mdb"), QStringLiteral("cwWrk.mdb")}) {
        for (const QString& entry : QDir(f_).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const bool side = IsSideFile(entry);
            const QString base = side ? entry.left(entry.lastIndexOf(u'-')) : entry;
            if (base.compare(name, Qt::CaseInsensitive) == 0) {
                QFile::remove(f_ + entry);
            }
        }
    }
    // 6. The accounting systems' report definitions, always; the flat layout's copies go.
    for (const int n : TemplateWorkbookNumbers()) {
        Extract(TemplateName(n), kSysData + TemplateName(n), true, false, false);
    }
    DeleteFromRoot(QStringLiteral("bbdy_zd*.xls"));
    DeleteFromRoot(QStringLiteral("bbdy_zd*.xlsx"));
    // 7. The rest of a flat layout into the sub-folders; names keep their case.
    const auto accountSetDb = [](const QString& n) {
        return Begins(n, QStringLiteral("cw")) &&
               n.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive);
    };
    const auto lockFile = [](const QString& n) {
        return Begins(n, QStringLiteral("cw")) &&
               n.endsWith(QLatin1String(".ldb"), Qt::CaseInsensitive);
    };
    const auto definition = [](const QString& n) {
        return Begins(n, QStringLiteral("报表定义_")) && IsWorkbook(n);
    };
    const auto report = [](const QString& n) {
        return Begins(n, QStringLiteral("报表_")) && IsWorkbook(n);
    };
    const auto quick = [](const QString& n) {
        return Begins(n, QStringLiteral("快捷表_")) && IsWorkbook(n);
    };
    MoveGroup(kSysData,
              [&](const QString& n) { return n != QLatin1String("cwSys.mdb") && accountSetDb(n); });
    MoveGroup(kSysData, lockFile);
    MoveGroup(kSysData, definition);
    MoveGroup(kReports, report);
    MoveGroup(kQuickReports, quick);
    const QString program = QFileInfo(r_.programFile).canonicalFilePath();
    MoveGroup(kOther, [&](const QString& n) {
        // What stays in the folder: the program and its settings, the failure log beside them,
        // the note, and the files of the groups above that stayed because their name was taken.
        if (n == kProgramName || n == QLatin1String("cw.ini") ||
            n == QLatin1String("cwerror.log") || n == kSetupNoteName ||
            n.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) || IsSideFile(n) ||
            lockFile(n) || definition(n) || report(n) || quick(n)) {
            return false;
        }
        return program.isEmpty() || QFileInfo(f_ + n).canonicalFilePath() != program;
    });
    // 8. The four workbooks, each only when missing.
    Extract(kSmallForms, kOther + kSmallForms, false, false, false);
    for (const QString& name : QuickReportNames()) {
        Extract(name, kQuickReports + name, false, false, false);
    }
    // 9. and 10. Desktop entries.
    Shortcuts();
    // 11.
    Step(QStringLiteral("done"));
    locks_.clear();
    SetupMessage(ClosingMessage(r_.mode, f_, result_.notDone, entries_));
    return result_;
}

}  // namespace

const QList<int>& TemplateWorkbookNumbers() {
    static const QList<int> numbers = {1,  3,  5,  6,  7,  8,  9,  10, 12, 14, 16,
                                       18, 19, 20, 22, 24, 25, 27, 28, 31, 51};
    return numbers;
}

QStringList PayloadItemNames() {
    QStringList names = {kProgramName,
                         QStringLiteral("cw.ini"),
                         kSetupNoteName,
                         QStringLiteral("cwSys.mdb"),
                         kManual,
                         QStringLiteral("cwFrm.mdb"),
                         QStringLiteral("cwWrk.mdb")};
    for (const int n : TemplateWorkbookNumbers()) {
        names << TemplateName(n);
    }
    names << kSmallForms << QuickReportNames();
    return names;
}

QString ClosingMessage(SetupMode mode, const QString& folder, const QStringList& notDone,
                       const EntriesMade& entries) {
    const QString run = QStringLiteral("\u3000直接运行文件夹 ") + folder +
                        QStringLiteral(" 中的 ") + kProgramName + u' ';
    QString text = mode == SetupMode::Upgrade ? QStringLiteral("恭喜您！升级成功！\r\r●运行方法：")
                                              : QStringLiteral("恭喜您！安装成功！\r\r●运行方法：");
    if (entries.programOnDesktop) {
        text += QStringLiteral("双击电脑桌面的“Vantrel财务”图标，或\r\r") + run;
    } else if (entries.programInMenu) {
        text += QStringLiteral("在应用程序菜单中点击“Vantrel财务”，或\r\r") + run;
    } else {
        text += run.mid(1);
    }
    if (mode != SetupMode::Upgrade) {
        text += QStringLiteral("\r\r●使用方法：");
        if (entries.manualOnDesktop) {
            text += QStringLiteral("请参见电脑桌面的“Vantrel财务软件操作流程”");
        } else if (entries.manualInMenu) {
            text += QStringLiteral("请参见应用程序菜单中的“Vantrel财务软件操作流程”");
        } else {
            text += QStringLiteral("请参见文件夹 ") + folder + kOther + QStringLiteral(" 中的 ") +
                    kManual;
        }
    }
    if (!notDone.isEmpty()) {
        text += QStringLiteral("\r\r▲以下项目没有完成：\r") + notDone.join(u'\r');
    }
    return text;
}

InstallResult DoInstall(const InstallRequest& request) {
    return Run(request).Go();
}
