#include "books/linkedquery/MySc2Kms.h"

#include <algorithm>

#include <QCloseEvent>
#include <QColor>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "books/ledgers/BookSet.h"
#include "books/ledgers/BookWindowCommon.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/app/ZtChooser.h"
#include "core/base/ListClicks.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/CellClipboard.h"

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void PaintPanel(QWidget* panel, int grey) {
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(grey, grey, grey));
    panel->setPalette(pal);
}

const QString kGridHint =
    QStringLiteral("点击某格子可显示该栏合计数；\n\n右击某格子可将该格子内容复制到粘贴板");

// One row per record of `qry` after the head row, numbered in column 0, with `row` giving the
// other columns; one blank numbered row when there is none.
template <typename RowTexts>
void FillGrid(BookGridWidget* grid, DbQuery& qry, RowTexts row) {
    const int cols = grid->ColCount();
    std::vector<QString> cells;
    cells.reserve(static_cast<size_t>(qry.RecordCount()) * static_cast<size_t>(cols));
    int n = 0;
    for (qry.First(); !qry.Eof(); qry.Next()) {
        const QStringList texts = row(qry.Record());
        cells.push_back(QString::number(++n));
        for (int c = 1; c < cols; ++c) {
            cells.push_back(c - 1 < texts.size() ? texts[c - 1] : QString());
        }
    }
    qry.First();
    grid->SetDataRows(std::move(cells));
    if (grid->Cells(0, 1).isEmpty()) {
        grid->SetCells(0, 1, QStringLiteral("1"));
    }
}

// Widens the columns `cols` of `grid` to their widest text (a code of 20 characters, a long
// search code, a row number of five digits), never narrower than designed, so that nothing is cut.
void FitTextColumns(BookGridWidget* grid, std::initializer_list<int> cols) {
    constexpr int kPadding = 8;
    const QFontMetrics metrics(grid->font());
    for (int col : cols) {
        int widest = grid->ColWidths(col);
        if (widest <= 0) {
            continue;  // hidden
        }
        for (int row = 0; row < grid->RowCount(); ++row) {
            widest = std::max(widest, metrics.horizontalAdvance(grid->Cells(col, row)) + kPadding);
        }
        grid->SetColWidths(col, widest);
    }
}

// Heads and column 0 centred, and the columns in `centred`; the other cells left-aligned.
void AlignCells(BookGridWidget* grid, std::initializer_list<int> centred) {
    const std::vector<int> middle(centred);
    grid->cellAlignment = [middle](int col, int row) -> Qt::Alignment {
        const bool centre =
            row == 0 || col == 0 || std::find(middle.begin(), middle.end(), col) != middle.end();
        return (centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    };
}

}  // namespace

TfrmSc2Kms::TfrmSc2Kms(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSc2Kms"));
    setWindowTitle(Sc2Kms::kTitle);
    setFont(BookFont(13));
    BuildForm();
    WireForm();
    // Every set that is not hidden, paused ones included; none chosen.
    FillZtListBox(qryZtList, lstZT, true);
    pnlZT->setText(Sc2Kms::ChooserCaption(lstZT->count()));
}

TfrmSc2Kms::~TfrmSc2Kms() = default;

int TfrmSc2Kms::ChooserRows() const {
    return qryZtList ? qryZtList->RecordCount() : 0;
}

bool TfrmSc2Kms::ItemPartShown() const {
    return !Panel2->isHidden();
}

// ---- layout ----

