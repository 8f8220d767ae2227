/*
 * Keeps the quick-report workbooks (listing, naming, creating, adding, renaming, deleting) and
 * generates the results of one for an account set. The file operations show their own message when
 * they refuse or fail, so callers need only the returned bool or name. A quick report can exist
 * twice under one name: the design in the quick folder and the generated copy in the report
 * folder, which is why deleting and renaming treat the two as a pair. RunQuickReport reads the
 * design, computes its first sheet through ReportFormulaRun and saves the result as the copy.
 */
#include "reports/output/QtBBCore.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/app/ZtChooserCore.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "reports/ReportFormulaRun.h"
#include "reports/output/WorkbookFolder.h"
#include "reports/periodend/MonthReport.h"
#include "reports/periodend/ReportCellWalk.h"
#include "reports/series/SeriesFormulas.h"

namespace {

// The formulas of the walk answered by the run, the series with their own progress.
class QuickCellFormulas final : public ReportCellFormulas {
public:
    // Keeps a reference to the run, which must outlive this object; seriesBar may be null.
    QuickCellFormulas(ReportFormulaRun& run, SeriesProgress* seriesBar)
        : run_(run), seriesBar_(seriesBar) {}
    FormulaResult Single(const QString& formula) override {
        return CalcFormula(formula, run_.Context(), run_);
    }
    SeriesResult SeriesOf(Series kind, const QString& formula) override {
        switch (kind) {
            case Series::Fz:
                return CalcFzSeriesFormula(formula, kWalkSeriesRoom, run_.Context(), run_, run_,
                                           seriesBar_);
            case Series::Fz2:
                return CalcFz2SeriesFormula(formula, kWalkSeriesRoom, run_.Context(), run_, run_,
                                            seriesBar_);
            case Series::Kj:
                // Kj leaves the switch and is answered by the return below it, so the function
                // returns a value on every path.
                break;
        }
        return CalcKjSeriesFormula(formula, kWalkSeriesRoom, run_.Context(), run_, run_,
                                   seriesBar_);
    }

private:
    ReportFormulaRun& run_;
    SeriesProgress* seriesBar_;
};

// The error text is optional: a null pointer means the caller does not want it.
void SetError(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
}

// Only the start of the name counts, in upper or lower case.
bool BeginsWithKjb(const QString& name) {
    return name.startsWith(kKjbPrefix, Qt::CaseInsensitive);
}

}  // namespace

QStringList QtBBDesignLines() {
    return {QString(),
            QStringLiteral("  设计时可以利用本系统的任何财务公式。"),
            QString(),
            QStringLiteral("  请参见【基础设置－－报表设计－－财务公式一览表】"),
            QStringLiteral("          并可将之导出到 Excel 以方便随时查阅。"),
            QString()};
}

QStringList QtBBMemoLines() {
    return {QStringLiteral(" 说明："),
            QStringLiteral(" 1) 操作顺序为：点击[设计]，然后利用财务公式设计任意的表，"),
            QStringLiteral("    设计后，即可随时点击[生成并查看]随时生成、查看结果。"),
            QStringLiteral(" 2) 为了加快处理速度，对每个表只会处理第一张sheet。"),
            QStringLiteral(" 3) 每一张表都可以对不同的账套进行生成，"),
            QStringLiteral("    但因为不同账套科目代码可能是不同的，将影响生成的结果。"),
            QStringLiteral(" 4) 在这里设计并生成的表，和利用[基础设置－－报表设计]来设计，"),
            QStringLiteral("    并通过[期末处理]生成的表，两者结果完全一样，区别在于："),
            QStringLiteral("    这里的表生成时不会先进行结转、结账等，也不影响任何其他地方。"),
            QStringLiteral("    所以，可以在这里练习财务公式的使用，也可设计并生成任意的表。")};
}

QStringList QtBBNames(const QString& quickDir) {
    QStringList names;
    for (const QString& name : FolderWorkbooks(quickDir)) {
        // Here the prefix may stand anywhere in the name, whereas CheckKjbFileName and QtBBAddFile
        // want it at the start.
        if (name.contains(kKjbPrefix, Qt::CaseInsensitive)) {
            names << name;
        }
    }
    return names;
}

