/*
 * Adds the folder dialog and the wait cursor to the grid exports. StringGridToXls and DbGridToXls
 * receive a callback that asks for the folder and, once one is chosen, switches the cursor and
 * sets `busy` in the calling function. The overload for StringGrid takes a snapshot and goes
 * through ExportStringGrid.
 */
#include "core/GridExportWindow.h"

#include <QApplication>
#include <QFileDialog>

#include "core/StringGrid.h"

QString ChooseExportFolder(const QString& caption, QWidget* parent) {
    return QFileDialog::getExistingDirectory(parent, caption, QString(),
                                             QFileDialog::ShowDirsOnly);
}

bool ExportStringGrid(const GridData& grid, const QString& fileName, const QString& title) {
    bool busy = false;
    const bool written = StringGridToXls(grid, fileName, title, [&busy](const QString& caption) {
        const QString folder = ChooseExportFolder(caption);
        if (!folder.isEmpty()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            busy = true;
        }
        return folder;
    });
    // After a cancelled dialog `busy` is still false; restoring then could remove an override
    // cursor set by a caller.
    if (busy) {
        QApplication::restoreOverrideCursor();
    }
    return written;
}

bool ExportDbGrid(const DbGridData& grid, const QString& fileName) {
    bool busy = false;
    const bool written = DbGridToXls(grid, fileName, [&busy](const QString& caption) {
        const QString folder = ChooseExportFolder(caption);
        if (!folder.isEmpty()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            busy = true;
        }
        return folder;
    });
    if (busy) {
        QApplication::restoreOverrideCursor();
    }
    return written;
}

bool StringGridToXls(const StringGrid& grid, const QString& fileName, const QString& title) {
    return ExportStringGrid(grid.Snapshot(), fileName, title);
}
