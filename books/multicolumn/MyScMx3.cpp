/*
 * Runs the window that shows a parent account's multi-column ledger. Choosing a set fills the
 * account list; a click there reads the ledger, then the start-year figures where they apply,
 * derives the analysis columns, lays out the grid and attaches the rows. Ledger, figures, columns
 * and rows are kept as window state, so a change of direction or sort works from them without
 * reading the ledger again. Columns must be listed before the grid is set up, and the grid set up
 * before it is filled. Preview and export receive the same rows the grid shows.
 */
#include "books/multicolumn/MyScMx3.h"

#include <climits>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/ledgers/MxLedgerCore.h"
#include "books/multicolumn/Mx3WorkbookRequest.h"
#include "books/toolkit/BookCodes.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/ListEnterClicks.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"

namespace {

// Any index other than 0 or 1, a group without a choice included, counts as both sides, so no
// analysis column is hidden by accident.
Mx3Ledger::Direction DirectionOf(const BookRadioGroup* rdoFX) {
    const int index = rdoFX->ItemIndex();
    return index == 0 ? Mx3Ledger::Direction::Debit
                      : (index == 1 ? Mx3Ledger::Direction::Credit : Mx3Ledger::Direction::Both);
}

}  // namespace

TfrmScMx3::TfrmScMx3(QWidget* parent)
    : BookWindowCommon(QStringLiteral("frmScMx3"), Mx3Ledger::kTitle, parent) {
    // The widgets must exist before WireForm connects them, and both must be done before
    // ResetMx3Window, which writes to the inputs and the grid.
    BuildForm();
    WireForm();
    // The sets, paused ones included; none chosen.
    FillZtComboBox(qryZtList, cmbZT, true);
    cmbZT->setCurrentIndex(-1);
    ResetMx3Window();
}

TfrmScMx3::~TfrmScMx3() = default;

void TfrmScMx3::BuildForm() {
    MakeTitle(Mx3Ledger::kTitle, BookTitleFont(22));
    QFrame* Panel1 = MakeSetPanel();
    auto* fxCaption = new QLabel(QStringLiteral("分析方向："), Panel1);
    rdoFX = new BookRadioGroup(
        {QStringLiteral("借方"), QStringLiteral("贷方"), QStringLiteral("双方")}, 3, Panel1);
    rdoFX->setObjectName(QStringLiteral("rdoFX"));
    rdoSort = new BookRadioGroup(
        {QStringLiteral("按科目代码排序"), QStringLiteral("按科目名称排序")}, 1, Panel1);
    rdoSort->setObjectName(QStringLiteral("rdoSort"));
    LayOutSetPanel(Panel1, QStringLiteral(" 选择账套："), {fxCaption, rdoFX, rdoSort}, true);
    // The months of this window have no arrows of their own.
    UpDownM1->hide();
    UpDownM2->hide();

    // Left: the parent accounts.
    const AccountListColumn accounts = MakeAccountListColumn(this, QStringLiteral(" 会计科目"));
    rdoGrpKjkmUse = accounts.filters.use;
    edtFilter_Kjkm = accounts.filters.text;
    btnFilter_Kjkm = accounts.filters.button;
    chkLstKjdm = accounts.list;

    // Right: the account shown with the lock and its balance side, and the grid.
    MakeCurrentPanel();
    chkLockToZY = new QCheckBox(QStringLiteral("锁定至摘要列"), Panel3);
    chkLockToZY->setObjectName(QStringLiteral("chkLockToZY"));
    lblYeFx = new QLabel(QStringLiteral("余额方向：借方"), Panel3);
    lblYeFx->setObjectName(QStringLiteral("lblYeFx"));
    auto* p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(6, 2, 6, 2);
    p3->addWidget(chkLockToZY);
    p3->addStretch();
    p3->addWidget(lblYeFx);
    QVBoxLayout* gridColumn = BuildGridColumn();

    QFrame* buttons = BuildButtonPanel(QString());
    LayOutBookWindow(Panel1, accounts.column, 280, gridColumn, buttons);
    lblLoading->setText(QStringLiteral("正在装载数据，请稍候......"));
    // Column 7 is 借方, the first amount column. The upper end is left open because the number of
    // analysis columns changes with the account.
    DrawLedgerCells(StringGrid1, {7, INT_MAX});
    // Set before WireForm connects the groups, so these defaults cannot run rdoFXClick or
    // rdoSortClick.
    rdoFX->SetItemIndex(ToCode(Mx3Ledger::Direction::Both));
    rdoSort->SetItemIndex(0);
}

