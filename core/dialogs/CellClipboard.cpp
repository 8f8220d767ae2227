#include "core/dialogs/CellClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/base/MessageService.h"
#include "core/db/MyCommFrms.h"

void CopyCellToClipboard(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(trimmed);
    ShowInformation(CopyCellMessage(trimmed));
}
