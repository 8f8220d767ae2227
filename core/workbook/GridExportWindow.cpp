#include "core/workbook/GridExportWindow.h"

#include <QApplication>

#include "core/base/FileDialogs.h"
#include "core/base/StringGrid.h"

QString ChooseExportFolder(const QString& caption, QWidget* parent) {
    return ChooseExistingFolder(parent, caption);
}

namespace {

// The hourglass while the chosen workbook is written; the messages before and after it show
// under the normal cursor.
void ShowExportBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

QString ChooseFolder(const QString& caption) {
    return ChooseExportFolder(caption);
}

}  // namespace

bool ExportStringGrid(const GridData& grid, const QString& fileName, const QString& title) {
    return StringGridToXls(grid, fileName, title, ChooseFolder, ShowExportBusy);
}

bool ExportDbGrid(const DbGridData& grid, const QString& fileName) {
    return DbGridToXls(grid, fileName, ChooseFolder, ShowExportBusy);
}

bool StringGridToXls(const StringGrid& grid, const QString& fileName, const QString& title) {
    return ExportStringGrid(grid.Snapshot(), fileName, title);
}
