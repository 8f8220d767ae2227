#include "core/dialogs/MySelectKm2.h"

#include <QLineEdit>

#include "core/base/ChartNotice.h"
#include "core/base/MessageService.h"
#include "core/base/StringGrid.h"
#include "core/dialogs/ChartWindowLink.h"
#include "core/dialogs/KeptWindow.h"

namespace {

KeptWindow<TfrmSelectKm2>& Kept() {
    static KeptWindow<TfrmSelectKm2> window;
    return window;
}

PickerWindow::Design Km2Design() {
    PickerWindow::Design d;
    d.objectName = QStringLiteral("frmSelectKm2");
    d.caption = QStringLiteral("科目选择");
    d.fontFamily = QStringLiteral("Noto Sans CJK SC");
    d.resizable = true;
    d.gridFirstInTabOrder = true;
    d.clientWidth = 689;
    d.cutHeight = 249;
    d.fullHeight = 337;
    d.panel1 = QRect(0, 0, 689, 33);
    d.label2Width = 457;
    d.grid = QRect(0, 32, 689, 185);
    d.panel2 = QRect(0, 216, 689, 33);
    d.confirm = QRect(-8, 0, 75, 33);
    d.cancel = QRect(64, 0, 75, 33);
    d.set = QRect(528, 0, 81, 33);
    d.help = QRect(608, 0, 81, 33);
    d.memo = QRect(8, 256, 569, 81);
    d.setCaption = QStringLiteral("增加、设置");
    d.memoText = QStringLiteral(
                     " ● 你可以在输入框中输入与[名称]栏对应的拼音码、五笔码、代码。\n"
                     "    系统将自动过滤，以便快速选择。") +
                 QString(18, u' ') +
                 QStringLiteral(
                     "\n"
                     " ● 拼音码由[名称]中每个汉字的拼音的第一个字符组成，\n"
                     "    如：北京的拼音码为 BJ。五笔码亦类似。\n"
                     " ● 可以使用 ↑、↓、PgUp、PgDn键来移动。\n"
                     " ● 回车即确认，Esc即取消。");
    d.titles = {QStringLiteral("行号"), QStringLiteral("代码"), QStringLiteral("拼音"),
                QStringLiteral("五笔"), QStringLiteral("名称"), QStringLiteral("属性")};
    d.widths = {30, 60, 60, 60, 360, 80};
    return d;
}

}  // namespace

TfrmSelectKm2::TfrmSelectKm2(QWidget* parent) : PickerWindow(Km2Design(), parent) {
    FormCreate();
}

void TfrmSelectKm2::FormCreate() {
    SelectKm2ReadTipSeen();
    SetClientHeight(design_.cutHeight);
}

void TfrmSelectKm2::RebuildGrid() {
    FillGrid(SelectKm2Rows(), SelectKm2RowHeight());
}

bool TfrmSelectKm2::WrapCells() const {
    return SelectKm2State().MaxLevel >= 5;
}

void TfrmSelectKm2::FormShow() {
    QString error;
    // A new window has no list on screen yet: it reads the list even without Requery.
    switch (SelectKm2OpenList(!loaded_, &error)) {
        case ListOpen::Failed:
            // No list of another account set stays on screen, and nothing can be confirmed.
            FillGrid({}, SelectKm2RowHeight());
            txtInput->clear();
            loaded_ = false;
            FocusSearch();
            ShowError(SelectKm2OpenFailedText(error));
            return;
        case ListOpen::Opened:
            RebuildGrid();
            loaded_ = true;
            txtInput->clear();
            break;
        case ListOpen::Kept:
            break;
    }
    FocusSearch();
    PlaceCursor(1, SelectKm2State().TopRow, SelectKm2State().Row);
    // The release of the key that opened the window is not a search.
    SelectKm2State().KeyUpArmed = false;
    if (SelectKm2TipDue()) {
        ShowFirstUseTip();
        SelectKm2WriteTipKey();
    }
}

void TfrmSelectKm2::FilterByText() {
    // A key that leaves the text as it is (an arrow, Shift, Home) neither filters nor rebuilds.
    const QString text = txtInput->text();
    if (!SelectKm2Filter(text)) {
        return;
    }
    RebuildGrid();
    if (const int row = SelectKm2CodeRow(text); row > 0) {
        StringGrid1->setCurrentCell(row, StringGrid1->Col());
    }
}

void TfrmSelectKm2::txtInputKeyUp(int) {
    if (SelectKm2TakeKeyUp()) {
        FilterByText();
    }
}

void TfrmSelectKm2::ReturningToSearch() {
    SelectKm2State().KeyUpArmed = false;
}

void TfrmSelectKm2::EnterInSearch() {
    // The list follows the text on a key's release: a fast hand presses Enter before the last
    // letter is released, and the list must show what the field says before a row is taken
    // from it (else "1002" typed so would confirm the first account of "100").
    FilterByText();
}

void TfrmSelectKm2::btnConfirmClick() {
    const int row = StringGrid1->Row();
    if (SelectKm2Confirm(row, TopRow(), StringGrid1->Cells(1, row))) {
        accept();
    }
}

void TfrmSelectKm2::btnCancelClick() {
    SelectKm2State().Ok = 0;
    reject();
}

void TfrmSelectKm2::btnSetClick() {
    if (OpenChartWindowFromPicker(SelectKm2State().ZtName) == ChartWindowResult::Shown) {
        NotifyChartChanged(ChartChange::Accounts);
        SelectKm2State().Requery = true;
    }
    FormShow();
    txtInput->setFocus(Qt::OtherFocusReason);
}

TfrmSelectKm2* KeptSelectKm2() {
    return Kept().Get();
}

TfrmSelectKm2* PrepareSelectKm2(QWidget* parent) {
    return Kept().GetOrCreate([parent] { return new TfrmSelectKm2(parent); });
}

SelectKm2Result RunSelectKm2(const SelectKm2Request& request, QWidget* parent) {
    return RunPicker(*PrepareSelectKm2(parent), request);
}

void FreeSelectKm2() {
    if (!KeyWindow::Running(Kept().Get())) {
        Kept().Free();
    }
}
