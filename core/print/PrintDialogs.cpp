#include "core/print/PrintDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPrintDialog>

#include "core/base/FileDialogs.h"
#include "core/base/KeyWindowUi.h"

int RunPrintDialog(QPrintDialog& dialog) {
    // The browse button beside "Print to File (PDF)": Qt's dialog would open a file dialog of its
    // own through the static function for saving.  Its widgets are named by Qt's form of the
    // dialog.
    auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    if (browse != nullptr && name != nullptr && printers != nullptr) {
        QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, name, printers] {
            const QString file = ChooseSaveFile(
                &dialog, QCoreApplication::translate("QPrintDialog", "Print To File ..."),
                name->text());
            if (!file.isEmpty()) {
                // As Qt's dialog does: the file, and the last printer, which prints to a file.
                name->setText(file);
                printers->setCurrentIndex(printers->count() - 1);
            }
        });
    }
    return KeyWindow::Run(dialog);
}
