#pragma once
// What the report windows (period end TfrmPzQm, and through OutputUi.h the workbook windows
// TfrmQtBB, TfrmScBb, TfrmQtXls) make their components with: named labels, grey captioned panels
// and buttons that Enter in a field does not press.

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace ReportUi {

template <class T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect);
// A grey panel with its caption in the middle.
QLabel* MakePanel(QWidget* parent, const char* name, const QString& text, const QRect& rect);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& rect);

}  // namespace ReportUi
