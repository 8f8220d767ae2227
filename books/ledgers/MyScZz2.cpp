/*
 * Connects the general ledger's widgets to its queries: choosing an account set lists its
 * first-level accounts, clicking an account reads its ledger, and the totals-only switch refilters
 * rows already read. The handlers share SetInfo for the chosen set, ZzCurKjdm for the account on
 * show and ZzMonthBal for the month-end balances. A click stores the account code, OpenZzLedger
 * reads rows and balances for it, and FillZzGrid gives the grid a source that reads from the open
 * query. That query must therefore stay open while its rows are shown. Printing works from the
 * ticked accounts, export from the grid's current contents.
 */
#include "books/ledgers/MyScZz2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "books/ledgers/MxLedgerCore.h"
#include "books/toolkit/BookCodes.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookText.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"

TfrmScZz2::TfrmScZz2(const ZzLedgerRequest& request, QWidget* parent)
    : BookWindowCommon(QStringLiteral("frmScZz2"), ZzLedger::kTitle, parent),
      ZzLedgerQuery(request.ledgerQuery),
      ZzKjkmTable(request.kjkmTable) {
    // The order matters: WireForm connects widgets that BuildForm creates, and ResetZzWindow reads
    // and writes them.
    BuildForm();
    WireForm();
    // The sets, paused ones included; none chosen.
    FillZtComboBox(qryZtList, cmbZT, true);
    cmbZT->setCurrentIndex(-1);
    ResetZzWindow();
}

TfrmScZz2::~TfrmScZz2() {
    StringGrid1->SetRowCount(2);  // before the ledger rows it may read are freed
}

void TfrmScZz2::BuildForm() {
    MakeTitle(ZzLedger::kTitle, BookTitleFont(22));
    QFrame* Panel1 = MakeSetPanel();
    chkDspYJLJ = new QCheckBox(QStringLiteral("只显示月计累计，不显示明细数据"), Panel1);
    chkDspYJLJ->setObjectName(QStringLiteral("chkDspYJLJ"));
    LayOutSetPanel(Panel1, QStringLiteral(" 选择账套："), {chkDspYJLJ}, true);

    // Left: the first-level accounts.
    const AccountListColumn accounts = MakeAccountListColumn(this, QStringLiteral(" 会计科目"));
    // The window keeps the column's parts as its own members because the filter handlers, the list
    // fill and the reset all reach them directly.
    rdoGrpKjkmUse = accounts.filters.use;
    edtFilter_Kjkm = accounts.filters.text;
    btnFilter_Kjkm = accounts.filters.button;
    chkLstKjdm = accounts.list;

    // Right: the current account with its balance side, and the grid.
    MakeCurrentPanel();
    lblYeFx = new QLabel(Panel3);
    lblYeFx->setObjectName(QStringLiteral("lblYeFx"));
    auto* p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(6, 2, 6, 2);
    p3->addStretch();
    p3->addWidget(lblYeFx);
    QVBoxLayout* gridColumn = BuildGridColumn();

    QFrame* buttons = BuildButtonPanel(
        QStringLiteral("打勾的科目用于打印，不会更新显示；不打勾而高亮的科目才显示"));
    LayOutBookWindow(Panel1, accounts.column, 260, gridColumn, buttons);
    setMinimumSize(980, 700);
    DrawLedgerCells(StringGrid1, {7, 9});
}

void TfrmScZz2::WireForm() {
    WireBookWindow();
    connect(rdoGrpKjkmUse, &UseRadioGroup::Clicked, this, [this] {
        // Clicking the choice already in force does nothing, so the list and its ticks stay as
        // they are. A real change drops the text filter and refills the list for the new choice.
        if (rdoGrpKjkmUse->ItemIndex() != LastKjkmUse && cmbZT->currentIndex() >= 0) {
            edtFilter_Kjkm->clear();
            FillZzKjkmList(rdoGrpKjkmUse->ItemIndex(), QString());
            LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
        }
    });
    connect(btnFilter_Kjkm, &QPushButton::clicked, this, [this] {
        if (cmbZT->currentIndex() < 0) {
            return;
        }
        // The text filter is applied together with the current use choice, so an entry must pass
        // both to be listed.
        LastKjkmFilter = edtFilter_Kjkm->text().trimmed();
        FillZzKjkmList(rdoGrpKjkmUse->ItemIndex(), LastKjkmFilter);
    });
    connect(chkLstKjdm, &QListWidget::itemClicked, this, [this] { chkLstKjdmClick(); });
    connect(chkDspYJLJ, &QCheckBox::clicked, this, [this] { chkDspYJLJClick(); });
}

