#pragma once
// What the two workbook-import dialogs share (从 Excel 文件导入凭证, TfrmPzSr_FrmXLS, and
// 从 Excel 文件导入初始余额, TfrmJcYE_FrmXLS): the widgets both show, laid out alike — the
// title, the account set and its months, the workbook with its "..." button, the note on the
// right, 确定 and 退出, the two progress bars and 查看导入格式 — and the two bars as the
// import's progress.  A dialog builds the top with BuildXlsImportTop, adds its own fields below
// the workbook, then builds the rest with BuildXlsImportBottom.

#include <QCoreApplication>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The widgets of both dialogs, under the names both dialogs give them.
struct XlsImportFrame {
    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblToZtMC = nullptr;
    QLabel* lblYM = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* btnExcel = nullptr;
    QLabel* lblXlsFile = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QProgressBar* prgBar2 = nullptr;
    QPushButton* btnFrmGS = nullptr;
};

// Where the two dialogs differ in their layout.
struct XlsImportLayout {
    QString title;          // the window title and the title label
    int width = 0;          // the dialog's fixed width (its height is 470)
    int xlsFileHeight = 0;  // the workbook label's height
    int buttonsTop = 0;     // 确定 and 退出; the progress bars below them
};

// Fixes the dialog's size and title and builds the title label, 导入到, the months, the
// workbook label and its "..." button.
void BuildXlsImportTop(QDialog* dialog, XlsImportFrame& frame, const XlsImportLayout& layout);
// Builds 说明 with the note (read-only, no wrap), 确定, 退出, the two bars and 查看导入格式.
void BuildXlsImportBottom(QDialog* dialog, XlsImportFrame& frame, const XlsImportLayout& layout);

QLabel* MakeImportLabel(QWidget* parent, const char* name, const QString& text, QRect rect);
QLineEdit* MakeImportEdit(QWidget* parent, const char* name, QRect rect);

// The tab order btnExcel, the dialog's own `fields`, Memo1, 确定, 退出, 查看导入格式; and the
// four buttons wired to the dialog's slots of the same names.
template <class Dialog>
void WireXlsImportFrame(Dialog* dialog, std::initializer_list<QWidget*> fields) {
    std::vector<QWidget*> order{dialog->btnExcel};
    order.insert(order.end(), fields);
    order.insert(order.end(), {dialog->Memo1, dialog->btnYES, dialog->btnNO, dialog->btnFrmGS});
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    QObject::connect(dialog->btnExcel, &QPushButton::clicked, dialog, &Dialog::btnExcelClick);
    QObject::connect(dialog->btnYES, &QPushButton::clicked, dialog, &Dialog::btnYESClick);
    QObject::connect(dialog->btnNO, &QPushButton::clicked, dialog, &Dialog::btnNOClick);
    QObject::connect(dialog->btnFrmGS, &QPushButton::clicked, dialog, &Dialog::btnFrmGSClick);
}

// The import's progress on the frame's bars: `phase` moves the first bar and empties the second,
// `step` moves the second; both let the dialog repaint.  Progress is PzXlsProgress or
// TableXlsProgress.
template <class Progress>
Progress XlsImportBarsProgress(const XlsImportFrame& frame) {
    QProgressBar* bar1 = frame.prgBar1;
    QProgressBar* bar2 = frame.prgBar2;
    Progress progress;
    progress.phase = [bar1, bar2](int phase) {
        bar1->setValue(phase);
        bar2->setValue(0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    progress.step = [bar2](int position, int maximum) {
        bar2->setRange(0, std::max(maximum, 1));
        bar2->setValue(position);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return progress;
}
