/*
 * Shows the ledger of one account, or of one item of it, for a chosen account set, year and
 * months, and hands it on for printing or export. Choosing a set resets the window and fills the
 * account list; clicking an account notes it in the MxCur fields, opens its ledger and fills the
 * item list; clicking an item opens that item's ledger in its place. Both clicks set MxLedgerMode
 * first, because the grid, the figure columns and the export read it. OpenLedgerOf reads for both
 * kinds, and FillMxLedgerGrid shows the ledger that is open.
 */
#include "books/ledgers/MyScMxAndFz.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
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
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/GridExportWindow.h"

namespace {

const QString kHowToTick = QStringLiteral("打印明细账、辅助账的具体勾选方法，请见本处的操作说明。");

// The icon of an account attribute in the account list (an empty one keeps the text aligned).
QIcon AttributeIcon(int sx) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    const QString name = GetKjsxName(sx, true);
    // An attribute of 0, one above 14, or one without a valid name skips the drawing and leaves
    // the pixmap transparent.
    if (sx > 0 && sx <= 14 && !name.isEmpty() && name != QStringLiteral("(非法)")) {
        static const QColor colors[] = {
            Qt::darkGray,        QColor(0, 102, 204), QColor(0, 140, 70),  QColor(150, 90, 0),
            QColor(190, 100, 0), QColor(120, 0, 160), QColor(0, 130, 140), QColor(170, 0, 60)};
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Eight colours serve fourteen attributes: 1 and 9 both give index 1, so the first
        // character of the name has to tell them apart.
        p.setBrush(colors[sx % 8]);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, name.left(1));
    }
    return QIcon(pixmap);
}

}  // namespace

TfrmScMxAndFz::TfrmScMxAndFz(QWidget* parent)
    : BookWindowCommon(QStringLiteral("frmScMxAndFz"), MxLedger::kTitle, parent) {
    // The order matters: WireForm connects widgets that BuildForm creates, and ResetMxWindow
    // writes to nearly all of them.
    BuildForm();
    WireForm();
    // The sets, paused ones included; none chosen.
    FillZtComboBox(qryZtList, cmbZT, true);
    cmbZT->setCurrentIndex(-1);
    ResetMxWindow();
}

TfrmScMxAndFz::~TfrmScMxAndFz() {
    // The ledger query is a member and is destroyed as soon as this body ends, before the base
    // class part of the window, so the rows have to go here.
    StringGrid1->SetRowCount(2);  // before the ledger rows it may read are freed
}

void TfrmScMxAndFz::BuildForm() {
    MakeTitle(MxLedger::kTitle, font());
    QFrame* Panel1 = MakeSetPanel();
    chkDspYJLJ = new QCheckBox(QStringLiteral("只显示月计累计，不显示明细数据"), Panel1);
    chkDspYJLJ->setObjectName(QStringLiteral("chkDspYJLJ"));
    chkDspSLWB = new QCheckBox(QStringLiteral("显示数量或外币信息"), Panel1);
    chkDspSLWB->setObjectName(QStringLiteral("chkDspSLWB"));
    LayOutSetPanel(Panel1, QStringLiteral("选择账套："), {chkDspYJLJ, chkDspSLWB}, true);
    QWidget* lists = BuildLists();

    // Right: the current account with the lock and its balance side, and the grid.
    MakeCurrentPanel();
    chkLockToZY = new QCheckBox(QStringLiteral("锁定至摘要列"), Panel3);
    chkLockToZY->setObjectName(QStringLiteral("chkLockToZY"));
    lblYeFx = new QLabel(Panel3);
    lblYeFx->setObjectName(QStringLiteral("lblYeFx"));
    auto* p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(6, 2, 6, 2);
    p3->addWidget(chkLockToZY);
    p3->addStretch();
    p3->addWidget(lblYeFx);
    QVBoxLayout* gridColumn = BuildGridColumn();

    // btnHelp is filled in through the pointer, so WireForm can connect it only after this call.
    QFrame* buttons = BuildButtonPanel(
        QStringLiteral("打勾的科目用于打印，不会更新显示；不打勾而高亮的科目才显示"), &btnHelp);
    // lblFzkmNum is set through the last argument in the same way; ResetMxWindow clears its text
    // and relies on it being there.
    LayOutBookWindow(Panel1, lists, 280, gridColumn, buttons, &lblFzkmNum);
    // Columns 10 to 15 are the six figure columns that InitMxGridSLWB shows or hides.
    DrawLedgerCells(StringGrid1, {7, 9}, {10, 15});
}