void TfrmScZz2::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZzKjkm, true);
    CloseLedger(qryZzLedger);
    QDialog::closeEvent(event);
}

// Brings the window back to the state with no account chosen. The empty ZzCurKjdm makes
// OpenZzLedger and the export return early until an account is clicked.
void TfrmScZz2::ResetZzWindow() {
    ResetBookInputs();
    lblYeFx->clear();
    chkDspYJLJ->setChecked(false);
    rdoGrpKjkmUse->SetItemIndex(ToCode(ListUse::All));
    edtFilter_Kjkm->clear();
    chkLstKjdm->clear();
    InitZzGrid();
    ClearGrid();
    ZzCurKjdm.clear();
    ZzCurKjfx = 0;
    // Saved last, so that the remembered values match the controls just reset. With LastKjkmUse at
    // "all", a click on that choice is then seen as no change.
    SaveZzParams();
}

void TfrmScZz2::InitZzGrid() {
    InitLedgerGrid(StringGrid1, ZzLedger::Heads(), ZzLedger::Widths(), ZzLedger::kRowHeight);
    SetLedgerColumnRoles(StringGrid1);
}

void TfrmScZz2::SaveZzParams() {
    LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
    LastKjkmFilter = edtFilter_Kjkm->text();
    LastYear = edtY1->text();
    LastMonth1 = edtM1->text();
    LastMonth2 = edtM2->text();
}

// Resets everything tied to the former set before the new one is taken, then fills the account
// list unfiltered. Each failed step returns early and leaves the account list empty, because the
// reset has already cleared it.
void TfrmScZz2::cmbZTSelect() {
    if (!SetChosen()) {
        return;
    }
    ResetZzWindow();
    if (!TakeChosenSet()) {
        return;
    }
    // SaveZzParams ran inside the reset, before the new set was taken, so the year is read again
    // here.
    LastYear = edtY1->text();
    // Kept as text: a kjgs of "4222", for example, gives "4".
    ZzKmLen1 = SetInfo.kjgs.left(1);
    ClearGrid();
    // The account table is named in the statement only when it is the chart of accounts.
    if (SetInfo.dbFile.isEmpty() ||
        ZzKjkmTable.compare(QStringLiteral("kjkmGL"), Qt::CaseInsensitive) != 0) {
        return;
    }
    if (!OpenQuery(qryZzKjkm, SetInfo.dbFile,
                   QStringLiteral("select * from kjkmGL where (jc = 1) order by dm"))) {
        return;
    }
    FillZzKjkmList(ToCode(ListUse::All), QString());
}

// Rebuilds the list from the open account query without reading the accounts again. The accounts
// in use are looked up afresh at each call, for the year then in the year box. Clearing the list
// also drops its ticks, so accounts marked for printing must be ticked again after a filter
// change.
void TfrmScZz2::FillZzKjkmList(int use, const QString& filter) {
    if (!qryZtList || !qryZzKjkm || !qryZzKjkm->IsOpen()) {
        return;
    }
    chkLstKjdm->clear();
    const QStringList used =
        ZzLedger::UsedFirstLevelCodes(SetInfo.dbFile, use, edtY1->text().trimmed());
    const QSet<QString> usedSet(used.begin(), used.end());
    for (qryZzKjkm->First(); !qryZzKjkm->Eof(); qryZzKjkm->Next()) {
        const QString dm = qryZzKjkm->AsString(QStringLiteral("dm")).trimmed();
        // For "all", UsedFirstLevelCodes returns an empty list, so the set must not be consulted
        // then, or no account would be listed.
        if (use != ToCode(ListUse::All) && !usedSet.contains(dm)) {
            continue;
        }
        const QString mc = qryZzKjkm->AsString(QStringLiteral("mc")).trimmed();
        // The filter is tried against the code, the name and the fields py and wb.
        if (BookText::FilterMatches(filter, {dm, mc, qryZzKjkm->AsString(QStringLiteral("py")),
                                             qryZzKjkm->AsString(QStringLiteral("wb"))})) {
            AddTickableEntry(chkLstKjdm, BookText::KmEntry(dm, mc, ZzLedger::kCodePad));
        }
    }
}