void TfrmScMx3::WireForm() {
    WireBookWindow();
    connect(rdoGrpKjkmUse, &UseRadioGroup::Clicked, this, [this] { rdoGrpKjkmUseClick(); });
    connect(btnFilter_Kjkm, &QPushButton::clicked, this, [this] { btnFilter_KjkmClick(); });
    connect(chkLstKjdm, &QListWidget::itemClicked, this, [this] { chkLstKjdmClick(); });
    new ListEnterClicks(chkLstKjdm, [this] { chkLstKjdmClick(); });
    connect(rdoFX, &BookRadioGroup::Clicked, this, [this] { rdoFXClick(); });
    connect(rdoSort, &BookRadioGroup::Clicked, this, [this] { rdoSortClick(); });
    connect(chkLockToZY, &QCheckBox::clicked, this, [this] { ApplyMx3LockToZY(); });
}

// The grid's rows keep the ledger alive as well, so its memory is freed only once both Mx3Rows and
// Mx3Data have let go, and after any request handed over has done so too.
void TfrmScMx3::closeEvent(QCloseEvent* event) {
    CloseQuery(qryMx3Kjkm, true);
    ClearMx3Grid();
    Mx3Data.reset();
    QDialog::closeEvent(event);
}

void TfrmScMx3::cmbZTSelect() {
    if (!SetChosen()) {
        return;
    }
    // Emptied before the new set is taken, so that when TakeChosenSet or the chart query fails,
    // nothing of the previous set stays on view.
    ResetMx3Window();
    if (!TakeChosenSet()) {
        return;
    }
    // The reset above saved the inputs before TakeChosenSet ran, so LastYear has to be taken again
    // here.
    LastYear = edtY1->text();  // the bookkeeping year just put in
    ClearMx3Grid();
    if (SetInfo.dbFile.isEmpty()) {
        return;
    }
    if (!OpenQuery(qryMx3Kjkm, SetInfo.dbFile,
                   QStringLiteral("select * from kjkmGL order by dm"))) {
        return;
    }
    FillMx3KjkmList(ToCode(ListUse::All), QString());
}

// Returns the inputs and the ledger state to "no account shown". The columns are cleared before
// SetupMx3Grid, which therefore lays out just the ten fixed columns, and SaveMx3Inputs comes last
// so that the Last... values match the emptied inputs. The direction, sort and lock choices are
// not touched here.
void TfrmScMx3::ResetMx3Window() {
    ResetBookInputs();
    rdoGrpKjkmUse->SetItemIndex(ToCode(ListUse::All));
    edtFilter_Kjkm->clear();
    chkLstKjdm->clear();
    ClearMx3Grid();
    Mx3Data.reset();
    Mx3Opening.reset();
    Mx3Columns.clear();
    Mx3ColCount = 0;
    SetupMx3Grid();
    Mx3CurKjdm.clear();
    SaveMx3Inputs();
}

void TfrmScMx3::SaveMx3Inputs() {
    LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
    LastKjkmFilter = edtFilter_Kjkm->text();
    LastYear = edtY1->text();
    LastMonth1 = edtM1->text();
    LastMonth2 = edtM2->text();
}

void TfrmScMx3::ClearMx3Grid() {
    ClearGrid();
    Mx3Rows.reset();
}

