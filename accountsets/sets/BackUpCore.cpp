/*
 * Copies the data root into a chosen folder and remembers the last backup in cw.ini. The caller
 * runs CheckBackUpTarget first, with the number from CountDataRootCopies, because BackUpDataRoot
 * does not check the target's place itself. BackUpDataRoot takes the program and cw.ini, then what
 * FilesToCopy lists for each subfolder, and hands each file to CopyOne. A file that fails is noted
 * in the report and the run goes on. The checks, the count and the copy all read the global
 * DataRootDir, so it must not change between them.
 */
#include "accountsets/sets/BackUpCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "core/base/FileWrites.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DataRootMark.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFileCopy.h"
#include "core/platform/ProcessList.h"
#include "core/workbook/TempFileInFolder.h"

namespace {

const QString kDir = QStringLiteral("Dir");

// The count and the copy both walk this list, so a folder added here enters the progress total and
// the backup together.
const QStringList& DataSubfolders() {
    static const QStringList names = {QStringLiteral("sysdata"), QStringLiteral("报表"),
                                      QStringLiteral("快捷报表"), QStringLiteral("其他")};
    return names;
}

// Read through SQLite, never through a descriptor of our own: closing one would take away the
// locks that connections of this program hold on the file (DbConnectionPool.cpp).
bool IsDatabaseFile(const QString& path) {
    return DbDetail::CheckDatabaseFile(path, nullptr);
}

// A journal or other side file of a database that lies beside it: the snapshot of the database
// holds what counts of it.
bool IsSideFileOfDatabase(const QString& folder, const QString& name) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString s = QString::fromLatin1(suffix);
        // For "cwSys.mdb-wal" the last four characters are cut and "cwSys.mdb" is looked for.
        // Without that file beside it, the name counts as an ordinary file and is copied.
        if (name.endsWith(s) && QFileInfo(folder + name.chopped(s.size())).isFile()) {
            return true;
        }
    }
    return false;
}

// The lock file ".~lock.<name>#" a spreadsheet program (LibreOffice) keeps beside a workbook it
// has open, or left behind when it crashed: in a backup it would mark the copy as open.
bool IsSpreadsheetLockFile(const QString& name) {
    // The prefix has seven characters and the closing "#" is one more, so a size above 8 demands
    // at least one character of a workbook name between them.
    return name.size() > 8 && name.startsWith(QLatin1String(".~lock.")) && name.endsWith(u'#');
}

// The files of `folder` that a backup copies.
QStringList FilesToCopy(const QString& folder) {
    QStringList files;
    // Hidden and System make the listing include dot files, but also broken links and pipes. The
    // isFile test below drops those again, since they cannot be copied as files.
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (name.endsWith(QLatin1String(".ldb"), Qt::CaseInsensitive) ||
            IsSpreadsheetLockFile(name) || IsSideFileOfDatabase(folder, name) ||
            !QFileInfo(folder + name).isFile()) {
            continue;
        }
        files << name;
    }
    return files;
}

// Copies one file into `target` under a temporary name in its folder, then moves it over.
bool CopyOne(const QString& source, const QString& target, QString* error) {
    // The old file at `target` is replaced only by Commit, so each early return leaves it as it
    // was. `error` must not be null here.
    TempFileInFolder temp(target);
    if (!temp.Create(error)) {
        return false;
    }
    if (IsDatabaseFile(source)) {
        // The snapshot is written as a new file, so the placeholder made by Create has to go
        // first. Its name stays reserved in `temp` for Commit.
        QFile::remove(temp.Path());
        if (!CopyDbToNewFile(source, temp.Path(), error)) {
            return false;
        }
    } else {
        // The QFile lives only in this branch, so it is closed before Commit moves the file into
        // place.
        QFile to(temp.Path());
        if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = to.errorString();
            return false;
        }
        if (!CopyFileInto(source, to.handle(), error)) {
            return false;
        }
    }
    return temp.Commit(error);
}

}  // namespace

BackUpSetting ReadBackUpSetting() {
    const QString ini = GetCwIniName();
    BackUpSetting setting;
    // A folder typed into cw.ini by hand without a trailing "/" gets one here. Missing keys give
    // empty texts.
    setting.dir =
        BackUpFolderText(IniReadString(ini, kDir, QStringLiteral("BackUpDir"), QString()));
    setting.time = IniReadString(ini, kDir, QStringLiteral("BackUpTime"), QString()).trimmed();
    return setting;
}

bool WriteBackUpSetting(const BackUpSetting& setting, QString* error) {
    const QString ini = GetCwIniName();
    // The time is written only when the folder was. These are two separate writes, so after a
    // false result the folder may already be the new one.
    return IniWriteString(ini, kDir, QStringLiteral("BackUpDir"), setting.dir, error) &&
           IniWriteString(ini, kDir, QStringLiteral("BackUpTime"), setting.time, error);
}

QString BackUpFolderText(const QString& folder) {
    const QString text = folder.trimmed();
    // " /mnt/usb " becomes "/mnt/usb/", and "/" stays "/". Callers append file names directly and
    // rely on the slash.
    return text.isEmpty() || text.endsWith(u'/') ? text : text + u'/';
}

QString BackUpTimeText(const QDateTime& when) {
    // The short date and time of the Chinese desktop the program is made for ("2024/1/2 15:04").
    return QLocale(QLocale::Chinese, QLocale::China).toString(when, QLocale::ShortFormat);
}