// Shows the ledger of the clicked account. The code must be stored before OpenZzLedger, which
// takes it from ZzCurKjdm and not from the list.
void TfrmScZz2::chkLstKjdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = ClickedUntickedEntry(chkLstKjdm);
    if (item == nullptr) {
        return;
    }
    Panel3->setText(item->text());
    ShowLoading(true);
    ZzCurKjdm = BookText::KmEntryCode(item->text(), ZzLedger::kCodePad);
    // Zero stands when the code is not found, so the balance side of the account shown before is
    // not carried over.
    ZzCurKjfx = 0;
    if (qryZzKjkm && qryZzKjkm->Locate(QStringLiteral("dm"), ZzCurKjdm)) {
        ZzCurKjfx = qryZzKjkm->AsInt(QStringLiteral("fx"));
    }
    lblYeFx->setText(MxLedger::BalanceSideText(ZzCurKjfx));
    // The result needs no test here: FillZzGrid adds rows only from an open query, and after a
    // failed read the grid stays cleared.
    OpenZzLedger();
    ClearGrid();
    FillZzGrid();
    ShowLoaded(qryZzLedger);
}

// Reads the current account's rows for the year and months in the boxes. It returns false without
// touching the former ledger when no set or account is chosen; past that check the former ledger
// is closed first, so a failed read leaves none of its rows to show.
bool TfrmScZz2::OpenZzLedger() {
    if (cmbZT->currentIndex() < 0 || SetInfo.dbFile.isEmpty() || ZzCurKjdm.isEmpty()) {
        return false;
    }
    CloseLedger(qryZzLedger);
    if (!TimedLedgerRead([&] {
            return ZzLedger::OpenLedger(qryZzLedger, SetInfo.dbFile, ZzLedgerQuery, ZzCurKjdm,
                                        edtY1->text().trimmed(), edtM1->text().trimmed(),
                                        edtM2->text().trimmed());
        })) {
        return false;
    }
    // The balances are taken while all rows are still visible; after the totals-only filter the
    // voucher lines would be missing from the calculation.
    ZzMonthBal = MxLedger::MonthBalances(*qryZzLedger);
    MxLedger::ApplyTotalsOnly(*qryZzLedger, chkDspYJLJ->isChecked());
    return true;
}

void TfrmScZz2::FillZzGrid() {
    if (qryZzLedger && qryZzLedger->IsOpen()) {
        // Month totals carry their closing balance only in the totals-only view, where the lines
        // with the running balance are hidden. The detailed view passes null.
        ShowLedgerRows(
            StringGrid1,
            ZzLedger::RowSource(*qryZzLedger, chkDspYJLJ->isChecked() ? &ZzMonthBal : nullptr));
    }
}

void TfrmScZz2::chkDspYJLJClick() {
    if (!qryZzLedger || !qryZzLedger->IsOpen()) {
        return;
    }
    // Only the filter changes, without a new database read. ZzMonthBal was computed from the
    // unfiltered rows when the ledger was opened, so it still holds.
    MxLedger::ApplyTotalsOnly(*qryZzLedger, chkDspYJLJ->isChecked());
    ClearGrid();
    FillZzGrid();
}

void TfrmScZz2::btnPrintClick() {
    if (!RequireSet()) {
        return;
    }
    // The print request is filled from the ticked entries, whatever account is on show. kmDm, kmMc
    // and kmSx are parallel lists: every ticked account must add one element to each, or codes and
    // names no longer line up.
    LedgerPrintRequest print = StartPrintRequest(LedgerPrintKind::GeneralLedger);
    for (QListWidgetItem* item : TickedEntries(chkLstKjdm)) {
        print.kmDm << BookText::KmEntryCode(item->text(), ZzLedger::kCodePad);
        print.kmMc << BookText::KmEntryName(item->text(), ZzLedger::kCodePad);
        print.kmSx << 0;
    }
    if (print.kmDm.isEmpty()) {
        ShowInformation(QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
        return;
    }
    // The general ledger has no auxiliary item, so each item list holds a single blank element,
    // which keeps the four lists equally long.
    print.fzDm = QStringList{QString()};
    print.fzMc = QStringList{QString()};
    print.fzSx = QList<int>{0};
    print.fzDwmc = QStringList{QString()};
    OpenBookWindow(kPrintZBSetClass, print, QStringLiteral("预览及打印"));
}

void TfrmScZz2::btnToXLSClick() {
    QListWidgetItem* km = chkLstKjdm->currentItem();
    if (cmbZT->currentIndex() < 0 || km == nullptr || ZzCurKjdm.isEmpty()) {
        return;
    }
    const QString name = ZzLedger::ExportName(cmbZT->currentText(), lblTitle->text(), km->text());
    // Exports a snapshot of the grid, so the file follows the totals-only switch as it stands.
    ExportStringGrid(StringGrid1->Snapshot(), name, lblTitle->text());
}
