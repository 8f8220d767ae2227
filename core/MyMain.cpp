/*
 * Builds the top-level window: AppTitle serves as its caption and as the label in a vertical
 * layout.
 */
#include "core/MyMain.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/MyPubStatus.h"

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppTitle);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(AppTitle, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    layout->addWidget(title);
    resize(972, 656);
}
