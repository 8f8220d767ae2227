#pragma once
// The main window: the command launcher with its six categories, the header, the ticker and
// the links.

#include <QWidget>

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
};
