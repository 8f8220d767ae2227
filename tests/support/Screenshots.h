#pragma once
// Window tests save what they show when TAVRIX_SCREENSHOT_DIR names a folder, so the windows can
// be looked at after a run (scripts or by hand); without it nothing is written.

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace TestSupport {

inline void SaveScreenshot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
    if (folder.isEmpty() || window == nullptr) {
        return;
    }
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace TestSupport