// Turns typed text into a file name: "  ABC " becomes "abc" plus kWorkbookSuffix. Nothing typed,
// or the bare prefix, gives an empty name. Whether the name begins with the prefix is left to
// CheckKjbFileName.
QString KjbStoredName(const QString& typed) {
    QString name = typed.trimmed().toLower();
    if (name.isEmpty() || name == kKjbPrefix) {
        return {};
    }
    if (!name.endsWith(kWorkbookSuffix)) {
        name += kWorkbookSuffix;
    }
    return name;
}

// True means refused, after a message has been shown; false means the name can be used.
bool CheckKjbFileName(const QString& name, const QStringList& listed, const QString& quickDir) {
    if (!BeginsWithKjb(name)) {
        ShowInformation(kKjbNameMsg);
        return true;
    }
    if (!IsSafeFileName(name)) {
        ShowInformation(kBadWorkbookNameMsg);
        return true;
    }
    // The two list checks ignore case, so a name differing only in case is a clash. The last check
    // finds anything at that exact path, even a folder.
    if (ContainsNoCase(listed, name) || ContainsNoCase(FolderWorkbooks(quickDir), name) ||
        QFileInfo::exists(QDir(quickDir).filePath(name))) {
        ShowInformation(kKjbExistsMsg);
        return true;
    }
    return false;
}

// The session is started before any file is made, so a failure there leaves the folder unchanged.
bool QtBBCreateFile(ExcelApp& app, const QString& quickDir, const QString& name) {
    const auto fail = [] {
        ShowWarning(kKjbCreateFailedMsg);
        return false;
    };
    if (!CreateExcelApp(app, true, true)) {
        return false;
    }
    const QString target = QDir(quickDir).filePath(name);
    // The temporary file lies in the target folder, so putting it in place is a rename within one
    // folder and a half-written workbook never carries the final name. If a step before the rename
    // fails, the file is removed with temp.
    QTemporaryFile temp(QDir(quickDir).filePath(QStringLiteral(".tavrix-new-XXXXXX.xlsx")));
    if (!QFileInfo(quickDir).isDir() || !temp.open()) {
        return fail();
    }
    // The file stays on disk until temp is destroyed, so Save can write to it by name.
    temp.close();
    Xlsx::NewWorkbook book;
    book.AddSheet(QStringLiteral("Sheet1"));
    QString why;
    // The rename does not replace: if a file of that name has turned up since the name was
    // checked, the creation fails and that file is kept.
    if (!book.Save(temp.fileName(), &why) ||
        RenameWithoutReplacing(temp.fileName(), target, &why) != PlaceOutcome::Placed) {
        return fail();
    }
    if (app.OpenWorkbook(target, &why) == nullptr) {
        return fail();
    }
    return true;
}

// Returns the stored name, or an empty one after showing the reason. nameRefused returns true for
// a name that must not be added, and nameMsg is shown then. It is a plain function pointer, so a
// lambda passed here cannot capture anything.
QString AddWorkbookToFolder(const QString& chosenPath, const QString& dir,
                            bool (*nameRefused)(const QString& name), const QString& nameMsg) {
    const QFileInfo chosen(chosenPath);
    // Names are stored in lower case: "Report.XLSX" is added as "report.xlsx".
    const QString name = chosen.fileName().toLower();
    const QString target = QDir(dir).filePath(name);
    // Tested before the existence check, which would find the chosen file itself and give the
    // wrong reason.
    if (SameFolder(chosen.absolutePath(), dir)) {
        ShowInformation(kAddFromOwnFolderMsg);
        return {};
    }
    if (!IsSafeFileName(name)) {
        ShowInformation(kBadWorkbookNameMsg);
        return {};
    }
    if (QFileInfo::exists(target) || ContainsNoCase(FolderWorkbooks(dir), name)) {
        ShowInformation(kAddExistsMsg);
        return {};
    }
    if (nameRefused(name)) {
        ShowInformation(nameMsg);
        return {};
    }
    QString why;
    switch (CopyWithoutReplacing(chosenPath, target, &why)) {
        case PlaceOutcome::Placed:
            return name;
        // The name was free a moment ago, but a file can appear before the copy is made; it is
        // kept and reported like any other clash.
        case PlaceOutcome::Exists:
            ShowInformation(kAddExistsMsg);
            return {};
        case PlaceOutcome::Failed:
            break;
    }
    ShowWarning(kAddFailedMsg + QStringLiteral("\r\r") + why);
    return {};
}