// Rebuilds the list from the chart query already open; only the used codes are read anew, for the
// year typed at this moment. With `use` 0 that list is empty and ParentEntries does not filter by
// it.
void TfrmScMx3::FillMx3KjkmList(int use, const QString& filter) {
    if (!qryZtList || !qryMx3Kjkm || !qryMx3Kjkm->IsOpen()) {
        return;
    }
    chkLstKjdm->clear();
    const QStringList used = Mx3Ledger::UsedCodes(SetInfo.dbFile, use, edtY1->text().trimmed());
    for (const Mx3Ledger::ListEntry& entry :
         Mx3Ledger::ParentEntries(*qryMx3Kjkm, use, used, filter)) {
        QListWidgetItem* item = AddTickableEntry(chkLstKjdm, entry.text);
        // The click handler takes the code from here, since the entry's text holds it padded or
        // cut to kCodeWidth characters.
        item->setData(Qt::UserRole, entry.code);
        item->setSizeHint(QSize(item->sizeHint().width(), 18));
    }
}

void TfrmScMx3::chkLstKjdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = ClickedUntickedEntry(chkLstKjdm);
    if (item == nullptr) {
        return;
    }
    Panel3->setText(item->text());
    // Painted at once, because the reading below runs in this same handler and the event loop gets
    // no turn until it ends.
    Panel3->repaint();
    ShowLoading(true);
    Mx3CurKjdm = item->data(Qt::UserRole).toString();
    const int level = GetKjdmLevel(SetInfo.kjgs, Mx3CurKjdm);
    // With code "1002" and a sub-account length of 6, the lengths are {4, 6}, and a line on
    // 10020101 counts in the column of 100201.
    Mx3Lengths = {static_cast<int>(Mx3CurKjdm.size()), GetSubKjdmLen(SetInfo.kjgs, level)};
    // An account not found in the chart is treated as debit-side. The side is kept in a member
    // because ListMx3Columns later moves the same query to other accounts.
    Mx3CurKjfx = 0;
    if (qryMx3Kjkm && qryMx3Kjkm->Locate(QStringLiteral("dm"), Mx3CurKjdm)) {
        Mx3CurKjfx = qryMx3Kjkm->AsInt(QStringLiteral("fx"));
    }
    lblYeFx->setText(MxLedger::BalanceSideText(Mx3CurKjfx));
    // The result needs no check: after a failure Mx3Data is null, FillMx3Grid leaves at once, and
    // the missing rows make lblNOData appear.
    OpenMx3Queries();
    ClearMx3Grid();
    SetupMx3Grid();
    FillMx3Grid();
    ShowLoading(false);
    lblNOData->setVisible(!Mx3Rows || Mx3Rows->RowCount() == 0);
}

// A set begun in April 2023 (beginYear 2023, beginMonth 4) gives true for "2023" and false for
// "2024". One begun in January has no earlier months to carry in. The year is compared as text,
// blanks around it aside.
bool TfrmScMx3::StartYearCase() const {
    return edtY1->text().trimmed() == QString::number(SetInfo.beginYear) && SetInfo.beginMonth != 1;
}

// Reads everything the shown account needs, or leaves the window without a ledger. The old state
// is dropped first, so a false result never leaves the former account's figures behind.
bool TfrmScMx3::OpenMx3Queries() {
    // The rows shown hold the ledger they are read from: the grid lets it go first.
    ClearMx3Grid();
    Mx3Data.reset();
    Mx3Opening.reset();
    Mx3Columns.clear();
    Mx3ColCount = 0;
    if (cmbZT->currentIndex() < 0 || SetInfo.dbFile.isEmpty() || Mx3CurKjdm.isEmpty()) {
        return false;
    }
    Mx3Data =
        Mx3Ledger::Ledger::Open(SetInfo.dbFile, Mx3CurKjdm, edtY1->text().trimmed(), Mx3Lengths);
    if (!Mx3Data) {
        return false;
    }
    if (StartYearCase()) {
        Mx3Opening =
            Mx3Ledger::ReadOpening(SetInfo.dbFile, Mx3CurKjdm, SetInfo.beginYear, Mx3Lengths);
        if (!Mx3Opening) {
            // Without its start-year figures the ledger is given up too, so LedgerOpen answers
            // false and no grid appears lacking the amounts carried in.
            Mx3Data.reset();
            return false;
        }
    }
    Mx3ColCount = static_cast<int>(Mx3Data->Codes().size());
    ListMx3Columns();
    if (rdoSort->ItemIndex() == 1) {
        Mx3Ledger::SortColumnsByName(Mx3Columns);
    }
    return true;
}

