#pragma once
// What the analysis windows build alike, window-side: the font and title every one opens with,
// named widgets and flat panels, the account-set chooser's look-up, and the row of the set with
// its months beside the row of the year and the month (or months) that the summary, the
// twelve-month table and the stock table open with.

#include <memory>
#include <optional>

#include <QFrame>
#include <QString>

#include "books/ledgers/BookSet.h"

class BookPeriodUi;
class BookUpDown;
class DbQuery;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace AnalysisParts {

template <typename T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// A frame without bevel named `name`.
QFrame* FlatPanel(QWidget* parent, const char* name);

// The window's name, its title and its font: 宋体 of `pixelSize` pixels.
void SetUpWindow(QDialog* window, const char* name, const QString& title, int pixelSize);

// The set of the list `sets` whose name is `chosenText`, when a choice was made (`chosen`) and
// the list is open.
std::optional<BookSetInfo> ChosenSet(const std::unique_ptr<DbQuery>& sets, bool chosen,
                                     const QString& chosenText);

// The set chooser and the period inputs, each widget named as the window asks.
struct SetPeriodNames {
    const char* monthsLabel = "lblBegin_JzYM";  // the set's start and bookkeeping months
    const char* month1 = "edtM";
    const char* upDownMonth1 = "UpDownM";
    // The second month of a range ("月至" between); none for a single month.
    const char* month2 = nullptr;
    const char* upDownMonth2 = nullptr;
    int comboWidth = 240;
    int yearWidth = 48;
    int monthWidth = 30;
};
struct SetPeriodInputs {
    QComboBox* cmbZT = nullptr;
    QLabel* monthsLabel = nullptr;
    QLineEdit* edtY = nullptr;
    BookUpDown* upDownY = nullptr;
    QLineEdit* edtM1 = nullptr;
    BookUpDown* upDownM1 = nullptr;
    QLineEdit* edtM2 = nullptr;  // null for a single month
    BookUpDown* upDownM2 = nullptr;
    BookPeriodUi* period = nullptr;    // the checks and moves of the three inputs
    QHBoxLayout* setRow = nullptr;     // the chooser and the months label
    QHBoxLayout* periodRow = nullptr;  // year 年 month (月至 month) 月
};
// The widgets in `parent`, the period input owned by `owner`; the year's up-down at the current
// year, the month's at 1 (a range: 1 to the current month).
SetPeriodInputs BuildSetPeriod(QWidget* parent, QObject* owner, const SetPeriodNames& names);

}  // namespace AnalysisParts
