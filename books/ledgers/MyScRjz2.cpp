/*
 * Shows the journal of one item (户头) under a journal account of the chosen set, and prints or
 * exports it. Choosing a set lists its accounts of attribute 1 or 2; clicking an account only
 * notes it and lists the items; clicking an item reads the ledger and fills the grid. The RjzCur
 * fields carry the selection between these steps, and ForgetItem clears the item part whenever the
 * set or account changes. SetRjzColumns has to follow such a change, because the column widths
 * depend on both attributes.
 */
#include "books/ledgers/MyScRjz2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/ledgers/RjzCore.h"
#include "books/toolkit/BookCodes.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookText.h"
#include "core/app/ZtChooser.h"
#include "core/base/ListClicks.h"
#include "core/base/MessageService.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"

using RjzLedger::kTitle;

// BuildForm comes first: WireForm connects its widgets, and InitRjzGrid reads chkDspALL by way of
// SetRjzColumns.
TfrmScRjz2::TfrmScRjz2(QWidget* parent)
    : BookWindowCommon(QStringLiteral("frmScRjz2"), kTitle, parent) {
    BuildForm();
    WireForm();
    // The grid, the labels, the sets (paused ones included, none chosen), the period.
    InitRjzGrid();
    lblLoading->hide();
    lblNOData->hide();
    chkDspALL->hide();
    FillZtComboBox(qryZtList, cmbZT, true);
    cmbZT->setCurrentIndex(-1);
    // The period starts as the whole current year, months 1 to 12, and is copied to the Last
    // fields once it is set.
    UpDownY1->SetPosition(QDate::currentDate().year());
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    LastYear = edtY1->text();
    LastMonth1 = edtM1->text();
    LastMonth2 = edtM2->text();
}

TfrmScRjz2::~TfrmScRjz2() {
    // The ledger query is destroyed when this body ends, before the base class part of the window,
    // so the grid has to let go of its rows here.
    StringGrid1->SetRowCount(2);  // before the ledger rows it may read are freed
}

void TfrmScRjz2::BuildForm() {
    MakeTitle(kTitle, BookTitleFont(22));
    QFrame* Panel1 = MakeSetPanel();
    chkDspALL = new QCheckBox(QStringLiteral("显示外币信息"), Panel1);
    chkDspALL->setObjectName(QStringLiteral("chkDspALL"));
    LayOutSetPanel(Panel1, QStringLiteral("选择账套："), {chkDspALL}, false);
    QWidget* lists = BuildLists();
    MakeCurrentPanel();
    QVBoxLayout* gridColumn = BuildGridColumn();
    QFrame* buttons = BuildButtonPanel(QStringLiteral(
        "更改时间后，须点击科目才生效；打勾的科目用于打印，不会更新显示；不打勾而高亮的科目才显示"));
    LayOutBookWindow(Panel1, lists, 260, gridColumn, buttons);
    setMinimumSize(980, 700);
    // These ranges are the amount and figure columns and must match the roles given in
    // InitRjzGrid.
    DrawLedgerCells(StringGrid1, {10, 12}, {13, 18});
}

