#pragma once
// The window a launcher command opens while the subsystem that builds its real window has not
// registered it yet (CommandRegistry.h): it names the command and says it is not available yet.

#include <QDialog>

class QLabel;
class QPushButton;

class CommandPlaceholder : public QDialog {
    Q_OBJECT
public:
    // `caption` is the command's caption in the launcher, `windowClass` the window it will open.
    CommandPlaceholder(const QString& caption, const QString& windowClass,
                       QWidget* parent = nullptr);

    // The text the window shows for the command `caption`.
    static QString Text(const QString& caption);

public Q_SLOTS:
    void btnCloseClick();

private:
    QLabel* lblText = nullptr;
    QPushButton* btnClose = nullptr;
};
