/*
 * Each chooser sets up a QFileDialog for its mode and hands it to Run, which adds the Chinese
 * texts, shows it and returns the chosen path, or an empty string. The kinds come from an icon
 * provider and the dates from a proxy model laid over the dialog's file system model. Both work
 * only in Qt's own dialog, so Run turns the native one off first.
 */
#include "core/base/FileDialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include "core/base/KeyWindowUi.h"

namespace {

// The kinds of the entries in Chinese (Qt's texts name them in English).
class ChineseFileKinds final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        // Tested first: a root is a folder too and would otherwise show as 文件夹.
        if (info.isRoot()) {
            return QStringLiteral("驱动器");
        }
        return FileKindText(info.isDir(), info.suffix());
    }
};

// The dates of the entries in the Chinese form (Qt writes them in the desktop's language).
class ChineseFileDates final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // Other roles and columns pass through unchanged, as does the date when the source is no
        // QFileSystemModel.
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                // The file system model understands only its own indexes, so the proxy's index is
                // mapped back.
                const QDateTime when = files->lastModified(mapToSource(index));
                return when.isValid() ? when.toString(QStringLiteral("yyyy/MM/dd HH:mm"))
                                      : QString();
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kDateColumn = 3;  // QFileSystemModel: name, size, kind, date
};

QString Run(QFileDialog& dialog, FileDialogShown shown) {
    // The dialog does not own its icon provider, so this one is static and outlives each dialog it
    // serves.
    static ChineseFileKinds kinds;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&kinds);
    // Owned by the dialog and deleted with it.
    dialog.setProxyModel(new ChineseFileDates(&dialog));
    const int result = shown == FileDialogShown::Panel ? KeyWindow::Run(dialog) : dialog.exec();
    if (result != QDialog::Accepted) {
        return QString();
    }
    // value(0) gives an empty string, not a failure, should the list be empty.
    return dialog.selectedFiles().value(0);
}

}  // namespace

QString FileKindText(bool folder, const QString& suffix) {
    if (folder) {
        return QStringLiteral("文件夹");
    }
    // QFileInfo's suffix is what follows the last dot, so "a.tar.gz" shows as "GZ 文件".
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

QString ChooseExistingFolder(QWidget* parent, const QString& caption, const QString& start,
                             FileDialogShown shown) {
    QFileDialog dialog(parent, caption, start);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return Run(dialog, shown);
}

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& start,
                       const QString& filter) {
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return Run(dialog, FileDialogShown::Panel);
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& start) {
    QFileDialog dialog(parent, caption, start);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return Run(dialog, FileDialogShown::Panel);
}