QWidget* TfrmScRjz2::BuildLists() {
    // The journal accounts above their 户头 items.
    auto* Panel2 = new QLabel(QStringLiteral("会计科目"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* Panel6 = new QLabel(QStringLiteral("户头"), this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    for (QLabel* caption : {Panel2, Panel6}) {
        caption->setFrameShape(QFrame::StyledPanel);
        caption->setAlignment(Qt::AlignCenter);
        caption->setMinimumHeight(24);
    }
    lstKjdm = new QListWidget(this);
    lstKjdm->setObjectName(QStringLiteral("lstKjdm"));
    chkLstFzdm = new QListWidget(this);
    chkLstFzdm->setObjectName(QStringLiteral("chkLstFzdm"));
    for (QListWidget* list : {lstKjdm, chkLstFzdm}) {
        list->setFont(BookListFont());
        list->setUniformItemSizes(true);
    }
    chkLstFzdm->setToolTip(QStringLiteral("点击[不能打勾]，才会显示账簿内容。"));
    ScrollListSideways(lstKjdm, 18);  // the accounts' full names, as in the detail ledger
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(Panel2);
    // Equal stretch factors give the accounts and the items the same height.
    left->addWidget(lstKjdm, 1);
    left->addWidget(Panel6);
    left->addWidget(chkLstFzdm, 1);
    auto* lists = new QWidget(this);
    lists->setLayout(left);
    return lists;
}

void TfrmScRjz2::WireForm() {
    WireBookWindow();
    // Entries of the account list carry no tick box, so lstKjdmClick takes the current entry as it
    // is, while chkLstFzdmClick has to leave out clicks on ticked ones.
    OnEveryListClick(lstKjdm, [this] { lstKjdmClick(); });
    connect(chkLstFzdm, &QListWidget::itemClicked, this, [this] { chkLstFzdmClick(); });
    connect(chkDspALL, &QCheckBox::clicked, this, [this] { SetRjzColumns(); });
}

void TfrmScRjz2::closeEvent(QCloseEvent* event) {
    CloseQuery(qryRjzKjkm, true);
    CloseQuery(qryRjzFzkm, true);
    CloseLedger(qryRjzLedger);
    QDialog::closeEvent(event);
}

void TfrmScRjz2::InitRjzGrid() {
    StringGrid1->SetColCount(RjzLedger::kColCount);
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
    StringGrid1->SetFixedCols(1);
    const QStringList heads = RjzLedger::Heads();
    for (int c = 0; c < RjzLedger::kColCount; ++c) {
        StringGrid1->SetCells(c, 0, heads[c]);
        // Every column is hidden first; Widths then opens those it covers, and a column beyond its
        // end stays hidden.
        StringGrid1->SetColWidths(c, -1);
    }
    StringGrid1->SetDefaultRowHeight(RjzLedger::kRowHeight);
    const std::vector<int> widths = RjzLedger::Widths();
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        StringGrid1->SetColWidths(c, widths[static_cast<size_t>(c)]);
    }
    // 借方, 贷方 and 余额 come right after 摘要, which gives way for them at the designed size;
    // the counter-party and the bill (a 日记账 account) and the foreign figures follow.
    StringGrid1->SetShownOrder(RjzLedger::ShownOrder());
    for (int c = 6; c <= 9; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Text);
    }
    for (int c = 10; c <= 12; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Amount);
    }
    for (int c = 13; c <= 18; ++c) {
        StringGrid1->SetColRole(c, BookColumnRole::Figure, 4);
    }
    // Runs after the general widths, since it replaces those of columns 7 to 9 and 13 to 18 by
    // what the current selection calls for.
    SetRjzColumns();
    StringGrid1->SetCells(0, 1, QStringLiteral("1"));
}

// Fits the columns to the current account, item and box, so it must run after any of these
// changes.
void TfrmScRjz2::SetRjzColumns() {
    const bool foreign = chkDspALL->isChecked();
    for (int c = 7; c < RjzLedger::kColCount; ++c) {
        // The three amount columns belong to every journal and keep the width given in
        // InitRjzGrid.
        if (c >= 10 && c <= 12) {
            continue;
        }
        StringGrid1->SetColWidths(c, RjzLedger::ColumnWidth(c, RjzCurKjsx, RjzCurFzsx, foreign));
    }
    if (RjzCurFzsx == ToCode(FzSx::ForeignCurrency)) {
        const QStringList heads = RjzLedger::ForeignHeads();
        for (int c = 13; c <= 18; ++c) {
            // Column 13 takes heads[0] and column 18 heads[5], so ForeignHeads must supply six
            // texts.
            StringGrid1->SetCells(c, 0, heads[c - 13]);
        }
    }
}

// Drops the item but leaves the account fields and the column widths to the caller, which calls
// SetRjzColumns afterwards. The ledger query stays open until OpenRjzLedger replaces it or the
// window closes.
void TfrmScRjz2::ForgetItem() {
    chkLstFzdm->clear();
    ClearGrid();
    RjzCurFzdm.clear();
    RjzCurFzsx = 0;
    chkDspALL->setChecked(false);
    chkDspALL->hide();
}

