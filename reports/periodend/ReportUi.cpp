#include "reports/periodend/ReportUi.h"

#include <QLabel>
#include <QPushButton>

namespace ReportUi {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* label = Named(new QLabel(text, parent), QLatin1String(name));
    label->setGeometry(rect);
    return label;
}

QLabel* MakePanel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    QLabel* panel = MakeLabel(parent, name, text, rect);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(211, 211, 211));
    panel->setPalette(palette);
    return panel;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* button = Named(new QPushButton(text, parent), QLatin1String(name));
    button->setGeometry(rect);
    // Enter in a field presses no button; on a focused button it presses that one (ButtonFocus).
    button->setAutoDefault(false);
    return button;
}

}  // namespace ReportUi