QString QtBBAddFile(const QString& chosenPath, const QString& quickDir) {
    return AddWorkbookToFolder(
        chosenPath, quickDir, [](const QString& name) { return !BeginsWithKjb(name); },
        kKjbAddNameMsg);
}

// Both files are tested for being held open before either is removed, so a workbook in use does
// not leave half the pair behind. A file that is not there counts as deleted.
bool QtBBDeleteFiles(const QString& quickDir, const QString& reportDir, const QString& name) {
    const QString quickFile = QDir(quickDir).filePath(name);
    const QString reportFile = QDir(reportDir).filePath(name);
    const auto fail = [] {
        ShowWarning(kDelFailedMsg);
        return false;
    };
    if (WorkbookHeldOpen(quickFile) || WorkbookHeldOpen(reportFile)) {
        return fail();
    }
    // The copy first: a copy left behind would name a quick report that no longer exists.
    for (const QString& file : {reportFile, quickFile}) {
        const QFileInfo info(file);
        // exists() follows links and is false for a link whose target is gone, so links are tested
        // separately in order to be removed too.
        if ((info.exists() || info.isSymLink()) && !QFile::remove(file)) {
            return fail();
        }
    }
    return true;
}

// Renames the design first and then the generated copy, if there is one. Either may be missing; a
// missing design does not stop the copy from being renamed.
bool QtBBRenameFiles(const QString& quickDir, const QString& reportDir, const QString& oldName,
                     const QString& newName) {
    const QString oldQuick = QDir(quickDir).filePath(oldName);
    const QString newQuick = QDir(quickDir).filePath(newName);
    const QString oldCopy = QDir(reportDir).filePath(oldName);
    const QString newCopy = QDir(reportDir).filePath(newName);
    const auto fail = [] {
        ShowWarning(kRenameFailedMsg);
        return false;
    };
    if (WorkbookHeldOpen(oldQuick) || WorkbookHeldOpen(oldCopy) || WorkbookHeldOpen(newCopy)) {
        return fail();
    }
    QString why;
    const bool quickThere = QFileInfo::exists(oldQuick);
    if (quickThere && RenameWithoutReplacing(oldQuick, newQuick, &why) != PlaceOutcome::Placed) {
        return fail();
    }
    if (QFileInfo::exists(oldCopy)) {
        // A copy of the new name is left from a quick report of that name deleted by hand: the
        // generated copy of this one takes its place.
        if (QFileInfo::exists(newCopy)) {
            // The result need not be checked: if the old file stays, the rename below does not
            // replace it and the failure path is taken.
            QFile::remove(newCopy);
        }
        if (RenameWithoutReplacing(oldCopy, newCopy, &why) != PlaceOutcome::Placed) {
            // The design already has its new name here, so it is moved back to keep both files
            // under the old one. This is skipped when there was no design to move.
            if (quickThere) {
                (void)RenameWithoutReplacing(newQuick, oldQuick, &why);
            }
            return fail();
        }
    }
    return true;
}

QString KjbRunFailedText(const QString& why) {
    return why.isEmpty() ? kKjbRunFailedMsg : kKjbRunFailedMsg + QStringLiteral("\r\r") + why;
}

// The first unmet condition decides the message. An empty list gives kKjbEmptyListMsg whatever the
// other arguments are; 3 listed, one chosen and no set gives kKjbRunNoSetMsg. An empty result
// means the run may start.
QString QtBBRunRefusal(int listed, bool chosen, bool setChosen) {
    if (listed <= 0) {
        return kKjbEmptyListMsg;
    }
    if (!chosen) {
        return kKjbRunNoneMsg;
    }
    if (!setChosen) {
        return kKjbRunNoSetMsg;
    }
    return {};
}