// Stacks the account filter and list above the item filter and list. The stretch factors 3 and 2
// share out the spare height; when ShowAccountItems hides the lower pair, the layout gives its
// room to the accounts.
QWidget* TfrmScMxAndFz::BuildLists() {
    const FilterPanel accounts =
        MakeFilterPanel(this, QStringLiteral("会计科目"),
                        {"Panel2", "rdoGrpKjkmUse", "edtFilter_Kjkm", "btnFilter_Kjkm"});
    rdoGrpKjkmUse = accounts.use;
    edtFilter_Kjkm = accounts.text;
    btnFilter_Kjkm = accounts.button;
    chkLstKjdm = new QListWidget(this);
    chkLstKjdm->setObjectName(QStringLiteral("chkLstKjdm"));
    const FilterPanel items =
        MakeFilterPanel(this, QStringLiteral("辅助科目"),
                        {"Panel6", "rdoGrpFzkmUse", "edtFilter_Fzkm", "btnFilter_Fzkm"});
    Panel6 = items.panel;
    rdoGrpFzkmUse = items.use;
    edtFilter_Fzkm = items.text;
    btnFilter_Fzkm = items.button;
    chkLstFzdm = new QListWidget(this);
    chkLstFzdm->setObjectName(QStringLiteral("chkLstFzdm"));
    for (QListWidget* list : {chkLstKjdm, chkLstFzdm}) {
        list->setFont(BookListFont());
        list->setToolTip(QStringLiteral("点击[不能打勾]，才会显示账簿内容。"));
        // Qt may then measure one entry and use its size for the rest, so the entries must keep
        // one height; both fill routines set 18.
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    ScrollListSideways(chkLstKjdm, 18);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(accounts.panel);
    left->addWidget(chkLstKjdm, 3);
    left->addWidget(Panel6);
    left->addWidget(chkLstFzdm, 2);
    auto* lists = new QWidget(this);
    lists->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    return lists;
}

// The boxes are wired to clicked, which setChecked does not emit. Code that ticks or unticks a box
// must therefore call the matching routine itself, as chkLstFzdmClick does with InitMxGridSLWB.
void TfrmScMxAndFz::WireForm() {
    WireBookWindow();
    connect(rdoGrpKjkmUse, &UseRadioGroup::Clicked, this, [this] {
        // Clicking the button that is already chosen keeps the list, its ticks and the filter. A
        // real change starts again with an empty filter.
        if (rdoGrpKjkmUse->ItemIndex() != LastKjkmUse) {
            edtFilter_Kjkm->clear();
            FillMxKjkmList(rdoGrpKjkmUse->ItemIndex(), QString());
            LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
        }
    });
    connect(btnFilter_Kjkm, &QPushButton::clicked, this, [this] {
        LastKjkmFilter = edtFilter_Kjkm->text().trimmed();
        FillMxKjkmList(rdoGrpKjkmUse->ItemIndex(), LastKjkmFilter);
    });
    connect(rdoGrpFzkmUse, &UseRadioGroup::Clicked, this, [this] {
        if (rdoGrpFzkmUse->ItemIndex() != LastFzkmUse) {
            edtFilter_Fzkm->clear();
            // The items belong to the account clicked last; before such a click MxCurKjdm is empty
            // and the list stays empty.
            FillMxFzkmList(rdoGrpFzkmUse->ItemIndex(), MxCurKjdm, MxCurKjsx, QString());
            LastFzkmUse = rdoGrpFzkmUse->ItemIndex();
        }
    });
    connect(btnFilter_Fzkm, &QPushButton::clicked, this, [this] {
        LastFzkmFilter = edtFilter_Fzkm->text().trimmed();
        FillMxFzkmList(rdoGrpFzkmUse->ItemIndex(), MxCurKjdm, MxCurKjsx, LastFzkmFilter);
    });
    // itemClicked comes from the mouse, so moving through the list with the arrow keys does not
    // read a ledger.
    connect(chkLstKjdm, &QListWidget::itemClicked, this, [this] { chkLstKjdmClick(); });
    connect(chkLstFzdm, &QListWidget::itemClicked, this, [this] { chkLstFzdmClick(); });
    connect(chkDspYJLJ, &QCheckBox::clicked, this, [this] { chkDspYJLJClick(); });
    connect(chkDspSLWB, &QCheckBox::clicked, this, [this] { InitMxGridSLWB(); });
    connect(chkLockToZY, &QCheckBox::clicked, this, [this] { ApplyLockToZY(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
}

void TfrmScMxAndFz::closeEvent(QCloseEvent* event) {
    CloseQuery(qryMxKjkm, true);
    CloseQuery(qryMxFzkm, true);
    CloseLedger(qryMxLedger);
    QDialog::closeEvent(event);
}

void TfrmScMxAndFz::ShowAccountItems(bool itemsShown) {
    Panel6->setVisible(itemsShown);
    chkLstFzdm->setVisible(itemsShown);
}

void TfrmScMxAndFz::cmbZTSelect() {
    if (!SetChosen()) {
        return;
    }
    // The reset comes before the new set is taken, so nothing of the previous set stays on screen
    // if that fails.
    ResetMxWindow();
    if (!TakeChosenSet()) {
        return;
    }
    // The pad must be known before the list is filled: entries are built with it and later cut
    // apart with the same value. A longest code of 10 gives a pad of 12.
    MxKjdmPadLen = GetMaxKjdmLen(SetInfo.dbFile, 1) + 2;
    if (SetInfo.dbFile.isEmpty()) {
        return;
    }
    if (!OpenQuery(qryMxKjkm, SetInfo.dbFile,
                   QStringLiteral("select * from kjkmEndALL order by dm"))) {
        return;
    }
    FillMxKjkmList(ToCode(ListUse::All), QString());
}

// Brings inputs, lists, grid and selection back to the starting state. The constructor runs it
// before a set is chosen, so it must not need an open query.
void TfrmScMxAndFz::ResetMxWindow() {
    ResetBookInputs();
    lblFzkmNum->clear();
    chkDspSLWB->setChecked(false);
    chkDspSLWB->hide();
    chkDspYJLJ->setChecked(false);
    // The accounts start with the full list, the items with those ever used; chkLstKjdmClick goes
    // back to the same item choice.
    rdoGrpKjkmUse->SetItemIndex(ToCode(ListUse::All));
    rdoGrpFzkmUse->SetItemIndex(ToCode(ListUse::EverUsed));
    edtFilter_Kjkm->clear();
    edtFilter_Fzkm->clear();
    chkLstKjdm->clear();
    chkLstFzdm->clear();
    ShowAccountItems(false);
    InitMxGrid();
    ClearGrid();
    MxLedgerMode = 0;
    MxCurKjdm.clear();
    MxCurFzdm.clear();
    MxCurKjsx = 0;
    MxCurFzsx = 0;
    // Saved last, so that the radio handlers compare the next click with the values just set and
    // not with those of the previous set.
    SaveMxInputs();
}

void TfrmScMxAndFz::SaveMxInputs() {
    LastKjkmUse = rdoGrpKjkmUse->ItemIndex();
    LastFzkmUse = rdoGrpFzkmUse->ItemIndex();
    LastKjkmFilter = edtFilter_Kjkm->text();
    LastFzkmFilter = edtFilter_Fzkm->text();
    LastYear = edtY1->text();
    LastMonth1 = edtM1->text();
    LastMonth2 = edtM2->text();
}

void TfrmScMxAndFz::FillMxKjkmList(int use, const QString& filter) {
    if (!qryZtList || !qryMxKjkm || !qryMxKjkm->IsOpen()) {
        return;
    }
    // Clearing drops the ticks and the current entry along with the old entries, so printing
    // starts from no accounts and OpenKmLedger has to check for a current one. MxCurKjdm keeps its
    // value.
    chkLstKjdm->clear();
    const QStringList used = MxLedger::UsedCodes(SetInfo.dbFile, use, edtY1->text().trimmed());
    const QSet<QString> usedSet(used.begin(), used.end());
    // Drawn once for the fill and shared by the entries; the position in the vector is the
    // attribute, 0 to 14.
    std::vector<QIcon> icons;
    for (int sx = 0; sx <= 14; ++sx) {
        icons.push_back(AttributeIcon(sx));
    }
    // The walk leaves the query at its end, so later readers find their account with Locate and do
    // not rely on the current record.
    for (qryMxKjkm->First(); !qryMxKjkm->Eof(); qryMxKjkm->Next()) {
        const QString dm = qryMxKjkm->AsString(QStringLiteral("dm"));
        // With the full list the used codes are not consulted; with another choice an account must
        // be among them as well as pass the text filter.
        if (use != ToCode(ListUse::All) && !usedSet.contains(dm)) {
            continue;
        }
        const QString mc = qryMxKjkm->AsString(QStringLiteral("mc"));
        if (!BookText::FilterMatches(filter, {dm, mc, qryMxKjkm->AsString(QStringLiteral("py")),
                                              qryMxKjkm->AsString(QStringLiteral("wb"))})) {
            continue;
        }
        QListWidgetItem* item =
            AddTickableEntry(chkLstKjdm, BookText::KmEntry(dm, mc, MxKjdmPadLen));
        const int sx = qryMxKjkm->AsInt(QStringLiteral("sx"));
        // An attribute outside 0 to 14, say 15, takes icon 0, which is blank, so the index stays
        // within the vector.
        item->setIcon(icons[static_cast<size_t>(sx >= 0 && sx <= 14 ? sx : 0)]);
        item->setSizeHint(QSize(item->sizeHint().width(), 18));
    }
}

void TfrmScMxAndFz::FillMxFzkmList(int use, const QString& code, int kjsx, const QString& filter) {
    // Emptied before the checks, so that a missing account, one without items or a failed query
    // leaves an empty list and not the items of another account.
    chkLstFzdm->clear();
    if (code.isEmpty() || kjsx == ToCode(Kjsx::None) || !qryMxKjkm || !qryMxKjkm->IsOpen()) {
        return;
    }
    CloseQuery(qryMxFzkm, true);
    if (!MxLedger::OpenItems(qryMxFzkm, SetInfo.dbFile, use, code, kjsx, edtY1->text().trimmed())) {
        return;
    }
    for (qryMxFzkm->First(); !qryMxFzkm->Eof(); qryMxFzkm->Next()) {
        const QString mc = qryMxFzkm->AsString(QStringLiteral("mc"));
        // Items are matched by name, py and wb but not by id, whereas accounts can also be found
        // by their code.
        if (!BookText::FilterMatches(filter, {mc, qryMxFzkm->AsString(QStringLiteral("py")),
                                              qryMxFzkm->AsString(QStringLiteral("wb"))})) {
            continue;
        }
        QListWidgetItem* item = AddTickableEntry(
            chkLstFzdm, BookText::FzEntry(mc, qryMxFzkm->AsString(QStringLiteral("id"))));
        item->setSizeHint(QSize(item->sizeHint().width(), 18));
    }
    lblFzkmNum->setText(QStringLiteral("共 %1 个满足条件的辅助科目").arg(qryMxFzkm->RecordCount()));
}

// Makes the clicked account current: the item choices go back to their defaults, the ledger is
// read and shown, and then the item list is filled or hidden.
void TfrmScMxAndFz::chkLstKjdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = ClickedUntickedEntry(chkLstKjdm);
    // A null entry means the click was not one that should show a ledger, such as one on a ticked
    // entry; the grid then keeps what it has.
    if (item == nullptr) {
        return;
    }
    MxLedgerMode = 0;
    rdoGrpFzkmUse->SetItemIndex(ToCode(ListUse::EverUsed));
    // SetItemIndex is matched here by hand, so that the next click on the item radio group is
    // compared with the choice now shown.
    LastFzkmUse = ToCode(ListUse::EverUsed);
    edtFilter_Fzkm->clear();
    chkDspSLWB->setChecked(false);
    chkDspSLWB->hide();
    lblFzkmNum->clear();
    ShowLoading(true);
    Panel3->setText(item->text());
    // Painted at once, because the ledger read below keeps the event loop from running and the new
    // caption would appear only afterwards.
    Panel3->repaint();
    MxCurKjdm = BookText::KmEntryCode(item->text(), MxKjdmPadLen);
    MxCurKjmc = BookText::KmEntryName(item->text(), MxKjdmPadLen);
    // Zeroed before the lookup, so an account that is not found does not inherit the attribute and
    // balance side of the previous one.
    MxCurKjsx = 0;
    MxCurKjfx = 0;
    if (qryMxKjkm && qryMxKjkm->Locate(QStringLiteral("dm"), MxCurKjdm)) {
        MxCurKjsx = qryMxKjkm->AsInt(QStringLiteral("sx"));
        MxCurKjfx = qryMxKjkm->AsInt(QStringLiteral("fx"));
    }
    lblYeFx->setText(MxLedger::BalanceSideText(MxCurKjfx));
    // The figure columns are hidden here because InitMxGridSLWB returns at once for an account
    // ledger; otherwise those of an earlier item would stay.
    for (int c = 10; c <= 15; ++c) {
        StringGrid1->SetColWidths(c, -1);
    }
    OpenKmLedger();
    ClearGrid();
    FillMxLedgerGrid();
    ShowLoaded(qryMxLedger);
    const bool hasItems = MxCurKjsx != ToCode(Kjsx::None);
    if (!hasItems) {
        // This also drops ticks from a list about to be hidden, which btnPrintClick would still
        // count.
        chkLstFzdm->clear();
    }
    ShowAccountItems(hasItems);
    if (hasItems) {
        FillMxFzkmList(ToCode(ListUse::EverUsed), MxCurKjdm, MxCurKjsx, QString());
    }
}

void TfrmScMxAndFz::chkLstFzdmClick() {
    lblNOData->hide();
    QListWidgetItem* item = ClickedUntickedEntry(chkLstFzdm);
    if (item == nullptr) {
        return;
    }
    // Must be set before InitMxGridSLWB, which does nothing in mode 0, and before the grid is
    // filled.
    MxLedgerMode = 1;
    const QString kmEntry =
        chkLstKjdm->currentItem() ? chkLstKjdm->currentItem()->text() : QString();
    QString caption = kmEntry + QStringLiteral("--") + BookText::FzEntryName(item->text());
    ShowLoading(true);
    MxCurFzdm = BookText::FzEntryId(item->text());
    MxCurFzsx = 0;
    QString dwmc;
    if (qryMxFzkm && qryMxFzkm->Locate(QStringLiteral("id"), MxCurFzdm)) {
        MxCurFzsx = qryMxFzkm->AsInt(QStringLiteral("sx"));
        dwmc = qryMxFzkm->AsString(QStringLiteral("dwmc")).trimmed();
    }
    const bool figures = MxLedger::HasFigures(MxCurKjsx, MxCurFzsx);
    chkDspSLWB->setVisible(figures);
    // The figures are shown by default wherever the account and item have them. The box is set
    // before InitMxGridSLWB, which reads it.
    chkDspSLWB->setChecked(figures);
    InitMxGridSLWB();
    Panel3->setText(caption + MxLedger::UnitCaption(MxCurKjsx, MxCurFzsx, dwmc));
    Panel3->repaint();
    OpenFzLedger();
    ClearGrid();
    FillMxLedgerGrid();
    ShowLoaded(qryMxLedger);
}

// An empty `fzdm` asks for the account's own ledger. The previous ledger is closed first, so after
// a failed read no old ledger remains to be shown.
bool TfrmScMxAndFz::OpenLedgerOf(const QString& fzdm) {
    CloseLedger(qryMxLedger);
    if (!TimedLedgerRead([&] {
            return MxLedger::OpenLedger(qryMxLedger, SetInfo.dbFile, MxCurKjdm,
                                        edtY1->text().trimmed(), edtM1->text().trimmed(),
                                        edtM2->text().trimmed(), fzdm);
        })) {
        return false;
    }
    // An item ledger keeps its month balances and follows the totals-only box as an account
    // ledger does.
    MxMonthYe = MxLedger::MonthBalances(*qryMxLedger);
    // Applied after the month balances are taken from the query, so they do not depend on the box.
    // chkDspYJLJClick can then switch the view without working them out again.
    MxLedger::ApplyTotalsOnly(*qryMxLedger, chkDspYJLJ->isChecked());
    return true;
}

bool TfrmScMxAndFz::OpenKmLedger() {
    if (cmbZT->currentIndex() < 0 || SetInfo.dbFile.isEmpty() ||
        chkLstKjdm->currentItem() == nullptr) {
        return false;
    }
    return OpenLedgerOf(QString());
}

bool TfrmScMxAndFz::OpenFzLedger() {
    // Besides an item, a current account is needed, since the ledger is read by both codes.
    if (cmbZT->currentIndex() < 0 || SetInfo.dbFile.isEmpty() ||
        chkLstKjdm->currentItem() == nullptr || chkLstFzdm->currentItem() == nullptr) {
        return false;
    }
    return OpenLedgerOf(MxCurFzdm);
}

bool TfrmScMxAndFz::OpenMxLedger() {
    return MxLedgerMode == 0 ? OpenKmLedger() : OpenFzLedger();
}

void TfrmScMxAndFz::InitMxGrid() {
    ClearGrid();
    InitLedgerGrid(StringGrid1, MxLedger::Heads(), MxLedger::Widths(), MxLedger::kRowHeight);
    SetLedgerColumnRoles(StringGrid1);
    // The lock is put back after the grid has been set up anew, so the grid agrees with the box.
    ApplyLockToZY();
}

void TfrmScMxAndFz::InitMxGridSLWB() {
    if (MxLedgerMode != 1) {
        return;
    }
    const bool shown = MxLedger::HasFigures(MxCurKjsx, MxCurFzsx) && chkDspSLWB->isChecked();
    const QStringList heads = MxLedger::FigureHeads(MxCurKjsx, MxCurFzsx);
    for (int c = 10; c <= 15; ++c) {
        StringGrid1->SetColWidths(c, shown ? 100 : -1);
        // Column 10 takes heads[0] and column 15 heads[5], so FigureHeads must supply six texts.
        // They are written even while the columns are hidden.
        StringGrid1->SetCells(c, 0, heads[c - 10]);
    }
}

void TfrmScMxAndFz::ApplyLockToZY() {
    LockLedgerToSummary(StringGrid1, chkLockToZY->isChecked());
}

void TfrmScMxAndFz::FillMxLedgerGrid() {
    if (qryMxLedger && qryMxLedger->IsOpen()) {
        ShowLedgerRows(StringGrid1,
                       MxLedger::RowSource(*qryMxLedger, MxLedgerMode == 1,
                                           chkDspYJLJ->isChecked() ? &MxMonthYe : nullptr));
    }
}

void TfrmScMxAndFz::chkDspYJLJClick() {
    if (qryMxLedger && qryMxLedger->IsOpen()) {
        // The open ledger is narrowed or widened in place without a new read. The grid is then
        // emptied and filled again, because its rows have changed.
        MxLedger::ApplyTotalsOnly(*qryMxLedger, chkDspYJLJ->isChecked());
    }
    ClearGrid();
    FillMxLedgerGrid();
}

void TfrmScMxAndFz::btnPrintClick() {
    if (!RequireSet()) {
        return;
    }
    const qsizetype accounts = TickedEntries(chkLstKjdm).size();
    const qsizetype items = TickedEntries(chkLstFzdm).size();
    if (accounts == 0 && items == 0) {
        ShowInformation(QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。\n\n") +
                        kHowToTick);
        return;
    }
    // One print job covers either several accounts or several items of one account. Three accounts
    // and no item go to PrintMxKm; one account and two items are refused.
    if (accounts > 0 && items > 0) {
        ShowInformation(QStringLiteral("勾选方法不对！\n\n") + kHowToTick);
        return;
    }
    if (accounts > 0) {
        PrintMxKm();
    } else {
        PrintMxFz();
    }
}

// Three ticked accounts give three entries in each km list, matched by position, and one blank
// entry in each fz list.
void TfrmScMxAndFz::PrintMxKm() {
    LedgerPrintRequest print = StartPrintRequest(LedgerPrintKind::DetailLedger);
    for (QListWidgetItem* item : TickedEntries(chkLstKjdm)) {
        print.kmDm << BookText::KmEntryCode(item->text(), MxKjdmPadLen);
        print.kmMc << BookText::KmEntryName(item->text(), MxKjdmPadLen);
        print.kmSx << 0;
    }
    // The single blank item stands for the account's own ledger.
    print.fzDm << QString();
    print.fzMc << QString();
    print.fzSx << 0;
    print.fzDwmc << QString();
    OpenBookWindow(kPrintZBSetClass, print, QStringLiteral("预览及打印"));
}

void TfrmScMxAndFz::PrintMxFz() {
    LedgerPrintRequest print = StartPrintRequest(LedgerPrintKind::ItemLedger);
    // The account is the one clicked last, not a ticked one, because the ticked items were listed
    // for it.
    print.kmDm << MxCurKjdm;
    print.kmMc << MxCurKjmc;
    print.kmSx << MxCurKjsx;
    for (QListWidgetItem* item : TickedEntries(chkLstFzdm)) {
        const QString id = BookText::FzEntryId(item->text());
        // Declared inside the loop, so an item that is not found goes out with 0 and no unit and
        // not with those of the item before it. The four fz lists must stay equally long.
        int sx = 0;
        QString dwmc;
        if (qryMxFzkm && qryMxFzkm->Locate(QStringLiteral("id"), id)) {
            sx = qryMxFzkm->AsInt(QStringLiteral("sx"));
            dwmc = qryMxFzkm->AsString(QStringLiteral("dwmc"));
        }
        print.fzDm << id;
        print.fzMc << BookText::FzEntryName(item->text());
        print.fzSx << sx;
        print.fzDwmc << dwmc;
    }
    OpenBookWindow(kPrintZBSetClass, print, QStringLiteral("预览及打印"));
}

void TfrmScMxAndFz::btnToXLSClick() {
    if (cmbZT->currentIndex() < 0) {
        return;
    }
    QListWidgetItem* km = chkLstKjdm->currentItem();
    QListWidgetItem* fz = chkLstFzdm->currentItem();
    // Row 0 holds the headings, so at least two rows must stand below it.
    if ((km == nullptr && fz == nullptr) || StringGrid1->RowCount() < 3) {
        return;
    }
    const QString name =
        MxLedger::ExportName(cmbZT->currentText(), MxLedger::kTitle, km ? km->text() : QString(),
                             MxLedgerMode == 1 && fz ? fz->text() : QString());
    ExportStringGrid(StringGrid1->Snapshot(), name, MxLedger::kTitle);
}

void TfrmScMxAndFz::btnHelpClick() {
    OpenBookHelp(9);
}
