#pragma once
// What the three workbook windows of the reports (TfrmQtBB, TfrmScBb, TfrmQtXls) make their
// components with: named labels, grey captioned panels, buttons that Enter in a field does not
// press, read-only memos, and the one-line input box with Chinese buttons.

#include <optional>

#include <QRect>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace OutputUi {

template <class T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect);
// lblTitle: large bold, centred.
QLabel* MakeTitle(QWidget* parent, const QString& text, const QRect& rect);
// A grey panel with its caption in the middle.
QLabel* MakePanel(QWidget* parent, const char* name, const QString& text, const QRect& rect);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& rect);
// A read-only memo with a vertical scroll bar.
QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QRect& rect);
// An input box: `caption` as its title, `prompt` above the line, `value` in it; nothing when
// cancelled.
std::optional<QString> AskLine(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& value);

}  // namespace OutputUi
