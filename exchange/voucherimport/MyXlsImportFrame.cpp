/*
 * Builds the widgets that the two workbook-import dialogs have in common, at fixed pixel
 * positions. Each builder creates child widgets of the dialog and stores their pointers in the
 * caller's XlsImportFrame; Qt's parent ownership deletes them with the dialog, so the frame must
 * not. The top and bottom are separate calls so that a dialog can create its own fields between
 * them, and both need the same XlsImportLayout for the parts to line up.
 */
#include "exchange/voucherimport/MyXlsImportFrame.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    button->setAutoDefault(true);  // Enter presses the focused button
    return button;
}

// The range of 0 to 20 is the phase scale of the first bar. The second bar starts with it too, but
// each progress step replaces its range.
QProgressBar* MakeBar(QWidget* parent, const char* name, QRect rect) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(rect);
    bar->setTextVisible(false);
    bar->setRange(0, 20);
    bar->setValue(0);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

}  // namespace

QLabel* MakeImportLabel(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    return label;
}

// Not used by the two builders here; it lets a dialog make its own fields in the same style.
QLineEdit* MakeImportEdit(QWidget* parent, const char* name, QRect rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

void BuildXlsImportTop(QDialog* dialog, XlsImportFrame& frame, const XlsImportLayout& layout) {
    dialog->setWindowTitle(layout.title);
    dialog->setFixedSize(layout.width, 470);

    frame.lblTitle =
        MakeImportLabel(dialog, "lblTitle", layout.title, {16, 10, layout.width - 32, 34});
    // Works on a copy of the label's font, so the changes show only after setFont. The families
    // are tried in order until one is installed.
    QFont title = frame.lblTitle->font();
    title.setFamilies(
        {QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN")});
    title.setPixelSize(22);
    title.setBold(true);
    frame.lblTitle->setFont(title);
    frame.lblTitle->setAlignment(Qt::AlignCenter);

    frame.Label1 = MakeImportLabel(dialog, "Label1", QStringLiteral("●导入到："), {16, 54, 80, 22});
    frame.lblToZtMC = MakeImportLabel(dialog, "lblToZtMC", QString(), {96, 54, 260, 22});
    frame.lblToZtMC->setStyleSheet(QStringLiteral("color: blue;"));
    frame.lblYM = MakeImportLabel(dialog, "lblYM", QString(), {96, 76, 260, 22});
    frame.Label7 = MakeImportLabel(
        dialog, "Label7", QStringLiteral("●请选择一个要导入的 Excel 文件："), {16, 106, 300, 22});
    frame.btnExcel = MakeButton(dialog, "btnExcel", QStringLiteral("..."), {316, 104, 40, 26});
    frame.lblXlsFile =
        MakeImportLabel(dialog, "lblXlsFile", QString(), {28, 132, 330, layout.xlsFileHeight});
    frame.lblXlsFile->setWordWrap(true);
}

void BuildXlsImportBottom(QDialog* dialog, XlsImportFrame& frame, const XlsImportLayout& layout) {
    frame.Label3 = MakeImportLabel(dialog, "Label3", QStringLiteral("说明："), {372, 54, 100, 22});
    frame.Memo1 = new QPlainTextEdit(dialog);
    frame.Memo1->setObjectName(QStringLiteral("Memo1"));
    // Leaves a right margin of 16: with a width of 760 the note is 372 wide and ends at 744.
    frame.Memo1->setGeometry(372, 76, layout.width - 388, 328);
    frame.Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    frame.Memo1->setReadOnly(true);
    frame.Memo1->setTabChangesFocus(true);
    const int top = layout.buttonsTop;
    frame.btnYES = MakeButton(dialog, "btnYES", QStringLiteral("确定"), {60, top, 100, 32});
    frame.btnNO = MakeButton(dialog, "btnNO", QStringLiteral("退出"), {200, top, 100, 32});
    // The second bar ends at top + 98, so it stays above the format button at 414 as long as
    // buttonsTop is at most 316.
    frame.prgBar1 = MakeBar(dialog, "prgBar1", {16, top + 54, 340, 18});
    frame.prgBar2 = MakeBar(dialog, "prgBar2", {16, top + 80, 340, 18});
    frame.btnFrmGS =
        MakeButton(dialog, "btnFrmGS", QStringLiteral("查看导入格式"), {16, 414, 140, 32});
}
