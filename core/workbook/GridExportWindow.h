#pragma once
// The window side of the grid export (MyToXls.h): the folder browser and the busy cursor
// around the export.

#include <QString>

#include "core/workbook/MyToXls.h"

class QWidget;
class StringGrid;

// The folder browser of the export; empty when the operator cancels.
QString ChooseExportFolder(const QString& caption, QWidget* parent = nullptr);

// The grid exports as windows call them: the hourglass while the workbook is written, the
// folder browser for the folder.
bool ExportStringGrid(const GridData& grid, const QString& fileName, const QString& title);
bool ExportDbGrid(const DbGridData& grid, const QString& fileName);

// The export of a window's string grid ("导出到 Excel"): what the grid shows, with its column
// widths, through ExportStringGrid.
bool StringGridToXls(const StringGrid& grid, const QString& fileName, const QString& title);