// A query that cannot be opened gives an empty list, just like a set with no matching records;
// RunQuickReport shows the same warning for both.
QStringList LoadHbKjdmList(const QString& dbFile) {
    QStringList codes;
    std::unique_ptr<DbQuery> qry;
    if (OpenQuery(qry, dbFile, QStringLiteral("select dm from kjkmGL where hb <> 0"))) {
        for (qry->First(); !qry->Eof(); qry->Next()) {
            codes.append(qry->AsString(QStringLiteral("dm")));
        }
    }
    CloseQuery(qry);
    return codes;
}

// Each outcome other than Written has been shown to the operator and, if error is given, described
// there. view may be null, in which case the run goes on without repainting or progress bars.
QtBBRunOutcome RunQuickReport(const QtBBRunInput& input, QtBBRunView* view, QString* error) {
    if (input.set.dbFile.isEmpty() || !ZtDbExists(input.set.dbFile, false)) {
        ShowInformation(kNoDatabaseMsg);
        SetError(error, QStringLiteral("no database: ") + input.set.dbFile);
        return QtBBRunOutcome::NoDatabase;
    }
    // Asked before the calculation, so a copy still open elsewhere ends the run before any formula
    // is worked out.
    if (WorkbookHeldOpen(input.reportFile)) {
        ShowWarning(kKjbLockedMsg);
        SetError(error, QStringLiteral("locked: ") + input.reportFile);
        return QtBBRunOutcome::Locked;
    }
    const auto failed = [error](const QString& why) {
        ShowError(KjbRunFailedText(why));
        SetError(error, why);
        return QtBBRunOutcome::Failed;
    };
    Xlsx::XlsxFile book;
    QString why;
    // The design is only read; the results are saved under input.reportFile.
    if (!book.Open(input.quickFile, &why)) {
        return failed(why);
    }

    ReportFormulaContext context;
    context.FormulaDbFile = input.set.dbFile;
    context.FormulaDwmc = input.set.dwmc;
    context.FormulaDwzg = input.set.dwzg;
    context.FormulaDwkj = input.set.dwkj;
    context.FormulaYear = input.year;
    context.FormulaMonth = input.month;
    // The month range runs from January to the chosen month: for month 5 it is 1 to 5, while
    // FormulaMonth is 5 alone.
    context.FormulaMonth1 = 1;
    context.FormulaMonth2 = input.month;
    context.FormulaBeginYear = input.set.beginYear;
    context.FormulaBeginMonth = input.set.beginMonth;
    context.FormulaHbCodes = LoadHbKjdmList(input.set.dbFile);
    ReportFormulaRun run;
    if (!run.Open(context, &why)) {
        return failed(why);
    }
    // Only a warning: the report is still generated without these codes.
    if (context.FormulaHbCodes.isEmpty()) {
        ShowWarning(kKjbNoHbMsg);
    }
    if (view) {
        view->Repaint();
    }
    QuickCellFormulas formulas(run, view ? &view->SeriesBar() : nullptr);
    // Sheet index 0 is the first sheet, the only one computed, as the notes of QtBBMemoLines tell
    // the operator.
    if (!WalkReportSheet(book, 0, formulas, view ? &view->CellBar() : nullptr, nullptr, &why)) {
        return failed(why);
    }
    // The formulas have been answered by now, so the run is released before saving. formulas still
    // refers to it and must not be used past this point.
    run.Free();
    switch (SaveReportWorkbook(book, input.reportFile, &why)) {
        // The copy can be opened elsewhere while the formulas run, so the lock is reported here as
        // well as at the start.
        case ReportSaveOutcome::Locked:
            ShowWarning(kKjbLockedMsg);
            SetError(error, why);
            return QtBBRunOutcome::Locked;
        case ReportSaveOutcome::Failed:
            return failed(why);
        case ReportSaveOutcome::Written:
            break;
    }
    return QtBBRunOutcome::Written;
}