// Rebuilds the columns in code order, which also undoes an earlier sort by name. A code the chart
// does not hold gets an empty name but keeps its two columns.
void TfrmScMx3::ListMx3Columns() {
    Mx3Columns = Mx3Ledger::ListColumns(
        Mx3Data ? Mx3Data->Codes() : QStringList(), [this](const QString& code) {
            return qryMx3Kjkm && qryMx3Kjkm->Locate(QStringLiteral("dm"), code)
                       ? qryMx3Kjkm->AsString(QStringLiteral("mc")).trimmed()
                       : QString();
        });
}

void TfrmScMx3::SetupMx3Grid() {
    ClearMx3Grid();
    const int n = static_cast<int>(Mx3Columns.size());
    // Laid out for both sides first, so the grid has all 10 + 2N columns whatever the direction;
    // ApplyMx3Direction then hides one group. With N = 3 there are 16 columns, 10 to 12 debit and
    // 13 to 15 credit.
    InitLedgerGrid(StringGrid1, Mx3Ledger::Heads(Mx3Columns, Mx3Ledger::Direction::Both),
                   Mx3Ledger::Widths(n, Mx3Ledger::Direction::Both), Mx3Ledger::kRowHeight);
    StringGrid1->SetColRole(6, BookColumnRole::Text);
    for (int c = 7; c < StringGrid1->ColCount(); ++c) {
        StringGrid1->SetColRole(c, c <= 9 ? BookColumnRole::Amount : BookColumnRole::Figure);
    }
    ApplyMx3Direction();
    ApplyMx3LockToZY();
}

// Changes only widths and heads, a hidden column getting width -1. The data rows stay attached,
// and column numbers are the same in every direction.
void TfrmScMx3::ApplyMx3Direction() {
    const Mx3Ledger::Direction direction = DirectionOf(rdoFX);
    const QStringList heads = Mx3Ledger::Heads(Mx3Columns, direction);
    const std::vector<int> widths =
        Mx3Ledger::Widths(static_cast<int>(Mx3Columns.size()), direction);
    const int cols = std::min(StringGrid1->ColCount(), static_cast<int>(heads.size()));
    for (int c = 7; c < cols; ++c) {
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
        StringGrid1->SetCells(c, 0, heads[c]);
    }
}

void TfrmScMx3::ApplyMx3LockToZY() {
    LockLedgerToSummary(StringGrid1, chkLockToZY->isChecked());
}

void TfrmScMx3::FillMx3Grid() {
    if (!LedgerOpen()) {
        return;
    }
    Mx3Ledger::GridSettings settings;
    // Text that is not a number gives month 0.
    settings.month1 = edtM1->text().trimmed().toInt();
    settings.month2 = edtM2->text().trimmed().toInt();
    settings.parentFx = Mx3CurKjfx;
    settings.columns = Mx3Columns;
    // Points into the member Mx3Opening, which must therefore not be reset before the rows made
    // from it are dropped. Null means a grid without the opening row.
    settings.opening = StartYearCase() && Mx3Opening ? &*Mx3Opening : nullptr;
    Mx3Rows = Mx3Ledger::MakeGrid(Mx3Data, settings);
    ShowLedgerRows(StringGrid1, Mx3Rows);
}