void TfrmSc2Kms::BuildForm() {
    pnlZT = Named(new QLabel(this), "pnlZT");
    pnlZT->setAlignment(Qt::AlignCenter);
    pnlZT->setFrameShape(QFrame::StyledPanel);
    pnlZT->setMinimumHeight(28);
    PaintPanel(pnlZT, 211);
    lstZT = Named(new QListWidget(this), "lstZT");
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(pnlZT);
    left->addWidget(lstZT, 1);

    Panel3 = Named(new QLabel(this), "Panel3");
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setMinimumHeight(28);
    PaintPanel(Panel3, 211);

    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    PaintPanel(Panel1, 222);
    rdoGrpKmMode =
        Named(new BookRadioGroup(Sc2Kms::RadioItems("KmMode"), 2, Panel1), "rdoGrpKmMode");
    rdoGrpKmUseFz =
        Named(new BookRadioGroup(Sc2Kms::RadioItems("KmUse"), 3, Panel1), "rdoGrpKmUseFz");
    auto* p1 = new QHBoxLayout(Panel1);
    p1->setContentsMargins(6, 2, 6, 2);
    p1->addWidget(new QLabel(QStringLiteral("会计科目"), Panel1));
    p1->addStretch();
    p1->addWidget(rdoGrpKmMode);
    p1->addWidget(rdoGrpKmUseFz);
    StringGrid1 = Named(new BookGridWidget(this), "StringGrid1");

    Panel2 = Named(new QFrame(this), "Panel2");
    Panel2->setFrameShape(QFrame::StyledPanel);
    PaintPanel(Panel2, 222);
    lblFzkm = Named(new QLabel(Panel2), "lblFzkm");
    lblFzkm->setStyleSheet(QStringLiteral("color: #ff0000;"));
    rdoGrpFzLB = Named(new BookRadioGroup(Sc2Kms::RadioItems("FzKind"), 5, Panel2), "rdoGrpFzLB");
    rdoGrpFzUseOrNot =
        Named(new BookRadioGroup(Sc2Kms::RadioItems("FzUse"), 3, Panel2), "rdoGrpFzUseOrNot");
    auto* p2 = new QHBoxLayout(Panel2);
    p2->setContentsMargins(6, 2, 6, 2);
    p2->addWidget(lblFzkm);
    p2->addStretch();
    p2->addWidget(rdoGrpFzLB);
    p2->addWidget(rdoGrpFzUseOrNot);
    StringGrid2 = Named(new BookGridWidget(this), "StringGrid2");

    for (BookRadioGroup* g : {rdoGrpKmMode, rdoGrpKmUseFz, rdoGrpFzLB, rdoGrpFzUseOrNot}) {
        g->SetItemIndex(0);
    }
    for (BookGridWidget* g : {StringGrid1, StringGrid2}) {
        g->setToolTip(kGridHint);
    }
    AlignCells(StringGrid1, {5, 6, 7});
    AlignCells(StringGrid2, {});
    InitSc2KmGrid();
    InitSc2FzGrid();

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(Panel3);
    right->addWidget(Panel1);
    right->addWidget(StringGrid1, 1);
    right->addWidget(Panel2);
    right->addWidget(StringGrid2, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    lstZT->setFixedWidth(180);
    setFixedSize(980, 700);
}

void TfrmSc2Kms::WireForm() {
    OnEveryListClick(lstZT, [this] { lstZTClick(); });
    connect(rdoGrpKmMode, &BookRadioGroup::Clicked, this, &TfrmSc2Kms::rdoGrpKmModeClick);
    connect(rdoGrpKmUseFz, &BookRadioGroup::Clicked, this, &TfrmSc2Kms::rdoGrpKmUseFzClick);
    connect(rdoGrpFzLB, &BookRadioGroup::Clicked, this, &TfrmSc2Kms::rdoGrpFzLBClick);
    connect(rdoGrpFzUseOrNot, &BookRadioGroup::Clicked, this, &TfrmSc2Kms::rdoGrpFzUseOrNotClick);
    // A click on an entry or a cell, or a move of the keyboard within the list or the grid,
    // counts as a click.
    connect(StringGrid1, &QAbstractItemView::clicked, this, [this] { StringGrid1Click(); });
    StringGrid1->installEventFilter(this);
    lstZT->installEventFilter(this);
    for (BookGridWidget* g : {StringGrid1, StringGrid2}) {
        connect(g, &BookGridWidget::RightButtonReleased, this,
                [g] { CopyCellToClipboard(g->Cells(g->Col(), g->Row())); });
    }
}

bool TfrmSc2Kms::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == StringGrid1 || watched == lstZT) && event->type() == QEvent::KeyRelease) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                if (watched == lstZT) {
                    lstZTClick();
                } else {
                    StringGrid1Click();
                }
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSc2Kms::closeEvent(QCloseEvent* event) {
    CloseQuery(qryZtList, true);
    CloseQuery(qrySc2Km, true);
    CloseQuery(qrySc2Fz, true);
    QDialog::closeEvent(event);
}

