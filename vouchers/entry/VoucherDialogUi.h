#pragma once
// The fields and buttons the small dialogs of voucher entry's 其他快捷 menu (批量删除凭证,
// 按凭证日期重排凭证号, 复制凭证) build alike: named labels, fields and buttons at fixed places,
// the head with the set's name and a year/month range, and the checks of the year, month and
// voucher-number fields.

#include <functional>

#include <QRect>
#include <QString>

class QDialog;
class QEvent;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace VoucherDialogUi {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect rect);
QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect rect);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect rect);
QWidget* MakePanel(QWidget* parent, const char* name, QRect rect);

// Makes `label` the dialog's title: large, bold and centred.
void MakeTitle(QLabel* label);

// The head of 批量删除凭证 and 按凭证日期重排凭证号: the title Label1, "当前账套：" with lblZtmc
// and lblYM beneath, then the range caption Label5 and the fields edtY 年 edtM 月 (digits only).
struct YearMonthHead {
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblZtmc = nullptr;
    QLabel* lblYM = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edtY = nullptr;
    QLineEdit* edtM = nullptr;
};
YearMonthHead MakeYearMonthHead(QDialog* dialog, const QString& title, const QString& caption);

// A year is four digits; a month lies from `firstMonth` to 12; a voucher number is at least
// `firstNumber`.  Each tells the operator the fault under the field's caption.
bool CheckYear(const QString& text);
bool CheckMonth(const QString& text, int firstMonth);
bool CheckVoucherNumber(const QString& caption, const QString& text, int firstNumber);

// On leaving a field of the visible `dialog` (core/base/FieldLeaving.h: not for its own menu or
// another window) for anything but `cancel`, a value that fails `check` takes the focus back.
// With `skipEmpty` an empty field is left alone.
void CheckOnFocusOut(const QDialog* dialog, QObject* watched, const QEvent* event,
                     const QWidget* cancel, bool skipEmpty,
                     const std::function<bool(QLineEdit*)>& check);

}  // namespace VoucherDialogUi
