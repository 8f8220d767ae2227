#pragma once
// Report design 报表设计 without widgets: the nine help panels (their captions and texts,
// data/reportdesign/panel-*.txt, compiled in), the replacement window's explanation, and opening
// a set's definition workbook for the operator, made first as an empty one-sheet workbook when
// the set has none.

#include <QString>
#include <QStringList>

class ExcelApp;

// The component names of the help captions in their order (lblTotal … lblOther) and the caption
// of one.
QStringList JcBbPanelNames();
QString JcBbPanelCaption(const QString& labelName);
// The panel text of a caption (it begins with an empty line and its title); empty for a name
// that is no caption.
QString JcBbPanelText(const QString& labelName);
// The explanation of the replacement window, five titled sections.
QString JcBbCopyMemoText();

// Opens `path` for the operator in `app` (started afresh, ending the session it held): the
// workbook when it exists, otherwise a new empty one-sheet workbook saved under `path` first.
// Shows it with the desktop's spreadsheet program.  False when the workbook could not be made or
// read (with its message shown) or no program could show it (NoExcelMsg shown).
bool JcBbOpenDefinition(ExcelApp& app, const QString& path);