// ---- choosing a set ----

Sc2Kms::KmMode TfrmSc2Kms::KmMode() const {
    return static_cast<Sc2Kms::KmMode>(rdoGrpKmMode->ItemIndex());
}

Sc2Kms::KmUse TfrmSc2Kms::KmUse() const {
    return static_cast<Sc2Kms::KmUse>(rdoGrpKmUseFz->ItemIndex());
}

void TfrmSc2Kms::lstZTClick() {
    QListWidgetItem* item = lstZT->currentItem();
    if (item == nullptr || !qryZtList || !qryZtList->IsOpen()) {
        return;
    }
    const std::optional<BookSetInfo> set = FindBookSet(*qryZtList, item->text());
    if (!set) {
        return;
    }
    Sc2ZtName = set->ztName;
    Sc2DbName = set->dbFile;
    Sc2BeginYear = set->beginYear;
    Sc2BeginMonth = set->beginMonth;
    if (!ZtDbExists(Sc2DbName, true)) {
        Sc2DbName.clear();
    }
    Panel3->setText(Sc2Kms::SetCaption(Sc2ZtName, Sc2BeginYear, Sc2BeginMonth));
    ReloadAccounts();
    lblFzkm->setText(QStringLiteral("当前账套下的辅助科目："));
    ShowItemPart(true);
    rdoGrpFzLB->show();
    ReloadItems();
}

void TfrmSc2Kms::ShowItemPart(bool shown) {
    // Hidden, the account grid takes the whole height.
    Panel2->setVisible(shown);
    StringGrid2->setVisible(shown);
}

// ---- the queries ----

void TfrmSc2Kms::BuildSc2FzFilter() {
    const int row = StringGrid1->Row();
    Sc2FzFilter = Sc2Kms::BuildFzFilter(static_cast<Sc2Kms::FzKind>(rdoGrpFzLB->ItemIndex()),
                                        static_cast<Sc2Kms::FzUse>(rdoGrpFzUseOrNot->ItemIndex()),
                                        Sc2KmSelected,
                                        StringGrid1->Cells(Sc2Kms::kKmColAttribute, row).trimmed(),
                                        StringGrid1->Cells(Sc2Kms::kKmColCode, row));
}

bool TfrmSc2Kms::OpenSc2KmQuery() {
    Sc2KmTable = KmMode() == Sc2Kms::KmMode::Levels ? QStringLiteral("kjkmGL")
                                                    : QStringLiteral("kjkmEndALL");
    return OpenList(qrySc2Km, Sc2Kms::KmSql(KmMode(), KmUse()), {},
                    QStringLiteral("无法读取会计科目！"));
}

bool TfrmSc2Kms::OpenSc2FzQuery() {
    BuildSc2FzFilter();
    return OpenList(qrySc2Fz, Sc2Kms::FzSql(Sc2FzFilter), Sc2FzFilter.params,
                    QStringLiteral("无法读取辅助科目！"));
}

bool TfrmSc2Kms::OpenList(std::unique_ptr<DbQuery>& qry, const QString& sql,
                          const QVariantList& params, const QString& failed) {
    if (lstZT->currentItem() == nullptr || Sc2DbName.isEmpty()) {
        CloseQuery(qry, true);  // no usable set: the grid shows its heads only
        return false;
    }
    if (!OpenQuery(qry, Sc2DbName, sql, params)) {
        const QString reason = qry->ErrorText();
        CloseQuery(qry, true);
        ShowError(DbFailureText(failed, reason));
        return false;
    }
    return true;
}

