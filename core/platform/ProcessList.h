#pragma once
// Platform layer: the programs running on the computer, asked by the setup program before it
// writes ("the program is running") and by the backup where the data root carries no mark of the
// copies that work in it (core/db/DataRootMark.h).  The plain implementation reads /proc; tests
// install FakeProcessList.

#include <QString>
#include <QStringList>

class ProcessList {
public:
    virtual ~ProcessList() = default;
    // The file name (without folder) of the executable of every running process that can be
    // seen, one entry per process.
    virtual QStringList ExecutableNames() = 0;
};

// Installs `list` (not owned; nullptr restores the /proc implementation); returns the one it
// replaces.
ProcessList* SetProcessList(ProcessList* list);
ProcessList& CurrentProcessList();

// The number of running processes whose executable file name equals `exeName` (the file name
// only, compared without regard to letter case), from a snapshot of the process list.
int CountRunningInstances(const QString& exeName);

// The executable's file name of the process `pid` as /proc tells it: the target of
// /proc/<pid>/exe (without the " (deleted)" that marks a program file replaced while it runs),
// or, for a process of another user whose link cannot be read, the file name of its first
// command-line word.  Empty when the process is gone or tells nothing (a kernel thread).
QString ProcExecutableName(const QString& procDir);

// A process list set by the test, installed for the lifetime of the object.
class FakeProcessList final : public ProcessList {
public:
    explicit FakeProcessList(QStringList names = {}) : names(std::move(names)) {
        previous_ = SetProcessList(this);
    }
    ~FakeProcessList() override { SetProcessList(previous_); }
    FakeProcessList(const FakeProcessList&) = delete;
    FakeProcessList& operator=(const FakeProcessList&) = delete;

    QStringList ExecutableNames() override { return names; }
    QStringList names;

private:
    ProcessList* previous_;
};