void TfrmScMx3::rdoFXClick() {
    if (!LedgerOpen()) {
        return;
    }
    Mx3ColCount = static_cast<int>(Mx3Data->Codes().size());
    ApplyMx3Direction();
}

void TfrmScMx3::rdoSortClick() {
    if (!LedgerOpen() || Mx3ColCount <= 1) {
        return;
    }
    // Sorting starts from code order again, because the place of equal names depends on the
    // positions they start from. For the sort by code this rebuilt list is already the result.
    ListMx3Columns();
    if (rdoSort->ItemIndex() == 1) {
        Mx3Ledger::SortColumnsByName(Mx3Columns);
    }
    ClearMx3Grid();
    SetupMx3Grid();
    FillMx3Grid();
}

void TfrmScMx3::btnFilter_KjkmClick() {
    // The raw texts are compared, so an unchanged filter does not rebuild the list, while the
    // search itself uses the trimmed text.
    if (edtFilter_Kjkm->text() != LastKjkmFilter && SetChosen()) {
        FillMx3KjkmList(rdoGrpKjkmUse->ItemIndex(), edtFilter_Kjkm->text().trimmed());
    }
    LastKjkmFilter = edtFilter_Kjkm->text();
}

void TfrmScMx3::rdoGrpKjkmUseClick() {
    // A second click on the use already in force does nothing, and so leaves the typed filter
    // alone.
    if (rdoGrpKjkmUse->ItemIndex() == LastKjkmUse || !SetChosen()) {
        return;
    }
    edtFilter_Kjkm->clear();
    // The emptied filter text is the one in force now.
    LastKjkmFilter.clear();
    FillMx3KjkmList(rdoGrpKjkmUse->ItemIndex(), QString());
    LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
}

void TfrmScMx3::btnPrintClick() {
    HandOverLedger(kMx3PreviewClass, QStringLiteral("预览及打印"));
}

void TfrmScMx3::btnToXLSClick() {
    HandOverLedger(kMx3FileClass, QStringLiteral("导出到Excel"));
}

// Checks in the order the user works: set, account, rows. Each failed check shows its own notice
// and hands nothing over.
void TfrmScMx3::HandOverLedger(const QString& windowClass, const QString& caption) {
    if (cmbZT->currentIndex() < 0) {
        ShowInformation(QStringLiteral("请先选择一个账套！"));
        return;
    }
    if (Mx3CurKjdm.isEmpty()) {
        ShowInformation(QStringLiteral("请点击选择[不是勾选]一个科目！"));
        return;
    }
    // The grid's count includes the head row: a count of 2 means one data row and is refused, 3
    // means two and passes.
    if (StringGrid1->RowCount() - 1 < 2 || !Mx3Rows) {
        ShowInformation(
            QStringLiteral("没有内容！注意操作顺序：\n\n1)输入年、起止月份后；\n"
                           "2)还须再点击选择[不是勾选]一个科目"));
        return;
    }
    Mx3WorkbookRequest request;
    request.ztName = SetInfo.ztName;
    request.dwmc = SetInfo.dwmc;
    request.title = lblTitle->text();
    request.kmEntry = Panel3->text();  // the entry of the account shown
    request.direction = rdoFX->ItemIndex();
    request.colCount = static_cast<int>(Mx3Columns.size());
    // Taken from the grid, so the heads carry the form of the current direction: bare names for
    // one side, "_j" and "_d" for both.
    request.heads = StringGrid1->Rows(0);
    for (const Mx3Ledger::Column& c : Mx3Columns) {
        request.columnNames << c.name;
    }
    // Shared ownership keeps these rows and their ledger valid for the receiver even when another
    // account is clicked here.
    request.rows = Mx3Rows;
    // Captures the window itself, so it may be called only while this window exists.
    request.showLoading = [this](bool on) { ShowLoading(on); };
    OpenBookWindow(windowClass, request, caption);
}