// ---- the grids ----

void TfrmSc2Kms::InitSc2KmGrid() {
    InitLedgerGrid(StringGrid1, Sc2Kms::KmHeads(), Sc2Kms::KmWidths(), Sc2Kms::kRowHeight);
    StringGrid1->horizontalHeader()->setFixedHeight(Sc2Kms::kRowHeight);
}

void TfrmSc2Kms::InitSc2FzGrid() {
    // The kind chosen decides the widths, also while its group is hidden.
    InitLedgerGrid(StringGrid2, Sc2Kms::FzHeads(),
                   Sc2Kms::FzWidths(static_cast<Sc2Kms::FzKind>(rdoGrpFzLB->ItemIndex())),
                   Sc2Kms::kRowHeight);
    StringGrid2->horizontalHeader()->setFixedHeight(Sc2Kms::kRowHeight);
}

void TfrmSc2Kms::ClearSc2KmGrid() {
    StringGrid1->SetRowCount(2);
    StringGrid1->ClearData();
}

void TfrmSc2Kms::ClearSc2FzGrid() {
    StringGrid2->SetRowCount(2);
    StringGrid2->ClearData();
}

void TfrmSc2Kms::FillSc2KmGrid() {
    if (qrySc2Km && qrySc2Km->IsOpen()) {
        const Sc2Kms::KmMode mode = KmMode();
        FillGrid(StringGrid1, *qrySc2Km,
                 [mode](const DbRecord& r) { return Sc2Kms::KmRow(r, mode); });
        FitTextColumns(StringGrid1, {0, 1, 2, 3});
    }
}

void TfrmSc2Kms::FillSc2FzGrid() {
    if (qrySc2Fz && qrySc2Fz->IsOpen()) {
        FillGrid(StringGrid2, *qrySc2Fz, [](const DbRecord& r) { return Sc2Kms::FzRow(r); });
        FitTextColumns(StringGrid2, {0, 3, 4});
    }
}

void TfrmSc2Kms::ReloadAccounts() {
    Sc2KmSelected = false;
    BuildSc2FzFilter();
    OpenSc2KmQuery();
    ClearSc2KmGrid();
    InitSc2KmGrid();
    FillSc2KmGrid();
}

void TfrmSc2Kms::ReloadItems() {
    OpenSc2FzQuery();
    ClearSc2FzGrid();
    InitSc2FzGrid();
    FillSc2FzGrid();
}

// ---- the handlers ----

void TfrmSc2Kms::rdoGrpKmModeClick() {
    ReloadAccounts();
    ShowItemPart(false);
}

void TfrmSc2Kms::rdoGrpKmUseFzClick() {
    rdoGrpKmModeClick();
}

void TfrmSc2Kms::StringGrid1Click() {
    Sc2KmSelected = false;
    if (lstZT->currentItem() == nullptr || !qrySc2Km || !qrySc2Km->IsOpen() ||
        qrySc2Km->IsEmpty()) {
        return;
    }
    Sc2KmSelected = true;
    BuildSc2FzFilter();
    const QString attribute =
        StringGrid1->Cells(Sc2Kms::kKmColAttribute, StringGrid1->Row()).trimmed();
    if (!Sc2Kms::ItemsFollowAccount(KmUse(), attribute)) {
        ShowItemPart(false);
        return;
    }
    ShowItemPart(true);
    rdoGrpFzLB->hide();
    lblFzkm->setText(QStringLiteral("当前会计科目下的辅助科目："));
    ReloadItems();
}

void TfrmSc2Kms::rdoGrpFzLBClick() {
    ReloadItems();  // with the selected account's conditions while one is selected
}

void TfrmSc2Kms::rdoGrpFzUseOrNotClick() {
    ReloadItems();
}