QStringList BackUpMemoLines(const QString& programFileName) {
    return {QString(),
            QString(),
            QString(),
            QStringLiteral("●有两种备份方法："),
            QStringLiteral("　"),
            QStringLiteral("　１、找到本软件所在文件夹（即左侧上方所示的文件夹），"),
            QStringLiteral("　　　退出本软件，复制该文件夹，"),
            QStringLiteral("　　　然后粘贴到任何地方（电脑、U盘、移动硬盘均可），"),
            QStringLiteral("　　　即备份完毕！"),
            QString(),
            QStringLiteral("　２、按左侧的方法备份"),
            QString(),
            QString(),
            QStringLiteral("●需要使用备份时，"),
            QString(),
            QStringLiteral("　进入备份的文件夹，双击运行 ") + programFileName +
                QStringLiteral(" 即可。"),
            QString(),
            QString()};
}

int CountDataRootCopies(const QString& programName) {
    // The mark in the data root decides when it can, and the process list is asked only for
    // Unknown. The 2 means "at least one other copy", not an exact number, which is enough for the
    // test "more than 1" in CheckBackUpTarget.
    switch (OtherCopiesInDataRoot(DataRootDir)) {
        case OtherCopies::None:
            return 1;
        case OtherCopies::Some:
            return 2;
        case OtherCopies::Unknown:
            break;
    }
    return CountRunningInstances(programName);
}

QString CheckBackUpTarget(const QString& target, int runningCopies) {
    if (runningCopies > 1) {
        return QStringLiteral(
            "备份时，不能同时运行多个【Vantrel财务软件】，\n\n"
            "请退出其余的[Vantrel财务软件]，再备份。");
    }
    const QString text = target.trimmed();
    if (text.isEmpty()) {
        return QStringLiteral("请选择一个要备份的目标文件夹！");
    }
    const QFileInfo folder(text);
    if (!folder.isDir()) {
        return text + QStringLiteral("\n\n该文件夹不存在，请重新选择一个要备份的文件夹！");
    }
    // The canonical path resolves links and "..", so a link elsewhere that leads into the data
    // root is recognised as well.
    const QString path = folder.canonicalFilePath();
    QString root = QFileInfo(DataRootDir).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. Then the cleaned text stands in,
    // as an empty root would make every absolute path look as if it lay inside.
    if (root.isEmpty()) {
        root = QDir::cleanPath(DataRootDir);
    }
    // The test for an existing slash matters for a data root "/": "//" would match nothing, while
    // "/" rightly covers every path.
    const QString rootWithSlash = root.endsWith(u'/') ? root : root + u'/';
    if (path == root || path.startsWith(rootWithSlash)) {
        return QStringLiteral(
            "请不要将数据备份到Vantrel财务系统目前所在的位置！\n\n请重新选择一个文件夹！");
    }
    if (path == u"/") {
        return QStringLiteral(
            "请不要直接备份在某个盘符下【如：D:\\】\n\n"
            "而应该备份在一个具体的文件夹下【如：D:\\Vantrel财务\\】");
    }
    return QString();
}

int CountBackUpFiles() {
    // The 2 stands for the program and cw.ini, whether they get copied or not. With 10 files in
    // the subfolders the result is 12, even if the target already holds both.
    int count = 2;
    for (const QString& sub : DataSubfolders()) {
        count += static_cast<int>(FilesToCopy(DataRootDir + sub + u'/').size());
    }
    return count;
}

bool BackUpDataRoot(const QString& target, const std::function<void(const QString&)>& fileStarted,
                    BackUpReport* report) {
    *report = BackUpReport();
    const QString to = BackUpFolderText(target);
    // Each call ends in exactly one of the two results, a raised count or a line in failures, and
    // never stops the loops below.
    auto copy = [&](const QString& source, const QString& dest, const QString& shown) {
        if (fileStarted) {
            fileStarted(shown);
        }
        QString why;
        if (CopyOne(source, dest, &why)) {
            ++report->copied;
        } else {
            report->failures << shown + QStringLiteral("：") + why;
        }
    };
    // The program and cw.ini, when the data root holds them; a backup made before keeps its own.
    const QString program = QFileInfo(ProgramFilePath()).fileName();
    for (const QString& name : {program, QStringLiteral("cw.ini")}) {
        if (!name.isEmpty() && QFileInfo(DataRootDir + name).isFile() &&
            !QFileInfo::exists(to + name)) {
            copy(DataRootDir + name, to + name, name);
        }
    }
    for (const QString& sub : DataSubfolders()) {
        const QString from = DataRootDir + sub + u'/';
        const QString into = to + sub + u'/';
        // An existing folder is fine for mkpath. When it fails, one line in failures stands for
        // the whole subfolder, whose files are not tried.
        if (!QDir().mkpath(into)) {
            report->failures << sub + QStringLiteral("：无法建立文件夹 ") + into;
            continue;
        }
        for (const QString& name : FilesToCopy(from)) {
            copy(from + name, into + name, sub + u'/' + name);
        }
    }
    return report->failures.isEmpty();
}

QString BackUpMsgDone() {
    return QStringLiteral("备份结束！");
}

QString BackUpMsgFailed(const QStringList& failures) {
    // One failure a line, in the order in which the files were tried.
    return QStringLiteral("备份失败！\n\n") + failures.join(u'\n');
}
