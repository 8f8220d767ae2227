#include "core/platform/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class ProcProcessList final : public ProcessList {
public:
    QStringList ExecutableNames() override {
        QStringList names;
        const QDir proc(QStringLiteral("/proc"));
        for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isPid = false;
            entry.toLongLong(&isPid);
            if (!isPid) {
                continue;
            }
            const QString name = ProcExecutableName(proc.filePath(entry));
            if (!name.isEmpty()) {
                names << name;
            }
        }
        return names;
    }
};

ProcessList*& Installed() {
    static ProcessList* list = nullptr;
    return list;
}

}  // namespace

ProcessList* SetProcessList(ProcessList* list) {
    ProcessList* previous = Installed();
    Installed() = list;
    return previous;
}

ProcessList& CurrentProcessList() {
    static ProcProcessList proc;
    return Installed() ? *Installed() : proc;
}

QString ProcExecutableName(const QString& procDir) {
    QString target = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        const QString deleted = QStringLiteral(" (deleted)");
        if (target.endsWith(deleted)) {
            target.chop(deleted.size());
        }
        return QFileInfo(target).fileName();
    }
    // Another user's process: its link cannot be read, its command line can.
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray bytes = cmdline.read(4096);
    const QByteArray first = bytes.left(bytes.indexOf('\0'));
    return first.isEmpty() ? QString() : QFileInfo(QFile::decodeName(first)).fileName();
}

int CountRunningInstances(const QString& exeName) {
    int count = 0;
    for (const QString& name : CurrentProcessList().ExecutableNames()) {
        if (name.compare(exeName, Qt::CaseInsensitive) == 0) {
            ++count;
        }
    }
    return count;
}
