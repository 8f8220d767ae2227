#pragma once
// Copying a grid cell for the operator: a right-button release over a grid of a list or output
// window puts the current cell's text on the clipboard.

#include <QString>

// Trims `text`; when anything is left, puts it on the clipboard as plain text and tells the
// operator so.  A blank cell copies nothing and shows nothing.
void CopyCellToClipboard(const QString& text);
