#pragma once
// The environment check (环境检测): tests whether this computer can run the program and writes
// its findings as lines of text.  Its steps, in order: the program's workbook layer writes a
// small .xlsx into the folder 其他 and reads it back; a desktop program is registered to open
// .xlsx files (xdg-mime); the three system databases open and hold their tables; a printer is
// installed (none is a warning: the books can still be kept); the data root is writable.  When
// no step failed, the last line is the verdict "你的机器满足本软件的要求！".
//
// The check asks the system through QtChkLayers: SystemQtChkLayers in the program, fakes in
// tests.

#include <functional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/db/DbSchema.h"

inline const QString kQtChkVerdict = QStringLiteral("你的机器满足本软件的要求！");
// Steps of the progress bar of one run (the bar's maximum).
constexpr int kQtChkSteps = 8;

class QtChkLayers {
public:
    virtual ~QtChkLayers() = default;
    // Writes a small workbook through the workbook layer and reads it back; false, with the
    // reason, when either fails or the values read differ.
    virtual bool WorkbookRoundTrip(QString* error) = 0;
    // The desktop program registered to open .xlsx files (its desktop entry), or empty.
    virtual QString XlsxProgram() = 0;
    // One line per fault of the system databases (missing, not openable, a table missing);
    // empty when all three open and hold their tables.
    virtual QStringList SystemDatabaseFaults() = 0;
    // The printers the system lists.
    virtual QStringList PrinterNames() = 0;
    // The data root, and whether a file can be created in it (the reason when not).
    virtual QString DataRoot() = 0;
    virtual bool DataRootWritable(QString* error) = 0;
};

// The lines shown before the first run.
QStringList QtChkIntroduction();

// Runs the check; `stepIt` is called after each step that advances the bar (the caller sets the
// bar to its maximum at the end).  Returns the lines to show.
QStringList RunQtChk(QtChkLayers& layers, const std::function<void()>& stepIt = {});

// The program's own layers: the workbook layer, xdg-mime, the database layer and the printer
// layer, on the folders of MyPubStatus.h.  `systemDatabases` names each system database file
// (under SysDataDir) with the kind of its tables.
class SystemQtChkLayers final : public QtChkLayers {
public:
    explicit SystemQtChkLayers(std::vector<std::pair<QString, DbSchema::DbKind>> systemDatabases);
    bool WorkbookRoundTrip(QString* error) override;
    QString XlsxProgram() override;
    QStringList SystemDatabaseFaults() override;
    QStringList PrinterNames() override;
    QString DataRoot() override;
    bool DataRootWritable(QString* error) override;

private:
    std::vector<std::pair<QString, DbSchema::DbKind>> systemDatabases_;
};