void TfrmScRjz2::cmbZTSelect() {
    // TakeChosenSet runs only if a set is chosen; if either fails, the lists and the selection
    // stay as they were.
    if (!SetChosen() || !TakeChosenSet()) {
        return;
    }
    LastYear = edtY1->text();
    // Set before the list is filled, because the entries are built with this pad and lstKjdmClick
    // cuts them apart with it. A longest code of 8 gives 10.
    RjzKjdmPadLen = GetMaxKjdmLen(SetInfo.dbFile, 1) + 2;
    lstKjdm->clear();
    // With no account code btnPrintClick refuses to print until an account of the new set is
    // clicked.
    RjzCurKjdm.clear();
    RjzCurKjsx = 0;
    ForgetItem();
    SetRjzColumns();
    if (SetInfo.dbFile.isEmpty()) {
        return;
    }
    if (OpenQuery(qryRjzKjkm, SetInfo.dbFile,
                  QStringLiteral("select * from kjkmEndALL where sx = 1 or sx = 2 order by dm"))) {
        FillRjzKjkmList();
    }
    if (lstKjdm->count() == 0) {
        ShowInformation(RjzLedger::NoJournalMessage());
    }
}

void TfrmScRjz2::FillRjzKjkmList() {
    lstKjdm->clear();
    if (!qryRjzKjkm || !qryRjzKjkm->IsOpen()) {
        return;
    }
    for (qryRjzKjkm->First(); !qryRjzKjkm->Eof(); qryRjzKjkm->Next()) {
        // Code and name are trimmed before padding, so stray blanks do not shift the point where
        // the entry is later cut.
        lstKjdm->addItem(BookText::KmEntry(qryRjzKjkm->AsString(QStringLiteral("dm")).trimmed(),
                                           qryRjzKjkm->AsString(QStringLiteral("mc")).trimmed(),
                                           RjzKjdmPadLen));
    }
}

void TfrmScRjz2::FillRjzFzkmList() {
    chkLstFzdm->clear();
    if (!qryRjzFzkm || !qryRjzFzkm->IsOpen()) {
        return;
    }
    for (qryRjzFzkm->First(); !qryRjzFzkm->Eof(); qryRjzFzkm->Next()) {
        AddTickableEntry(chkLstFzdm,
                         RjzLedger::FzEntry(qryRjzFzkm->AsString(QStringLiteral("mc")).trimmed(),
                                            qryRjzFzkm->AsString(QStringLiteral("id"))));
    }
}

// Reads no ledger: a journal needs an item as well, so this only notes the account, empties the
// grid and offers the items.
void TfrmScRjz2::lstKjdmClick() {
    QListWidgetItem* item = lstKjdm->currentItem();
    if (item == nullptr) {
        return;
    }
    Panel3->setText(item->text());
    Panel3->repaint();
    RjzCurKjdm = BookText::KmEntryCode(item->text(), RjzKjdmPadLen);
    RjzCurKjmc = BookText::KmEntryName(item->text(), RjzKjdmPadLen);
    // Zeroed first, so an account that is not found does not keep the attribute of the one before
    // it.
    RjzCurKjsx = 0;
    if (qryRjzKjkm && qryRjzKjkm->Locate(QStringLiteral("dm"), RjzCurKjdm)) {
        RjzCurKjsx = qryRjzKjkm->AsInt(QStringLiteral("sx"));
    }
    ForgetItem();
    // The query does not mention the account: the same items, those with bh 1 or 2, are offered
    // under each journal account, in the order of py.
    if (OpenQuery(qryRjzFzkm, SetInfo.dbFile,
                  QStringLiteral("select py, wb, mc, id, sx from fzkmGL where bh = 1 or bh = 2 "
                                 "order by py"))) {
        FillRjzFzkmList();
    }
    SetRjzColumns();
}

