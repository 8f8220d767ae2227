#include "core/dialogs/MyProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "core/dialogs/ProgressDisplay.h"

TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmProgress"));
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(13);
    setFont(font);
    setFixedSize(533, 95);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().topLeft() + QPoint(308, 249));
    } else {
        move(308, 249);
    }

    lblTitle = new QLabel(kProgressInitialTitle, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(40, 8, 465, 13);
    lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    auto makeBar = [this](const char* name, int top) {
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setGeometry(40, top, 465, 17);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    };
    pBar1 = makeBar("pBar1", 32);
    pBar2 = makeBar("pBar2", 64);
}

void TfrmProgress::StepIt(QProgressBar* bar) {
    // A bar below its minimum (the upgrade starts at 0 with minimum 1) shows empty; its first
    // step brings it to the minimum.
    bar->setValue(NextProgressPosition(bar->value(), bar->minimum(), bar->maximum()));
    Paint();
}

void TfrmProgress::Paint() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
