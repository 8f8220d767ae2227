#include "core/dialogs/MySelect2.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/base/ChartNotice.h"
#include "core/base/MessageService.h"
#include "core/base/StringGrid.h"
#include "core/dialogs/ChartWindowLink.h"
#include "core/dialogs/KeptWindow.h"

namespace {

KeptWindow<TfrmSelect2>& Kept() {
    static KeptWindow<TfrmSelect2> window;
    return window;
}

constexpr int kRowHeight = 20;

PickerWindow::Design Select2Design() {
    PickerWindow::Design d;
    d.objectName = QStringLiteral("frmSelect2");
    d.fontFamily = QStringLiteral("Noto Serif CJK SC");
    d.resizable = false;
    d.gridFirstInTabOrder = false;
    d.clientWidth = 594;
    d.cutHeight = 233;
    d.fullHeight = 353;
    d.panel1 = QRect(0, 0, 593, 33);
    d.label2Width = 425;
    d.grid = QRect(0, 32, 593, 169);
    d.panel2 = QRect(0, 200, 593, 33);
    d.confirm = QRect(0, 0, 75, 33);
    d.cancel = QRect(72, 0, 81, 33);
    d.set = QRect(448, 0, 75, 33);
    d.help = QRect(520, 0, 75, 33);
    d.memo = QRect(8, 240, 513, 113);
    d.setCaption = QStringLiteral("增加");
    d.memoText = QStringLiteral(
        " ● 你可以在输入框中输入与[名称]栏对应的拼音码、五笔码、\n"
        "    代码(如果有的话)。系统将自动过滤，以便快速选择。    \n"
        " ● 拼音码由[名称]中每个汉字的拼音的第一个字符组成，    \n"
        "    如：北京的拼音码为 BJ。五笔码亦类似。\n"
        " ● 可以使用 ↑、↓、PgUp、PgDn键来移动。\n"
        " ● 回车即确认，Esc即取消。");
    d.titles = {QStringLiteral("行号"), QStringLiteral("代码"), QStringLiteral("拼音"),
                QStringLiteral("五笔"), QStringLiteral("名称"), QStringLiteral("属性"),
                QStringLiteral("类别")};
    d.widths = {30, 60, 60, 60, 280, 95, 95};
    return d;
}

}  // namespace

TfrmSelect2::TfrmSelect2(QWidget* parent) : PickerWindow(Select2Design(), parent) {
    connect(txtInput, &QLineEdit::textChanged, this, &TfrmSelect2::txtInputChange);
    FormCreate();
}

void TfrmSelect2::FormCreate() {
    Select2ReadTipSeen();
    SetClientHeight(design_.cutHeight);
}

void TfrmSelect2::RebuildGrid() {
    // Select2Rows leaves the texts of the hidden columns empty.
    std::vector<bool> hidden(design_.titles.size(), false);
    for (int col = 1; col < static_cast<int>(hidden.size()); ++col) {
        hidden[static_cast<size_t>(col)] = !Select2ColumnShown(col);
    }
    FillGrid(Select2Rows(), kRowHeight, hidden);
}

void TfrmSelect2::FormShow() {
    btnSet->setVisible(Select2OffersSetButton());
    QString error;
    if (!Select2OpenList(&error)) {
        // No earlier list stays on screen, and nothing can be confirmed.
        RebuildGrid();
        {
            const QSignalBlocker block(txtInput);
            txtInput->clear();
        }
        FocusSearch();
        ShowError(Select2OpenFailedText(error));
        return;
    }
    Select2ApplyForgetting();
    {
        const QSignalBlocker block(txtInput);
        txtInput->setText(Select2State().LastSearch);
    }
    Select2Filter(Select2State().LastSearch);
    RebuildGrid();
    FocusSearch();
    PlaceCursor(2, Select2State().TopRow, Select2State().Row);
    if (Select2TipDue()) {
        ShowFirstUseTip();
        Select2WriteTipKey();
    }
}

void TfrmSelect2::txtInputChange(const QString& text) {
    Select2Filter(text);
    RebuildGrid();
}

void TfrmSelect2::btnConfirmClick() {
    if (Select2Confirm(StringGrid1->Row(), TopRow(), txtInput->text())) {
        accept();
    }
}

void TfrmSelect2::btnCancelClick() {
    Select2State().Ok = 0;
    reject();
}

void TfrmSelect2::btnSetClick() {
    if (OpenChartWindowFromPicker(Select2State().ZtName) == ChartWindowResult::Shown) {
        NotifyChartChanged(ChartChange::Items);
    }
    FormShow();
    txtInput->setFocus(Qt::OtherFocusReason);
}

TfrmSelect2* KeptSelect2() {
    return Kept().Get();
}

TfrmSelect2* PrepareSelect2(QWidget* parent) {
    return Kept().GetOrCreate([parent] { return new TfrmSelect2(parent); });
}

void FreeSelect2() {
    if (!Select2Running()) {
        Kept().Free();
    }
}

bool Select2Running() {
    return KeyWindow::Running(Kept().Get());
}

bool ReleaseSelect2() {
    if (Select2Running()) {
        return false;
    }
    FreeSelect2();
    Select2ReleaseList();
    return true;
}

Select2Result RunSelect2(const Select2Request& request, QWidget* parent) {
    return RunPicker(*PrepareSelect2(parent), request);
}