void TfrmScRjz2::chkLstFzdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = ClickedUntickedEntry(chkLstFzdm);
    if (item == nullptr) {
        return;
    }
    const QString kmEntry = lstKjdm->currentItem() ? lstKjdm->currentItem()->text() : QString();
    RjzCurFzdm = RjzLedger::FzEntryId(item->text());
    // Stays 0 if the item is not found, which also keeps the foreign currency box hidden.
    RjzCurFzsx = 0;
    QString name = RjzLedger::FzEntryName(item->text());
    if (qryRjzFzkm && qryRjzFzkm->Locate(QStringLiteral("id"), RjzCurFzdm)) {
        RjzCurFzsx = qryRjzFzkm->AsInt(QStringLiteral("sx"));
        // The name in the table is preferred to the one cut from the list entry, which serves only
        // when the lookup fails.
        name = qryRjzFzkm->AsString(QStringLiteral("mc")).trimmed();
    }
    Panel3->setText(kmEntry + QStringLiteral("--") + name);
    ShowLoading(true);
    // Each item starts without the foreign figures. Only a click runs the box's handler, so the
    // columns are set further down by SetRjzColumns.
    chkDspALL->setChecked(false);
    chkDspALL->setVisible(RjzCurFzsx == ToCode(FzSx::ForeignCurrency));
    OpenRjzLedger();
    ClearGrid();
    FillRjzGrid();
    SetRjzColumns();
    ShowLoaded(qryRjzLedger);
}

// Year and months are read from the inputs at this moment, so a changed period takes effect with
// the next click on an item.
bool TfrmScRjz2::OpenRjzLedger() {
    if (cmbZT->currentIndex() < 0 || SetInfo.dbFile.isEmpty() ||
        lstKjdm->currentItem() == nullptr || chkLstFzdm->currentItem() == nullptr) {
        return false;
    }
    CloseLedger(qryRjzLedger);
    return TimedLedgerRead([&] {
        return RjzLedger::OpenLedger(qryRjzLedger, SetInfo.dbFile, RjzCurKjdm,
                                     edtY1->text().trimmed(), edtM1->text().trimmed(),
                                     edtM2->text().trimmed(), RjzCurFzdm);
    });
}

void TfrmScRjz2::FillRjzGrid() {
    // After a failed read no ledger is open, and the grid stays as ClearGrid left it.
    if (qryRjzLedger && qryRjzLedger->IsOpen()) {
        ShowLedgerRows(StringGrid1, RjzLedger::RowSource(*qryRjzLedger));
    }
}

void TfrmScRjz2::btnPrintClick() {
    if (!RequireSet()) {
        return;
    }
    if (lstKjdm->currentItem() == nullptr || RjzCurKjdm.isEmpty()) {
        ShowInformation(QStringLiteral("请先选择一个会计科目!"));
        return;
    }
    LedgerPrintRequest print = StartPrintRequest(LedgerPrintKind::Journal);
    for (QListWidgetItem* item : TickedEntries(chkLstFzdm)) {
        const QString id = RjzLedger::FzEntryId(item->text());
        QString name = RjzLedger::FzEntryName(item->text());
        int sx = 0;
        if (qryRjzFzkm && qryRjzFzkm->Locate(QStringLiteral("id"), id)) {
            name = qryRjzFzkm->AsString(QStringLiteral("mc"));
            sx = qryRjzFzkm->AsInt(QStringLiteral("sx"));
        }
        print.fzDm << id;
        print.fzMc << name;
        print.fzSx << sx;
        // A journal item goes out without a unit, but the blank keeps the four fz lists equally
        // long, as they are matched by position.
        print.fzDwmc << QString();
    }
    if (print.fzDm.isEmpty()) {
        ShowInformation(QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
        return;
    }
    // One account serves all the ticked items: two items give two entries in each fz list and one
    // in each km list.
    print.kmDm = QStringList{RjzCurKjdm};
    print.kmMc = QStringList{RjzCurKjmc};
    print.kmSx = QList<int>{RjzCurKjsx};
    OpenBookWindow(kPrintZBSetClass, print, QStringLiteral("预览及打印"));
}

void TfrmScRjz2::btnToXLSClick() {
    QListWidgetItem* km = lstKjdm->currentItem();
    QListWidgetItem* fz = chkLstFzdm->currentItem();
    // Both entries are needed for the export name. ForgetItem empties the item list when the
    // account changes, so the current item was listed for this account.
    if (cmbZT->currentIndex() < 0 || km == nullptr || fz == nullptr) {
        return;
    }
    ExportStringGrid(StringGrid1->Snapshot(),
                     RjzLedger::ExportName(cmbZT->currentText(), km->text(), fz->text()), kTitle);
}
