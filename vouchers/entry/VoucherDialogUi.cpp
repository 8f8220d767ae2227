/*
 * Builds the shared widgets of the small voucher dialogs and checks their fields. The Make
 * functions create each widget as a child of the given parent, so Qt deletes it with that parent
 * and callers must not. MakeYearMonthHead combines them into a head whose fields filter keys while
 * typing; the Check functions judge the finished text, and CheckOnFocusOut runs such a check when
 * a field is left.
 */
#include "vouchers/entry/VoucherDialogUi.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MyCheckInput.h"

namespace VoucherDialogUi {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    return button;
}

QWidget* MakePanel(QWidget* parent, const char* name, QRect rect) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(rect);
    return panel;
}

void MakeTitle(QLabel* label) {
    QFont big = label->font();
    big.setPixelSize(18);
    big.setBold(true);
    label->setFont(big);
    label->setAlignment(Qt::AlignCenter);
}

// The 年 and 月 labels are not in the returned struct, so they can be reached only by object name.
// lblZtmc and lblYM start empty for the caller to fill.
YearMonthHead MakeYearMonthHead(QDialog* dialog, const QString& title, const QString& caption) {
    YearMonthHead head;
    head.Label1 = MakeLabel(dialog, "Label1", title, {16, 10, 408, 28});
    MakeTitle(head.Label1);
    head.Label2 = MakeLabel(dialog, "Label2", QStringLiteral("当前账套："), {24, 50, 80, 22});
    head.lblZtmc = MakeLabel(dialog, "lblZtmc", QString(), {104, 50, 320, 22});
    head.lblYM = MakeLabel(dialog, "lblYM", QString(), {104, 74, 320, 22});
    head.Label5 = MakeLabel(dialog, "Label5", caption, {24, 112, 80, 22});
    head.edtY = MakeEdit(dialog, "edtY", {104, 110, 50, 24});
    MakeLabel(dialog, "lblY", QStringLiteral("年"), {156, 112, 16, 22});
    head.edtM = MakeEdit(dialog, "edtM", {174, 110, 30, 24});
    MakeLabel(dialog, "lblM", QStringLiteral("月"), {206, 112, 16, 22});
    // The filters act on single keys, so a short year or month 13 can still be typed; CheckYear
    // and CheckMonth catch those.
    KeyFilter::InstallByKind(head.edtY, kCharDigits);
    KeyFilter::InstallNumber(head.edtM, kNumPositiveInteger, 0);
    return head;
}

bool CheckYear(const QString& text) {
    return CheckStrLenRange(QStringLiteral("[ 年 ]"), text, 4, 4, QStringLiteral("-1"),
                            QStringLiteral("-1"));
}

bool CheckMonth(const QString& text, int firstMonth) {
    return CheckNumRange(QStringLiteral("[ 月 ]"), text, firstMonth, 12);
}

// The -1 stands for no upper limit, so only firstNumber bounds the value.
bool CheckVoucherNumber(const QString& caption, const QString& text, int firstNumber) {
    return CheckNumRange(caption, text, firstNumber, -1);
}

void CheckOnFocusOut(const QDialog* dialog, QObject* watched, const QEvent* event,
                     const QWidget* cancel, bool skipEmpty,
                     const std::function<bool(QLineEdit*)>& check) {
    // A hidden dialog is skipped, so closing it brings up no complaint about a field.
    if (!LeavesField(event) || !dialog->isVisible()) {
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // The check comes last because it shows a message: a permitted empty field or a move to cancel
    // must end the test first. Anything that is not a QLineEdit casts to null and is ignored.
    if (edit && !(skipEmpty && edit->text().isEmpty()) && QApplication::focusWidget() != cancel &&
        !check(edit)) {
        edit->setFocus();
    }
}

}  // namespace VoucherDialogUi
