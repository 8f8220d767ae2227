/*
 * Copies a cell's trimmed text and reports it; a blank cell leaves the clipboard untouched and
 * shows nothing.
 */
#include "core/CellClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/MessageService.h"
#include "core/MyCommFrms.h"

void CopyCellToClipboard(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(trimmed);
    ShowInformation(CopyCellMessage(trimmed));
}
