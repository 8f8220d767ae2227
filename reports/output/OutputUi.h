#pragma once
// What the three workbook windows of the reports (TfrmQtBB, TfrmScBb, TfrmQtXls) make their
// components with: named labels, grey captioned panels, buttons that Enter in a field does not
// press (those three shared with period end, ReportUi.h), read-only memos, and the one-line input
// box with Chinese buttons.

#include <optional>

#include <QRect>
#include <QString>

#include "reports/periodend/ReportUi.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace OutputUi {

using ReportUi::MakeButton;
using ReportUi::MakeLabel;
using ReportUi::MakePanel;
using ReportUi::Named;
// lblTitle: large bold, centred.
QLabel* MakeTitle(QWidget* parent, const QString& text, const QRect& rect);
// A read-only memo with a vertical scroll bar.
QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QRect& rect);
// An input box: `caption` as its title, `prompt` above the line, `value` in it; nothing when
// cancelled.
std::optional<QString> AskLine(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& value);

}  // namespace OutputUi
